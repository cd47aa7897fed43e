// The T417 page inside the real main window with the simulated T417 that simulation mode plugs
// (HALBERD_SIMULATE=T417): the page factory makes it from "MousePageT417" in the main window's
// layout, the start-up read job fills it, its changes reach the mouse through write jobs, and a
// restart of the mouse disables it until the mouse is back and read again. Pictures of its tabs:
// build/test/screenshots/t417_*.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app/ui/mainframe.h"
#include "pages/t417/t417_page.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "sim/t417/t417_mouse.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

namespace fs = std::filesystem;
const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
const fs::path kTmp = HALBERD_TEST_TMP_DIR;
const fs::path kShots = kProgramFolder.parent_path() / "screenshots";
constexpr int kT417Slot = 4;  // item of "device_combo" and page of "tab_switch"

std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

class T417MainWindowTest : public ::testing::Test {
 protected:
  // With `realTime`, the platform clock stays the system clock (the host's timers use a clock of
  // their own): a restart of the mouse takes its real time while the window goes on.
  explicit T417MainWindowTest(bool realTime = false) : realTime_(realTime) {}

  void SetUp() override {
    uikit::qt::EnsureGuiApplication();
    fs::create_directories(kTmp / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((kTmp / "no-hidraw").string());
    const fs::path own = kTmp / ("main-window-" + std::to_string(getpid()));
    fs::remove_all(own);
    setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    platform::simbus::UnplugAll();
    DeviceSettings_T417.Set(DeviceSettingsT417{});
    host_ = realTime_ ? std::make_unique<uikit::HeadlessHost>(&timerClock_) : std::make_unique<uikit::HeadlessHost>();
    uikit::SetInstancePath(platform::FromUtf8(kProgramFolder.string() + "/"));
    uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
    ProgramFolder.Set(kProgramFolder);
    // What the program does at start with HALBERD_SIMULATE=T417.
    setenv("HALBERD_SIMULATE", "T417", 1);
    const auto plugged = sim::PlugSimulatedDevicesFromEnvironment();
    unsetenv("HALBERD_SIMULATE");
    ASSERT_EQ(plugged.size(), 1u);
    mouse_ = std::dynamic_pointer_cast<sim::T417Mouse>(plugged[0].device);
    ASSERT_NE(mouse_, nullptr);
  }

  void TearDown() override {
    if (frame_ != nullptr && uikit::IsWindow(window_)) {
      frame_->WaitForJobs();
      host_->Pump();
      frame_->Close(1);
      host_->Pump();
    }
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T417(nullptr, nullptr);
    dll.InitMCUDevice_T417(productline::kMakerVendorId, productline::kT417ProductId, 0);
    host_->Pump();
    uikit::runtime::ClearPostedMessages();
    uikit::runtime::ResetQuit();
    host_.reset();
  }

  void Open() {
    MainFrame::Services services;
    services.watchKernelDevices = false;
    frame_ = new MainFrame(services);
    window_ = frame_->CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    Settle();
    page_ = dynamic_cast<CDialogMouseT417Setting*>(frame_->Page(DeviceModel::T417));
    ASSERT_NE(page_, nullptr);
  }
  // Lets the running jobs end and the window handle what they posted.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      host_->Pump();
      frame_->WaitForJobs();
    }
    host_->Pump();
  }
  // Pumps the window in real time until `done` holds (at most 20 seconds).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      host_->Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  uikit::CControlUI* Find(const std::string& name) {
    return frame_->GetPaintManager().FindControl(platform::FromUtf8(name));
  }
  void Click(const std::string& name) {
    frame_->GetPaintManager().SendNotify(Find(name), u"click");
    host_->Pump();
  }
  int ShownDevice() { return dynamic_cast<uikit::CComboUI*>(Find("device_combo"))->GetCurSel(); }
  int ShownPage() { return dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"))->GetCurSel(); }
  bool PanelEnabled() { return Find("device_Mouse_T417_page")->IsEnabled(); }
  QImage Shoot(const std::string& name) {
    host_->Pump();
    fs::create_directories(kShots);
    const fs::path file = kShots / name;
    EXPECT_TRUE(uikit::qt::SaveWindowPng(*frame_, file.string())) << file;
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(file.string()))) << file;
    EXPECT_EQ(image.size(), QSize(1310, 749));
    return image;
  }
  // The colour at the middle of a control's left edge plus `dx`, in the window's picture.
  static unsigned PixelOf(const QImage& image, uikit::CControlUI* control, int dx) {
    const uikit::UiRect& r = control->GetPos();
    return static_cast<unsigned>(image.pixel(r.left + dx, (r.top + r.bottom) / 2));
  }

  bool realTime_;
  platform::VirtualClock timerClock_;
  std::unique_ptr<uikit::HeadlessHost> host_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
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
