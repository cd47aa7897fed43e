#pragma once
// The T530 page as the program shows it, headless: the real layouts, images and sub-pages of the
// program folder's skin (the folder-style macro page and the rapid-fire panel), the stand-in
// library CorvaneTek_T530.so from the program folder and a simulated T530 mouse on the simulated
// bus. The library's call log tells what the page asked of it; the mouse's memory what reached it.
//
// A small host window stands where the main window would: it builds the page from the layout
// class name "MousePageT530" and records the write requests the page sends. RunWrites() plays the
// main window's part: each request runs WriteToDevice on a job thread of its own, and the UI work
// that thread hands back runs on the next pump.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/stores/shared_stores.h"
#include "pages/t530/t530_page.h"
#include "platform/trace.h"
#include "sim/common/call_log.h"
#include "sim/t530/t530_mouse.h"
#include "tests/common/page_host.h"
#include "tests/common/user_actions.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace t530test {

namespace fs = std::filesystem;

inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;
inline constexpr const char* kLibrary = "CorvaneTek_T530";

inline std::u16string U(const std::string& s) { return platform::FromUtf8(s); }
inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// Where the mouse keeps what the tests look at (the T402's new layout and the T530's own bytes).
inline constexpr int kKeyTable0 = 192;  // twelve 4-byte records, then a checksum
inline constexpr int kKeyTable1 = 192 + 49;
inline constexpr int kComboSlot2 = 992;
inline constexpr int kComboSlot4 = 996;
inline constexpr int kRandomTime = 1000;

// The window the page lives in during a test.
using HostWindow = testsupport::PageHostWindow<CDialogMouseT530Setting>;

class T530PageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Plugs a new T530 in (factory memory); `change` may alter its memory first.
  std::shared_ptr<sim::T530Mouse> PlugMouse(const std::function<void(sim::t402::Memory&)>& change = nullptr);
  // Opens the host window with the page (reads nothing).
  void OpenPage();
  // Plugs the mouse, opens the page, runs the start-up read as the read job does and forgets the
  // calls and writes made so far.
  void OpenConnected(const std::function<void(sim::t402::Memory&)>& change = nullptr);
  bool ReadOnJobThread();
  bool WriteOnJobThread(int kind);
  // Runs every recorded write request on a job thread, in order, pumping after each; returns the
  // kinds that ran.
  std::vector<int> RunWrites();
  void Pump() { host_->Pump(); }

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
  std::string Text(const std::string& name) { return A(Find(name)->GetText()); }
  bool Selected(const std::string& name) { return Find<uikit::COptionUI>(name)->IsSelected(); }
  bool Enabled(const std::string& name) { return Find(name)->IsEnabled(); }
  bool PanelEnabled() { return Enabled("device_Mouse_T530_page"); }
  DeviceSettingsT530 Store() { return DeviceSettings_T530.Copy(); }
  std::vector<uint8_t> Bytes(int address, int length) { return mouse_->Bytes(address, length); }
  std::array<uint8_t, 4> Record(int table, int key);

  // The library's calls as texts ("Name(1, 2) = 0"), oldest first; only those whose text starts
  // with `prefix` when one is given.
  std::vector<std::string> Calls(const std::string& prefix = {});

  std::unique_ptr<uikit::HeadlessHost> host_;
  HostWindow* window_ = nullptr;
  CDialogMouseT530Setting* page_ = nullptr;
  std::shared_ptr<sim::T530Mouse> mouse_;
  std::u16string fileAnswer_;
  // Texts of the message boxes shown.
  std::vector<std::string> messages_;
  fs::path testDir_;
};

// Writes one button record into a memory image and seals its key table.
void SetKey(sim::t402::Memory& m, int table, int key, std::array<uint8_t, 4> bytes);
// Writes a combo-key group into a memory image (no checksum covers it).
void SetCombo(sim::t402::Memory& m, int slot, std::array<uint8_t, 4> bytes);

}  // namespace t530test
