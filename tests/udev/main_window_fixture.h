#pragma once
// The program's main window as the program runs it: on the Qt backend (offscreen), with its own
// libudev monitor, the real hidraw backend and the device libraries of the program folder, over a
// umockdev test bed of real-looking devices. The test drives Qt's event loop in real time and
// waits, with a limit, for what the user would see.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/mainframe.h"
#include "pages/t402/t402_page.h"
#include "platform/trace.h"
#include "sim/t402/mouse.h"
#include "tests/udev/testbed.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/uikit.h"

namespace udevtest {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plugs a T402 with `mouse` as its firmware.
  Testbed::DeviceId PlugT402(std::shared_ptr<sim::t402::T402Mouse> mouse, int restartDelayMs = 1500);
  // Plugs the K27 keyboard: its node in the test bed and, since its stand-in library reaches the
  // simulated bus only, a simulated K27 there, which the keyboard page reads.
  Testbed::DeviceId PlugK27();

  // Opens the main window and runs until its start-up read has ended; without `waitForRead`,
  // returns as soon as the window exists, before Qt's event loop has run.
  void Open(bool waitForRead = true);
  // Runs Qt's event loop until `done` holds; false when `limitMs` of real time passed first.
  bool RunUntil(const std::function<bool()>& done, int limitMs = 20000);
  // Runs Qt's event loop for `ms` milliseconds.
  void RunFor(int ms);
  // The longest the UI thread took for one turn of its event loop (handling a message, running
  // posted work, painting) since the last call, in milliseconds.
  int64_t TakeLongestTurnMs();

  uikit::CControlUI* Find(const char* name) const;
  // The T402 page shows a mouse it can talk to: connected, with its settings panel enabled.
  bool PageShowsMouse() const;
  // The page shows that no mouse is there: not connected, panel disabled.
  bool PageShowsNoMouse() const;
  // The model ("T402", "K27", ...) of the device chosen in "device_combo"; empty for none.
  std::string ChosenDevice() const;
  // Whether "device_combo" lists the model.
  bool Lists(const std::string& model) const;
  // The user picks the model in "device_combo".
  void ChooseDevice(const std::string& model);
  // A left click through the window's Qt widget at the centre of the control.
  void Click(const char* name);
  // Whether no job runs: no progress popup, no write waiting.
  bool Idle() const;

  std::unique_ptr<Testbed> bed_;
  std::unique_ptr<platform::TraceCapture> trace_;
  std::unique_ptr<uikit::qt::QtApplication> app_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
  CDialogMouseT402Setting* page_ = nullptr;
  std::atomic<int> jobEnds_{0};
  int64_t longestTurnMs_ = 0;
};

}  // namespace udevtest
