#pragma once
// The value dialog of the mouse macro pages: the small modal window through which a page asks for
// one value: a macro or file name, a confirmation, a key, a mouse button, a delay or a pointer
// movement. The mode decides which controls show and what their input may be. One implementation
// serves the five models (MarcoEdit_<model>), which differ in the control-name suffix, the name
// length, the delay field's range and the movement modes of the R8X family.
//
// A caller creates the dialog with new and calls exactly one show operation, which runs it modally
// over the owner, frees it and reports whether the user pressed OK:
//
//   std::u16string name;
//   if (CreateMarcoEdit(DeviceModel::T402, owner, kModeNewName)->ShowTextDialog(name)) ...

#include <cstdint>
#include <optional>
#include <string>

#include "macro/macro_traits.h"
#include "platform/inputhook.h"
#include "uikit/window.h"

namespace macro {

// What the dialog asks for (MarcoEditMode; 4 is not used).
enum MarcoEditMode : int {
  kModeNewName = 0,
  kModeRename = 1,
  kModeConfirm = 2,
  kModeKey = 3,
  kModeMoveXY = 5,
  kModeNumber = 6,
  kModeMoveX = 7,  // R8X family
  kModeMoveY = 8,  // R8X family
  kModeButton = 9,
  // A name like kModeNewName, under the new file's own caption.
  kModeNewFileName = 10,
};

// The second text of a captured modifier key.
inline constexpr char16_t kSpecialKeyText[] = u"Special";

// The value dialog. Its name keeps the spelling of its layouts ("MarcoEdit_<model>.xml") and window
// classes ("MarcoEdit_<model>"), which callers and tests look it up by.
class MarcoEditDialog : public uikit::WindowImplBase {
 public:
  MarcoEditDialog(const MacroModelTraits& traits, uikit::HWND owner, int mode);

  // Each runs the dialog, frees it and returns true when it was closed with OK.
  // The text of "result_value" (modes 0, 1, 2).
  bool ShowTextDialog(std::u16string& text);
  // The chosen index of "result_mouse_combo" (-1 for none) (mode 9).
  bool ShowMouseButtonDialog(int& index);
  // Both texts, and the value by the mode: 3 the captured key, 5 and 7 the number of the first
  // text, 8 the number of the second; left alone in the other modes.
  bool ShowValueDialog(std::u16string& text, int& value, std::u16string& second);
  // The values a step edit opens with, before a show operation: the texts of "result_value" and
  // "result_value2" (the step's value, as its mode enters it). The number field opens with the
  // focus and its text selected, so that what the user types replaces it; OK without typing keeps
  // the value.
  MarcoEditDialog* WithValues(std::u16string first, std::u16string second = {});
  // ShowValueDialog with `editor` (a page's step editor; may be null) hidden while the dialog shows.
  bool ShowValueDialogOver(uikit::CControlUI* editor, std::u16string& text, int& value, std::u16string& second);

  int Mode() const { return mode_; }
  const MacroModelTraits& Traits() const { return traits_; }
  // Mode 3: the code of the last key released (a modifier bit or a KeyCode), 0 before any.
  int CapturedKey() const { return capturedKey_; }
  bool IsKeyHookInstalled() const { return hook_ != 0; }
  uikit::CControlUI* Find(std::u16string_view base) const;

  uikit::LPCTSTR GetWindowClassName() const override { return traits_.editClassName; }
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // The key hook's work for one key message (public for tests that feed the hook chain).
  void OnCapturedKeyMessage(uint32_t message, uint32_t virtualKey);

 protected:
  ~MarcoEditDialog() override;
  uikit::CDuiString GetSkinFolder() override { return u"res\\Skin\\"; }
  uikit::CDuiString GetSkinFile() override { return traits_.editLayout; }

 private:
  // Runs the dialog; true for OK. The results are taken when OK is clicked.
  bool Run();
  void SetUpForMode();
  void KeepInRange();
  void RemoveKeyHook();
  bool IsR8XMovementMode() const;

  const MacroModelTraits& traits_;
  uikit::HWND owner_;
  int mode_;
  int capturedKey_ = 0;
  platform::inputhook::HookHandle hook_ = 0;
  bool correcting_ = false;
  // The texts the edits open with (WithValues).
  std::optional<std::u16string> initialFirst_;
  std::u16string initialSecond_;
  // Taken when OK is clicked.
  std::u16string okText_;
  std::u16string okSecond_;
  int okComboIndex_ = -1;
};

// The five model classes. Each keeps the dialog of its class constructed last.
#define HALBERD_MARCO_EDIT_CLASS(Model)              \
  class MarcoEdit_##Model : public MarcoEditDialog { \
   public:                                           \
    MarcoEdit_##Model(uikit::HWND owner, int mode);  \
    static MarcoEdit_##Model* s_pInstance;           \
                                                     \
   protected:                                        \
    ~MarcoEdit_##Model() override;                   \
  };
HALBERD_MARCO_EDIT_CLASS(R8X)
HALBERD_MARCO_EDIT_CLASS(R8X_Driver)
HALBERD_MARCO_EDIT_CLASS(T402)
HALBERD_MARCO_EDIT_CLASS(T417)
HALBERD_MARCO_EDIT_CLASS(T530)
#undef HALBERD_MARCO_EDIT_CLASS

// A new dialog of the model's class.
MarcoEditDialog* CreateMarcoEdit(DeviceModel model, uikit::HWND owner, int mode);

// The captured key of a released virtual key: the modifier's name, "Special" and its bit, or the
// key's name, an empty text and its KeyCode.
struct KeyCaptureResult {
  std::u16string text;
  std::u16string second;
  int code = 0;
};
KeyCaptureResult CaptureKey(uint32_t virtualKey);

// The modifier bit of a modifier key (either side; also the side-less codes), 0 for other keys.
int ModifierBitOfKey(uint32_t virtualKey);

}  // namespace macro
