/*
 * Asks the user for one value in a modal window, with the mode fixed at construction deciding the
 * controls, the input limits and the result. A show operation goes through Run; SetUpForMode
 * arranges the controls, and Notify corrects numbers while they are typed and stores the results
 * in members when OK is clicked. The show operation copies those members to the caller and then
 * deletes the object, so a dialog must come from new and must not be touched afterwards. In key
 * mode a keyboard hook supplies the value through OnCapturedKeyMessage instead of typing.
 */
#include "macro/value_dialog.h"

#include <algorithm>

#include "app/keys/key_codes.h"
#include "macro/macro_steps.h"
#include "platform/inputcodes.h"
#include "platform/trace.h"
#include "uikit/combo.h"
#include "uikit/edit.h"
#include "uikit/strutil.h"

namespace macro {

namespace in = platform::input;

namespace {

// The dialog's caption per mode (the R8X family's delay counts units of 8 ms).
std::u16string CaptionOf(const MacroModelTraits& traits, int mode) {
  switch (mode) {
    case kModeNewName:
      return u"*922";
    case kModeNewFileName:
      return u"*631";
    case kModeRename:
      return u"*923";
    case kModeConfirm:
      return u"*924";
    case kModeKey:
      return u"*925";
    case kModeMoveXY:
    case kModeMoveX:
    case kModeMoveY:
      return u"*926";
    case kModeNumber:
      return IsR8XFamily(traits.family) ? u"*928" : u"*927";
    case kModeButton:
      return u"*929";
    // Mode 4 and unknown numbers get the caption of a new name.
    default:
      return u"*922";
  }
}

}  // namespace

// Left and right share a bit except for the Windows keys, which have 8 and 128. No modifier yields
// 0, so CaptureKey can use the result as its test.
int ModifierBitOfKey(uint32_t vk) {
  switch (vk) {
    case in::VK_LCONTROL:
    case in::VK_RCONTROL:
    case in::VK_CONTROL:
      return 1;
    case in::VK_LSHIFT:
    case in::VK_RSHIFT:
    case in::VK_SHIFT:
      return 2;
    case in::VK_LMENU:
    case in::VK_RMENU:
    case in::VK_MENU:
      return 4;
    case in::VK_LWIN:
      return 8;
    case in::VK_RWIN:
      return 128;
    default:
      return 0;
  }
}

KeyCaptureResult CaptureKey(uint32_t vk) {
  // The code has two meanings that only the second text tells apart: 2 with "Special" is Shift,
  // while 2 with an empty text is the KeyCode 2.
  if (const int bit = ModifierBitOfKey(vk)) return KeyCaptureResult{ModifierName(bit), kSpecialKeyText, bit};
  const int code = VirtualKeyToKeyCode(static_cast<int>(vk));
  return KeyCaptureResult{GetKeyName(code), u"", code};
}

// The traits are kept by reference and must outlive the dialog.
MarcoEditDialog::MarcoEditDialog(const MacroModelTraits& traits, uikit::HWND owner, int mode)
    : traits_(traits), owner_(owner), mode_(mode) {}

// The hook's callback holds this object's pointer, so the hook may not outlive it on any path.
MarcoEditDialog::~MarcoEditDialog() { RemoveKeyHook(); }

uikit::CControlUI* MarcoEditDialog::Find(std::u16string_view base) const {
  // Null when the layout lacks the control; the methods here check for that before using the
  // result.
  return const_cast<uikit::CPaintManagerUI&>(m_pm).FindControl(ControlName(traits_, base));
}

// Modes 7 and 8 count as movements only for these models; elsewhere SetUpForMode treats them as a
// name entry.
bool MarcoEditDialog::IsR8XMovementMode() const {
  return (IsR8XFamily(traits_.family) || traits_.singleAxisMoveModes) && (mode_ == kModeMoveX || mode_ == kModeMoveY);
}

bool MarcoEditDialog::Run() {
  if (Create(owner_, traits_.editClassName, uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) == nullptr) {
    return false;
  }
  const uikit::UINT result = ShowModal();
  // Key capture ends with the modal loop, before a show operation reads capturedKey_.
  RemoveKeyHook();
  // Only the OK button closes with 1. Cancelling and a window that could not be created both come
  // back as false, and the caller's variables then stay unchanged.
  return result == 1;
}

bool MarcoEditDialog::ShowTextDialog(std::u16string& text) {
  const bool ok = Run();
  if (ok) text = okText_;
  delete this;
  return ok;
}

bool MarcoEditDialog::ShowMouseButtonDialog(int& index) {
  const bool ok = Run();
  if (ok) index = okComboIndex_;
  delete this;
  return ok;
}

bool MarcoEditDialog::ShowValueDialog(std::u16string& text, int& value, std::u16string& second) {
  const bool ok = Run();
  if (ok) {
    text = okText_;
    second = okSecond_;
    // With "12" and "-5" entered, mode 5 returns 12 and leaves the Y value to the second text,
    // mode 7 returns 12 and mode 8 returns -5. A delay comes back only as text.
    if (mode_ == kModeKey) {
      value = capturedKey_;
    } else if (mode_ == kModeMoveXY || mode_ == kModeMoveX) {
      value = ParseNumber(okText_);
    } else if (mode_ == kModeMoveY) {
      value = ParseNumber(okSecond_);
    }
  }
  delete this;
  return ok;
}

bool MarcoEditDialog::ShowValueDialogOver(uikit::CControlUI* editor, std::u16string& text, int& value,
                                          std::u16string& second) {
  // The editor is used again after the modal loop, so it must still exist then. It ends up visible
  // for OK and cancel alike, even if it was hidden before the call.
  if (editor != nullptr) editor->SetVisible(false);
  const bool ok = ShowValueDialog(text, value, second);  // the dialog is gone now
  if (editor != nullptr) editor->SetVisible(true);
  return ok;
}

MarcoEditDialog* MarcoEditDialog::WithValues(std::u16string first, std::u16string second) {
  // Having a first text at all, even an empty one, is what marks the dialog as a step edit; the
  // second text alone has no effect.
  initialFirst_ = std::move(first);
  initialSecond_ = std::move(second);
  return this;
}

void MarcoEditDialog::InitWindow() {
  CenterWindow();
  SetUpForMode();
  if (uikit::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
}

void MarcoEditDialog::SetUpForMode() {
  // An edit is null when the control is missing or of another type, and its settings are then
  // skipped.
  auto* first = dynamic_cast<uikit::CEditUI*>(Find(u"result_value"));
  auto* second = dynamic_cast<uikit::CEditUI*>(Find(u"result_value2"));
  uikit::CControlUI* xLabel = Find(u"x_value_message");
  uikit::CControlUI* yLabel = Find(u"y_value_message");
  uikit::CControlUI* combo = Find(u"result_mouse_combo");
  uikit::CControlUI* warning = Find(u"waring_messgae");
  auto show = [](uikit::CControlUI* c, bool visible) {
    if (c != nullptr) c->SetVisible(visible);
  };
  if (uikit::CControlUI* caption = Find(u"marco_edit_caption")) caption->SetText(CaptionOf(traits_, mode_));

  const bool singleAxis = IsR8XFamily(traits_.family) || traits_.singleAxisMoveModes;
  // A step edit: the edits hold the step's value, and the number field has the focus with its
  // text selected, so that typing replaces the value and OK alone keeps it.
  auto openWith = [&](uikit::CEditUI* edit, const std::u16string& text, bool focused) {
    if (edit == nullptr || !initialFirst_) return;
    edit->SetResourceText(false);
    edit->SetText(text);
    if (!focused) return;
    // Set before the focus is given, because the selection happens when the focus arrives.
    edit->SetSelectAllOnFocus(true);
    m_pm.SetFocus(edit);
  };
  switch (mode_) {
    case kModeConfirm:
      show(first, false);
      show(second, false);
      show(xLabel, false);
      show(yLabel, false);
      show(combo, false);
      show(warning, true);
      break;
    case kModeKey:
      show(second, false);
      show(xLabel, false);
      show(yLabel, false);
      show(combo, false);
      // The key is captured from the keyboard, not typed.
      if (first != nullptr) first->SetReadOnly(true);
      if (initialFirst_) openWith(first, *initialFirst_, false);
      // Drops an earlier hook first; overwriting its handle would leave it installed with no way
      // to remove it.
      RemoveKeyHook();
      hook_ = platform::inputhook::InstallKeyboardHook(
          [this](int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
            // The handle is copied so that the chain continues with the same one even if hook_
            // changes while the key is handled. The message is passed on, not swallowed.
            const platform::inputhook::HookHandle self = hook_;
            if (data != nullptr) OnCapturedKeyMessage(message, data->vkCode);
            return platform::inputhook::CallNextHook(self, code, message, data);
          });
      break;
    case kModeMoveXY:
      show(first, true);
      show(second, true);
      show(xLabel, true);
      show(yLabel, true);
      show(combo, false);
      // The second argument admits a minus sign, needed because movements reach down to -128.
      if (first != nullptr) first->SetNumberOnly(true, true);
      if (second != nullptr) second->SetNumberOnly(true, true);
      if (initialFirst_) {
        openWith(second, initialSecond_, false);
        openWith(first, *initialFirst_, true);
      }
      break;
    case kModeNumber:
      show(second, false);
      show(xLabel, false);
      show(yLabel, false);
      show(combo, false);
      // Where a minus may be typed, KeepInRange still raises a negative delay to 0.
      if (first != nullptr) first->SetNumberOnly(true, traits_.delayEntryAllowsMinus);
      if (initialFirst_) openWith(first, *initialFirst_, true);
      break;
    case kModeButton:
      show(first, false);
      show(second, false);
      show(xLabel, false);
      show(yLabel, false);
      show(combo, true);
      show(warning, false);
      break;
    default:
      // Models without single-axis movement skip this and the next branch and reach the name entry
      // below.
      if (singleAxis && mode_ == kModeMoveX) {
        show(first, true);
        show(second, false);
        show(xLabel, true);
        show(yLabel, false);
        show(combo, false);
        if (first != nullptr) first->SetNumberOnly(true, true);
        if (initialFirst_) openWith(first, *initialFirst_, true);
        break;
      }
      if (singleAxis && mode_ == kModeMoveY) {
        show(first, false);
        show(second, true);
        show(xLabel, false);
        show(yLabel, true);
        show(combo, false);
        if (second != nullptr) second->SetNumberOnly(true, true);
        // The Y value lives in the second edit, so WithValues must get it as its second text, with
        // any first text to switch the prefill on.
        if (initialFirst_) openWith(second, initialSecond_, true);
        break;
      }
      // A name: at most as many characters as the model's name field holds.
      show(second, false);
      show(xLabel, false);
      show(yLabel, false);
      show(combo, false);
      // Names are not prefilled: WithValues has no effect in these modes.
      if (first != nullptr) {
        first->SetMaxChar(static_cast<uikit::UINT>(traits_.nameChars));
        m_pm.SetFocus(first);
      }
      break;
  }
}

// Harmless to repeat: Run, the destructor and the key mode's setup all call it without knowing
// whether a hook is installed.
void MarcoEditDialog::RemoveKeyHook() {
  if (hook_ == 0) return;
  platform::inputhook::RemoveHook(hook_);
  hook_ = 0;
}

void MarcoEditDialog::OnCapturedKeyMessage(uint32_t message, uint32_t virtualKey) {
  // Only releases count, and the last one wins: for Ctrl+C with C let go first, the result is
  // Ctrl. A key released while Alt is held arrives as WM_SYSKEYUP.
  if (message != in::WM_KEYUP && message != in::WM_SYSKEYUP) return;
  KeyCaptureResult key;
  // These models store a modifier by its KeyCode like other keys, so the second text stays empty.
  if (traits_.modifiersCapturedAsKeys) {
    key.code = VirtualKeyToKeyCode(static_cast<int>(virtualKey));
    key.text = GetKeyName(key.code);
  } else {
    key = CaptureKey(virtualKey);
  }
  capturedKey_ = key.code;
  if (uikit::CControlUI* first = Find(u"result_value")) {
    first->SetResourceText(false);
    first->SetText(key.text);
  }
  // This edit is hidden in key mode but still carries the "Special" mark: the OK click reads its
  // text into okSecond_.
  if (uikit::CControlUI* second = Find(u"result_value2")) {
    second->SetResourceText(false);
    second->SetText(key.second);
  }
}

void MarcoEditDialog::KeepInRange() {
  auto hold = [](uikit::CControlUI* edit, int low, int high) {
    if (edit == nullptr) return;
    // Text already in range is left alone, so typing is not disturbed. A movement of 200 becomes
    // 127 and one of -300 becomes -128.
    const int value = ParseNumber(edit->GetText());
    if (value > high) {
      edit->SetText(NumberText(high));
    } else if (value < low) {
      edit->SetText(NumberText(low));
    }
  };
  // Both edits are held even when a single-axis mode hides one of them.
  if (mode_ == kModeMoveXY || IsR8XMovementMode()) {
    hold(Find(u"result_value"), -128, 127);
    hold(Find(u"result_value2"), -128, 127);
  } else if (mode_ == kModeNumber) {
    hold(Find(u"result_value"), 0, traits_.maxDelayEntry);
  }
}

void MarcoEditDialog::Notify(uikit::TNotifyUI& msg) {
  const std::u16string sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::u16string();
  auto is = [&](std::u16string_view base) { return uikit::EqualsNoCase(sender, ControlName(traits_, base)); };
  if (msg.sType == u"click") {
    if (is(u"btn_ok")) {
      // The texts are taken before Close, so the show operation needs only these members once the
      // window has gone.
      if (uikit::CControlUI* first = Find(u"result_value")) okText_ = first->GetText();
      if (uikit::CControlUI* second = Find(u"result_value2")) okSecond_ = second->GetText();
      if (auto* combo = dynamic_cast<uikit::CComboUI*>(Find(u"result_mouse_combo"))) {
        okComboIndex_ = combo->GetCurSel();
      }
      Close(1);
    } else if (is(u"btn_cancel") || is(u"btn_colse")) {
      Close(2);
    }
  } else if (msg.sType == u"setfocus") {
    uikit::CControlUI* first = Find(u"result_value");
    // Modes with one field pull the focus back to it. Mode 5 is left out so that the Y field can
    // be reached, and in mode 8 the first edit is hidden. The GetFocus test keeps the SetFocus
    // below from setting off another round.
    if (mode_ != kModeMoveXY && first != nullptr && first->IsVisible() && m_pm.GetFocus() != first) {
      m_pm.SetFocus(first);
    }
  } else if (msg.sType == u"textchanged") {
    // A correction changes the text and can raise this notification again; the flag makes the
    // nested one do nothing.
    if (!correcting_) {
      correcting_ = true;
      KeepInRange();
      correcting_ = false;
    }
  }
}

// The destructor clears s_pInstance only while it still points to this dialog: if a second one was
// made since, destroying the first leaves the pointer on the second. It never goes back to an
// older dialog.
#define HALBERD_MARCO_EDIT_DEFINE(Model)                                  \
  MarcoEdit_##Model* MarcoEdit_##Model::s_pInstance = nullptr;            \
  MarcoEdit_##Model::MarcoEdit_##Model(uikit::HWND owner, int mode)       \
      : MarcoEditDialog(MacroTraitsOf(DeviceModel::Model), owner, mode) { \
    s_pInstance = this;                                                   \
  }                                                                       \
  MarcoEdit_##Model::~MarcoEdit_##Model() {                               \
    if (s_pInstance == this) s_pInstance = nullptr;                       \
  }
HALBERD_MARCO_EDIT_DEFINE(R8X)
HALBERD_MARCO_EDIT_DEFINE(R8X_Driver)
HALBERD_MARCO_EDIT_DEFINE(T402)
HALBERD_MARCO_EDIT_DEFINE(T417)
HALBERD_MARCO_EDIT_DEFINE(T530)
#undef HALBERD_MARCO_EDIT_DEFINE

MarcoEditDialog* CreateMarcoEdit(DeviceModel model, uikit::HWND owner, int mode) {
  switch (model) {
    case DeviceModel::R8X:
      return new MarcoEdit_R8X(owner, mode);
    case DeviceModel::R8X_Driver:
      return new MarcoEdit_R8X_Driver(owner, mode);
    case DeviceModel::T417:
      return new MarcoEdit_T417(owner, mode);
    case DeviceModel::T530:
      return new MarcoEdit_T530(owner, mode);
    // K27 has no dialog class of its own and shares T402's, as would a value outside the enum.
    case DeviceModel::T402:
    case DeviceModel::K27:
      break;
  }
  return new MarcoEdit_T402(owner, mode);
}

}  // namespace macro
