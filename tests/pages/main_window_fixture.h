#pragma once
// The T402 page inside the real main window, headless: the page factory makes it from
// "MousePageT402" in the main window's layout, the real T402 library reads a simulated mouse, and
// the window's jobs run on job threads of their own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace mainwindowtest {

namespace fs = std::filesystem;
inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;

inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// A keyboard on the bus that answers nothing: the device list shows it (its model has no page).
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

}  // namespace mainwindowtest
