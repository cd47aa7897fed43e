// The T417 page against the stand-in library and a simulated T417: the read (after its 500 ms
// wait, in virtual time), every write kind's library calls in order, the panel after the writes
// that restart the mouse, the lighting modes and the all-or-half choice that never reaches the
// library, the fire keys' limits and rewrite, and the choices of option groups and check boxes.
#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/keys/assignment_texts.h"
#include "pages/common/subpages.h"
#include "platform/simbus.h"
#include "t417_fixture.h"

namespace t417test {
namespace {

using Strings = std::vector<std::string>;

// Every call name the page makes while it reads a T417 whose library lists `macros` macros.
Strings ReadCallNames(int macros) {
  Strings names = {"InitMCUDevice_T417", "ReadDeviceData_T417", "Devcie_Get_Key_Mode_T417"};
  for (int i = 0; i <= macros; ++i) names.push_back("Device_Get_Macro_Data_T417");
  for (int k = 0; k < 3; ++k) names.push_back("Device_Get_Fire_Key_Data_T417");
  for (int p = 0; p < 3; ++p) {
    for (int key = 0; key < 12; ++key) names.push_back("Devcie_Get_Macro_Key_T417");
  }
  for (int i = 0; i < 10; ++i) names.push_back("Device_Get_Fire_Macro_Data_T417");
  names.push_back("Device_Get_Current_CPI_Gear_T417");
  names.push_back("Device_Get_Number_CPI_T417");
  for (int s = 0; s < 7; ++s) {
    names.push_back("Device_Get_CPI_Value_T417");
    names.push_back("Device_Get_CPI_Color_T417");
  }
  names.push_back("Devcie_Get_Report_Rate_T417");
  names.push_back("Device_Get_LED_Breath_Rate_T417");
  names.push_back("Device_Get_LED_Breath_Mode_T417");
  names.push_back("Device_SetCallBack_T417");
  return names;
}

const char* const kLedModeOptions[6] = {
    "result_LED_mode_off_T417",         "result_LED_mode_Random_T417",      "result_LED_mode_Breath_in_turn_T417",
    "result_LED_mode_Fixed_Color_T417", "result_LED_mode_Mixed_Color_T417", "result_LED_mode_DPI_Color_T417"};

// --- layout and read -----------------------------------------------------------------------

TEST_F(T417PageTest, LayoutGivesTwelveButtonsThreeProfileTabsAndTheDpiTable) {
  OpenPage();
  EXPECT_EQ(page_->KeyCount(), 12);
  EXPECT_FALSE(page_->SingleProfileTab());
  // Sixteen DPI values, each followed by a comma, doubled with "0" entries.
  const std::vector<std::u16string>& table = page_->DpiValueTable();
  ASSERT_EQ(table.size(), 32u);
  EXPECT_EQ(A(table[0]), "400");
  EXPECT_EQ(A(table[15]), "16000");
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(A(table[i]), "0") << i;
  EXPECT_EQ(Store().FireTabVisible, 1);
  EXPECT_EQ(Store().SevenFireSlots, 0);  // ten rapid-fire records, not the T402's seven slots
  EXPECT_NE(page_->FirePanelControl(), nullptr);
  EXPECT_FALSE(PanelEnabled());
  EXPECT_EQ(page_->m_iConnected, 0);
}

// The read waits 500 ms before it looks for the mouse: a mouse that is back on the bus 400 ms
// after a restart is found, and one that stays away is found by no call after the wait.
TEST_F(T417PageTest, ReadWaitsHalfASecondBeforeItOpensTheMouse) {
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(platform::simbus::UnplugUntil(mousePath_, Clock().TickMs() + 400));
  const uint64_t start = Clock().TickMs();
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_GE(Clock().TickMs() - start, 500u);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(CallNames().front(), "InitMCUDevice_T417");

  // Without a mouse: still the wait, one open that fails, nothing else; the panel stays disabled.
  platform::simbus::UnplugAll();
  TellMouseLost();
  ClearCalls();
  const uint64_t again = Clock().TickMs();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_GE(Clock().TickMs() - again, 500u);
  EXPECT_EQ(CallNames(), Strings{"InitMCUDevice_T417"});
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(T417PageTest, ReadCallsTheLibraryInItsOrder) {
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  const size_t macros = DeviceMacroList_T417.Copy().size();
  EXPECT_EQ(CallNames(), ReadCallNames(static_cast<int>(macros)));
  const Strings calls = Calls();
  EXPECT_EQ(calls.front(), "InitMCUDevice_T417(13908, 16752, 1) = 0");
  // The key tables of profiles 1, 2 and 3 (1-based), keys 1 to 12 each.
  Strings keys;
  for (const std::string& c : calls) {
    if (c.rfind("Devcie_Get_Macro_Key_T417(", 0) == 0) keys.push_back(c.substr(26, c.find(',', c.find(',') + 1) - 26));
  }
  ASSERT_EQ(keys.size(), 36u);
  EXPECT_EQ(keys[0], "1, 1");
  EXPECT_EQ(keys[11], "1, 12");
  EXPECT_EQ(keys[12], "2, 1");
  EXPECT_EQ(keys[35], "3, 12");
}

TEST_F(T417PageTest, ReadFillsEveryPanel) {
  OpenConnected();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  const DeviceSettingsT417 s = Store();

  // Three profiles of twelve buttons; the second swaps back and forward, the third has no
  // profile switch.
  ASSERT_EQ(s.ProfileKeys0.size(), 12u);
  ASSERT_EQ(s.ProfileKeys1.size(), 12u);
  ASSERT_EQ(s.ProfileKeys2.size(), 12u);
  const char* const keys[12] = {"Left Button", "Right Button", "Middle Button", "Forward Button",
                                "Back Button", "DPI Loop",     "DPI+",          "Profile Switch",
                                "Volume Up",   "Volume Down",  "Ctrl+C",        "Ctrl+V"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Text("profile_key_T417_" + std::to_string(i + 1)), keys[i]) << i + 1;
  EXPECT_EQ(s.ProfileKeys2[7].Class, 0);
  EXPECT_EQ(Find("profile1_T417")->GetFont(), 4);
  EXPECT_EQ(Find("profile2_T417")->GetFont(), 3);

  // Ten rapid-fire records with their whole 32-byte scripts, as the mouse keeps them.
  ASSERT_EQ(s.FireRecords.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const std::vector<uint8_t> stored = mouse_->Bytes(1728 + 32 * i, 32);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), s.FireRecords[static_cast<size_t>(i)].Script.begin())) << i;
  }

  // Six of seven stages in use, stage 2 current, the DPI texts of the stage values.
  for (int n = 1; n <= 7; ++n) {
    const std::string stage = std::to_string(n);
    EXPECT_EQ(Find("result_DPI" + stage + "_check_T417")->IsEnabled(), n <= 6) << n;
    EXPECT_EQ(Selected("result_DPI" + stage + "_check_T417"), n == 2) << n;
    EXPECT_EQ(Find<uikit::CSliderUI>("result_DPI" + stage + "_slider_T417")->GetValue(), 2 * n - 1) << n;
  }
  EXPECT_EQ(Text("result_DPI1_edit_T417"), "800");
  EXPECT_EQ(Text("result_DPI7_edit_T417"), "10000");
  EXPECT_EQ(Find<uikit::CComboUI>("result_DPI_count_setting_T417")->GetCurSel(), 5);

  // Report rate code 1 and its icon; fire keys shown as count + 1.
  EXPECT_TRUE(Selected("result_report_rate2_T417"));
  EXPECT_EQ(A(Find<uikit::CButtonUI>("result_report_icon_rate2_T417")->GetNormalImage()),
            "file='Images\\T417\\rate2_on.png'");
  EXPECT_EQ(Text("result_fire_count1_T417"), "4");
  EXPECT_EQ(Text("result_fire_time1_T417"), "100");
  EXPECT_EQ(Text("result_fire_count3_T417"), "11");
  EXPECT_EQ(Text("result_fire_time3_T417"), "300");

  // Lighting: the mouse's mode 1 (random); "half" as the page keeps it (LedSwitch 0).
  EXPECT_EQ(s.LedBreathMode, 1);
  for (int m = 0; m < 6; ++m) EXPECT_EQ(Selected(kLedModeOptions[m]), m == 1) << m;
  EXPECT_TRUE(Selected("result_LED_light_half_T417"));
  EXPECT_EQ(Find<uikit::CSliderUI>("result_mode_speed_T417")->GetValue(), s.LedBreathRate);
  // The redraw selected without notification: nothing was written.
  EXPECT_TRUE(window_->writes.empty());

  // The pointer panel says where its values go: the tests keep them in Halberd's own file.
  Click("advanced_Settings_T417");
  EXPECT_TRUE(Find("mouse_system_note_T417")->IsVisible());
  EXPECT_EQ(Text("mouse_system_note_T417"), "*360");

  Click("profile3_T417");
  EXPECT_EQ(Text("profile_key_T417_8"), A(GetMacroKeyText_T417(0, 0, 0, 0)));
  EXPECT_EQ(Text("profile_key_T417_4"), "Forward Button");
}

// --- write kinds ---------------------------------------------------------------------------

struct WriteCase {
  const char* what;
  std::function<void(T417PageTest&)> act;
  std::vector<int> kinds;
  Strings calls;
};

TEST_F(T417PageTest, EachWriteKindMakesItsCallsInOrder) {
  const std::vector<WriteCase> cases = {
      {"profile tab", [](T417PageTest& t) { t.Click("profile3_T417"); }, {1}, {"Devcie_Set_Key_Mode_T417(2) = 0"}},
      {"current stage",
       [](T417PageTest& t) { t.Select("result_DPI4_check_T417"); },
       {2},
       {"Device_Set_Current_CPI_Gear_T417(4) = 0", "Device_Set_Number_CPI_T417(6) = 0"}},
      {"stage value",
       [](T417PageTest& t) { t.SetSlider("result_DPI2_slider_T417", 9); },
       {2},
       {"Device_Set_Current_CPI_Gear_T417(4) = 0", "Device_Set_Number_CPI_T417(6) = 0",
        "Device_Set_CPI_Value_T417(1, 9) = 0", "Device_Set_CPI_Color_T417(1, 0, 255, 0) = 0"}},
      {"stage count",
       [](T417PageTest& t) { t.ChooseItem("result_DPI_count_setting_T417", 2); },
       {2},
       {"Device_Set_Current_CPI_Gear_T417(3) = 0", "Device_Set_Number_CPI_T417(3) = 0"}},
      {"fire key 2",
       [](T417PageTest& t) {
         t.TypeInto("result_fire_time2_T417", "250");
         t.LeaveEdit("result_fire_time2_T417");
       },
       {5},
       {"Device_Get_Fire_Key_Data_T417(1, &, &) = 0", "Device_Set_Fire_Key_Data_T417(1, 5, 250) = 0"}},
      // The mouse's lighting speed is 3.
      {"lighting mode",
       [](T417PageTest& t) { t.Select("result_LED_mode_Mixed_Color_T417"); },
       {8},
       {"Device_Set_LED_Breath_Rate_T417(3) = 0", "Device_Set_LED_Breath_Mode_T417(4) = 0"}},
      {"lighting speed",
       [](T417PageTest& t) { t.SetSlider("result_mode_speed_T417", 6); },
       {8},
       {"Device_Set_LED_Breath_Rate_T417(6) = 0", "Device_Set_LED_Breath_Mode_T417(4) = 0"}},
      {"report rate",
       [](T417PageTest& t) { t.Select("result_report_rate4_T417"); },
       {7},
       {"Devcie_Set_Report_Rate_T417(3) = 0"}},
  };
  OpenConnected();
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    c.act(*this);
    EXPECT_EQ(RunWrites(), c.kinds);
    EXPECT_EQ(Calls(), c.calls);
  }
  // What reached the mouse: profile 3, stage 3 of 3 current, stage 2's value 9, fire key 2's time,
  // lighting rate 6 and mode 4 (the old layout keeps mode + 0x81).
  EXPECT_EQ(mouse_->Byte(164) & 0x03, 2);
  EXPECT_EQ(mouse_->Byte(43), 2);
  EXPECT_EQ(mouse_->Byte(44) >> 4, 9);
  EXPECT_EQ(mouse_->Bytes(484 + 3, 3), (std::vector<uint8_t>{5, 0x00, 0xFA}));
  EXPECT_EQ(mouse_->Byte(165), 0x81 + 4);
}

TEST_F(T417PageTest, AButtonAssignmentIsWrittenIntoTheCurrentProfile) {
  ProfileKeyRecord_T402 shown{};
  pages::RegisterKeyDialog(DeviceModel::T417, [&](uikit::CPaintManagerUI&, int profile,
                                                  const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
    shown = record;
    EXPECT_EQ(profile, 1);
    ProfileKeyRecord_T402 ctrlA{2, 0x01, 0x04, 0x00, record.KeyIndex};
    done(ctrlA);
    return true;
  });
  OpenConnected();
  Click("profile2_T417");
  RunWrites();
  ClearCalls();
  Click("profile_key_icon_T417_9");
  EXPECT_EQ(shown.KeyIndex, 8);
  EXPECT_EQ(shown.Class, 3);  // volume up
  EXPECT_EQ(Text("profile_key_T417_9"), A(GetMacroKeyText_T417(2, 0x01, 0x04, 0x00)));
  EXPECT_EQ(RunWrites(), std::vector<int>{3});
  EXPECT_EQ(Calls(), Strings{"Devcie_Set_Macro_Key_T417(2, 9, 2, 1, 4, 0) = 0"});
  EXPECT_EQ(mouse_->Bytes(192 + 49 + 32, 4), (std::vector<uint8_t>{2, 1, 4, 0}));
  EXPECT_TRUE(PanelEnabled());
}

// --- restarts ------------------------------------------------------------------------------

// After the report rate, a factory profile and an image import the mouse restarts: the panel stays
// disabled, also once the write is over, until the mouse has gone and been read again on arrival.
TEST_F(T417PageTest, RestartKindsLeaveThePanelDisabledUntilTheNextArrival) {
  const fs::path image = testDir_ / "image.bin";
  {
    const auto memory = sim::T417Mouse::DefaultImage(2);
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(memory.data()), 2048);
  }
  fileAnswer_ = U(image.string());
  OpenConnected();
  const std::pair<int, std::function<void()>> kinds[] = {
      {7, [&] { Select("result_report_rate1_T417"); }},
      {9, [&] { Click("reset_data2_T417"); }},
      {11, [&] { Click("import_data_T417"); }},
  };
  for (const auto& [kind, act] : kinds) {
    SCOPED_TRACE(kind);
    const int restarts = mouse_->RestartCount();
    act();
    EXPECT_EQ(RunWrites(), std::vector<int>{kind});
    EXPECT_EQ(mouse_->RestartCount(), restarts + 1);
    EXPECT_FALSE(PanelEnabled());
    EXPECT_EQ(page_->m_iConnected, 1);
    // Nothing enables it but the next read: a redraw on "Update_Profile" neither.
    window_->GetPaintManager().SendNotify(nullptr, u"Update_Profile");
    Pump();
    EXPECT_FALSE(PanelEnabled());
    // The main window's part: the mouse is gone, then back.
    TellMouseLost();
    EXPECT_EQ(page_->m_iConnected, 0);
    EXPECT_FALSE(PanelEnabled());
    Clock().Advance(2000);
    ASSERT_TRUE(ReadOnJobThread());
    EXPECT_TRUE(PanelEnabled());
  }
  // Any other kind enables the panel again once it is written.
  Select("result_LED_mode_off_T417");
  EXPECT_EQ(RunWrites(), std::vector<int>{8});
  EXPECT_TRUE(PanelEnabled());
}

// --- lighting ------------------------------------------------------------------------------

TEST_F(T417PageTest, LightingModesZeroToFiveAndTheLedSwitchThatStaysOnThePage) {
  OpenConnected();
  int rate = -1;
  ASSERT_EQ(DLLFunctionManager::GetInstance()->Device_Get_LED_Breath_Rate_T417(&rate), 0);
  for (int m = 5; m >= 0; --m) {
    SCOPED_TRACE(m);
    ClearCalls();
    Select(kLedModeOptions[m]);
    EXPECT_EQ(Store().LedBreathMode, m);
    EXPECT_EQ(RunWrites(), std::vector<int>{8});
    EXPECT_EQ(Calls(), (Strings{"Device_Set_LED_Breath_Rate_T417(" + std::to_string(rate) + ") = 0",
                                "Device_Set_LED_Breath_Mode_T417(" + std::to_string(m) + ") = 0"}));
    EXPECT_EQ(mouse_->Byte(165), 0x81 + m);
  }

  // All or half: the page keeps the choice and writes the lighting as it stands; the library
  // hears the same two calls either way.
  ClearCalls();
  Select("result_LED_light_all_T417");
  EXPECT_EQ(Store().LedSwitch, 1);
  RunWrites();
  const Strings all = Calls();
  ClearCalls();
  Select("result_LED_light_half_T417");
  EXPECT_EQ(Store().LedSwitch, 0);
  RunWrites();
  EXPECT_EQ(Calls(), all);
  EXPECT_EQ(all, (Strings{"Device_Set_LED_Breath_Rate_T417(" + std::to_string(rate) + ") = 0",
                          "Device_Set_LED_Breath_Mode_T417(0) = 0"}));

  // A read leaves the page's choice as it was.
  Select("result_LED_light_all_T417");
  RunWrites();
  TellMouseLost();
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Store().LedSwitch, 1);
  EXPECT_TRUE(Selected("result_LED_light_all_T417"));
}

// A redraw that changes which lighting option is selected writes nothing; a mode the page has no
// option for selects none.
TEST_F(T417PageTest, ARedrawOfTheLightingWritesNothing) {
  OpenConnected();
  {
    auto s = DeviceSettings_T417.Lock();
    s->LedBreathMode = 5;
    s->LedSwitch = 1;
  }
  page_->RefreshPage();
  Pump();
  EXPECT_TRUE(Selected("result_LED_mode_DPI_Color_T417"));
  EXPECT_TRUE(Selected("result_LED_light_all_T417"));
  EXPECT_FALSE(Selected("result_LED_light_half_T417"));
  EXPECT_TRUE(window_->writes.empty());

  DeviceSettings_T417.Lock()->LedBreathMode = 9;
  page_->RefreshPage();
  Pump();
  for (const char* option : kLedModeOptions) EXPECT_FALSE(Selected(option)) << option;
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_TRUE(Calls().empty());
}

// --- fire keys -----------------------------------------------------------------------------

// Counts are held to 2..15 and times to 1..4096; the value shown after the correction is the one
// written.
TEST_F(T417PageTest, FireKeyEditsAreHeldToTheirRangesAndTheCorrectedValueIsWritten) {
  struct Case {
    const char* count;
    const char* time;
    const char* shownWhileTyping;  // the count edit right after typing
    const char* shownCount;
    const char* shownTime;
    int storedCount;
    int storedTime;
  };
  const Case cases[] = {
      {"1", "100", "1", "2", "100", 1, 100},
      {"20", "100", "15", "15", "100", 14, 100},
      {"0", "0", "0", "2", "1", 1, 1},
      {"7", "5000", "7", "7", "4096", 6, 4096},
      {"-3", "4096", "15", "15", "4096", 14, 4096},
  };
  OpenConnected();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + "/" + c.time);
    ClearCalls();
    TypeInto("result_fire_count1_T417", c.count);
    EXPECT_EQ(Text("result_fire_count1_T417"), c.shownWhileTyping);
    TypeInto("result_fire_time1_T417", c.time);
    LeaveEdit("result_fire_count1_T417");
    EXPECT_EQ(Text("result_fire_count1_T417"), c.shownCount);
    EXPECT_EQ(Text("result_fire_time1_T417"), c.shownTime);
    EXPECT_EQ(RunWrites(), std::vector<int>{4});
    EXPECT_EQ(Calls().back(), "Device_Set_Fire_Key_Data_T417(0, " + std::to_string(c.storedCount) + ", " +
                                  std::to_string(c.storedTime) + ") = 0");
    EXPECT_EQ(Store().FireKeys[0].Count, c.storedCount);
    EXPECT_EQ(Store().FireKeys[0].Time, c.storedTime);
  }
}

// Fire key 2 (count 5, time 200 on the mouse) becomes count 5 shown (4 stored), time 300, continue
// on: the buttons that run it, found by count and time, get byte 1 = 0x94 and bytes 2, 3 = 0x01,
// 0x2C; a button with fire key 2's count but another time, and one with its time but another
// count, stay as they are.
TEST_F(T417PageTest, FireKeyRewritesTheButtonsOfThatFireKeyOnly) {
  OpenConnected();
  {
    auto s = DeviceSettings_T417.Lock();
    s->ProfileKeys0[3] = {6, 0x15, 0x00, 0xC8, 3};  // fire key 2: count 5, time 200
    s->ProfileKeys1[3] = {6, 0x95, 0x00, 0xC8, 3};  // the same with continue
    s->ProfileKeys2[4] = {6, 0x15, 0x00, 0x64, 4};  // count 5, time 100: another fire key
    s->ProfileKeys0[5] = {6, 0x13, 0x00, 0xC8, 5};  // count 3, time 200: another fire key
  }
  TypeInto("result_fire_count2_T417", "5");
  TypeInto("result_fire_time2_T417", "300");
  Select("result_fire_continue2_T417");
  EXPECT_EQ(RunWrites(), std::vector<int>{5});
  EXPECT_EQ(
      Calls(),
      (Strings{"Device_Get_Fire_Key_Data_T417(1, &, &) = 0", "Devcie_Set_Macro_Key_T417(1, 4, 6, 148, 1, 44) = 0",
               "Devcie_Set_Macro_Key_T417(2, 4, 6, 148, 1, 44) = 0", "Device_Set_Fire_Key_Data_T417(1, 4, 300) = 0"}));
  EXPECT_EQ(mouse_->Bytes(192 + 12, 4), (std::vector<uint8_t>{6, 0x94, 0x01, 0x2C}));
  EXPECT_EQ(mouse_->Bytes(484 + 3, 3), (std::vector<uint8_t>{4, 0x01, 0x2C}));
  const DeviceSettingsT417 s = Store();
  EXPECT_EQ(s.FireKeys[1].Count, 4);
  EXPECT_EQ(s.FireKeys[1].Time, 300);
  EXPECT_EQ(s.ProfileKeys2[4], (ProfileKeyRecord_T402{6, 0x15, 0x00, 0x64, 4}));
  EXPECT_EQ(s.ProfileKeys0[5], (ProfileKeyRecord_T402{6, 0x13, 0x00, 0xC8, 5}));
}

// --- choices -------------------------------------------------------------------------------

// An option group acts on the option that became selected only; check boxes act both ways, so
// unticking writes (fire continue) or applies (pointer precision) too.
TEST_F(T417PageTest, GroupsActOnTheNewChoiceAndCheckBoxesOnBothStates) {
  OpenConnected();
  ClearCalls();
  Select("result_report_rate3_T417");  // clears rate 2: one write of rate code 2
  EXPECT_EQ(window_->writes, std::vector<int>{7});
  window_->writes.clear();

  Select("result_DPI5_check_T417");  // clears stage 2: one write of stage 5
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  EXPECT_EQ(Store().CurrentCpiStage, 5);
  window_->writes.clear();

  // The profile options (shown by a single-tab layout) act on the new choice as well.
  Select("option_profile2_T417");
  Select("option_profile3_T417");
  EXPECT_EQ(window_->writes, (std::vector<int>{1, 1}));
  EXPECT_EQ(Store().KeyMode, 2);
  window_->writes.clear();

  ASSERT_FALSE(Selected("result_fire_continue1_T417"));
  Select("result_fire_continue1_T417");
  Select("result_fire_continue1_T417");
  EXPECT_EQ(window_->writes, (std::vector<int>{4, 4}));
  EXPECT_EQ(Store().FireContinue[0], 0);
  window_->writes.clear();

  Select("result_mouse_system_iscontrol_T417");
  const int on = MouseSystemSettings.Copy().enhancePrecision;
  Select("result_mouse_system_iscontrol_T417");
  EXPECT_NE(MouseSystemSettings.Copy().enhancePrecision, on);
  EXPECT_TRUE(window_->writes.empty());
}

// Buttons beyond the profile's twelve, stages beyond seven and profiles beyond three are no
// controls of the page: names that look like them change nothing.
TEST_F(T417PageTest, IndexesOutOfRangeChangeNothing) {
  OpenConnected();
  const DeviceSettingsT417 before = Store();
  auto* sender = Find("profile_key_T417_1");
  for (const char* name : {"profile_key_T417_13", "profile_key_icon_T417_0", "profile4_T417", "result_DPI8_color_T417",
                           "reset_data4_T417", "reset_data0_T417", "result_report_icon_rate5_T417"}) {
    sender->SetName(U(name));
    window_->GetPaintManager().SendNotify(sender, u"click");
    Pump();
  }
  sender->SetName(u"profile_key_T417_1");
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(Store().KeyMode, before.KeyMode);
  EXPECT_EQ(Store().ReportRate, before.ReportRate);
}

// The mouse's own profile button: the page follows at once.
TEST_F(T417PageTest, AProfileChangedOnTheMouseShowsOnThePage) {
  OpenConnected();
  mouse_->PressProfileButton();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The store follows the mouse's report at once; the panel follows once the page has shown it.
  while (
      (Store().KeyMode != 1 || Find("profile2_T417")->GetFont() != 4 || Text("profile_key_T417_4") != "Back Button") &&
      std::chrono::steady_clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Pump();
  EXPECT_EQ(Store().KeyMode, 1);
  EXPECT_EQ(Find("profile2_T417")->GetFont(), 4);
  EXPECT_EQ(Text("profile_key_T417_4"), "Back Button");
  EXPECT_TRUE(window_->writes.empty());
}

}  // namespace
}  // namespace t417test
