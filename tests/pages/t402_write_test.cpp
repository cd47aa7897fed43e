// Every change made on the T402 page reaches the simulated mouse through a write kind: which kinds
// the controls ask for, and what each kind changes in the mouse's memory.
#include <array>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/keys/assignment_texts.h"
#include "app/pointer/mouse_system_settings.h"
#include "devicelib/memory_map.h"
#include "keyedit/key_edit.h"
#include "page_fixture.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "platform/pointer.h"
#include "platform/pointer_desktop.h"
#include "platform/url.h"
#include "uikit/list.h"

namespace pagetest {
namespace {

using Report = std::array<uint8_t, 8>;

// A single-byte write of the mouse's command set, as the mouse sees it.
Report WriteByte(int address, uint8_t value) {
  return {0x40, 0x05, 0x00, static_cast<uint8_t>(address), value, 0, 0, 1};
}

std::vector<Report> SetReports(const T402Mouse& mouse) {
  std::vector<Report> out;
  for (const auto& r : mouse.Log()) {
    if (r.set) out.push_back(r.bytes);
  }
  return out;
}

bool HasFullRead(const T402Mouse& mouse) {
  for (const auto& r : mouse.Log()) {
    if (r.set && r.bytes[0] == 0x40 && r.bytes[1] == 0x09 && r.bytes[4] == 0x08 && r.bytes[5] == 0x00) return true;
  }
  return false;
}

void Seal(Memory& m, int address, int length) {
  uint8_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + m[static_cast<size_t>(address + i)]);
  m[static_cast<size_t>(address + length)] = sum ^ 0x5A;
}

void SetKey(Memory& m, int table, int key, std::array<uint8_t, 4> bytes) {
  const int start = 192 + 49 * table;
  for (int i = 0; i < 4; ++i) m[static_cast<size_t>(start + 4 * key + i)] = bytes[static_cast<size_t>(i)];
  Seal(m, start, 48);
}

// Ctrl+A as button `key`'s record.
ProfileKeyRecord_T402 CtrlA(int key) { return ProfileKeyRecord_T402{2, 0x01, 0x04, 0x00, key}; }

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- profiles ------------------------------------------------------------------------------

TEST_F(T402PageTest, ProfileTabWritesTheKeyModeAndShowsItsButtons) {
  OpenConnected();
  Click("profile2_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{1});
  EXPECT_EQ(Text("profile_key_T402_4"), "Back Button");
  EXPECT_EQ(Find("profile2_T402")->GetFont(), 4);
  RunWrites();
  EXPECT_EQ(Bytes(164, 7), (std::vector<uint8_t>{0xF1, 0x01, 0x01, 0x04, 0x0F, 0x00, 0x18}));
  EXPECT_TRUE(PanelEnabled());

  // The new device layout has no third profile: its tab writes nothing.
  Click("profile3_T402");
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(Store().KeyMode, 1);
}

TEST_F(T402PageTest, ProfileOptionActsOnTheOptionThatBecameSelected) {
  OpenConnected();
  Find<uikit::COptionUI>("option_profile1_T402")->Selected(true, false);
  // Option 1 loses its selection (a notification of its own) before option 2 gains it.
  Select("option_profile2_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{1});
  EXPECT_EQ(Store().KeyMode, 1);
  EXPECT_EQ(Text("profile_key_T402_5"), "Forward Button");
}

TEST_F(T402PageTest, ButtonAssignmentFromTheDialogIsShownAndWritten) {
  OpenConnected();
  int seenKey = -1;
  pages::RegisterKeyDialog(DeviceModel::T402, [&](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402& record,
                                                  pages::KeyDialogDone done) {
    seenKey = record.KeyIndex;
    done(CtrlA(record.KeyIndex));
    return true;
  });
  Click("profile_key_icon_T402_3");
  EXPECT_EQ(seenKey, 2);
  EXPECT_EQ(Text("profile_key_T402_3"), "Ctrl+A");
  EXPECT_EQ(window_->writes, std::vector<int>{3});
  RunWrites();
  EXPECT_EQ(Bytes(192 + 8, 4), (std::vector<uint8_t>{2, 0x01, 0x04, 0x00}));

  // A dialog that is cancelled changes nothing.
  pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402&,
                                                 pages::KeyDialogDone) { return false; });
  Click("profile_key_T402_3");
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(Text("profile_key_T402_3"), "Ctrl+A");
}

// The real button dialog: while it is open the user presses the mouse's profile button. The
// assignment confirmed afterwards goes to the button of the profile the dialog was opened in.
TEST_F(T402PageTest, AnAssignmentConfirmedAfterTheMouseChangedItsProfileIsWrittenToItsOwnProfile) {
  OpenConnected();
  ASSERT_EQ(Store().KeyMode, 0);
  pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI& owner, int profile,
                                                 const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
    return keyedit::RunKeyDialog(DeviceModel::T402, owner.GetPaintWindow(), profile, record, std::move(done));
  });
  const std::string profile1Key3 = A(GetMacroKeyText_T402(Store().ProfileKeys1[2].Class, Store().ProfileKeys1[2].Flags,
                                                          Store().ProfileKeys1[2].Code, Store().ProfileKeys1[2].Value));
  bool switched = false;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    uikit::CPaintManagerUI& pm = *window.GetPaintManager();
    host_->Click(pm.FindControl(u"standard_mouse_keys_setting_T402"));
    dynamic_cast<uikit::CListUI*>(pm.FindControl(u"result_standard_mouse_keys_value_T402"))->SelectItem(3);
    mouse_->PressProfileButton();
    switched = WaitUntil([&] { return Store().KeyMode == 1; });
    host_->Click(pm.FindControl(u"btn_ok_T402"));
  });
  Click("profile_key_T402_3");
  host_->SetModalHandler(nullptr);
  ASSERT_TRUE(switched);
  EXPECT_EQ(window_->writes, std::vector<int>{3});
  RunWrites();
  EXPECT_EQ(Bytes(192 + 8, 4), (std::vector<uint8_t>{1, 0x10, 0x00, 0x00}));
  EXPECT_EQ(Store().ProfileKeys0[2].Flags, 0x10);
  // Profile 2 is shown now, and its button is as it was.
  EXPECT_EQ(Text("profile_key_T402_3"), profile1Key3);
  EXPECT_EQ(Bytes(192 + 49 + 8, 4),
            (std::vector<uint8_t>{Store().ProfileKeys1[2].Class, Store().ProfileKeys1[2].Flags,
                                  Store().ProfileKeys1[2].Code, Store().ProfileKeys1[2].Value}));
}

// While a job runs the main window keeps one request per write kind: the one write then carries
// every button edited meanwhile, each into the profile it was edited in.
TEST_F(T402PageTest, ButtonsEditedWhileAWriteWaitsAreAllWritten) {
  OpenConnected();
  pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402& record,
                                                 pages::KeyDialogDone done) {
    done(CtrlA(record.KeyIndex));
    return true;
  });
  Click("profile_key_icon_T402_3");
  Click("profile_key_icon_T402_5");
  EXPECT_EQ(window_->writes, (std::vector<int>{3, 3}));
  window_->writes = {3};
  RunWrites();
  EXPECT_EQ(Bytes(192 + 8, 4), (std::vector<uint8_t>{2, 0x01, 0x04, 0x00}));
  EXPECT_EQ(Bytes(192 + 16, 4), (std::vector<uint8_t>{2, 0x01, 0x04, 0x00}));

  // Nothing is left over for a later request of the kind.
  mouse_->ClearLog();
  EXPECT_TRUE(WriteOnJobThread(3));
  EXPECT_TRUE(SetReports(*mouse_).empty());
}

TEST_F(T402PageTest, KeyIconsSwapTheirImagesWhileHovered) {
  OpenConnected();
  auto* icon = Find<uikit::CButtonUI>("profile_key_icon_T402_2");
  const std::u16string normal = icon->GetNormalImage();
  const std::u16string pushed = icon->GetPushedImage();
  for (int twice = 0; twice < 2; ++twice) {
    window_->GetPaintManager().SendNotify(Find("profile_key_T402_2"), u"mouseenter");
  }
  EXPECT_EQ(icon->GetNormalImage(), pushed);
  window_->GetPaintManager().SendNotify(Find("profile_key_T402_2"), u"mouseleave");
  EXPECT_EQ(icon->GetNormalImage(), normal);
}

// --- DPI stages -----------------------------------------------------------------------------

TEST_F(T402PageTest, StageSliderWritesItsValueAndColour) {
  OpenConnected();
  SetSlider("result_DPI5_slider_T402", 4);
  EXPECT_EQ(Text("result_DPI5_edit_T402"), "2000");
  EXPECT_EQ(page_->PendingCpiStage(), 5);
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  RunWrites();
  // Stage 5 is the low half of byte 46 (stage 6, value 11, the high half).
  EXPECT_EQ(mouse_->Byte(46), 0xB4);
  EXPECT_EQ(mouse_->Byte(166), 1);  // current stage switched away and back
}

TEST_F(T402PageTest, StageCountSendsOnlyGearAndCount) {
  OpenConnected();
  host_->ChooseComboItem(Find("result_DPI_count_setting_T402"), 2);
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  EXPECT_EQ(page_->PendingCpiStage(), -1);
  EXPECT_EQ(Store().CpiStageCount, 3);
  EXPECT_EQ(Store().CurrentCpiStage, 3);
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(Find("result_DPI" + std::to_string(n) + "_slider_T402")->IsEnabled(), n <= 3) << n;
    EXPECT_EQ(Find("result_DPI" + std::to_string(n) + "_edit_T402")->IsEnabled(), n <= 3) << n;
  }
  EXPECT_TRUE(Selected("result_DPI3_check_T402"));
  RunWrites();
  EXPECT_EQ(SetReports(*mouse_), (std::vector<Report>{WriteByte(166, 2), WriteByte(43, 2)}));
}

TEST_F(T402PageTest, CurrentStageBoxWritesOnce) {
  OpenConnected();
  Select("result_DPI4_check_T402");
  // Stage 2 lost its selection on the way: only the stage that became current is written, and
  // the stage count, which the mouse holds already, is not.
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  EXPECT_EQ(Store().CurrentCpiStage, 4);
  RunWrites();
  EXPECT_EQ(SetReports(*mouse_), (std::vector<Report>{WriteByte(166, 3)}));
}

// The T402 writes leave out what the library's copy holds, which is safe because our library keeps
// that copy equal to the mouse, also when the mouse's own buttons change the profile or the stage:
// the page's next choice of the old value still reaches the mouse.
TEST_F(T402PageTest, AfterTheMousesOwnButtonsThePagesNextWriteStillLands) {
  OpenConnected();
  Select("result_DPI4_check_T402");
  RunWrites();
  ASSERT_EQ(mouse_->Byte(::t402::kCurrentStageAddress), 3);
  mouse_->PressDpiButton();
  // The page redraws the stages a moment after the mouse's change: until then the old stage is
  // still selected, and selecting it again would be no change at all.
  ASSERT_TRUE(WaitUntil([&] { return Store().CurrentCpiStage != 4 && !Selected("result_DPI4_check_T402"); }));
  ASSERT_NE(mouse_->Byte(::t402::kCurrentStageAddress), 3);
  Select("result_DPI4_check_T402");
  RunWrites();
  EXPECT_EQ(mouse_->Byte(::t402::kCurrentStageAddress), 3);

  Click("profile2_T402");
  RunWrites();
  ASSERT_EQ(Store().KeyMode, 1);
  const uint8_t profile2 = mouse_->Byte(::t402::kKeyModeAddress);
  mouse_->PressProfileButton();
  ASSERT_TRUE(WaitUntil([&] { return Store().KeyMode == 0; }));
  ASSERT_NE(mouse_->Byte(::t402::kKeyModeAddress), profile2);
  Click("profile2_T402");
  RunWrites();
  EXPECT_EQ(mouse_->Byte(::t402::kKeyModeAddress), profile2);
}

// Stage values changed while a write waits, and a stage choice after them, reach the mouse in the
// one stage write the main window keeps.
TEST_F(T402PageTest, StageValuesChangedWhileAWriteWaitsAreAllWritten) {
  OpenConnected();
  const DeviceSettingsT402 before = Store();
  ASSERT_GE(before.CpiStages.size(), 4u);
  ASSERT_NE(before.CpiStages[1].Value, 2);
  ASSERT_NE(before.CpiStages[3].Value, 6);
  SetSlider("result_DPI2_slider_T402", 2);
  SetSlider("result_DPI4_slider_T402", 6);
  Select("result_DPI1_check_T402");
  EXPECT_EQ(window_->writes, (std::vector<int>{2, 2, 2}));
  window_->writes = {2};
  RunWrites();

  // What the mouse now holds, read back from it.
  DeviceSettings_T402.Set(DeviceSettingsT402{});
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Store().CpiStages[1].Value, 2);
  EXPECT_EQ(Store().CpiStages[3].Value, 6);
  EXPECT_EQ(Store().CurrentCpiStage, 1);
  EXPECT_EQ(page_->PendingCpiStage(), -1);
}

TEST_F(T402PageTest, StageColourComesFromThePicker) {
  OpenConnected();
  uint32_t shown = 0;
  host_->SetModalHandler([&](uikit::CWindowWnd& dialog) {
    auto& pm = *dialog.GetPaintManager();
    shown = std::stoul(A(pm.FindControl(u"r_edit")->GetText())) << 16 |
            std::stoul(A(pm.FindControl(u"g_edit")->GetText())) << 8 |
            std::stoul(A(pm.FindControl(u"b_edit")->GetText()));
    const std::pair<const char16_t*, const char16_t*> edits[] = {
        {u"r_edit", u"18"}, {u"g_edit", u"52"}, {u"b_edit", u"86"}};
    for (const auto& [name, text] : edits) {
      pm.FindControl(name)->SetText(text);
      pm.SendNotify(pm.FindControl(name), u"textchanged");
    }
    pm.SendNotify(pm.FindControl(u"okbtn"), u"click");
  });
  Click("result_DPI3_color_T402");
  EXPECT_EQ(shown, 0x0000FFu);  // stage 3 is blue
  EXPECT_EQ(Find("result_DPI3_color_T402")->GetBkColor(), 0xFF123456u);
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  RunWrites();
  EXPECT_EQ(Bytes(87 + 6, 3), (std::vector<uint8_t>{0x12, 0x34, 0x56}));

  // Cancelled: nothing changes, nothing is sent.
  host_->SetModalHandler([](uikit::CWindowWnd& dialog) {
    dialog.GetPaintManager()->SendNotify(dialog.GetPaintManager()->FindControl(u"cancelbtn"), u"click");
  });
  Click("result_DPI3_color_T402");
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(Find("result_DPI3_color_T402")->GetBkColor(), 0xFF123456u);
}

// --- fire keys ------------------------------------------------------------------------------

TEST_F(T402PageTest, FireKeyEditsAreHeldToTheirRangesAndWritten) {
  OpenConnected();
  struct Case {
    const char* count;
    const char* time;
    const char* shownCount;  // after typing
    const char* leftCount;   // after leaving the edit
    const char* leftTime;
    std::vector<uint8_t> record;  // fire key 1 in the mouse: count - 1, time high, time low
  };
  const Case cases[] = {
      {"20", "250", "15", "15", "250", {14, 0x00, 0xFA}},
      {"1", "5000", "1", "2", "4096", {1, 0x10, 0x00}},
      {"0", "0", "0", "2", "1", {1, 0x00, 0x01}},
      {"-3", "300", "15", "15", "300", {14, 0x01, 0x2C}},
  };
  for (const Case& c : cases) {
    TypeInto("result_fire_count1_T402", U(c.count));
    EXPECT_EQ(Text("result_fire_count1_T402"), c.shownCount) << c.count;
    TypeInto("result_fire_time1_T402", U(c.time));
    LeaveEdit("result_fire_count1_T402");
    EXPECT_EQ(Text("result_fire_count1_T402"), c.leftCount) << c.count;
    EXPECT_EQ(Text("result_fire_time1_T402"), c.leftTime) << c.time;
    EXPECT_EQ(window_->writes, std::vector<int>{4}) << c.count;
    RunWrites();
    EXPECT_EQ(Bytes(458, 3), c.record) << c.count;
  }
  // Fire key 3's time edit asks for kind 6.
  LeaveEdit("result_fire_time3_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{6});
}

TEST_F(T402PageTest, FireKeyRewritesOnlyTheButtonsOfThatFireKey) {
  Memory m = sim::t402::DefaultImage(Layout::New);
  // Fire keys 1 and 2 share the count 3 (shown 4); their times are 100 and 200.
  const uint8_t fireKeys[12] = {3, 0x00, 100, 3, 0x00, 200, 10, 0x01, 0x2C, 0, 0, 0};
  std::copy(std::begin(fireKeys), std::end(fireKeys), m.begin() + 458);
  SetKey(m, 0, 8, {6, 0x13, 0x00, 100});  // fire key 1
  SetKey(m, 0, 9, {6, 0x13, 0x00, 200});  // fire key 2
  SetKey(m, 0, 10, {6, 0x13, 0x00, 0});   // no time: not a fire-key button
  SetKey(m, 1, 8, {6, 0x13, 0x00, 100});  // fire key 1 in profile 2
  MouseConfig config;
  config.memory = m;
  OpenConnected(config);

  TypeInto("result_fire_count1_T402", u"6");
  TypeInto("result_fire_time1_T402", u"300");
  Select("result_fire_continue1_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{4});
  RunWrites();
  EXPECT_EQ(Bytes(192 + 32, 4), (std::vector<uint8_t>{6, 0x95, 0x01, 0x2C}));
  EXPECT_EQ(Bytes(241 + 32, 4), (std::vector<uint8_t>{6, 0x95, 0x01, 0x2C}));
  EXPECT_EQ(Bytes(192 + 36, 4), (std::vector<uint8_t>{6, 0x13, 0x00, 200}));
  EXPECT_EQ(Bytes(192 + 40, 4), (std::vector<uint8_t>{6, 0x13, 0x00, 0}));
  EXPECT_EQ(Bytes(458, 6), (std::vector<uint8_t>{5, 0x01, 0x2C, 3, 0x00, 200}));
  EXPECT_EQ(Store().FireContinue[0], 1);
}

// --- report rate ----------------------------------------------------------------------------

TEST_F(T402PageTest, ReportRateRestartsTheMouseAndRereadsOnlyTheRate) {
  OpenConnected();
  Click("result_report_icon_rate2_T402");  // the rate in use: nothing
  EXPECT_TRUE(window_->writes.empty());
  Click("result_report_icon_rate4_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{7});
  EXPECT_TRUE(Selected("result_report_rate4_T402"));
  const uint64_t before = platform::TickMs();
  RunWrites();
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_GE(platform::TickMs() - before, 1000u);
  EXPECT_EQ(mouse_->Byte(4) & 0x30, 0x30);
  EXPECT_FALSE(HasFullRead(*mouse_));
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(A(Find<uikit::CButtonUI>("result_report_icon_rate4_T402")->GetNormalImage()),
            "file='Images\\T402\\rate4_on.png'");
  EXPECT_EQ(A(Find<uikit::CButtonUI>("result_report_icon_rate2_T402")->GetNormalImage()),
            "file='Images\\T402\\rate2.png'");

  Select("result_report_rate1_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{7});
  EXPECT_EQ(Store().ReportRate, 0);
}

TEST_F(T402PageTest, PanelStaysDisabledWhenTheMouseDoesNotComeBack) {
  OpenConnected();
  mouse_->SetRestartDelayMs(-1);
  Select("result_report_rate3_T402");
  RunWrites();
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_FALSE(PanelEnabled());
}

// A report-rate restart whose mouse did not come back leaves nothing behind: when the mouse is back,
// a factory profile's restart reads the whole mouse again, not only its rate.
TEST_F(T402PageTest, AFailedRateRestartDoesNotMakeALaterRestartReadOnlyTheRate) {
  OpenConnected();
  mouse_->SetRestartDelayMs(-1);
  Select("result_report_rate3_T402");
  RunWrites();
  ASSERT_FALSE(PanelEnabled());

  mouse_->SetRestartDelayMs(300);
  mousePath_ = platform::simbus::Plug(mouse_);
  mouse_->ClearLog();
  Click("reset_data_T402_2");
  EXPECT_EQ(RunWrites(), std::vector<int>{15});
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(2));
  EXPECT_TRUE(HasFullRead(*mouse_));
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF00FF00u);
  EXPECT_EQ(Store().CpiStages[0].Green, 0xFF);
  EXPECT_TRUE(PanelEnabled());
}

// --- lighting -------------------------------------------------------------------------------

TEST_F(T402PageTest, LightingChoicesWriteTheLighting) {
  OpenConnected();
  Select("result_LED_mode_rainbow_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{8});
  EXPECT_EQ(Store().LedBreathMode, 2);
  RunWrites();
  EXPECT_EQ(mouse_->Byte(165), 2);

  Select("result_LED_light_half_T402");
  Select("result_LED_light_all_T402");
  SetSlider("result_mode_speed_T402", 5);
  EXPECT_EQ(window_->writes, (std::vector<int>{8, 8, 8}));
  EXPECT_EQ(Store().LedBreathFlag, 1);
  EXPECT_EQ(Store().LedBreathRate, 5);
}

TEST_F(T402PageTest, OldLayoutLightingWritesRateAndFlag) {
  OpenConnected([] {
    MouseConfig c;
    c.layout = Layout::Old;
    return c;
  }());
  SetSlider("result_mode_speed_T402", 5);
  Select("result_LED_light_half_T402");
  RunWrites();
  EXPECT_EQ(mouse_->Byte(1016), 2);         // 7 - rate
  EXPECT_EQ(mouse_->Byte(1017) & 0x80, 0);  // half of the LEDs
  Click("led_Settings_T402");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_T402")->GetCurSel(), 4);
}

// --- light strip, voice control, LED power ---------------------------------------------------

class FakeStripPanel : public uikit::CContainerUI, public pages::ILightStripPanel {
 public:
  void ShowPanel() override { ++shown; }
  int CurrentEffect() const override { return 5; }
  std::vector<int> TakeEditedEffects() override {
    std::vector<int> taken;
    taken.swap(edited);
    return taken;
  }
  int shown = 0;
  std::vector<int> edited;
};

TEST_F(T402PageTest, LightStripKindsWriteTheStripVoiceAndPower) {
  FakeStripPanel* strip = nullptr;
  pages::RegisterSubPage(u"UartLedSettingPage_T402", [&](uikit::HWND) {
    strip = new FakeStripPanel();
    return strip;
  });
  OpenConnected();
  ASSERT_NE(strip, nullptr);
  Click("led_Settings_T402");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_T402")->GetCurSel(), 3);
  EXPECT_EQ(strip->shown, 1);

  DeviceSettings_T402.Lock()->UartLedColors[5] = UartLedEntry{1, 10, 20, 30};
  EXPECT_TRUE(WriteOnJobThread(12));
  EXPECT_EQ(Bytes(896 + 15, 3), (std::vector<uint8_t>{10, 20, 30}));
  // The entries the panel edited, every one of them, not the one it shows.
  DeviceSettings_T402.Lock()->UartLedColors[2] = UartLedEntry{1, 1, 2, 3};
  DeviceSettings_T402.Lock()->UartLedColors[9] = UartLedEntry{1, 4, 5, 6};
  DeviceSettings_T402.Lock()->UartLedColors[5] = UartLedEntry{1, 7, 8, 9};
  strip->edited = {9, 2};
  EXPECT_TRUE(WriteOnJobThread(12));
  EXPECT_EQ(Bytes(896 + 6, 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Bytes(896 + 27, 3), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(Bytes(896 + 15, 3), (std::vector<uint8_t>{10, 20, 30}));

  DeviceSettings_T402.Lock()->VoiceControl = {10, 0x40, 0};
  EXPECT_TRUE(WriteOnJobThread(13));
  EXPECT_EQ(mouse_->Byte(1016), 0x4A);

  DeviceSettings_T402.Lock()->LedOn = 0;
  EXPECT_TRUE(WriteOnJobThread(14));
  EXPECT_EQ(mouse_->Byte(167) & 0x80, 0x80);
  EXPECT_TRUE(PanelEnabled());
}

// The real light-strip panel: an edit of one mode's effect is written even when the user moved on
// to another LED mode before the write job ran.
TEST_F(T402PageTest, AStripEditIsWrittenAfterTheLedModeChanged) {
  pages::RegisterSubPage(u"UartLedSettingPage_T402", [](uikit::HWND owner) { return new UartLedEdit_T402(owner); });
  OpenConnected();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathMode = 0;
    s->LedModeData = {5, 1, 2, 3, 4, 6, 7, 8};
  }
  Click("led_Settings_T402");
  const uint8_t before = mouse_->Byte(896 + 3 * 5);
  Select("result_uart_LED_direction_down2up_T402");
  Select("result_uart_led_mode_T402_2");
  EXPECT_EQ(window_->writes, (std::vector<int>{12, 8}));
  EXPECT_EQ(UartLedEdit_T402::s_pInstance->CurrentEffect(), 1);
  RunWrites();
  EXPECT_EQ(mouse_->Byte(896 + 3 * 5), (before & 0xF8) | 3);
  EXPECT_EQ(Store().UartLedColors[5].R, (before & 0xF8) | 3);
}

TEST_F(T402PageTest, MissingSubPagesAreSkipped) {
  OpenConnected();
  EXPECT_EQ(page_->FirePanelControl(), nullptr);
  Click("fire_macro_Settings_T402");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_T402")->GetCurSel(), 5);
  Click("led_Settings_T402");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_T402")->GetCurSel(), 3);
  Click("marco_manager_T402");
  EXPECT_EQ(Find<uikit::CTabLayoutUI>("Setting_switch_T402")->GetCurSel(), 1);
  mouse_->ClearLog();
  // The kind fails without its panel; the page reads the mouse again after the failure, and
  // writes nothing.
  EXPECT_FALSE(WriteOnJobThread(12));
  for (const Report& r : SetReports(*mouse_)) {
    EXPECT_NE(r[1], 0x05);
    EXPECT_NE(r[1], 0x07);
  }
  // No key dialog either: a key click opens nothing and writes nothing.
  Click("profile_key_T402_1");
  EXPECT_TRUE(window_->writes.empty());
}

// --- files ----------------------------------------------------------------------------------

TEST_F(T402PageTest, ExportWritesTheWholeMemory) {
  OpenConnected();
  const fs::path file = testDir_ / "export.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_T402");
  ASSERT_EQ(fileRequests_.size(), 1u);
  EXPECT_TRUE(fileRequests_[0].save);
  EXPECT_EQ(A(fileRequests_[0].filterName), "Bin File");
  EXPECT_EQ(A(fileRequests_[0].filterPattern), "*.bin");
  EXPECT_EQ(window_->writes, std::vector<int>{10});
  RunWrites();
  const Memory memory = mouse_->MemoryImage();
  EXPECT_EQ(ReadAll(file), std::vector<uint8_t>(memory.begin(), memory.end()));

  // Cancelled chooser: nothing asked for. Mouse gone: no file.
  fileAnswer_.clear();
  Click("save_data_T402");
  EXPECT_TRUE(window_->writes.empty());
  fs::remove(file);
  fileAnswer_ = U(file.string());
  Click("save_data_T402");
  platform::simbus::UnplugAll();
  RunWrites();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(T402PageTest, ImportOfADamagedImageChangesNothingAndRereads) {
  OpenConnected();
  Memory image = sim::t402::DefaultImage(Layout::New);
  image[87] = 0x11;  // stage 1 red, without a new checksum
  const fs::path file = testDir_ / "damaged.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  const Memory before = mouse_->MemoryImage();
  fileAnswer_ = U(file.string());
  Click("import_data_T402");
  EXPECT_EQ(window_->writes, std::vector<int>{11});
  RunWrites();
  EXPECT_EQ(mouse_->MemoryImage(), before);
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_TRUE(PanelEnabled());

  // The same image sealed is written, and the page shows it.
  Seal(image, 0, 163);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(image.data()), image.size());
  Click("import_data_T402");
  RunWrites();
  EXPECT_EQ(mouse_->Byte(87), 0x11);
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF110000u);
}

TEST_F(T402PageTest, ShortImportFileIsRefused) {
  OpenConnected();
  const fs::path file = testDir_ / "short.bin";
  std::ofstream(file, std::ios::binary).write("\x01\x02\x03", 3);
  fileAnswer_ = U(file.string());
  const Memory before = mouse_->MemoryImage();
  Click("import_data_T402");
  RunWrites();
  EXPECT_EQ(mouse_->MemoryImage(), before);
  EXPECT_EQ(mouse_->RestartCount(), 0);
}

// The image write kinds report their outcome to the job: a file that was not written or an image
// that did not reach the mouse is a failure.
TEST_F(T402PageTest, ImageWritesReportTheirOutcome) {
  OpenConnected();
  const fs::path file = testDir_ / "export.bin";
  const fs::path blocked = testDir_ / "blocked.bin";
  const fs::path shortFile = testDir_ / "short.bin";
  fs::create_directories(blocked);  // a folder where the file should go
  std::ofstream(shortFile, std::ios::binary).write("\x01\x02\x03", 3);

  const auto request = [&](const char* button, const fs::path& path) {
    fileAnswer_ = U(path.string());
    Click(button);
    window_->writes.clear();
  };
  request("save_data_T402", file);
  EXPECT_TRUE(WriteOnJobThread(10));
  request("save_data_T402", blocked);
  EXPECT_FALSE(WriteOnJobThread(10));
  request("import_data_T402", shortFile);
  EXPECT_FALSE(WriteOnJobThread(11));
  request("save_data_T402", file);
  platform::simbus::UnplugAll();
  EXPECT_FALSE(WriteOnJobThread(10));
}

// An export that waits for a running job still goes to the file chosen for it, even when an
// import of another file is chosen meanwhile; the import then applies its own file.
TEST_F(T402PageTest, WaitingExportAndImportKeepTheirOwnFiles) {
  OpenConnected();
  Memory image = sim::t402::DefaultImage(Layout::New);
  image[87] = 0x11;  // stage 1 red
  Seal(image, 0, 163);
  const fs::path exported = testDir_ / "export.bin";
  const fs::path imported = testDir_ / "import.bin";
  std::ofstream(imported, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  const Memory before = mouse_->MemoryImage();

  fileAnswer_ = U(exported.string());
  Click("save_data_T402");
  fileAnswer_ = U(imported.string());
  Click("import_data_T402");
  EXPECT_EQ(window_->writes, (std::vector<int>{10, 11}));
  RunWrites();

  EXPECT_EQ(ReadAll(exported), std::vector<uint8_t>(before.begin(), before.end()));
  EXPECT_EQ(ReadAll(imported), std::vector<uint8_t>(image.begin(), image.end()));
  EXPECT_EQ(mouse_->Byte(87), 0x11);
}

// A mouse that notes, for each report it sees, whether the page had a reset pending.
class WatchedMouse : public T402Mouse {
 public:
  using T402Mouse::T402Mouse;
  bool OnGetFeature(uint8_t* report, size_t length) override {
    pendingSeen.push_back(DeviceResetPending_T402.load());
    return T402Mouse::OnGetFeature(report, length);
  }
  std::vector<int> pendingSeen;
};

TEST_F(T402PageTest, FactoryProfileTwoRestoresItsImageAndWaitsForTheRestart) {
  auto mouse = std::make_shared<WatchedMouse>();
  mouse_ = mouse;
  mousePath_ = platform::simbus::Plug(mouse_);
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  {
    auto m = MouseSystemSettings.Lock();
    m->speedLevel = 2;
    m->doubleClickLevel = 9;
    m->wheelLines = 12;
    m->enhancePrecision = 1;
  }
  mouse->pendingSeen.clear();

  Click("reset_data_T402_2");
  EXPECT_EQ(window_->writes, std::vector<int>{15});
  const uint64_t before = platform::TickMs();
  RunWrites();

  EXPECT_EQ(A(page_->ImagePath()), (kProgramFolder / "VTRQT402BData_Cfg2.bin").string());
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(2));
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_GE(platform::TickMs() - before, 1000u);
  // Pending while the library waited for the mouse, cleared before the page read it again.
  ASSERT_FALSE(mouse->pendingSeen.empty());
  EXPECT_NE(std::find(mouse->pendingSeen.begin(), mouse->pendingSeen.end(), 1), mouse->pendingSeen.end());
  EXPECT_EQ(mouse->pendingSeen.back(), 0);
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_TRUE(HasFullRead(*mouse_));

  const MouseSystemSettingsRecord pointer = MouseSystemSettings.Copy();
  EXPECT_EQ(pointer.speedLevel, 6);
  EXPECT_EQ(pointer.doubleClickLevel, 6);
  EXPECT_EQ(pointer.wheelLines, 6);
  EXPECT_EQ(pointer.enhancePrecision, 0);
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), 6);
  // Factory profile 2 rotates the stage colours by one: stage 1 is green now.
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF00FF00u);
  EXPECT_TRUE(PanelEnabled());
}

// A stage count that grows again (here by factory profile 1, six stages, after the user chose
// four) brings back each stage's value box with its slider, check and colour.
TEST_F(T402PageTest, AStageCountThatGrowsBringsBackTheValueBoxesOfTheNewStages) {
  OpenConnected();
  User().ChooseItem("result_DPI_count_setting_T402", 3);
  RunWrites();
  ASSERT_EQ(mouse_->Byte(t402::kCpiCountAddress), 3);
  for (int n = 5; n <= 7; ++n) EXPECT_FALSE(Find("result_DPI" + std::to_string(n) + "_edit_T402")->IsEnabled()) << n;

  Click("reset_data_T402_1");
  RunWrites();
  ASSERT_EQ(Store().CpiStageCount, 6);
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    const bool inUse = n <= 6;
    for (const char* part : {"edit", "slider", "check", "color"}) {
      EXPECT_EQ(Find("result_DPI" + std::to_string(n) + "_" + part + "_T402")->IsEnabled(), inUse) << part;
    }
  }
}

// --- pointer settings, web link, other models' controls ------------------------------------

TEST_F(T402PageTest, PointerSettingsApplyAtOnceAndTouchNoMouse) {
  OpenConnected();
  Select("result_mouse_system_iscontrol_T402");
  SetSlider("mouse_system_double_speed_T402", 9);
  Select("result_mouse_system_isscreen_T402");
  MouseSystemSettingsRecord m = MouseSystemSettings.Copy();
  EXPECT_EQ(m.enhancePrecision, 1);
  EXPECT_EQ(m.doubleClickLevel, 9);
  EXPECT_EQ(m.wheelScrollsPage, 1);
  EXPECT_FALSE(Find("mouse_system_screen_speed_T402")->IsEnabled());
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(mouse_->LogSize(), 0u);

  // What was applied is read back as the desktop's setting.
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  ReadMouseSystemSettings();
  EXPECT_EQ(MouseSystemSettings.Copy().doubleClickLevel, 9);

  Click("result_default_mouse_system_T402");
  m = MouseSystemSettings.Copy();
  EXPECT_EQ(m.doubleClickLevel, 6);
  EXPECT_EQ(m.wheelScrollsPage, 0);
  EXPECT_FALSE(Selected("result_mouse_system_iscontrol_T402"));
  EXPECT_TRUE(Find("mouse_system_screen_speed_T402")->IsEnabled());
}

// A desktop for the page: keeps what it takes, reaches `reaches`, refuses `refuses`.
class PageDesktop : public platform::PointerSystem {
 public:
  unsigned reaches = 0;
  unsigned refuses = 0;
  int speed = 10;
  int doubleClick = 550;
  std::array<int, 3> mouse{6, 10, 1};
  std::vector<std::string> calls;

  std::string Desktop() const override { return "Page desktop"; }
  unsigned Reaches() const override { return reaches; }
  std::optional<std::array<int, 3>> GetMouse() override { return mouse; }
  std::optional<int> GetMouseSpeed() override { return speed; }
  std::optional<int> GetDoubleClickTime() override { return doubleClick; }
  std::optional<int> GetWheelScrollLines() override { return std::nullopt; }
  bool SetMouseSpeed(int v) override { return Take(platform::kPointerSpeedSetting, "speed", speed, v); }
  bool SetMouse(const std::array<int, 3>& v) override {
    calls.push_back("mouse " + std::to_string(v[2]));
    if ((refuses & platform::kPointerPrecisionSetting) != 0) return false;
    mouse = v;
    return true;
  }
  bool SetDoubleClickTime(int v) override { return Take(platform::kDoubleClickSetting, "double", doubleClick, v); }
  bool SetWheelScrollLines(int v) override {
    calls.push_back("wheel " + std::to_string(v));
    return true;
  }

 private:
  bool Take(unsigned setting, const char* name, int& where, int v) {
    calls.push_back(std::string(name) + " " + std::to_string(v));
    if ((refuses & setting) != 0) return false;
    where = v;
    return true;
  }
};

class T402PointerPanelTest : public T402PageTest {
 protected:
  void SetUp() override {
    T402PageTest::SetUp();
    store_ = std::make_unique<platform::PointerValueStore>(testDir_ / "pointer-settings");
    settings_ = std::make_unique<platform::PointerSettings>(platform::PointerSettings{*store_, desktop_});
    platform::SetPointerSettings(settings_.get());
  }
  void TearDown() override {
    platform::SetPointerSettings(nullptr);
    T402PageTest::TearDown();
  }
  // The note's text id, or "" when it is hidden.
  std::string Note(const char* name) { return Find(name)->IsOwnVisible() ? Text(name) : ""; }

  PageDesktop desktop_;
  std::unique_ptr<platform::PointerValueStore> store_;
  std::unique_ptr<platform::PointerSettings> settings_;
};

TEST_F(T402PointerPanelTest, AFirstStartWithoutADesktopShowsTheDefaultsAndSaysTheyStayWithHalberd) {
  platform::StoredPointerSystem stored(*store_);
  const platform::PointerSettings fileOnly{*store_, stored};
  platform::SetPointerSettings(&fileOnly);
  MouseSystemSettings.Set({0, 0, 0, 0, 0});
  ReadMouseSystemSettings();  // the start-up read: no settings file yet
  OpenConnected();
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), 6);
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_double_speed_T402")->GetValue(), 6);
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_screen_speed_T402")->GetValue(), 6);
  EXPECT_FALSE(Selected("result_mouse_system_iscontrol_T402"));
  EXPECT_EQ(Note("mouse_system_note_T402"), "*360");
  EXPECT_EQ(Note("mouse_system_double_note_T402"), "");
  EXPECT_EQ(Note("mouse_system_wheel_note_T402"), "");
  EXPECT_FALSE(fs::exists(store_->File()));
}

TEST_F(T402PointerPanelTest, NotesMarkWhatTheDesktopHasNoSettingFor) {
  struct Case {
    unsigned reaches;
    bool page;
    const char* general;
    const char* doubleClick;
    const char* wheel;
  };
  const unsigned gnome =
      platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting | platform::kDoubleClickSetting;
  const unsigned x11 = platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting;
  const unsigned plasma = platform::kAllPointerSettings & ~platform::kWheelPageSetting;
  const Case cases[] = {
      {gnome, false, "", "", "*361"}, {gnome, true, "", "", "*361"},  {x11, false, "", "*361", "*361"},
      {plasma, false, "", "", ""},    {plasma, true, "", "", "*361"}, {0, true, "*360", "", ""},
  };
  OpenConnected();
  for (const Case& c : cases) {
    desktop_.reaches = c.reaches;
    MouseSystemSettings.Lock()->wheelScrollsPage = 0;
    page_->ShowPointerSettings();
    if (c.page) Select("result_mouse_system_isscreen_T402");  // the user's change shows at once
    EXPECT_EQ(Note("mouse_system_note_T402"), c.general) << c.reaches << c.page;
    EXPECT_EQ(Note("mouse_system_double_note_T402"), c.doubleClick) << c.reaches << c.page;
    EXPECT_EQ(Note("mouse_system_wheel_note_T402"), c.wheel) << c.reaches << c.page;
  }
}

TEST_F(T402PointerPanelTest, ARefusedChangeShowsTheValueInForceAndSaysSo) {
  desktop_.reaches =
      platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting | platform::kDoubleClickSetting;
  OpenConnected();
  desktop_.refuses = platform::kPointerSpeedSetting;
  SetSlider("mouse_system_speed_T402", 9);
  EXPECT_EQ(desktop_.speed, 10);
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, 6);
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), 6);
  EXPECT_EQ(Note("mouse_system_note_T402"), "*362");

  // The next change the desktop takes clears the note.
  desktop_.refuses = 0;
  SetSlider("mouse_system_double_speed_T402", 9);
  EXPECT_EQ(desktop_.doubleClick, 340);
  EXPECT_EQ(Note("mouse_system_note_T402"), "");
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

TEST_F(T402PointerPanelTest, RestoreDefaultsAppliesTheDefaultsToTheDesktop) {
  desktop_.reaches =
      platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting | platform::kDoubleClickSetting;
  desktop_.speed = 18;
  desktop_.doubleClick = 270;
  OpenConnected();
  ReadMouseSystemSettings();
  page_->ShowPointerSettings();
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), 10);
  EXPECT_TRUE(Selected("result_mouse_system_iscontrol_T402"));
  desktop_.calls.clear();
  Click("result_default_mouse_system_T402");
  EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"speed 10", "mouse 0", "double 550", "wheel 6"}));
  EXPECT_EQ(desktop_.speed, 10);
  EXPECT_EQ(desktop_.mouse, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), 6);
  EXPECT_FALSE(Selected("result_mouse_system_iscontrol_T402"));
  EXPECT_EQ(Note("mouse_system_note_T402"), "");
}

// The pointer settings are the desktop's, shared by every page: while the page was out of view, or
// its mouse restarted after a report-rate change (which reads only the rate again), another page
// may have changed them. The panel shows the values in force again then, and applies nothing.
TEST_F(T402PointerPanelTest, ThePanelShowsTheSettingsInForceWhenShownAndAfterARateRestart) {
  OpenConnected();
  uikit::CControlUI* slot = page_->GetParent();
  ASSERT_NE(slot, nullptr);
  struct Case {
    const char* what;
    MouseSystemSettingsRecord inForce;  // precision, wheel by page, double-click, speed, lines
    std::function<void(const MouseSystemSettingsRecord&)> run;
  };
  const Case cases[] = {
      {"the page shown again",
       {1, 0, 9, 3, 2},
       [&](const MouseSystemSettingsRecord& m) {
         page_->SetVisible(false);
         MouseSystemSettings.Set(m);
         page_->SetVisible(true);
       }},
      {"the slot holding the page shown again (the device list's choice)",
       {0, 1, 2, 10, -1},
       [&](const MouseSystemSettingsRecord& m) {
         slot->SetVisible(false);
         MouseSystemSettings.Set(m);
         slot->SetVisible(true);
       }},
      {"a report-rate restart",
       {1, 0, 4, 7, 8},
       [&](const MouseSystemSettingsRecord& m) {
         MouseSystemSettings.Set(m);
         Click("result_report_icon_rate4_T402");
         ASSERT_EQ(RunWrites(), std::vector<int>{7});
         ASSERT_TRUE(PanelEnabled());
       }},
  };
  for (const Case& c : cases) {
    desktop_.calls.clear();
    c.run(c.inForce);
    const MouseSystemSettingsRecord& m = c.inForce;
    EXPECT_EQ(Selected("result_mouse_system_iscontrol_T402"), m.enhancePrecision != 0) << c.what;
    EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T402")->GetValue(), m.speedLevel) << c.what;
    EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_double_speed_T402")->GetValue(), m.doubleClickLevel) << c.what;
    EXPECT_EQ(Selected("result_mouse_system_isscreen_T402"), m.wheelScrollsPage != 0) << c.what;
    auto* lines = Find<uikit::CSliderUI>("mouse_system_screen_speed_T402");
    EXPECT_EQ(lines->IsEnabled(), m.wheelScrollsPage == 0) << c.what;
    if (m.wheelScrollsPage == 0) EXPECT_EQ(lines->GetValue(), m.wheelLines) << c.what;
    // Shown, not applied: nothing reached the desktop, and the record is as it was.
    EXPECT_TRUE(desktop_.calls.empty()) << c.what;
    EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, m.speedLevel) << c.what;
  }
}

TEST_F(T402PageTest, WebButtonOpensOnlyWebLinks) {
  OpenConnected();
  std::vector<std::vector<std::string>> launched;
  platform::url::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  const std::pair<const char*, bool> links[] = {
      {"https://www.halberd.example/t402", true},
      {"http://example.com/a b", true},
      {"file:///etc/passwd", false},
      {"-e xdg-open", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& [link, opens] : links) {
    launched.clear();
    Find("web_data_T402")->SetUserData(U(link));
    Click("web_data_T402");
    ASSERT_EQ(launched.size(), opens ? 1u : 0u) << link;
    if (opens) {
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", link}));
    }
  }
}

TEST_F(T402PageTest, ControlsOfOtherModelsChangeNothing) {
  OpenConnected();
  DeviceSettings_R8X.Lock()->GunKeyPressType = 7;
  for (const char16_t* name :
       {u"result_gun_key_switch_pro2", u"result_middle_key_switch_pro1", u"result_cpi_key_switch_pro2"}) {
    uikit::CCheckBoxUI box;
    box.SetName(name);
    box.Selected(true, false);
    window_->GetPaintManager().SendNotify(&box, u"selectchanged");
  }
  EXPECT_EQ(DeviceSettings_R8X.Copy().GunKeyPressType, 7);
  EXPECT_TRUE(window_->writes.empty());
}

}  // namespace
}  // namespace pagetest
