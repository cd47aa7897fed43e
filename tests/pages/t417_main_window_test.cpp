// The T417 page inside the real main window with the simulated T417 that simulation mode plugs
// (HALBERD_SIMULATE=T417): the page factory makes it from "MousePageT417" in the main window's
// layout, the start-up read job fills it, its changes reach the mouse through write jobs, and a
// restart of the mouse disables it until the mouse is back and read again. Pictures of its tabs:
// build/test/screenshots/t417_*.png.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "app/binding/dll_function_manager.h"
#include "pages/t417/t417_page.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "sim/t417/t417_mouse.h"
#include "tests/common/main_window_harness.h"

namespace {

using testsupport::A;
constexpr int kT417Slot = 4;  // item of "device_combo" and page of "tab_switch"

class T417MainWindowTest : public testsupport::MainWindowHarness {
 protected:
  // With `realTime`, a restart of the mouse takes its real time while the window goes on.
  explicit T417MainWindowTest(bool realTime = false) : MainWindowHarness(realTime) {}

  void SetUp() override {
    uikit::qt::EnsureGuiApplication();
    StartProgram();
    DeviceSettings_T417.Set(DeviceSettingsT417{});
    // What the program does at start with HALBERD_SIMULATE=T417.
    setenv("HALBERD_SIMULATE", "T417", 1);
    const auto plugged = sim::PlugSimulatedDevicesFromEnvironment();
    unsetenv("HALBERD_SIMULATE");
    ASSERT_EQ(plugged.size(), 1u);
    mouse_ = std::dynamic_pointer_cast<sim::T417Mouse>(plugged[0].device);
    ASSERT_NE(mouse_, nullptr);
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T417(nullptr, nullptr);
    dll.InitMCUDevice_T417(productline::kMakerVendorId, productline::kT417ProductId, 0);
    EndProgram();
  }

  void Open() {
    OpenWindow();
    page_ = dynamic_cast<CDialogMouseT417Setting*>(frame_->Page(DeviceModel::T417));
    ASSERT_NE(page_, nullptr);
  }
  void Click(const std::string& name) {
    frame_->GetPaintManager().SendNotify(Find(name), u"click");
    host_->Pump();
  }
  bool PanelEnabled() { return Find("device_Mouse_T417_page")->IsEnabled(); }
  QImage Shoot(const std::string& name) {
    host_->Pump();
    QImage image;
    EXPECT_TRUE(testsupport::SaveShot(*frame_, name, &image));
    EXPECT_EQ(image.size(), QSize(1310, 749));
    return image;
  }
  // The colour at the middle of a control's left edge plus `dx`, in the window's picture.
  static unsigned PixelOf(const QImage& image, uikit::CControlUI* control, int dx) {
    const uikit::UiRect& r = control->GetPos();
    return static_cast<unsigned>(image.pixel(r.left + dx, (r.top + r.bottom) / 2));
  }

  CDialogMouseT417Setting* page_ = nullptr;
  std::shared_ptr<sim::T417Mouse> mouse_;
};

TEST_F(T417MainWindowTest, TheSimulatedT417ShowsItsPage) {
  Open();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(frame_->Progress(), nullptr);
  // The only device: the device choice shows it, and the page area its slot.
  EXPECT_EQ(ShownDevice(), kT417Slot);
  EXPECT_EQ(ShownPage(), kT417Slot);
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  EXPECT_EQ(tabs->GetItemAt(kT417Slot)->GetUserData(), u"T417");
  EXPECT_EQ(A(Find("profile_key_T417_1")->GetText()), "Left Button");
  EXPECT_EQ(A(Find("result_DPI2_edit_T417")->GetText()), "1600");
  // The sub-pages the page hosts: the file-style macro page and the rapid-fire panel.
  EXPECT_NE(Find("Marco_Info_list_T417"), nullptr);
  EXPECT_NE(Find("gun_AKM_T417"), nullptr);
  EXPECT_EQ(MacroFolderPageFlag_T417.load(), 0);

  const QImage profile = Shoot("t417_main_window.png");
  // The current profile's tab in the T417's pushed look, the second in its normal one; the DPI
  // slider of a stage in use in the T417's colour.
  const unsigned pushed = PixelOf(profile, Find("profile1_T417"), 8);
  const unsigned normal = PixelOf(profile, Find("profile2_T417"), 8);
  EXPECT_NE(pushed, normal);
  EXPECT_GT(qBlue(pushed), qRed(pushed));
  EXPECT_EQ(PixelOf(profile, Find("result_DPI1_slider_T417"), 4), 0xFF2BA0C2u);

  Click("advanced_Settings_T417");
  EXPECT_EQ(dynamic_cast<uikit::CTabLayoutUI*>(Find("Setting_switch_T417"))->GetCurSel(), 2);
  Shoot("t417_advanced.png");
  Click("led_Settings_T417");
  EXPECT_EQ(dynamic_cast<uikit::CTabLayoutUI*>(Find("Setting_switch_T417"))->GetCurSel(), 3);
  EXPECT_TRUE(Find("result_LED_mode_Random_T417")->IsVisible());
  Shoot("t417_lighting.png");
  Click("fire_macro_Settings_T417");
  EXPECT_EQ(dynamic_cast<uikit::CTabLayoutUI*>(Find("Setting_switch_T417"))->GetCurSel(), 4);
  Shoot("t417_rapid_fire.png");
  Click("marco_manager_T417");
  EXPECT_EQ(dynamic_cast<uikit::CTabLayoutUI*>(Find("Setting_switch_T417"))->GetCurSel(), 1);
  Shoot("t417_macros.png");

  // The profile tab in the languages with the longest texts.
  Click("profile1_T417");
  for (const auto& [option, name] : {std::pair{"language_10", "Russian"}, std::pair{"language_15", "Thai"}}) {
    host_->Click(Find(option));
    Shoot(std::string("t417_main_window_") + name + ".png");
  }
  host_->Click(Find("language_1"));
}

TEST_F(T417MainWindowTest, ChangesReachTheSimulatedMouseThroughWriteJobs) {
  Open();
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI5_slider_T417"));
  ASSERT_NE(slider, nullptr);
  slider->SetValue(4);
  frame_->GetPaintManager().SendNotify(slider, u"valuechanged");
  Settle();
  EXPECT_EQ(mouse_->Byte(46) & 0x0F, 4);
  EXPECT_EQ(A(Find("result_DPI5_edit_T417")->GetText()), "2000");

  dynamic_cast<uikit::COptionUI*>(Find("result_LED_mode_Fixed_Color_T417"))->Selected(true, true);
  Settle();
  EXPECT_EQ(mouse_->Byte(165), 0x81 + 3);
  Click("profile3_T417");
  Settle();
  EXPECT_EQ(mouse_->Byte(164) & 0x03, 2);
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_TRUE(PanelEnabled());
}

class T417RestartTest : public T417MainWindowTest {
 protected:
  T417RestartTest() : T417MainWindowTest(true) {}
};

// A report-rate change restarts the mouse: the panel stays disabled while it is away, and the page
// is read again and enabled when it is back, still in view.
TEST_F(T417RestartTest, AReportRateChangeDisablesThePageUntilTheMouseIsBack) {
  Open();
  mouse_->SetRestartDelayMs(300);
  const int restarts = mouse_->RestartCount();
  dynamic_cast<uikit::COptionUI*>(Find("result_report_rate4_T417"))->Selected(true, true);
  ASSERT_TRUE(PumpUntil([&] { return mouse_->RestartCount() > restarts; }));
  bool lost = false;
  ASSERT_TRUE(PumpUntil([&] {
    lost = lost || page_->m_iConnected == 0;
    if (!lost) {
      EXPECT_FALSE(PanelEnabled());
    }
    return lost && page_->m_iConnected == 1 && frame_->PendingTasks() == 0 && !frame_->DeviceJobRunning();
  }));
  Settle();
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(DeviceSettings_T417.Copy().ReportRate, 3);
  EXPECT_TRUE(dynamic_cast<uikit::COptionUI*>(Find("result_report_rate4_T417"))->IsSelected());
  EXPECT_EQ(ShownDevice(), kT417Slot);
  EXPECT_EQ(ShownPage(), kT417Slot);
}

}  // namespace
