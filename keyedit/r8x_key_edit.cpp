/*
 * Lets the user pick a new function for one mouse button and puts it into the store, through a
 * device task where macro memory changes. ShowKeyDialog blocks in the modal loop while Notify
 * routes the clicks. Confirm loads the current record, checks the choice with CanApply, builds it
 * with Compose, then either stores it directly or starts the task. These paths end in Finish,
 * which keeps the outcome for ShowKeyDialog to return once the loop is over. The template serves
 * both models; the traits supply names, model and macro memory.
 */
#include "keyedit/r8x_key_edit.h"

#include <array>

#include "app/keys/key_codes.h"
#include "app/stores/language_text.h"
#include "app/ui/device_tasks.h"
#include "keyedit/tmodel.h"
#include "pages/common/dialog_services.h"
#include "platform/inputcodes.h"
#include "uikit/button.h"
#include "uikit/list.h"
#include "uikit/treeview.h"

namespace keyedit {

using uikit::CControlUI;

namespace {

// Every ".hex" of a macro file's name goes: "a.hex.hex" shows as "a".
std::u16string FileShownName(const std::u16string& fileName) {
  std::u16string shown = fileName;
  // The search goes on at the cut, where the rest of the name has moved up: "a.hex.hex" loses four
  // characters at 1 and again has ".hex" at 1.
  for (size_t at = shown.find(u".hex"); at != std::u16string::npos; at = shown.find(u".hex", at)) {
    shown.erase(at, 4);
  }
  return shown;
}

std::u16string MacroName(const MacroItem& macro) { return macro.name; }

}  // namespace

// What a device task of the dialog reports back. The task's completion reaches the dialog only
// while it lives (the destructor clears `dialog`).
template <R8xFamilyTraits T>
struct R8xKeyEdit<T>::Pending {
  R8xKeyEdit<T>* dialog = nullptr;
  R8xAssignResult result = R8xAssignResult::WriteFailed;  // a task that never ran failed
};

template <R8xFamilyTraits T>
R8xKeyEdit<T>::R8xKeyEdit(uikit::HWND owner, int profile, int buttonIndex)
    : MouseKeyDialog(std::u16string(T::kSuffix), T::kModel, &FolderStyleMacrosOf),
      owner_(owner),
      profile_(profile),
      button_(buttonIndex),
      pending_(std::make_shared<Pending>()) {
  pending_->dialog = this;
}

template <R8xFamilyTraits T>
R8xKeyEdit<T>::~R8xKeyEdit() {
  // A task may still hold the shared Pending after the dialog is gone; its completion then finds
  // null here and touches nothing.
  pending_->dialog = nullptr;
  RemoveKeyHook();
}

template <R8xFamilyTraits T>
bool R8xKeyEdit<T>::ShowKeyDialog() {
  if (Create(owner_, std::u16string(T::kWindowName).c_str(), uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0,
             uikit::CW_USEDEFAULT, uikit::CW_USEDEFAULT) == nullptr) {
    return false;
  }
  ShowModal();
  // The hook goes before the warning box opens, so keys pressed there are no longer captured.
  RemoveKeyHook();
  // Messages come once the dialog is gone, over the page.
  if (!warning_.empty()) pages::ShowWarning(owner_, warning_);
  // Both flags are set only by Finish. A window closed in another way leaves them false and counts
  // as cancelled.
  return finished_ && taken_;
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::InitWindow() {
  CenterWindow();
  ReadMacroTreeColors();
  ShowCurrentValue();
  FillMacroControl();
  if (uikit::GetFullScreenWidth() > 2560) {
    m_pm.SetScale(150);
    // Centred again because the first position was worked out before the scale changed.
    CenterWindow();
  }
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::ShowCurrentValue() {
  CControlUI* current = Find(u"current_value");
  if (current == nullptr) return;
  const auto record = LoadRecord<T>(At());
  // The text is a finished value, not the id of a language text, so the lookup is switched off
  // before it is set.
  current->SetResourceText(false);
  current->SetText(record ? CurrentValueText<T>(*record) : std::u16string());
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::FillMacroControl() {
  FillMacroChoices(&FileShownName, &MacroName);
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::Notify(uikit::TNotifyUI& msg) {
  // While a task runs even Cancel is ignored, so the dialog waits for the result and can report
  // it.
  if (working_ || !EqualsIgnoringCase(msg.sType, u"click") || msg.pSender == nullptr) return;
  const std::u16string& name = msg.pSender->GetName();
  auto is = [&](std::u16string_view base) { return EqualsIgnoringCase(name, Name(base)); };
  if (is(u"btn_ok")) {
    Confirm();
  } else if (is(u"btn_cancel") || is(u"btn_colse")) {
    Finish(false);
  } else if (is(u"btn_reset")) {
    RemoveKeyHook();
    Confirm();
  } else {
    for (std::u16string_view option : kMouseOptions) {
      if (is(option)) ShowCategoryPanels(option);
    }
    for (const ModifierBox& box : kModifierBoxes) {
      if (!is(box.box)) continue;
      // The click comes before the box changes its state: this is the state before the click.
      auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender);
      ToggleModifierText(box.name, option != nullptr && option->IsSelected());
    }
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

template <R8xFamilyTraits T>
intptr_t R8xKeyEdit<T>::KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
  namespace in = platform::input;
  const platform::inputhook::HookHandle self = KeyHook();
  // Keys count only while the dialog takes input (not while a box of its own is open over it).
  if (code >= 0 && data != nullptr && (message == in::WM_KEYDOWN || message == in::WM_SYSKEYDOWN) &&
      !IsModifierKey(data->vkCode) && IsWindowEnabled()) {
    // Each key replaces the one before; there are no two-key codes here. The modifier boxes are
    // read now only for the shown text. Compose reads them again, so a box ticked after the key
    // still counts.
    capturedKey_ = VirtualKeyToKeyCode(static_cast<int>(data->vkCode));
    SetResultText(WithModifierPrefixes(GetKeyName(capturedKey_), Boxes()));
  }
  // Every key goes on: the window with the focus still gets it.
  return platform::inputhook::CallNextHook(self, code, message, data);
}

// The profile must keep a left-button function, stored as class 1 with flags 1. The choice passes
// if it is that function itself, the first entry of the standard list, or if another button of the
// profile has it. The edited button is skipped because its present function is about to be
// replaced.
template <R8xFamilyTraits T>
bool R8xKeyEdit<T>::CanApply(const R8xKeyLists& keys) const {
  if (IsOptionSelected(kStandardOption)) {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_standard_mouse_keys_value"));
    if (list != nullptr && list->GetCurSel() == 0) return true;
  }
  if (profile_ < 0 || profile_ > 1) return false;
  const auto& list = keys[static_cast<size_t>(profile_)];
  for (size_t b = 0; b < list.size(); ++b) {
    if (static_cast<int>(b) == button_) continue;
    if (list[b].Class == 1 && list[b].Flags == 1) return true;
  }
  return false;
}

template <R8xFamilyTraits T>
R8xChoice R8xKeyEdit<T>::Compose(const R8xRecord& current) {
  R8xChoice choice;
  R8xRecord& r = choice.record;
  // Starting from the current record keeps the fields that no branch below sets.
  r = current;
  // The casts keep the low eight bits, so callers can pass a packed number unmasked: 0x0102 gives
  // flags 1 and value 2.
  auto setBytes = [&r](uint32_t flags, uint32_t value) {
    r.Flags = static_cast<uint8_t>(flags);
    r.Value = static_cast<uint8_t>(value);
  };
  if (IsOptionSelected(kStandardOption)) {
    r.Class = 1;
    if (CControlUI* item = SelectedItem(Find(u"result_standard_mouse_keys_value"))) {
      const uint32_t n = ItemNumber(item);
      setBytes(n >> 8, n);
    }
  }
  for (std::u16string_view option : {kSpecialOption, kPcOption, kFireMacroOption}) {
    if (!IsOptionSelected(option)) continue;
    const std::u16string_view list = option == kSpecialOption ? u"result_special_keys_value"
                                     : option == kPcOption    ? u"result_pc_value"
                                                              : u"result_fire_macro_value";
    if (CControlUI* item = SelectedItem(Find(list))) {
      const uint32_t n = ItemNumber(item);
      // These items carry the class in the third byte: 0x030102 gives class 3, flags 1, value 2.
      // The multimedia and web items below use only the two lower bytes, and their class is fixed.
      r.Class = static_cast<uint8_t>(n >> 16);
      setBytes(n >> 8, n);
    }
  }
  for (std::u16string_view option : {kMultimediaOption, kWebOption}) {
    if (!IsOptionSelected(option)) continue;
    if (CControlUI* item =
            SelectedItem(Find(option == kMultimediaOption ? u"result_multimedia_value" : u"result_web_value"))) {
      const uint32_t n = ItemNumber(item);
      r.Class = 3;
      setBytes(n >> 8, n);
    }
  }
  if (IsOptionSelected(kUserDefinedOption)) {
    // The key code fills the low byte and the modifiers the next one. Key code 4 with modifier
    // bits 1 gives 260 (0x0104), so flags 1 and value 4. With no key captured the modifiers stand
    // alone.
    const uint32_t key = static_cast<uint32_t>(capturedKey_) + ModifierBits(Boxes()) * 256u;
    r.Class = 2;
    setBytes(key >> 8, key);
  }
  // Only the macro is noted here; the record that plays it is worked out when the assignment is
  // planned. If no macro is chosen, Confirm goes on as for any choice without one.
  if (IsOptionSelected(kBaseMacroOption)) choice.macro = ChosenMacro();
  return choice;
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::Confirm() {
  // Keeps a second confirmation from starting another task or changing a result already given.
  if (working_ || finished_) return;
  RemoveKeyHook();
  const auto current = LoadRecord<T>(At());
  if (!current) {  // the mouse was read again without this button
    Finish(false);
    return;
  }
  const R8xKeyLists keys = LoadKeyLists<T>();
  if (!CanApply(keys)) {
    Finish(false, u"*183");
    return;
  }
  const R8xChoice choice = Compose(*current);
  if (!choice.macro) {
    // Without a macro to place only the store changes, unless the button's old macro is released.
    const R8xAssignmentPlan plan = PlanAssignment(T::kMacroMemory, T::Buffers().Copy(), keys, At(), choice);
    if (!plan.buffersChanged) {
      Finish(StoreRecord<T>(At(), plan.record));
      return;
    }
  }

  SetWorking(true);
  // The task holds this shared object and copies of the button and the choice, not the dialog
  // itself, so it can outlive the dialog.
  const std::shared_ptr<Pending> pending = pending_;
  DeviceTask task;
  task.work = [pending, at = At(), choice] {
    pending->result = CarryOutAssignment<T>(at, choice);
    return pending->result == R8xAssignResult::Ok;
  };
  // The bool is ignored because it cannot tell the failures apart; the stored result picks the
  // message. A button that has disappeared closes the dialog without one, as in Confirm.
  task.done = [pending](bool) {
    R8xKeyEdit<T>* dialog = pending->dialog;
    if (dialog == nullptr) return;
    dialog->SetWorking(false);
    switch (pending->result) {
      case R8xAssignResult::Ok:
        dialog->Finish(true);
        break;
      case R8xAssignResult::NoSuchButton:
        dialog->Finish(false);
        break;
      case R8xAssignResult::ReadFailed:
        dialog->Finish(false, u"*581");
        break;
      case R8xAssignResult::DoesNotFit:
        dialog->Finish(false, u"*080");
        break;
      case R8xAssignResult::WriteFailed:
        dialog->Finish(false, u"*582");
        break;
    }
  };
  RunDeviceTask(T::kModel, std::move(task));
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::SetWorking(bool working) {
  working_ = working;
  // The buttons give way to the note that the mouse is being written.
  if (CControlUI* label = Find(u"working_label")) label->SetVisible(working);
  for (std::u16string_view button : {u"btn_ok", u"btn_cancel", u"btn_reset"}) {
    if (CControlUI* c = Find(button)) c->SetVisible(!working);
  }
  if (CControlUI* close = Find(u"btn_colse")) close->SetEnabled(!working);
}

template <R8xFamilyTraits T>
void R8xKeyEdit<T>::Finish(bool taken, std::u16string_view warning) {
  // The first call decides. The outcome is stored before Close because ShowKeyDialog reads it as
  // soon as the modal loop ends.
  if (finished_) return;
  finished_ = true;
  taken_ = taken;
  warning_ = std::u16string(warning);
  Close(taken ? 1 : 2);
}

// The member bodies are in this file and the header declares both instantiations extern, so a
// further model needs its own line here to link.
template class R8xKeyEdit<R8xTraits>;
template class R8xKeyEdit<R8xDriverTraits>;

KeyEdit_R8X* KeyEdit_R8X::s_pInstance = nullptr;
KeyEdit_R8X_Driver* KeyEdit_R8X_Driver::s_pInstance = nullptr;

KeyEdit_R8X::KeyEdit_R8X(uikit::HWND owner, int profile, int buttonIndex)
    : R8xKeyEdit<R8xTraits>(owner, profile, buttonIndex) {
  s_pInstance = this;
}
KeyEdit_R8X::~KeyEdit_R8X() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

KeyEdit_R8X_Driver::KeyEdit_R8X_Driver(uikit::HWND owner, int profile, int buttonIndex)
    : R8xKeyEdit<R8xDriverTraits>(owner, profile, buttonIndex) {
  s_pInstance = this;
}
KeyEdit_R8X_Driver::~KeyEdit_R8X_Driver() {
  // Each model has its own pointer, and a dialog clears it only while it is still the registered
  // one.
  if (s_pInstance == this) s_pInstance = nullptr;
}

bool RunR8xKeyDialog(DeviceModel model, uikit::HWND owner, int profile, int buttonIndex) {
  if (model == DeviceModel::R8X_Driver) {
    KeyEdit_R8X_Driver dialog(owner, profile, buttonIndex);
    return dialog.ShowKeyDialog();
  }
  // Any model other than R8X_Driver gets this dialog, so callers must pass a model of the family.
  KeyEdit_R8X dialog(owner, profile, buttonIndex);
  return dialog.ShowKeyDialog();
}

}  // namespace keyedit
