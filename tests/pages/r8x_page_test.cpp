// The R8X page against the R8X stand-in library and a simulated R8X: reading and redraw, every
// change set into the library's copy (its call log) and not into the mouse, the commit, images,
// factory profiles, the change callback and the button dialog.
#include <gmock/gmock.h>

#include <fstream>

#include "app/files/image_files.h"
#include "app/pointer/mouse_system_settings.h"
#include "pages/common/subpages.h"
#include "pages/r8x/r8x_dpi_values.h"
#include "platform/url.h"
#include "r8x_fixture.h"
#include "tests/common/file_bytes.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace layout = sim::r8x;

using testfiles::WriteFile;

// The image writes the R8X library saw.
std::vector<sim::Call> SetImageCalls() {
  std::vector<sim::Call> writes;
  for (const sim::Call& call : sim::Calls("CorvaneTek_R8x")) {
    if (call.name == "Device_Set_Device_Data_R8X") writes.push_back(call);
  }
  return writes;
}

TEST(R8xDpiValueTable, FillsUpToTheSliderRange) {
  using pages::BuildR8xDpiValueTable;
  using V = std::vector<std::u16string>;
  EXPECT_EQ(BuildR8xDpiValueTable(u"400,800,1600,", 0, 5), (V{u"400", u"800", u"1600", u"0", u"0", u"0"}));
  // Text after the last comma is not taken.
  EXPECT_EQ(BuildR8xDpiValueTable(u"400,800,1600", 0, 5), (V{u"400", u"800", u"0", u"0", u"0", u"0"}));
  // A longer list stays whole.
  EXPECT_EQ(BuildR8xDpiValueTable(u"1,2,3,", 1, 2), (V{u"1", u"2", u"3"}));
  EXPECT_EQ(BuildR8xDpiValueTable(u"", 0, 1), (V{u"0", u"0"}));
}

TEST_F(R8xPageTest, LayoutGivesKeyCountDpiTextsAndTabs) {
  OpenPage();
  EXPECT_EQ(page_->KeyCount(), 9);
  ASSERT_EQ(page_->DpiValueTable().size(), 16u);
  EXPECT_EQ(A(page_->DpiValueTable()[0]), "400");
  EXPECT_EQ(A(page_->DpiValueTable()[15]), "16000");
  EXPECT_FALSE(page_->SingleProfileTab());
  EXPECT_TRUE(page_->GunSwitchVisible());
  // Not connected: the panel is disabled.
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(R8xPageTest, ReadShowsTheMouseWithoutTouchingItsMemory) {
  PlugMouse();
  const std::vector<uint8_t> memory = mouse_->Memory();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "InitMCUDevice_R8X(13908, 34817) = 0");
  EXPECT_EQ(calls[1], "ReadMCUDevice_R8X() = 0");
  EXPECT_EQ(calls.back().rfind("Device_SetCallBack_R8X(", 0), 0u) << calls.back();
  EXPECT_EQ(CallsStarting("Device_Get_Pro_File_Data_R8X(").size(), 18u);
  EXPECT_EQ(CallsStarting("Device_Get_Fire_Buffer_R8X(").size(), 10u);
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
  EXPECT_EQ(mouse_->Memory(), memory);

  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(Text("profile_key_R8X_1"), "Left Button");
  EXPECT_EQ(Text("profile_key_R8X_2"), "Right Button");
  // Stages: values 2, 4, 6, ... shown by the layout's texts; five in use; stage index 1 current.
  const char* texts[] = {"1200", "2000", "3200", "4800", "6400", "8000", "12000"};
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(Text("result_DPI" + std::to_string(n) + "_edit_R8X"), texts[n - 1]) << n;
    EXPECT_EQ(Find<uikit::CSliderUI>("result_DPI" + std::to_string(n) + "_slider_R8X")->GetValue(), 2 * n) << n;
    EXPECT_EQ(Enabled("result_DPI" + std::to_string(n) + "_slider_R8X"), n <= 5) << n;
  }
  EXPECT_TRUE(Selected("result_DPI2_check_R8X"));
  EXPECT_EQ(Find("result_DPI1_color_R8X")->GetBkColor(), 0xFFFF0000u);
  EXPECT_EQ(Find("result_DPI3_color_R8X")->GetBkColor(), 0xFF0000FFu);
  EXPECT_EQ(Find<uikit::CComboUI>("result_DPI_count_setting_R8X")->GetCurSel(), 3);
  // Lighting and switches.
  EXPECT_TRUE(Selected("result_LED_status_on_R8X"));
  EXPECT_TRUE(Selected("result_LED_light_all_R8X"));
  EXPECT_TRUE(Selected("result_LED_mode_rainbow_R8X"));
  EXPECT_EQ(Find<uikit::CSliderUI>("result_mode_speed_R8X")->GetValue(), 3);
  EXPECT_TRUE(Selected("result_B4CPI_On_Off_R8X"));
  EXPECT_TRUE(Selected("result_LCPI_On_Off_R8X"));
  EXPECT_FALSE(Selected("result_FireFn_On_Off_R8X"));
  EXPECT_TRUE(Selected("result_SaveKey_On_Off_R8X"));
  // Rapid fire: count 2 shows as 3 shots.
  EXPECT_EQ(Text("result_fire_count_R8X"), "3");
  EXPECT_EQ(Text("result_fire_time_R8X"), "10");
  EXPECT_FALSE(Selected("result_fire_continue_R8X"));
  // Profile 0: the gun switch shows only on profile 1.
  EXPECT_FALSE(Find("result_gun_key_switch_pro_R8X")->IsVisible());
}

TEST_F(R8xPageTest, ReadWithoutAMouseRegistersNoCallback) {
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_THAT(CallNames(), ElementsAre("InitMCUDevice_R8X"));
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(R8xPageTest, DamagedConfigurationGetsFactoryProfileOne) {
  PlugMouse();
  mouse_->CorruptStoredConfiguration();
  MouseSystemSettings.Lock()->speedLevel = 9;
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  const std::vector<sim::Call> writes = SetImageCalls();
  ASSERT_EQ(writes.size(), 1u);
  const sim::Call& write = writes[0];
  EXPECT_EQ(write.args[0].bytes, sim::R8xFamilyDevice::DefaultImage(layout::kR8x, 0));
  EXPECT_EQ(write.args[1].value, 2048);
  EXPECT_EQ(write.args[2].value, 1);
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, 6);
  // The factory profile is read back: the page shows it.
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  const std::vector<uint8_t> factory = sim::R8xFamilyDevice::DefaultImage(layout::kR8x, 0);
  EXPECT_EQ(Text("result_DPI1_edit_R8X"), A(page_->DpiValueTable().at(factory[layout::kCpiValueAddress])));
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_TRUE(PanelEnabled());
}

// One user action, and the set calls it makes into the library's copy (in order).
struct ChangeCase {
  const char* what;
  std::function<void(R8xPageTest&)> act;
  std::vector<std::string> setCalls;
};

using R8xChangeTest = R8xPageTest;

TEST_F(R8xChangeTest, EveryChangeIsSetIntoTheLibrarysCopyOnly) {
  // Each change sets the one value it changed.
  const std::vector<ChangeCase> cases = {
      {"profile 2 tab", [](auto& t) { t.Click("profile2_R8X"); }, {"Device_Set_Key_Mode_R8X(1) = 0"}},
      {"LED off", [](auto& t) { t.Select("result_LED_status_off_R8X"); }, {"Device_Set_Led_On_Off_R8X(1) = 0"}},
      {"random sport",
       [](auto& t) { t.Select("result_LED_mode_random_sport_R8X"); },
       {"Device_Set_MCULED_Current_Mode_R8X(4) = 0"}},
      {"half the LEDs",
       [](auto& t) { t.Select("result_LED_light_half_R8X"); },
       {"Device_Set_MCULED_Control_R8X(0) = 0"}},
      {"effect speed",
       [](auto& t) { t.SetSlider("result_mode_speed_R8X", 6); },
       {"Device_Set_MCULED_Current_Step_R8X(6) = 0"}},
      // Check boxes act on both states: unticking writes too.
      {"B4 switch off",
       [](auto& t) { t.Select("result_B4CPI_On_Off_R8X"); },
       {"Device_Set_LedSpecialKeys_R8X(0, 1, 0, 1) = 0"}},
      {"fire light on",
       [](auto& t) { t.Select("result_FireFn_On_Off_R8X"); },
       {"Device_Set_LedSpecialKeys_R8X(1, 1, 1, 1) = 0"}},
      {"middle press type",
       [](auto& t) { t.Select("result_middle_key_switch_pro_R8X"); },
       {"Device_Set_MiddleKey_Press_Type_R8X(1) = 0"}},
      {"stage 3 value",
       [](auto& t) { t.SetSlider("result_DPI3_slider_R8X", 9); },
       {"Device_Set_CPI_Value_R8X(9, 2) = 0"}},
      // A choice of a group acts once, for the option that became selected.
      {"stage 5 current", [](auto& t) { t.Select("result_DPI5_check_R8X"); }, {"Device_Set_Current_CPI_R8X(4) = 0"}},
      // The last stage in use becomes current (its option's report sets it too): stage 2, which
      // the copy holds already.
      {"two stages",
       [](auto& t) { t.ChooseItem("result_DPI_count_setting_R8X", 0); },
       {"Device_Set_CPI_Step_R8X(2) = 0"}},
      {"typed count",
       [](auto& t) { t.TypeInto("result_fire_count_R8X", "12"); },
       {"Device_Set_Fire_Count_R8X(11) = 0"}},
      {"typed time", [](auto& t) { t.TypeInto("result_fire_time_R8X", "40"); }, {"Device_Set_Fire_Time_R8X(40) = 0"}},
      {"continuous fire",
       [](auto& t) { t.Select("result_fire_continue_R8X"); },
       {"Device_Set_Fire_Count_R8X(255) = 0"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenConnected();
    const std::vector<uint8_t> memory = mouse_->Memory();
    c.act(*this);
    EXPECT_THAT(CallsStarting("Device_Set_"), ElementsAreArray(c.setCalls));
    EXPECT_EQ(mouse_->Memory(), memory) << "the mouse changes only with the write";
    EXPECT_TRUE(window_->writes.empty());
  }
}

TEST_F(R8xPageTest, CountEditIsHeldToTheDeviceRange) {
  OpenConnected();
  // Above the range: the text becomes 255 and 254 is stored in the same step (the kit tells no
  // change of a text the program sets).
  TypeInto("result_fire_count_R8X", "300");
  EXPECT_EQ(Text("result_fire_count_R8X"), "255");
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireCount, 254);
  // Below it (0 shots, or an empty text): one shot is stored and shown once the edit is left.
  TypeInto("result_fire_count_R8X", "");
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireCount, 0);
  LeaveEdit("result_fire_count_R8X");
  EXPECT_EQ(Text("result_fire_count_R8X"), "1");
  TypeInto("result_fire_time_R8X", "999");
  EXPECT_EQ(Text("result_fire_time_R8X"), "255");
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireTime, 255);
  EXPECT_THAT(CallsStarting("Device_Set_Fire_Count_R8X"),
              ElementsAre("Device_Set_Fire_Count_R8X(254) = 0", "Device_Set_Fire_Count_R8X(0) = 0"));
  // The values written are the values held.
  for (const std::string& call : CallsStarting("Device_Set_Fire")) EXPECT_EQ(call.find("-"), std::string::npos) << call;

  // Continuous fire disables the count; clearing it stores the edit's count.
  Select("result_fire_continue_R8X");
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireCount, 255);
  EXPECT_FALSE(Enabled("result_fire_count_R8X"));
  Select("result_fire_continue_R8X");
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireCount, 0);
  EXPECT_TRUE(Enabled("result_fire_count_R8X"));
  // A stored 255 shows 3 in the disabled edit.
  DeviceSettings_R8X.Lock()->FireCount = 255;
  page_->ShowFireKeys();
  EXPECT_EQ(Text("result_fire_count_R8X"), "3");
  EXPECT_FALSE(Enabled("result_fire_count_R8X"));
}

TEST_F(R8xPageTest, TabsProfilesAndHoverIcons) {
  OpenConnected();
  Click("led_Settings_R8X");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_R8X")->GetCurSel(), 3);
  Click("profile2_R8X");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_R8X")->GetCurSel(), 0);
  EXPECT_EQ(DeviceSettings_R8X.Copy().KeyMode, 1);
  EXPECT_TRUE(Find("result_gun_key_switch_pro_R8X")->IsVisible());
  EXPECT_EQ(Find<uikit::CButtonUI>("profile2_R8X")->GetFont(), 4);
  EXPECT_EQ(Find<uikit::CButtonUI>("profile1_R8X")->GetFont(), 3);
  Click("fire_macro_Settings_R8X");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_R8X")->GetCurSel(), 4);

  // Entering and leaving a row twice exchanges the icon's images once each way.
  auto* icon = Find<uikit::CButtonUI>("profile_key_icon_R8X_3");
  const auto normal = icon->GetNormalImage();
  for (int i = 0; i < 2; ++i) window_->GetPaintManager().SendNotify(Find("profile_key_R8X_3"), u"mouseenter");
  Pump();
  EXPECT_EQ(icon->GetPushedImage(), normal);
  for (int i = 0; i < 2; ++i) window_->GetPaintManager().SendNotify(Find("profile_key_R8X_3"), u"mouseleave");
  Pump();
  EXPECT_EQ(icon->GetNormalImage(), normal);
}

TEST_F(R8xPageTest, ButtonDialogConfirmedSetsTheRecordCancelledNothing) {
  OpenConnected();
  // Without a registered dialog a click does nothing.
  Click("profile_key_R8X_4");
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());

  bool confirm = false;
  std::vector<std::pair<int, int>> asked;
  pages::RegisterR8XKeyDialog(DeviceModel::R8X, [&](uikit::CPaintManagerUI&, int profile, int button) {
    asked.emplace_back(profile, button);
    if (!confirm) return false;
    DeviceSettings_R8X.Lock()->ProfileKeys0[static_cast<size_t>(button)] = {1, 2, 0, button};
    return true;
  });
  Click("profile_key_R8X_4");
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
  confirm = true;
  Click("profile_key_icon_R8X_4");
  EXPECT_THAT(asked, ElementsAre(std::pair{0, 3}, std::pair{0, 3}));
  EXPECT_EQ(Text("profile_key_R8X_4"), "Right Button");
  EXPECT_THAT(CallsStarting("Device_Set_"), ElementsAre("Device_Set_Pro_File_Data_R8X(0, 3, 1, 2, 0) = 0"));
}

TEST_F(R8xPageTest, RapidEditsWhileAJobRunsKeepTheNewestValueOfEveryEntry) {
  OpenConnected();
  UseTaskQueue();
  SetSlider("result_DPI2_slider_R8X", 5);
  SetSlider("result_DPI2_slider_R8X", 7);
  SetSlider("result_DPI6_slider_R8X", 1);
  Select("result_LED_status_off_R8X");
  std::vector<std::u16string> keys;
  for (const DeviceTask& task : tasks_) keys.push_back(task.coalesceKey);
  // Edits of one group share a key: the main window keeps only the newest waiting one.
  EXPECT_THAT(keys, ElementsAre(u"cpi-stages", u"cpi-stages", u"cpi-stages", u"lighting"));
  EXPECT_THAT(Calls(), IsEmpty());
  // The newest stage task alone carries both stages' newest values.
  tasks_.erase(tasks_.begin(), tasks_.begin() + 2);
  RunTasks();
  EXPECT_THAT(CallsStarting("Device_Set_CPI_Value_R8X"),
              ElementsAre("Device_Set_CPI_Value_R8X(7, 1) = 0", "Device_Set_CPI_Value_R8X(1, 5) = 0"));
  EXPECT_THAT(CallsStarting("Device_Set_Led_On_Off_R8X"), ElementsAre("Device_Set_Led_On_Off_R8X(1) = 0"));
}

TEST_F(R8xPageTest, WriteCommitsTheCopyToTheMouse) {
  OpenConnected();
  SetSlider("result_DPI1_slider_R8X", 11);
  Select("result_LED_mode_random_sleep_R8X");
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress), 11);
  EXPECT_EQ(mouse_->Byte(layout::kLedEffectAddress), 3);
  EXPECT_EQ(mouse_->Byte(layout::kChecksumAddress), layout::SettingsChecksum(mouse_->Memory().data()));
  EXPECT_TRUE(PanelEnabled());
  // Without the mouse the commit fails and says so.
  platform::simbus::UnplugAll();
  EXPECT_FALSE(WriteOnJobThread(0));
  // A kind without meaning does nothing but disable and enable the panel.
  sim::ClearCalls();
  EXPECT_TRUE(WriteOnJobThread(6));
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_TRUE(PanelEnabled());
}

// A commit that fails with the mouse there is told; the page keeps what the user set, for the
// next press of the write button.
TEST_F(R8xPageTest, AFailedCommitIsTold) {
  OpenConnected();
  SetSlider("result_DPI1_slider_R8X", 11);
  mouse_->FailTransfers(1);
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre("Reading or writing the device data failed. Please try again."));
  EXPECT_NE(mouse_->Byte(layout::kCpiValueAddress), 11);
  EXPECT_TRUE(PanelEnabled());
  messages_.clear();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, IsEmpty());
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress), 11);
}

TEST_F(R8xPageTest, ExportWritesTheMousesImage) {
  OpenConnected();
  const fs::path file = testDir_ / "export.bin";
  // A cancelled chooser sends nothing.
  Click("save_data_R8X");
  EXPECT_TRUE(window_->writes.empty());
  fileAnswer_ = U(file.string());
  Click("save_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(2));
  EXPECT_EQ(testfiles::ReadFile(file), mouse_->Memory());
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
  // Unplugged: no file.
  fs::remove(file);
  platform::simbus::UnplugAll();
  Click("save_data_R8X");
  RunWrites();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(R8xPageTest, ImportTakesOnlyImagesOfTheRightSize) {
  OpenConnected();
  std::vector<uint8_t> image = sim::R8xFamilyDevice::DefaultImage(layout::kR8x, 2);
  struct Case {
    size_t size;
    bool taken;
  };
  for (const Case& c : {Case{2048, true}, Case{2047, false}, Case{2049, false}, Case{40960, false}, Case{0, false}}) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> bytes(c.size, 0x11);
    std::copy_n(image.begin(), std::min(c.size, image.size()), bytes.begin());
    const fs::path file = testDir_ / ("import-" + std::to_string(c.size) + ".bin");
    WriteFile(file, bytes);
    sim::ClearCalls();
    messages_.clear();
    fileAnswer_ = U(file.string());
    Click("import_data_R8X");
    EXPECT_THAT(RunWrites(), ElementsAre(3));
    const std::vector<std::string> sets = CallsStarting("Device_Set_Device_Data_R8X");
    if (c.taken) {
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_NE(sets[0].find(", 2048, 0) = 0"), std::string::npos) << sets[0];
      EXPECT_EQ(mouse_->Memory(), image);
      EXPECT_THAT(messages_, IsEmpty());
    } else {
      EXPECT_THAT(sets, IsEmpty());
      EXPECT_THAT(messages_, ElementsAre("This file is not a settings image of this mouse."));
    }
  }
  // The page read the mouse again after the image it took: it shows the image's values.
  EXPECT_NE(Text("result_DPI1_edit_R8X"), "1200");
  EXPECT_EQ(Text("result_DPI1_edit_R8X"), A(page_->DpiValueTable().at(image[layout::kCpiValueAddress])));
}

TEST_F(R8xPageTest, FactoryProfilesAndPointerDefaults) {
  OpenConnected();
  MouseSystemSettings.Lock()->doubleClickLevel = 2;
  const std::pair<const char*, int> buttons[] = {
      {"reset_data_R8X_1", 1}, {"reset_data_R8X_2", 4}, {"reset_data_R8X_3", 5}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    sim::ClearCalls();
    Click(buttons[n].first);
    EXPECT_THAT(RunWrites(), ElementsAre(buttons[n].second));
    const std::vector<sim::Call> calls = SetImageCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].bytes, sim::R8xFamilyDevice::DefaultImage(layout::kR8x, n));
    EXPECT_EQ(calls[0].args[2].value, 1);
    // Then the mouse is read again.
    EXPECT_EQ(CallsStarting("ReadMCUDevice_R8X").size(), 1u);
    EXPECT_EQ(mouse_->Memory(), sim::R8xFamilyDevice::DefaultImage(layout::kR8x, n));
    EXPECT_EQ(A(page_->ImagePath()), (kProgramFolder / ("VTRQR8xData_Cfg" + std::to_string(n + 1) + ".bin")).string());
  }
  EXPECT_EQ(MouseSystemSettings.Copy().doubleClickLevel, 6);
}

TEST_F(R8xPageTest, ChangeCallbackRedrawsOnTheUiThread) {
  OpenConnected();
  ASSERT_EQ(A(Find("profile_key_R8X_1")->GetText()), "Left Button");
  DeviceSettings_R8X.Lock()->ProfileKeys1[0] = {1, 4, 0, 0};
  mouse_->PressProfileButton();
  // The library's thread changes the store; the controls change only when the UI thread runs.
  ASSERT_TRUE(WaitWithoutPumping([&] { return DeviceSettings_R8X.Copy().KeyMode == 1; }));
  EXPECT_EQ(Text("profile_key_R8X_1"), "Left Button");
  EXPECT_EQ(Find<uikit::CButtonUI>("profile1_R8X")->GetFont(), 4);
  // The callback posts the redraw after it has changed the store: the UI thread runs it once it
  // has arrived.
  EXPECT_TRUE(PumpUntil([&] { return Text("profile_key_R8X_1") == "Middle Button"; }));
  EXPECT_EQ(Text("profile_key_R8X_1"), "Middle Button");
  EXPECT_EQ(Find<uikit::CButtonUI>("profile2_R8X")->GetFont(), 4);
  EXPECT_EQ(Find<uikit::CButtonUI>("profile1_R8X")->GetFont(), 3);
  // The library was not called back from its own thread (the callback sets nothing).
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());

  mouse_->PressDpiButton();
  ASSERT_TRUE(WaitWithoutPumping([&] { return DeviceSettings_R8X.Copy().CurrentCpiStage == 2; }));
  EXPECT_TRUE(PumpUntil([&] { return Selected("result_DPI3_check_R8X"); }));
}

TEST_F(R8xPageTest, WebButtonOpensOnlyWebLinks) {
  OpenConnected();
  std::vector<std::string> opened;
  platform::url::SetLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  Click("web_data_R8X");
  Find("web_data_R8X")->SetUserData(u"file:///etc/passwd");
  Click("web_data_R8X");
  Find("web_data_R8X")->SetUserData(u"$(reboot)");
  Click("web_data_R8X");
  EXPECT_THAT(opened, ElementsAre("https://www.halberd.example/r8x"));
}

TEST_F(R8xPageTest, PointerSettingsPanel) {
  OpenConnected();
  Select("result_mouse_system_isscreen_R8X");
  EXPECT_FALSE(Enabled("mouse_system_screen_speed_R8X"));
  EXPECT_EQ(MouseSystemSettings.Copy().wheelScrollsPage, 1);
  Select("result_mouse_system_isscreen_R8X");
  EXPECT_EQ(MouseSystemSettings.Copy().wheelScrollsPage, 0);
  SetSlider("mouse_system_speed_R8X", 9);
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, 9);
  Click("result_default_mouse_system_R8X");
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_R8X")->GetValue(), 6);
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
}

TEST_F(R8xPageTest, LostAndReadNotifications) {
  OpenConnected();
  window_->GetPaintManager().SendNotify(nullptr, u"R8X_Connet_Error");
  Pump();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
  // The other model's notification is not this page's.
  window_->GetPaintManager().SendNotify(nullptr, u"READ_R8X_DRIVER_DATA");
  Pump();
  EXPECT_FALSE(PanelEnabled());
  window_->GetPaintManager().SendNotify(nullptr, u"READ_R8XDATA");
  Pump();
  EXPECT_TRUE(PanelEnabled());
}

}  // namespace
}  // namespace r8xtest
