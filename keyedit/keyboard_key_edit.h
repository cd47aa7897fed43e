#pragma once
// KeyEdit: the key dialog of the K27 keyboard. The user gives one key of the profile the keyboard
// page shows a captured key, a two-key or modifier combination, a keyboard macro or a special
// function, or its default back. The FN variant edits the FN layer and offers its twelve keys in
// "FN_key_setting". The dialog makes no device call: on OK it changes the key's record and brings
// the two slot lists (combinations, device macros) up to date; the page's full write sends them.
//
// The dialog keeps the key's identity (profile, layer, name), not a pointer into a map: the record
// is looked up again when the dialog shows it and when it applies the choice.
//
// Key capture: while the key category is chosen, a hook on the platform's input hook chain takes
// each key-down (modifier keys aside). A key pressed within 500 ms of the one before completes a
// two-key code (first × 256 + second). While a modifier box is ticked each key stands alone and
// makes a modifier combination with the ticked boxes. A media key (its key code lies in the
// keyboard's macro slot range) takes the special function of the same name instead, and is
// ignored while a modifier box is ticked.
//
//   keyedit::KeyEdit dialog(pageWindow, {profile, false, u"KB_1F"});
//   if (dialog.ShowKeyDialog()) { ...redraw the keys... }

#include <string>

#include "keyedit/key_capture.h"
#include "keyedit/key_dialog.h"
#include "pages/k27/keyboard_keys.h"

namespace keyedit {

class KeyEdit : public KeyDialogWindow {
 public:
  // What the confirmation stores.
  enum PendingKind {
    kPendingNothing = -1,
    kPendingKey = 0,
    kPendingMacro = 1,
    kPendingSpecial = 2,
    kPendingDefault = 3,
    kPendingTwoKeys = 4,          // a two-key code without modifiers
    kPendingModifier = 5,         // a key (or none) with the ticked modifier boxes
    kPendingCapturedSpecial = 6,  // a media key captured: its special function
  };

  KeyEdit(uikit::HWND owner, pages::k27::KeyboardKeyRef key);
  ~KeyEdit() override;

  // The dialog most recently constructed (null once it is gone).
  static KeyEdit* s_pInstance;

  // Run the dialog modally and apply the choice when it was closed with OK (or "btn_reset").
  // True in that case, also when the choice could not be stored (the user was told why).
  bool ShowKeyDialog();
  // The FN variant: "FN_key_setting" shows, with its first key chosen.
  bool ShowFnKeyDialog();

  uikit::LPCTSTR GetWindowClassName() const override { return u"KeyEdit"; }
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // Stores the pending choice in the key's record and rebuilds both slot lists.
  void Apply();
  void ShowCurrentValue();

  int PendingKind() const { return pending_; }
  int CapturedKey() const { return captured_; }
  const pages::k27::KeyboardKeyRef& Key() const { return key_; }

  // The text "current_value" shows for a record.
  static std::u16string CurrentValueText(const KeyData& record);

 protected:
  uikit::CDuiString GetSkinFile() override { return u"XML\\KeyEdit.xml"; }

 private:
  bool Run(bool fnVariant);
  void ShowCategory(int kind);
  void FillMacroList();
  intptr_t KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) override;
  void OnKeyCaptured();
  // A key-down whose key code lies in the keyboard's macro or combination range (the media keys).
  void OnSlotRangeKey(int keyCode);
  // The item of "result_mulitmedia_value" for a special function code, or null.
  uikit::CControlUI* SpecialItem(int function);
  void ToggleModifier(const std::u16string& name, bool tickedBefore);
  void ChooseFnKey(int index);
  // Applies a combination; the text id of a message to show, or empty.
  std::u16string ApplyCombination(KeyData& record);

  uikit::HWND owner_;
  pages::k27::KeyboardKeyRef key_;
  int pending_ = kPendingNothing;
  int captured_ = 0;
  // The special function (160..183) of a captured media key, 0 when none.
  int capturedSpecial_ = 0;
  KeyCapture capture_;
};

// Runs the dialog (the FN variant for a key of the FN layer) for the keyboard page.
bool RunKeyboardKeyDialog(uikit::HWND owner, const pages::k27::KeyboardKeyRef& key);

}  // namespace keyedit
