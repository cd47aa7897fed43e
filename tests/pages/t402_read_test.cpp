// The T402 page reading the simulated mouse: the start-up read fills every panel, a mouse that
// cannot be read shows as not connected, a damaged configuration is restored once, and changes
// made on the mouse show at once.
#include <algorithm>
#include <array>

#include "app/keys/assignment_texts.h"
#include "page_fixture.h"
#include "uikit/resources.h"

namespace pagetest {
namespace {

constexpr uint32_t kStageColors[7] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                      0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
const char* const kDpiTexts[16] = {"400",  "800",  "1200", "1600", "2000", "2400",  "3200",  "4000",
                                   "4800", "5600", "6400", "7200", "8000", "10000", "12000", "16000"};

TEST_F(T402PageTest, LayoutSetsUpKeyCountTabsAndDpiTable) {
  OpenPage();
  EXPECT_EQ(page_->KeyCount(), 12);
  EXPECT_FALSE(page_->SingleProfileTab());
  ASSERT_EQ(page_->DpiValueTable().size(), 32u);
  EXPECT_EQ(A(page_->DpiValueTable()[15]), "16000");
  EXPECT_EQ(A(page_->DpiValueTable()[16]), "0");
  EXPECT_EQ(Store().FireTabVisible, 1);
  EXPECT_EQ(Store().SevenFireSlots, 1);
  // Not read yet: the page shows no mouse.
  EXPECT_FALSE(PanelEnabled());
  EXPECT_EQ(page_->m_iConnected, 0);
}

TEST_F(T402PageTest, StartUpReadFillsEveryPanel) {
  OpenConnected();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());

  // Button texts of profile 1, in the current language.
  const char* const keys[12] = {"Left Button", "Right Button", "Middle Button", "Forward Button",
                                "Back Button", "DPI Loop",     "DPI+",          "Profile Switch",
                                "Volume Up",   "Volume Down",  "Ctrl+C",        "Ctrl+V"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Text(("profile_key_T402_" + std::to_string(i + 1)).c_str()), keys[i]) << i + 1;
  }

  // Six of seven stages in use, stage 2 current, values 1, 3, 5 ... with their DPI texts.
  for (int n = 1; n <= 7; ++n) {
    const std::string s = std::to_string(n);
    auto* slider = Find<uikit::CSliderUI>("result_DPI" + s + "_slider_T402");
    EXPECT_EQ(slider->GetValue(), 2 * n - 1) << n;
    EXPECT_EQ(Text(("result_DPI" + s + "_edit_T402").c_str()), kDpiTexts[2 * n - 1]) << n;
    EXPECT_EQ(Find(("result_DPI" + s + "_color_T402").c_str())->GetBkColor(), kStageColors[n - 1]) << n;
    EXPECT_EQ(Find(("result_DPI" + s + "_check_T402").c_str())->IsEnabled(), n <= 6) << n;
    EXPECT_EQ(slider->IsEnabled(), n <= 6) << n;
    EXPECT_EQ(Selected(("result_DPI" + s + "_check_T402").c_str()), n == 2) << n;
  }
  EXPECT_EQ(Find<uikit::CComboUI>("result_DPI_count_setting_T402")->GetCurSel(), 5);

  // Report rate code 1: its option and its icon (pushed image shown as the normal one).
  EXPECT_TRUE(Selected("result_report_rate2_T402"));
  EXPECT_EQ(A(Find<uikit::CButtonUI>("result_report_icon_rate2_T402")->GetNormalImage()),
            "file='Images\\T402\\rate2_on.png'");
  EXPECT_EQ(A(Find<uikit::CButtonUI>("result_report_icon_rate1_T402")->GetNormalImage()),
            "file='Images\\T402\\rate1.png'");

  // Fire keys {count 3, time 100}, {5, 200}, {10, 300} shown as count + 1.
  EXPECT_EQ(Text("result_fire_count1_T402"), "4");
  EXPECT_EQ(Text("result_fire_time1_T402"), "100");
  EXPECT_EQ(Text("result_fire_count2_T402"), "6");
  EXPECT_EQ(Text("result_fire_time3_T402"), "300");

  // Lighting: effect 1 of the new layout, the flag and speed the library reports.
  int rate = -1;
  int flag = -1;
  DLLFunctionManager::GetInstance()->Device_Get_LED_Breath_Rate_T402(&rate, &flag);
  EXPECT_TRUE(Selected("result_LED_mode_Colorful_light_T402"));
  EXPECT_FALSE(Selected("result_LED_mode_DPI_color_breath_T402"));
  EXPECT_EQ(Selected("result_LED_light_all_T402"), flag != 0);
  EXPECT_EQ(Store().LedBreathRate, rate);
  EXPECT_EQ(Find<uikit::CSliderUI>("result_mode_speed_T402")->GetValue(), std::clamp(rate, 0, 7));

  // The new device layout keeps two profiles: the first tab shows selected, the third is gone.
  EXPECT_EQ(Find("profile1_T402")->GetFont(), 4);
  EXPECT_EQ(Find("profile2_T402")->GetFont(), 3);
  EXPECT_FALSE(Find("profile3_T402")->IsVisible());
  EXPECT_EQ(Store().NewLayout, 1);
  EXPECT_EQ(Store().UartLedColors.size(), 32u);
  EXPECT_EQ(Store().FireRecords.size(), 7u);
}

TEST_F(T402PageTest, ARedrawWritesNothing) {
  OpenConnected();
  window_->writes.clear();
  page_->RefreshPage();
  page_->ShowPointerSettings();
  Pump();
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

TEST_F(T402PageTest, OldLayoutMouseShowsItsThirdProfile) {
  MouseConfig config;
  config.layout = Layout::Old;
  Memory m = sim::t402::DefaultImage(Layout::Old);
  m[164] = 2;  // profile 3 active
  m[191] = 0;
  uint8_t sum = 0;
  for (int i = 164; i < 191; ++i) sum = static_cast<uint8_t>(sum + m[static_cast<size_t>(i)]);
  m[191] = sum ^ 0x5A;
  config.memory = m;
  OpenConnected(config);
  EXPECT_EQ(Store().KeyMode, 2);
  ASSERT_EQ(Store().ProfileKeys2.size(), 12u);
  // Table 3 has the profile switch (key 8) disabled.
  EXPECT_EQ(Text("profile_key_T402_8"), A(GetMacroKeyText_T402(0, 0, 0, 0)));
  EXPECT_TRUE(Find("profile3_T402")->IsVisible());
  EXPECT_EQ(Find("profile3_T402")->GetFont(), 4);
  EXPECT_EQ(Store().FireRecords.size(), 10u);
}

TEST_F(T402PageTest, NoMouseShowsNotConnected) {
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(T402PageTest, AMouseThatCannotBeReadShowsNotConnected) {
  OpenConnected();
  // The mouse answers the open but fails the whole-memory read that follows it.
  DLLFunctionManager::GetInstance()->InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 1);
  const size_t openReports = mouse_->LogSize();
  ASSERT_GT(openReports, 0u);
  mouse_->FailReports(openReports, 1000);
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(T402PageTest, DamagedConfigurationIsRestoredOnceFromFactoryProfileOne) {
  Memory damaged = sim::t402::DefaultImage(Layout::New);
  damaged[163] ^= 0xFF;  // block A's checksum
  MouseConfig config;
  config.memory = damaged;
  PlugMouse(config);
  OpenPage();
  MouseSystemSettings.Lock()->speedLevel = 9;

  EXPECT_FALSE(ReadOnJobThread());
  // Factory profile 1 went to the mouse, which restarts; the page is left as it was.
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(1));
  EXPECT_EQ(A(page_->ImagePath()), (kProgramFolder / "VTRQT402BData_Cfg1.bin").string());
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, 6);
  EXPECT_EQ(page_->m_iConnected, 0);

  // Damaged again (say the factory file is bad too): no second restore, the page shows no mouse.
  platform::SleepMs(2000);
  mouse_->SetMemory(damaged);
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(page_->m_iConnected, 0);

  // A good read clears the guard: the next damage is restored again.
  mouse_->SetMemory(sim::t402::DefaultImage(Layout::New));
  EXPECT_TRUE(ReadOnJobThread());
  mouse_->SetMemory(damaged);
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 2);
}

TEST_F(T402PageTest, ProfileButtonOnTheMouseChangesThePage) {
  OpenConnected();
  EXPECT_EQ(Text("profile_key_T402_4"), "Forward Button");
  mouse_->PressProfileButton();
  ASSERT_TRUE(WaitUntil([&] { return Store().KeyMode == 1 && Text("profile_key_T402_4") == "Back Button"; }));
  EXPECT_EQ(Find("profile2_T402")->GetFont(), 4);
  EXPECT_EQ(Find("profile1_T402")->GetFont(), 3);
  // The change came from the mouse: nothing is written back.
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(T402PageTest, DpiButtonOnTheMouseRedrawsTheStages) {
  OpenConnected();
  const uint64_t before = platform::TickMs();
  mouse_->PressDpiButton();
  ASSERT_TRUE(WaitUntil([&] { return Selected("result_DPI3_check_T402"); }));
  EXPECT_EQ(Store().CurrentCpiStage, 3);
  EXPECT_FALSE(Selected("result_DPI2_check_T402"));
  EXPECT_GE(platform::TickMs() - before, 100u);
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(T402PageTest, ControlsChangeOnlyOnTheUiThread) {
  OpenConnected();
  // The library's watcher thread reports a new profile: the store changes at once, the controls
  // only when the UI thread runs the work handed to it.
  std::thread watcher([&] {
    int keyMode = 1;
    int stage = Store().CurrentCpiStage;
    CDialogMouseT402Setting::OnDeviceEvent(&keyMode, &stage, page_);
  });
  watcher.join();
  EXPECT_EQ(Store().KeyMode, 1);
  EXPECT_EQ(Text("profile_key_T402_4"), "Forward Button");
  Pump();
  EXPECT_EQ(Text("profile_key_T402_4"), "Back Button");
}

TEST_F(T402PageTest, ProfileNumbersFromTheMouseOutsideItsProfilesShowNothing) {
  OpenConnected();
  const std::string before = Text("profile_key_T402_1");
  for (int keyMode : {2, 7, -1}) {
    int stage = 9;  // also a stage without a record
    CDialogMouseT402Setting::OnDeviceEvent(&keyMode, &stage, page_);
    Pump();
    EXPECT_EQ(Text("profile_key_T402_1"), before) << keyMode;
  }
  // A click on a key of such a profile opens nothing.
  bool opened = false;
  pages::RegisterKeyDialog(DeviceModel::T402,
                           [&](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402&, pages::KeyDialogDone) {
                             opened = true;
                             return true;
                           });
  Click("profile_key_T402_1");
  EXPECT_FALSE(opened);
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(T402PageTest, ConnectErrorAndReadBroadcasts) {
  OpenConnected();
  window_->GetPaintManager().SendNotify(nullptr, u"T402_Connet_Error");
  Pump();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
  // Another model's error leaves the page alone.
  window_->GetPaintManager().SendNotify(nullptr, u"READ_T402DATA");
  Pump();
  window_->GetPaintManager().SendNotify(nullptr, u"T417_Connet_Error");
  Pump();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
}

TEST_F(T402PageTest, LanguageSwitchRedrawsTheButtonTexts) {
  OpenConnected();
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\Germany.xml");
  window_->GetPaintManager().SendNotify(nullptr, u"Change_Language_Profile");
  Pump();
  EXPECT_EQ(Text("profile_key_T402_1"), "Linke Taste");
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
  window_->GetPaintManager().SendNotify(nullptr, u"Change_Language_Profile");
  Pump();
  EXPECT_EQ(Text("profile_key_T402_1"), "Left Button");
}

TEST_F(T402PageTest, LedPreviewPlaysWhileHovered) {
  OpenConnected();
  auto* gif = Find<uikit::CGifAnimUI>("mouse_led_gif_T402");
  ASSERT_NE(gif, nullptr);
  EXPECT_FALSE(gif->IsPlaying());
  window_->GetPaintManager().SendNotify(Find("mouse_led_gif_button_T402"), u"mouseenter");
  EXPECT_TRUE(gif->IsPlaying());
  host_->AdvanceMs(500);
  window_->GetPaintManager().SendNotify(Find("mouse_led_gif_button_T402"), u"mouseleave");
  EXPECT_FALSE(gif->IsPlaying());
  EXPECT_EQ(gif->GetFrameIndex(), 0);
}

TEST_F(T402PageTest, ChangeCallbackOfAPageThatHasGoneDoesNothing) {
  OpenConnected();
  // The library still holds the user word of a page that no longer exists.
  int notAPage = 0;
  int keyMode = 1;
  int stage = 5;
  CDialogMouseT402Setting::OnDeviceEvent(&keyMode, &stage, &notAPage);
  EXPECT_EQ(Store().KeyMode, 0);
  EXPECT_EQ(Store().CurrentCpiStage, 2);
  EXPECT_EQ(notAPage, 0);
}

}  // namespace
}  // namespace pagetest
