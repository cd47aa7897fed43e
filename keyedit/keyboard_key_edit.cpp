#include "keyedit/keyboard_key_edit.h"

#include <mutex>

#include "app/keys/key_codes.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "pages/common/control_name.h"
#include "pages/common/dialog_services.h"
#include "platform/clock.h"
#include "platform/inputcodes.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/list.h"
#include "uikit/strutil.h"

namespace keyedit {

using pages::k27::KeyboardKeyRef;
using uikit::CControlUI;

namespace {

// The category options and what each shows.
constexpr char16_t kKeyCategory[] = u"key_setting";
constexpr char16_t kMacroCategory[] = u"marco_setting";
constexpr char16_t kSpecialCategory[] = u"multimedia_setting";
constexpr char16_t kKeyText[] = u"result_key_value";
constexpr char16_t kModifierPanel[] = u"check_layout";
constexpr char16_t kMacroList[] = u"result_marco_value";
constexpr char16_t kSpecialCombo[] = u"result_mulitmedia_value";
constexpr char16_t kFnCombo[] = u"FN_key_setting";
constexpr char16_t kFnPanel[] = u"FN_key_layout";
constexpr char16_t kCurrent[] = u"current_value";

// The texts around the current value: "Current:" and "Macro".
constexpr char16_t kCurrentText[] = u"*825";
constexpr char16_t kMacroText[] = u"*826";
constexpr char16_t kNoSlotText[] = u"*080";

bool Is(std::u16string_view a, std::u16string_view b) { return uikit::EqualsNoCase(a, b); }

// The special function (160..183) of a media or browser key's code (0xC0..0xD1), 0 for a code of
// none. These codes lie in the keyboard's macro slot range: as a plain key, Mute (0xC4) would be
// written as code 196 and play device macro 4.
int SpecialFunctionOfKeyCode(int code) {
  struct Media {
    int key;
    int function;
  };
  static constexpr Media kMedia[] = {
      {0xC0, 160},  // next track: "Scan Next Track"
      {0xC1, 161},  // previous track: "Scan Previous Track"
      {0xC2, 162},  // stop: "Stop"
      {0xC3, 163},  // play or pause: "Play/Pause "
      {0xC4, 164},  // "Mute"
      {0xC5, 167},  // volume up: "Volume Increment"
      {0xC6, 168},  // volume down: "Volume Decrement"
      {0xC7, 174},  // mail: "Mail"
      {0xC8, 177},  // browser search: "WWW Search "
      {0xC9, 178},  // browser home: "WWW Home"
      {0xCA, 179},  // browser back: "WWW Back"
      {0xCB, 180},  // browser forward: "WWW Forward"
      {0xCC, 181},  // browser stop: "WWW Stop"
      {0xCD, 182},  // browser refresh: "WWW Refresh"
      {0xCE, 183},  // browser favourites: "WWW Favorites"
      {0xD1, 173},  // media select: "Media Select"
  };
  for (const Media& m : kMedia) {
    if (m.key == code) return m.function;
  }
  return 0;
}

bool IsKeyDown(uint32_t message) {
  return message == platform::input::WM_KEYDOWN || message == platform::input::WM_SYSKEYDOWN;
}

}  // namespace

KeyEdit* KeyEdit::s_pInstance = nullptr;

KeyEdit::KeyEdit(uikit::HWND owner, KeyboardKeyRef key) : KeyDialogWindow(u""), owner_(owner), key_(std::move(key)) {
  s_pInstance = this;
}

KeyEdit::~KeyEdit() {
  RemoveKeyHook();
  if (s_pInstance == this) s_pInstance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Running the dialog

bool KeyEdit::ShowKeyDialog() { return Run(false); }

bool KeyEdit::ShowFnKeyDialog() { return Run(true); }

bool KeyEdit::Run(bool fnVariant) {
  if (Create(owner_, u"KeyEdit", uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) == nullptr) {
    return false;
  }
  if (fnVariant) {
    if (CControlUI* panel = Find(kFnPanel)) panel->SetVisible(true);
    if (auto* combo = dynamic_cast<uikit::CComboUI*>(Find(kFnCombo))) {
      combo->SetVisible(true);
      combo->SelectItem(0, true);
    }
  }
  const uikit::UINT result = ShowModal();
  RemoveKeyHook();
  if (result != 1) return false;
  Apply();
  return true;
}

void KeyEdit::InitWindow() {
  CenterWindow();
  ShowCurrentValue();
  FillMacroList();
  if (uikit::GetFullScreenWidth() > 2560) {
    m_pm.SetScale(150);
    CenterWindow();
  }
}

std::u16string KeyEdit::CurrentValueText(const KeyData& record) {
  // The FN layer's defaults are special functions that the default tables give no text.
  const std::u16string text = record.text.empty() ? GetMediaKeyName(record.currentCode) : record.text;
  // A record keeps its type when the keyboard reports a plain key for it (after a reset, say):
  // only a record that holds a macro code shows as a macro.
  if (record.type == kKeyTypeMacro && !pages::k27::IsMacroKey(record)) return LanguageText(kCurrentText) + u" " + text;
  switch (record.type) {
    case kKeyTypeKey:
    case kKeyTypeSpecial:
    case kKeyTypeCombination:
      return LanguageText(kCurrentText) + u" " + text;
    case kKeyTypeMacro:
      return LanguageText(kCurrentText) + u" " + LanguageText(kMacroText) + u"--" + text;
    default:
      return {};
  }
}

void KeyEdit::ShowCurrentValue() {
  std::u16string text;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    if (KeyDataPtr record = pages::k27::FindKey(key_)) text = CurrentValueText(*record);
  }
  if (CControlUI* current = Find(kCurrent)) {
    current->SetResourceText(false);
    current->SetText(text);
  }
}

void KeyEdit::FillMacroList() {
  auto* list = dynamic_cast<uikit::CListUI*>(Find(kMacroList));
  if (list == nullptr) return;
  for (const MacroItemPtr& macro : KeyboardMacroList.Copy()) {
    auto* item = new uikit::CListLabelElementUI();
    item->SetResourceText(false);
    item->SetText(macro ? macro->name : std::u16string());
    list->Add(item);
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications

void KeyEdit::Notify(uikit::TNotifyUI& msg) {
  const std::u16string sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::u16string();
  if (msg.pSender == nullptr) return;
  if (Is(msg.sType, u"itemselect")) {
    if (Is(sender, kFnCombo)) {
      if (auto* combo = dynamic_cast<uikit::CComboUI*>(msg.pSender)) ChooseFnKey(combo->GetCurSel());
    }
    return;
  }
  if (!Is(msg.sType, u"click")) return;
  if (Is(sender, u"btn_ok")) {
    Close(1);
  } else if (Is(sender, u"btn_cancel") || Is(sender, u"btn_colse")) {
    Close(2);
  } else if (Is(sender, u"btn_reset")) {
    pending_ = kPendingDefault;
    RemoveKeyHook();
    Close(1);
  } else if (Is(sender, kKeyCategory)) {
    ShowCategory(kPendingKey);
  } else if (Is(sender, kMacroCategory)) {
    ShowCategory(kPendingMacro);
  } else if (Is(sender, kSpecialCategory)) {
    ShowCategory(kPendingSpecial);
  } else {
    for (const ModifierBox& box : kModifierBoxes) {
      if (!Is(sender, box.box)) continue;
      // The click comes before the box changes: its state is the one before the click.
      auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender);
      ToggleModifier(box.name, option != nullptr && option->IsSelected());
    }
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void KeyEdit::ChooseFnKey(int index) {
  // Only the FN layer's twelve keys: an item beyond them (or none) changes nothing.
  if (index < 0 || static_cast<size_t>(index) >= FnKeyNames.size()) return;
  key_.fnLayer = true;
  key_.profile = DeviceSettings_K27.Lock()->ProfileIndex == 0 ? 0 : 1;
  key_.name = std::u16string(FnKeyNames[static_cast<size_t>(index)]);
  ShowCurrentValue();
}

void KeyEdit::ShowCategory(int kind) {
  const bool key = kind == kPendingKey;
  for (std::u16string_view name : {std::u16string_view(kKeyText), std::u16string_view(kModifierPanel)}) {
    if (CControlUI* c = Find(name)) c->SetVisible(key);
  }
  if (CControlUI* c = Find(kMacroList)) c->SetVisible(kind == kPendingMacro);
  if (CControlUI* c = Find(kSpecialCombo)) c->SetVisible(kind == kPendingSpecial);
  if (key) {
    // Back on the key category, the confirmation stores what the key label shows.
    const ModifierBoxes boxes = Boxes();
    if (capturedSpecial_ != 0) {
      pending_ = kPendingCapturedSpecial;
    } else if (boxes.ctrl || boxes.alt || boxes.shift || boxes.win) {
      pending_ = kPendingModifier;
    } else {
      pending_ = captured_ > 0xFF ? kPendingTwoKeys : kPendingKey;
    }
    InstallKeyHook();
  } else {
    pending_ = kind;
    RemoveKeyHook();
  }
}

// ---------------------------------------------------------------------------------------------
// Key capture

intptr_t KeyEdit::KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
  const platform::inputhook::HookHandle self = KeyHook();
  // Keys count only while the dialog takes input (not while a message box is open over it).
  if (code >= 0 && data != nullptr && IsWindowEnabled()) {
    const int keyCode = VirtualKeyToKeyCode(static_cast<int>(data->vkCode));
    if (IsKeyDown(message) && keyCode >= pages::k27::kFirstMacroCode) {
      // The codes of the keyboard's macro and combination slots are never a plain key.
      OnSlotRangeKey(keyCode);
    } else if (capture_.OnKeyMessage(message, data->vkCode, static_cast<int64_t>(platform::TickMs()))) {
      OnKeyCaptured();
    }
  }
  return platform::inputhook::CallNextHook(self, code, message, data);
}

uikit::CControlUI* KeyEdit::SpecialItem(int function) {
  auto* combo = dynamic_cast<uikit::CComboUI*>(Find(kSpecialCombo));
  if (combo == nullptr || function == 0) return nullptr;
  for (int i = 0; i < combo->GetCount(); ++i) {
    uikit::CControlUI* item = combo->GetItemAt(i);
    if (item != nullptr && pages::ParseDecimal(item->GetUserData()) == function) return item;
  }
  return nullptr;
}

void KeyEdit::OnSlotRangeKey(int keyCode) {
  // A combination entry holds a keyboard key: with a modifier box ticked the key is ignored, as a
  // modifier key alone is.
  const ModifierBoxes boxes = Boxes();
  if (boxes.ctrl || boxes.alt || boxes.shift || boxes.win) return;
  // A media key takes the special function of the same name that the dialog offers; any other
  // key of this range (the generic Alt key) is ignored.
  const int function = SpecialFunctionOfKeyCode(keyCode);
  uikit::CControlUI* item = SpecialItem(function);
  if (item == nullptr) return;
  capture_ = KeyCapture();  // the next key starts a new code
  captured_ = 0;
  capturedSpecial_ = function;
  pending_ = kPendingCapturedSpecial;
  SetResultText(item->GetText());
}

void KeyEdit::OnKeyCaptured() {
  capturedSpecial_ = 0;
  const ModifierBoxes boxes = Boxes();
  if (boxes.ctrl || boxes.alt || boxes.shift || boxes.win) {
    // A combination entry holds the modifiers and one key: each key stands alone.
    captured_ = capture_.Code() & 0xFF;
    capture_ = KeyCapture();
    pending_ = kPendingModifier;
    SetResultText(WithModifierPrefixes(GetKeyName(captured_), boxes));
    return;
  }
  captured_ = capture_.Code();
  pending_ = captured_ > 0xFF ? kPendingTwoKeys : kPendingKey;
  SetResultText(capture_.KeyText());
}

void KeyEdit::ToggleModifier(const std::u16string& name, bool tickedBefore) {
  if (capturedSpecial_ != 0) {
    // A special function takes no modifiers: a ticked box starts a modifier combination anew.
    capturedSpecial_ = 0;
    SetResultText(u"");
  }
  if (tickedBefore) {
    ToggleModifierText(name, true);
    return;
  }
  if (pending_ == kPendingTwoKeys) {
    // A two-key code and modifiers do not fit into one combination entry: the modifiers take the
    // second key.
    captured_ &= 0xFF;
    capture_ = KeyCapture();
    ModifierBoxes boxes = Boxes();
    if (name == u"Ctrl") boxes.ctrl = true;
    if (name == u"Alt") boxes.alt = true;
    if (name == u"Shift") boxes.shift = true;
    if (name == u"Win") boxes.win = true;
    SetResultText(WithModifierPrefixes(GetKeyName(captured_), boxes));
  } else {
    ToggleModifierText(name, false);
  }
  pending_ = kPendingModifier;
}

// ---------------------------------------------------------------------------------------------
// Confirmation

std::u16string KeyEdit::ApplyCombination(KeyData& record) {
  const ModifierBoxes boxes = Boxes();
  const uint8_t bits = ModifierBits(boxes);
  std::u16string text;
  int code = 0;
  if (bits != 0) {
    if (boxes.ctrl) text += u"Ctrl+";
    if (boxes.alt) text += u"Alt+";
    if (boxes.shift) text += u"Shift+";
    if (boxes.win) text += u"Win+";
    const int key = captured_ & 0xFF;
    if (key != 0) {
      text += GetKeyName(key);
    } else {
      text.pop_back();  // the modifiers alone
    }
    code = ((0x80 | bits) << 8) | key;
  } else if (captured_ > 0xFF) {
    text = GetKeyName(captured_ >> 8) + u"+" + GetKeyName(captured_ & 0xFF);
    code = captured_;
  } else {
    // No modifier is ticked any more: what is left is a plain key (or nothing).
    if (captured_ != 0 && captured_ < pages::k27::kFirstMacroCode) {
      record.type = kKeyTypeKey;
      record.currentCode = captured_;
      record.macro = nullptr;
      record.text = GetKeyName(captured_);
    }
    return {};
  }
  if (pages::k27::CombinationTextsInUse(&record, text) > pages::k27::kMaxCombinations) return kNoSlotText;
  // The new combination takes the first slot; the rebuild gives the others theirs after it.
  pages::k27::SetCombinations({pages::k27::CombinationEntry{text, code}});
  record.type = kKeyTypeCombination;
  record.currentCode = pages::k27::kFirstCombinationCode;
  record.macro = nullptr;
  record.text = text;
  return {};
}

void KeyEdit::Apply() {
  std::u16string message;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    const KeyDataPtr record = pages::k27::FindKey(key_);
    if (!record) return;  // the key is gone from its map
    const pages::k27::CombinationEntries previous = pages::k27::CurrentCombinations();
    switch (pending_) {
      case kPendingKey:
        // A code of the keyboard's macro or combination range is never a plain key.
        if (captured_ > 0 && captured_ < pages::k27::kFirstMacroCode) {
          record->type = kKeyTypeKey;
          record->currentCode = captured_;
          record->macro = nullptr;
          record->text = GetKeyName(captured_);
        }
        break;
      case kPendingMacro: {
        auto* list = dynamic_cast<uikit::CListUI*>(Find(kMacroList));
        const MacroList macros = KeyboardMacroList.Copy();
        const int index = list != nullptr ? list->GetCurSel() : -1;
        if (index < 0 || static_cast<size_t>(index) >= macros.size() || !macros[static_cast<size_t>(index)]) break;
        const MacroItemPtr& macro = macros[static_cast<size_t>(index)];
        if (const std::optional<int> slot = pages::k27::AddDeviceMacro(macro)) {
          record->type = kKeyTypeMacro;
          record->currentCode = pages::k27::kFirstMacroCode + *slot;
          record->macro = macro;
          record->text = macro->name;
        } else {
          message = kNoSlotText;
        }
        break;
      }
      case kPendingSpecial: {
        auto* combo = dynamic_cast<uikit::CComboUI*>(Find(kSpecialCombo));
        CControlUI* item = combo != nullptr && combo->GetCurSel() >= 0 ? combo->GetItemAt(combo->GetCurSel()) : nullptr;
        if (item == nullptr) break;
        record->type = kKeyTypeSpecial;
        record->currentCode = pages::ParseDecimal(item->GetUserData());
        record->macro = nullptr;
        record->text = item->GetText();
        break;
      }
      case kPendingCapturedSpecial:
        if (CControlUI* item = SpecialItem(capturedSpecial_)) {
          record->type = kKeyTypeSpecial;
          record->currentCode = capturedSpecial_;
          record->macro = nullptr;
          record->text = item->GetText();
        }
        break;
      case kPendingDefault:
        pages::k27::RestoreDefault(*record);
        break;
      case kPendingTwoKeys:
      case kPendingModifier:
        message = ApplyCombination(*record);
        break;
      default:
        break;
    }
    pages::k27::RebuildCombinations(previous);
    pages::k27::RebuildDeviceMacros();
  }
  // The message shows once the stores are free again.
  if (!message.empty()) pages::ShowWarning(owner_, message);
}

bool RunKeyboardKeyDialog(uikit::HWND owner, const KeyboardKeyRef& key) {
  KeyEdit dialog(owner, key);
  return key.fnLayer ? dialog.ShowFnKeyDialog() : dialog.ShowKeyDialog();
}

}  // namespace keyedit
