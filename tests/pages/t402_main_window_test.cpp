// The T402 page inside the real main window: the page factory makes it from "MousePageT402" in the
// main window's layout, the start-up read job fills it, its write requests become write jobs, and
// the simulated mouse's removal and arrival reach it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include "app/stores/shared_stores.h"
#include "app/ui/mainframe.h"
#include "pages/t402/t402_page.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/t402/default_image.h"
#include "sim/t402/mouse.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

namespace fs = std::filesystem;
const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
const fs::path kTmp = HALBERD_TEST_TMP_DIR;

std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// A keyboard on the bus that answers nothing: the device list shows it (its model has no page).
class QuietKeyboard : public platform::simbus::SimulatedDevice {
 public:
  uint16_t VendorId() const override { return productline::kMakerVendorId; }
  uint16_t ProductId() const override { return productline::kKeyboardProductId; }
  int FeatureReportLength() const override { return 9; }
  int InputReportLength() const override { return 9; }
  std::string Model() const override { return "K27"; }
  bool OnSetFeature(const uint8_t*, size_t) override { return false; }
  bool OnGetFeature(uint8_t*, size_t) override { return false; }
};

class T402MainWindowTest : public ::testing::Test {
 protected:
  // With `realTime`, the platform clock stays the system clock (the host's timers use a clock of
  // their own): a restart of the mouse then takes its real time, while the window goes on handling
  // its messages, as in the program.
  explicit T402MainWindowTest(bool realTime = false) : realTime_(realTime) {}

  void SetUp() override {
    fs::create_directories(kTmp / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((kTmp / "no-hidraw").string());
    // Folders of this process's own: CTest runs these tests as parallel processes.
    const fs::path own = kTmp / ("main-window-" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    platform::simbus::UnplugAll();
    DeviceSettings_T402.Set(DeviceSettingsT402{});
    DeviceResetPending_T402 = 0;
    host_ = realTime_ ? std::make_unique<uikit::HeadlessHost>(&timerClock_) : std::make_unique<uikit::HeadlessHost>();
    uikit::SetInstancePath(platform::FromUtf8(kProgramFolder.string() + "/"));
    uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
    ProgramFolder.Set(kProgramFolder);
    mouse_ = std::make_shared<sim::t402::T402Mouse>();
    path_ = platform::simbus::Plug(mouse_);
  }

  void TearDown() override {
    if (frame_ != nullptr && uikit::IsWindow(window_)) {
      frame_->WaitForJobs();
      host_->Pump();
      frame_->Close(1);
      host_->Pump();
    }
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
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
    page_ = dynamic_cast<CDialogMouseT402Setting*>(frame_->Page(DeviceModel::T402));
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
  uikit::CControlUI* Find(const char* name) { return frame_->GetPaintManager().FindControl(platform::FromUtf8(name)); }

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
  int ShownDevice() { return dynamic_cast<uikit::CComboUI*>(Find("device_combo"))->GetCurSel(); }
  int ShownPage() { return dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"))->GetCurSel(); }

  bool realTime_;
  platform::VirtualClock timerClock_;
  std::unique_ptr<uikit::HeadlessHost> host_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
  CDialogMouseT402Setting* page_ = nullptr;
  std::shared_ptr<sim::t402::T402Mouse> mouse_;
  std::string path_;
};

TEST_F(T402MainWindowTest, StartUpReadShowsTheMouse) {
  Open();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(A(Find("profile_key_T402_1")->GetText()), "Left Button");
  EXPECT_EQ(A(Find("result_DPI2_edit_T402")->GetText()), "1600");
  EXPECT_EQ(frame_->Progress(), nullptr);
  // The device choice shows the page's slot of the page area.
  host_->ChooseComboItem(Find("device_combo"), 3);
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 3);
  EXPECT_EQ(tabs->GetItemAt(3)->GetUserData(), u"T402");

  // A picture of the window for a person to look at: build/test/screenshots/t402_main_window.png.
  uikit::qt::EnsureGuiApplication();
  host_->Pump();
  const fs::path folder = kProgramFolder.parent_path() / "screenshots";
  fs::create_directories(folder);
  EXPECT_TRUE(uikit::qt::SaveWindowPng(*frame_, (folder / "t402_main_window.png").string()));
}

TEST_F(T402MainWindowTest, ChangesGoThroughWriteJobs) {
  Open();
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI5_slider_T402"));
  slider->SetValue(4);
  frame_->GetPaintManager().SendNotify(slider, u"valuechanged");
  Settle();
  EXPECT_EQ(mouse_->Byte(46), 0xB4);
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());

  // Factory profile 2: the job waits for the mouse's restart; arrivals meanwhile change nothing.
  frame_->GetPaintManager().SendNotify(Find("reset_data_T402_2"), u"click");
  Settle();
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(2));
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF00FF00u);
}

TEST_F(T402MainWindowTest, RemovalAndArrivalReachThePage) {
  Open();
  ASSERT_TRUE(platform::simbus::Unplug(path_));
  Settle();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(Find("device_Mouse_T402_page")->IsEnabled());

  path_ = platform::simbus::Plug(mouse_);
  Settle();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
}

TEST_F(T402MainWindowTest, TheT402PageShowsAgainAfterAnUnplugAndReplug) {
  platform::simbus::Plug(std::make_shared<QuietKeyboard>());
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(ShownPage(), 3);

  ASSERT_TRUE(platform::simbus::Unplug(path_));
  Settle();
  EXPECT_FALSE(dynamic_cast<uikit::CComboUI*>(Find("device_combo"))->GetItemAt(3)->IsOwnVisible());
  EXPECT_EQ(ShownDevice(), 0);  // the keyboard meanwhile

  path_ = platform::simbus::Plug(mouse_);
  Settle();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_EQ(ShownDevice(), 3);
  EXPECT_EQ(ShownPage(), 3);
}

class T402RestartTest : public T402MainWindowTest {
 protected:
  T402RestartTest() : T402MainWindowTest(true) {}
};

// A polling-rate change restarts the mouse; the window goes on handling the mouse's removal and
// return meanwhile. The page stays in view, connected, and shows the new rate.
TEST_F(T402RestartTest, APollingRateChangeKeepsTheT402PageInView) {
  platform::simbus::Plug(std::make_shared<QuietKeyboard>());
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(ShownPage(), 3);
  mouse_->SetRestartDelayMs(300);
  const int restarts = mouse_->RestartCount();

  auto* rate = dynamic_cast<uikit::COptionUI*>(Find("result_report_rate1_T402"));
  ASSERT_NE(rate, nullptr);
  rate->Selected(true, true);
  bool stayed = true;
  ASSERT_TRUE(PumpUntil([&] {
    stayed = stayed && ShownPage() == 3;
    return mouse_->RestartCount() > restarts && frame_->Progress() == nullptr && DeviceResetPending_T402 == 0 &&
           frame_->PendingTasks() == 0;
  }));
  Settle();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_EQ(ShownDevice(), 3);
  EXPECT_EQ(ShownPage(), 3);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(DeviceSettings_T402.Copy().ReportRate, 0);
  EXPECT_EQ(mouse_->Byte(4) & 0x30, 0x00);
}

}  // namespace
