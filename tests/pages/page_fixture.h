#pragma once
// The T402 page as the program shows it, headless: the real layouts and images of the program
// folder's skin, the real T402 library from the program folder and a simulated T402 mouse on the
// simulated bus, in virtual time.
//
// A small host window stands where the main window would: it builds the page from the layout
// class name "MousePageT402" and records the write requests the page sends. RunWrites() plays
// the main window's part: each request runs WriteToDevice on a job thread of its own, and the UI
// work that thread hands back runs on the next pump.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "pages/common/subpages.h"
#include "pages/t402/t402_page.h"
#include "platform/clock.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/t402/default_image.h"
#include "sim/t402/mouse.h"
#include "tests/common/page_host.h"
#include "tests/common/user_actions.h"
#include "tests/pages/not_written_host.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace pagetest {

namespace fs = std::filesystem;
using sim::t402::Layout;
using sim::t402::Memory;
using sim::t402::MouseConfig;
using sim::t402::T402Mouse;

inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;

inline std::u16string U(const std::string& s) { return platform::FromUtf8(s); }
inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// The window the page lives in during a test.
using HostWindow = testsupport::PageHostWindow<CDialogMouseT402Setting>;

class T402PageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  void SetUp() override;
  void TearDown() override;

  // Plugs a mouse in (the default: new device layout, factory memory).
  std::shared_ptr<T402Mouse> PlugMouse(MouseConfig config = MouseConfig());
  std::shared_ptr<T402Mouse> PlugMouse(Layout layout);
  // Opens the host window with the page (reads nothing).
  void OpenPage();
  // Plugs the default mouse, opens the page and runs the start-up read as the read job does.
  void OpenConnected(MouseConfig config = MouseConfig());
  // The start-up read on a job thread, then the UI work it queued.
  bool ReadOnJobThread();
  // Runs every recorded write request on a job thread, in order, pumping after each; returns the
  // kinds that ran.
  std::vector<int> RunWrites();
  bool WriteOnJobThread(int kind);
  void Pump() { host_->Pump(); }
  // Waits (real time, as a safety net) until `done` holds, pumping the UI meanwhile.
  bool WaitUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(*host_, done); }

  template <class T = uikit::CControlUI>
  T* Find(const std::u16string& name) {
    return dynamic_cast<T*>(window_->GetPaintManager().FindControl(name));
  }
  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return Find<T>(U(name));
  }
  template <class T = uikit::CControlUI>
  T* Find(const char* name) {
    return Find<T>(U(name));
  }
  testsupport::UserActions User() { return {*host_, window_->GetPaintManager()}; }
  void Click(const std::string& name) { User().Click(name); }
  void Select(const std::string& name) { User().Select(name); }
  void SetSlider(const std::string& name, int value) { User().SetSlider(name, value); }
  void TypeInto(const std::string& name, const std::u16string& text) { User().TypeInto(name, text); }
  void LeaveEdit(const std::string& name) { User().LeaveEdit(name); }
  std::string Text(const std::string& name) { return A(Find(name)->GetText()); }
  bool Selected(const std::string& name) { return Find<uikit::COptionUI>(name)->IsSelected(); }
  bool PanelEnabled() { return Find("device_Mouse_T402_page")->IsEnabled(); }
  DeviceSettingsT402 Store() { return DeviceSettings_T402.Copy(); }
  std::vector<uint8_t> Bytes(int address, int length) { return mouse_->Bytes(address, length); }

  std::unique_ptr<testsupport::NotWrittenRecordingHost> host_;
  HostWindow* window_ = nullptr;
  CDialogMouseT402Setting* page_ = nullptr;
  std::shared_ptr<T402Mouse> mouse_;
  std::string mousePath_;
  // The file choosers answer `fileAnswer`; each request is kept.
  std::u16string fileAnswer_;
  std::vector<uikit::FileDialogRequest> fileRequests_;
  fs::path testDir_;
};

}  // namespace pagetest
