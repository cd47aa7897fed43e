#pragma once
// The keyboard page as the program shows it, headless: the real layouts and images of the program
// folder's skin, the keyboard defaults file, the real K27 stand-in library of the program folder
// and a simulated K27 keyboard on the simulated bus, in virtual time.
//
// A small host window stands where the main window would: it builds the page from the layout
// class name "KeyboardPage" and counts the write requests ("WRITE_K27DATA") the page sends. The
// device tasks the page hands over (export, import, reset) wait in a queue until RunTasks() runs
// each one's work on a job thread of its own and its completion on the test's (UI) thread, as the
// main window does. Message boxes are answered at once and their texts kept; the key dialog runs
// the script the test gives.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "keyedit/keyboard_key_edit.h"
#include "pages/k27/keyboard_page.h"
#include "platform/trace.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"
#include "tests/common/page_host.h"
#include "tests/common/user_actions.h"
#include "tests/pages/not_written_host.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace k27test {

namespace fs = std::filesystem;

inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;
inline constexpr char kLibrary[] = "CorvaneTek_K27";

inline std::u16string U(const std::string& s) { return platform::FromUtf8(s); }
inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// The window the page lives in during a test.
using HostWindow = testsupport::PageHostWindow<CDialogKeySetting>;

// What a key dialog run does: the script gets the dialog once it is shown.
using DialogScript = std::function<void(keyedit::KeyEdit& dialog)>;

// The stores and the key dialog without a page or keyboard: the default key maps from the program
// folder's defaults file, clean slot lists, recorded messages.
class KeyboardStoreTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs the key dialog for `key` with `script` inside its modal run; what the run returned.
  bool RunDialog(const pages::k27::KeyboardKeyRef& key, const DialogScript& script);
  // Clicks a control of a dialog (real mouse messages at its centre).
  void ClickIn(keyedit::KeyEdit& dialog, const char* name);
  // A key as the keyboard's hook sees it, pressed and released, then `gapMs` of virtual time.
  void Press(uint32_t virtualKey, int gapMs = 50);

  KeyData Key(int profile, const std::string& name, bool fn = false);
  std::vector<pages::k27::CombinationEntry> Combinations();

  std::unique_ptr<testsupport::NotWrittenRecordingHost> host_;
  // Texts of the message boxes shown (by the page) or of the warnings (by the dialog, as ids).
  std::vector<std::u16string> messages_;
  std::vector<std::u16string> warnings_;
  DialogScript dialogScript_;
  fs::path testDir_;
};

class KeyboardPageTest : public KeyboardStoreTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Plugs a new keyboard (factory memory).
  std::shared_ptr<sim::K27Device> PlugKeyboard();
  // Opens the host window with the page (reads nothing).
  void OpenPage();
  // Plugs a keyboard (when none is plugged), opens the page and reads it as the read job does;
  // the call log starts empty afterwards.
  void OpenConnected();
  bool ReadOnJobThread();
  bool WriteOnJobThread();
  // Runs the device tasks waiting, in order; the number that ran.
  int RunTasks();
  void Pump() { host_->Pump(); }

  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(window_->GetPaintManager().FindControl(U(name)));
  }
  // A click as the window delivers it to the page.
  testsupport::UserActions User() { return {*host_, window_->GetPaintManager()}; }
  void Click(const std::string& name) { User().Click(name); }
  // An option chosen by the user (notifications inside the call).
  void Select(const std::string& name) { User().Select(name); }
  void SetSlider(const std::string& name, int value) { User().SetSlider(name, value); }
  // The image file a key button draws (its normal image's "file").
  std::string Image(int key);
  std::vector<std::string> CallNames();

  HostWindow* window_ = nullptr;
  CDialogKeySetting* page_ = nullptr;
  std::shared_ptr<sim::K27Device> keyboard_;
  std::u16string fileAnswer_;
  int fileRequests_ = 0;
  std::deque<DeviceTask> tasks_;
  int taskRunner_ = 0;
};

}  // namespace k27test
