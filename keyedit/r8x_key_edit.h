#pragma once
// The button assignment dialog of the R8X family (R8X, R8X_Driver): the user gives one button of a
// profile a keyboard key with modifiers, a mouse function, a special, multimedia, web or computer
// function, a macro or a rapid-fire script. The dialog runs modally over the page's window.
//
// OK (or Apply) confirms. The choice is refused, with a message, when it would leave the profile
// without a left-button function. A choice that needs the device (a macro to place, or the button's
// old macro to release) runs as a device task while the dialog waits, taking no input and showing
// that the mouse is being written; the dialog closes when the task is done. Everything else only changes the store.
// When ShowKeyDialog returns true the store's record holds the new assignment and any macro it plays is in the
// library's copy; the page then writes every button record to the library.
//
// The dialog keeps the profile and the button index, not a pointer into the store's lists, which a
// device read replaces.
//
//   KeyEdit_R8X dialog(pageWindow, profile, button);
//   if (dialog.ShowKeyDialog()) { ...redraw the button, write the profile keys... }

#include <memory>
#include <optional>
#include <string>

#include "keyedit/key_dialog.h"
#include "keyedit/r8x_model.h"

namespace keyedit {

template <R8xFamilyTraits T>
class R8xKeyEdit : public MouseKeyDialog {
 public:
  R8xKeyEdit(uikit::HWND owner, int profile, int buttonIndex);
  ~R8xKeyEdit() override;

  // Runs the dialog modally. True when the user confirmed and the assignment was taken (the record
  // may hold the same bytes as before); false when cancelled, refused or failed.
  bool ShowKeyDialog();
  // The edited button's record as the store holds it now; nullopt when there is no such button.
  std::optional<R8xRecord> GetRecord() const { return LoadRecord<T>(At()); }

  R8xButton At() const { return R8xButton{profile_, button_}; }
  // The key code captured last (0 before any key).
  int CapturedKey() const { return capturedKey_; }
  // A device task of this dialog is running; the dialog takes no input meanwhile.
  bool IsWorking() const { return working_; }

  // Window.
  uikit::LPCTSTR GetWindowClassName() const override { return kClassName.c_str(); }
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // Steps of the dialog, public for tests.
  void ShowCurrentValue();
  void FillMacroControl();
  // Confirms the choice (OK or Apply).
  void Confirm();

 protected:
  uikit::CDuiString GetSkinFile() override { return uikit::CDuiString(T::kSkinFile); }

 private:
  struct Pending;
  static inline const std::u16string kClassName{T::kWindowClass};

  intptr_t KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) override;
  bool CanApply(const R8xKeyLists& keys) const;
  // The choice the selected category makes of the current record (the record as it was when the
  // category chooses nothing).
  R8xChoice Compose(const R8xRecord& current);
  void SetWorking(bool working);
  // Ends the dialog: the result ShowKeyDialog returns and the message to show after it closed.
  void Finish(bool taken, std::u16string_view warning = {});

  uikit::HWND owner_;
  int profile_;
  int button_;
  int capturedKey_ = 0;
  bool working_ = false;
  bool finished_ = false;
  bool taken_ = false;
  std::u16string warning_;
  // Shared with a running device task, whose completion looks at it only while the dialog lives.
  std::shared_ptr<Pending> pending_;
};

extern template class R8xKeyEdit<R8xTraits>;
extern template class R8xKeyEdit<R8xDriverTraits>;

class KeyEdit_R8X : public R8xKeyEdit<R8xTraits> {
 public:
  KeyEdit_R8X(uikit::HWND owner, int profile, int buttonIndex);
  ~KeyEdit_R8X() override;
  // The dialog most recently constructed (null once it is gone).
  static KeyEdit_R8X* s_pInstance;
};

class KeyEdit_R8X_Driver : public R8xKeyEdit<R8xDriverTraits> {
 public:
  KeyEdit_R8X_Driver(uikit::HWND owner, int profile, int buttonIndex);
  ~KeyEdit_R8X_Driver() override;
  static KeyEdit_R8X_Driver* s_pInstance;
};

// Runs the model's dialog (R8X or R8X_Driver) for button `buttonIndex` of `profile`; what
// ShowKeyDialog returned.
bool RunR8xKeyDialog(DeviceModel model, uikit::HWND owner, int profile, int buttonIndex);

}  // namespace keyedit
