#pragma once
// The button assignment dialog of the T-model mice (T402, T417, T530): the user gives one button
// of the shown profile a captured key, a mouse function, a special, multimedia, web or computer
// function, a macro, a rapid-fire slot or (T402) the LED switch. The dialog runs modally over the
// page's window; on OK it composes the new record on the UI thread and hands the rest to a device
// task (app/ui/device_tasks.h), which places or releases device macros, stores the record and
// writes the LED mode bytes off the UI thread. The page then writes the record to the mouse.
//
// The dialog remembers which button it edits (the key table and the key index), not a pointer into
// the store: a device read while the dialog is open replaces the store's lists, and the apply looks
// the record up again.
//
//   KeyEdit_T402 dialog(pageWindow, profile, keyIndex);
//   dialog.ShowKeyDialog([](bool ok) { ... the store holds the record: write kind 3 ... });

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "keyedit/key_capture.h"
#include "keyedit/key_dialog.h"
#include "keyedit/tmodel.h"

namespace uikit {
class CControlUI;
class COptionUI;
}  // namespace uikit

namespace keyedit {

// What tells the three dialogs apart.
struct KeyEditTraits {
  DeviceModel model;
  const char16_t* suffix;     // "T402": the suffix of the control names
  const char16_t* className;  // window class name
  const char16_t* skinFile;   // "XML\KeyEdit_T402.xml"
  bool ledSwitch;             // the LED switch category exists (T402)
  bool fireOptionFollowsTab;  // in profile 1 the rapid-fire option follows the page's rapid-fire tab
};

class TModelKeyEdit : public MouseKeyDialog {
 public:
  // `owner` is the page's window; `profile` the page's current profile (its KeyMode) and `keyIndex`
  // the button's 0-based index.
  TModelKeyEdit(const KeyEditTraits& traits, uikit::HWND owner, int profile, int keyIndex);
  ~TModelKeyEdit() override;

  // Runs the dialog modally and applies the choice when it was confirmed. True when confirmed
  // (also when the check of the primary button refused the change); `applied` then runs once on the
  // UI thread when the choice is in the store, with false when its device work failed (the user has
  // been told). It never runs for a cancelled dialog.
  bool ShowKeyDialog(std::function<void(bool ok)> applied = nullptr);
  // The record of the edited button after the run (as the store holds it); nullopt when the store
  // has no such button.
  std::optional<KeyRecord> GetRecord() const;

  int Table() const { return table_; }
  int KeyIndex() const { return key_; }
  const KeyCapture& Capture() const { return capture_; }

  // Window.
  uikit::LPCTSTR GetWindowClassName() const override { return traits_.className; }
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // Steps of the dialog, public for the page and for tests.
  void ShowCurrentValue();
  void FillMacroControl();
  // Applies the selected category to the edited record (after OK); see ShowKeyDialog.
  void Apply(std::function<void(bool ok)> applied = nullptr);
  bool CanApply(const ModelState& state);

 protected:
  uikit::CDuiString GetSkinFile() override { return traits_.skinFile; }

 private:
  struct Composition;

  void ShowCategory(std::u16string_view option);
  // Shows the button's current function: its category and list row, or the key with its boxes.
  void PreselectCurrent();
  // The LED switch's boxes show the effect each LED mode plays now.
  void ShowLedModes();
  intptr_t KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) override;
  Composition Compose(const ModelState& state, const KeyRecord& current);
  void PlaceWindow();

  KeyEditTraits traits_;
  uikit::HWND owner_;
  int table_;
  int key_;
  KeyCapture capture_;
};

class KeyEdit_T402 : public TModelKeyEdit {
 public:
  KeyEdit_T402(uikit::HWND owner, int profile, int keyIndex);
  ~KeyEdit_T402() override;
  // The dialog most recently constructed (null once it is gone).
  static KeyEdit_T402* s_pInstance;
};

class KeyEdit_T417 : public TModelKeyEdit {
 public:
  KeyEdit_T417(uikit::HWND owner, int profile, int keyIndex);
  ~KeyEdit_T417() override;
  static KeyEdit_T417* s_pInstance;
};

class KeyEdit_T530 : public TModelKeyEdit {
 public:
  KeyEdit_T530(uikit::HWND owner, int profile, int keyIndex);
  ~KeyEdit_T530() override;
  static KeyEdit_T530* s_pInstance;
};

// Runs the model's dialog for button `record.KeyIndex` of profile `profile` (the record is a copy
// the page holds). True when confirmed; `done` then runs on the UI thread once the assignment is in
// place, with the button's record as the store holds it.
bool RunKeyDialog(DeviceModel model, uikit::HWND owner, int profile, const ProfileKeyRecord_T402& record,
                  std::function<void(const ProfileKeyRecord_T402& record)> done);

}  // namespace keyedit
