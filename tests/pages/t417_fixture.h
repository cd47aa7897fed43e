#pragma once
// The T417 page as the program shows it, headless: the real layouts and images of the program
// folder's skin, the stand-in library CorvaneTek_T417.so from the program folder and a simulated
// T417 mouse on the simulated bus, in virtual time (the host's clock). The library's call log
// tells what the page asked of it; the mouse's memory tells what reached it.
//
// A small host window stands where the main window would: it builds the page from the layout
// class name "MousePageT417" and records the write requests the page sends. RunWrites() plays the
// main window's part: each request runs WriteToDevice on a job thread while the test goes on
// pumping the UI, so that work the job hands to the UI thread (a message box it waits for) runs.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "pages/t417/t417_page.h"
#include "platform/clock.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "sim/common/call_log.h"
#include "sim/t417/t417_mouse.h"
#include "tests/common/page_host.h"
#include "tests/common/user_actions.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace t417test {

namespace fs = std::filesystem;

inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;
inline constexpr const char* kLibrary = "CorvaneTek_T417";

inline std::u16string U(const std::string& s) { return platform::FromUtf8(s); }
inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// The window the page lives in during a test.
using HostWindow = testsupport::PageHostWindow<CDialogMouseT417Setting>;

// One message box as the test's modal handler saw it.
struct ShownMessage {
  std::string text;
  bool onUiThread = false;
  bool jobWaiting = false;  // a write job was running (waiting for the box) while it showed
};

class T417PageTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();

  void SetUp() override;
  void TearDown() override;

  // Plugs a new simulated T417 in.
  std::shared_ptr<sim::T417Mouse> PlugMouse();
  // Opens the host window with the page (reads nothing).
  void OpenPage();
  // Plugs a mouse, opens the page, reads it as the start-up read job does and forgets the calls.
  void OpenConnected();
  // A read on a job thread (as at start-up or on arrival), then the UI work it queued.
  bool ReadOnJobThread();
  // One write kind on a job thread; the UI is pumped until it has ended.
  bool WriteOnJobThread(int kind);
  // Runs every recorded write request in order; returns the kinds that ran.
  std::vector<int> RunWrites();
  void Pump() { host_->Pump(); }
  // What the main window does when the mouse has gone: the page's lost notification.
  void TellMouseLost();

  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(window_->GetPaintManager().FindControl(U(name)));
  }
  testsupport::UserActions User() { return {*host_, window_->GetPaintManager()}; }
  void Click(const std::string& name) { User().Click(name); }
  // An option chosen by the user: an option of a group becomes selected, a check box toggles.
  void Select(const std::string& name) { User().Select(name); }
  void SetSlider(const std::string& name, int value) { User().SetSlider(name, value); }
  void TypeInto(const std::string& name, const std::string& text) { User().TypeInto(name, U(text)); }
  void LeaveEdit(const std::string& name) { User().LeaveEdit(name); }
  void ChooseItem(const std::string& combo, int item) { User().ChooseItem(combo, item); }
  std::string Text(const std::string& name) { return A(Find(name)->GetText()); }
  bool Selected(const std::string& name) { return Find<uikit::COptionUI>(name)->IsSelected(); }
  bool PanelEnabled() { return Find("device_Mouse_T417_page")->IsEnabled(); }
  DeviceSettingsT417 Store() { return DeviceSettings_T417.Copy(); }

  // The calls the T417 library saw since the last ClearCalls, as texts ("Name(1, &) = 0").
  std::vector<std::string> Calls();
  std::vector<std::string> CallNames() { return sim::CallNames(kLibrary); }
  void ClearCalls() { sim::ClearCalls(kLibrary); }

  // The virtual clock of the host, the platform clock in force.
  platform::VirtualClock& Clock() { return host_->Clock(); }

  std::unique_ptr<uikit::HeadlessHost> host_;
  HostWindow* window_ = nullptr;
  CDialogMouseT417Setting* page_ = nullptr;
  std::shared_ptr<sim::T417Mouse> mouse_;
  std::string mousePath_;
  std::u16string fileAnswer_;
  std::vector<uikit::FileDialogRequest> fileRequests_;
  std::vector<ShownMessage> messages_;
  std::atomic<bool> jobRunning_{false};
  std::thread::id uiThread_;
  fs::path testDir_;
};

}  // namespace t417test
