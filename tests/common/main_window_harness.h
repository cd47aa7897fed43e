#pragma once
// The real main window, headless, as the window tests run it: the program's folder and skin, data
// and settings folders of the test process's own (CTest runs tests as parallel processes), no
// hidraw nodes (only the simulated bus), a headless host, and the window's jobs on job threads of
// their own. A fixture derives from MainWindowHarness, plugs its devices, calls OpenWindow and
// finds the page it tests; its TearDown calls CloseWindow, resets its libraries and EndProgram.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/stores/shared_stores.h"
#include "app/ui/mainframe.h"
#include "platform/clock.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "tests/common/screenshots.h"
#include "tests/common/user_actions.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace testsupport {

namespace fs = std::filesystem;
inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;

inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

class MainWindowHarness : public ::testing::Test {
 protected:
  // With `realTime`, the platform clock stays the system clock (the host's timers use a clock of
  // their own): a restart of a mouse then takes its real time while the window goes on handling
  // its messages, as in the program. Settle lets `settleRounds` rounds of jobs end.
  explicit MainWindowHarness(bool realTime = false, int settleRounds = 4)
      : realTime_(realTime), settleRounds_(settleRounds) {}

  // What the program has before its window opens. The data and settings folders are
  // kTmp/`folder`-<pid>; `fresh` empties them first.
  void StartProgram(const std::string& folder = "main-window", bool fresh = true) {
    fs::create_directories(kTmp / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((kTmp / "no-hidraw").string());
    own_ = kTmp / (folder + "-" + std::to_string(getpid()));
    if (fresh) fs::remove_all(own_);
    setenv("XDG_DATA_HOME", (own_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (own_ / "config").c_str(), 1);
    platform::simbus::UnplugAll();
    host_ = realTime_ ? std::make_unique<uikit::HeadlessHost>(&timerClock_) : std::make_unique<uikit::HeadlessHost>();
    uikit::SetInstancePath(platform::FromUtf8(kProgramFolder.string() + "/"));
    uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
    ProgramFolder.Set(kProgramFolder);
  }

  // Creates the main window (without the kernel's device monitor) and lets its start-up read end.
  void OpenWindow() {
    MainFrame::Services services;
    services.watchKernelDevices = false;
    frame_ = new MainFrame(services);
    window_ = frame_->CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    Settle();
  }

  // Lets the running jobs end and the window handle what they posted.
  void Settle() {
    for (int round = 0; round < settleRounds_; ++round) {
      host_->Pump();
      frame_->WaitForJobs();
    }
    host_->Pump();
  }

  // Pumps the window in real time until `done` holds (at most 20 seconds).
  bool PumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(*host_, done); }

  uikit::CControlUI* Find(const std::string& name) {
    return frame_->GetPaintManager().FindControl(platform::FromUtf8(name));
  }
  uikit::CControlUI* Find(std::u16string_view name) {
    return frame_->GetPaintManager().FindControl(std::u16string(name));
  }
  // The chosen item of the device list and the shown slot of the page area.
  int ShownDevice() { return dynamic_cast<uikit::CComboUI*>(Find("device_combo"))->GetCurSel(); }
  int ShownPage() { return dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"))->GetCurSel(); }

  // Lets the window's jobs end and closes it.
  void CloseWindow() {
    if (frame_ != nullptr && uikit::IsWindow(window_)) {
      frame_->WaitForJobs();
      host_->Pump();
      frame_->Close(1);
      host_->Pump();
    }
  }
  // Drops what the window left posted, then the host.
  void EndProgram() {
    host_->Pump();
    uikit::runtime::ClearPostedMessages();
    uikit::runtime::ResetQuit();
    host_.reset();
  }

  bool realTime_;
  int settleRounds_;
  platform::VirtualClock timerClock_;
  std::unique_ptr<uikit::HeadlessHost> host_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
  fs::path own_;
};

}  // namespace testsupport
