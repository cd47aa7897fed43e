/*
 * Runs the button dialog of the T-model mice: it shows what a button does now, lets the user
 * choose something else, and carries the choice to the record store and the device. InitWindow
 * fills the controls and preselects the current assignment, and Compose reads the same controls
 * back into a record. When the modal loop ends with 1, Apply asks CanApply, composes the record
 * while the controls still exist, and leaves the remaining work to a device task. RunKeyDialog
 * picks the dialog for the model and reports the stored record to its caller.
 */
#include "keyedit/key_edit.h"

#include <array>

#include "app/macros/macro_file.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "keyedit/device_macros.h"
#include "pages/common/dialog_services.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/list.h"
#include "uikit/treeview.h"

namespace keyedit {

using uikit::CControlUI;

namespace {

// The T402's category of its own.
constexpr std::u16string_view kLedSwitch = u"led_switch_setting";

// A T-model macro file shows without its ".hex".
std::u16string FileShownName(const std::u16string& fileName) {
  std::u16string shown = fileName;
  // The size test comes first because the subtraction would wrap for a name shorter than four
  // characters. "Aim.HEX" shows as "Aim".
  if (shown.size() >= 4 && EqualsIgnoringCase(std::u16string_view(shown).substr(shown.size() - 4), u".hex")) {
    shown.resize(shown.size() - 4);
  }
  return shown;
}

}  // namespace

// What the controls ask for, gathered in one value that can be copied into the device task. While
// `changed` is false, `record` is still the one the button holds. When `macro` is set, the final
// record is known only after PlaceMacro has run.
struct TModelKeyEdit::Composition {
  bool changed = false;
  KeyRecord record;
  MacroItemPtr macro;  // the record is the placement of this macro
  bool ledModes = false;
  std::array<uint8_t, 8> ledModeData{};
};

// The table is worked out once from the profile. Together with the key index it names the record
// that is loaded and stored from here on.
TModelKeyEdit::TModelKeyEdit(const KeyEditTraits& traits, uikit::HWND owner, int profile, int keyIndex)
    : MouseKeyDialog(traits.suffix, traits.model, &FolderStyleMacros),
      traits_(traits),
      owner_(owner),
      table_(TableOfProfile(traits.model, profile)),
      key_(keyIndex) {}

// The base destructor would remove the hook too late: by then this part is destroyed and
// KeyHookProc is pure virtual again.
TModelKeyEdit::~TModelKeyEdit() { RemoveKeyHook(); }

// Returns false without calling `applied` when the window cannot be created or closes with a
// result other than 1. True means only that Apply was run; the device work may still be waiting.
bool TModelKeyEdit::ShowKeyDialog(std::function<void(bool ok)> applied) {
  if (Create(owner_, traits_.className, uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) == nullptr) {
    return false;
  }
  const uikit::UINT result = ShowModal();
  // The hook goes before Apply, so that keys typed from here on cannot change the captured code
  // that Compose is about to read.
  RemoveKeyHook();
  if (result != 1) return false;
  Apply(std::move(applied));
  return true;
}

std::optional<KeyRecord> TModelKeyEdit::GetRecord() const { return LoadKeyRecord(traits_.model, table_, key_); }

void TModelKeyEdit::PlaceWindow() { CenterWindow(); }

// The order matters: the tree colours are read before the nodes are made, and the option
// visibility and macro choices are settled before PreselectCurrent looks for a match.
void TModelKeyEdit::InitWindow() {
  PlaceWindow();
  ReadMacroTreeColors();
  ShowCurrentValue();
  FillMacroControl();
  ShowLedModes();
  PreselectCurrent();
  // A wide screen gets a larger scale, and the window is centred again because its size follows
  // the scale.
  if (uikit::GetFullScreenWidth() > 2560) {
    m_pm.SetScale(150);
    PlaceWindow();
  }
}

void TModelKeyEdit::ShowCurrentValue() {
  const ModelState state = ReadModelState(traits_.model);
  if (CControlUI* current = m_pm.FindControl(u"current_value")) {
    const auto record = LoadKeyRecord(traits_.model, table_, key_);
    current->SetResourceText(false);
    // If the button has no record the label is emptied, not left with the layout's own text.
    current->SetText(record ? KeyText(traits_.model, *record) : std::u16string());
  }
  const bool secondProfile = state.keyMode == 1;
  for (const char16_t* name : {u"key_office_mode_element", u"key_game_mode_element"}) {
    // The combination can only hide: an element that the layout hides stays hidden in key mode 1
    // too.
    if (CControlUI* element = m_pm.FindControl(name)) element->SetVisible(element->IsOwnVisible() && secondProfile);
  }
  if (secondProfile && traits_.fireOptionFollowsTab) {
    // PreselectCurrent passes over options that are not visible, so this has to be settled before
    // it runs.
    if (CControlUI* fire = Find(kFireMacroOption)) fire->SetVisible(state.fireTabVisible != 0);
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void TModelKeyEdit::FillMacroControl() { FillMacroChoices(&FileShownName, &MacroShownName); }

// Sender names are compared with the dialog's suffix included. Of the results given to Close, only
// 1 makes ShowKeyDialog go on to Apply.
void TModelKeyEdit::Notify(uikit::TNotifyUI& msg) {
  if (msg.sType != u"click" || msg.pSender == nullptr) return;
  const std::u16string& name = msg.pSender->GetName();
  if (name == Name(u"btn_ok")) {
    Close(1);
  } else if (name == Name(u"btn_cancel") || name == Name(u"btn_colse")) {
    Close(2);
  } else if (name == Name(u"btn_reset")) {
    RemoveKeyHook();
    Close(1);
  } else {
    for (const ModifierBox& box : kModifierBoxes) {
      if (name != Name(box.box)) continue;
      // The click comes before the box changes its state: this is the state before the click.
      auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender);
      ToggleModifierText(box.name, option != nullptr && option->IsSelected());
    }
    for (std::u16string_view option : kMouseOptions) {
      if (name == Name(option)) ShowCategory(option);
    }
    if (traits_.ledSwitch && name == Name(kLedSwitch)) ShowCategory(kLedSwitch);
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void TModelKeyEdit::ShowCategory(std::u16string_view option) {
  ShowCategoryPanels(option);
  // The LED switch has a panel of its own: the effect of each LED mode.
  if (CControlUI* modes = Find(u"led_switch_modes")) modes->SetVisible(option == kLedSwitch);
}

void TModelKeyEdit::ShowLedModes() {
  if (!traits_.ledSwitch) return;
  const std::array<uint8_t, 8> modes = DeviceSettings_T402.Copy().LedModeData;
  for (size_t i = 0; i < modes.size(); ++i) {
    // The control names count from 1: index 0 belongs to result_led_switch_T402_1 and index 7 to
    // the one ending in _8.
    auto* combo =
        dynamic_cast<uikit::CComboUI*>(m_pm.FindControl(u"result_led_switch_" + std::u16string(traits_.suffix) + u"_" +
                                                        std::u16string(1, static_cast<char16_t>(u'1' + i))));
    // A stored byte beyond the combo's rows leaves it with no selection.
    if (combo != nullptr) combo->SelectItem(modes[i] < combo->GetCount() ? modes[i] : -1, false);
  }
}

// Finds the matching list choice by trial: it selects a row, lets Compose build the record, and
// stops at the first row that gives the current one. The preselection thus follows the same rules
// as applying. The key and macro categories are looked at only after the lists have failed to
// match.
void TModelKeyEdit::PreselectCurrent() {
  const auto current = LoadKeyRecord(traits_.model, table_, key_);
  if (!current) return;
  const ModelState state = ReadModelState(traits_.model);
  // KeyIndex is left out, since the records compared here are all built for this key.
  auto same = [&](const KeyRecord& r) {
    return r.Class == current->Class && r.Flags == current->Flags && r.Code == current->Code &&
           r.Value == current->Value;
  };
  // Selecting an option here sends no notification, so Notify will not open the panels and
  // ShowCategory has to be called directly. A missing or hidden option gives false and changes
  // nothing.
  auto choose = [&](std::u16string_view option) {
    auto* box = dynamic_cast<uikit::COptionUI*>(Find(option));
    if (box == nullptr || !box->IsVisible()) return false;
    box->Selected(true, false);
    ShowCategory(option);
    return true;
  };
  // The LED switch first: the special functions list the same record, without the LED modes.
  if (traits_.ledSwitch) {
    if (CControlUI* led = Find(kLedSwitch); led != nullptr && same(RecordFromValue32(ItemNumber(led), key_))) {
      choose(kLedSwitch);
      return;
    }
  }
  // A category with a list: the row whose choice makes the record held now.
  for (const auto& [option, listName] : kCategoryLists) {
    auto* box = dynamic_cast<uikit::COptionUI*>(Find(option));
    auto* list = dynamic_cast<uikit::CListUI*>(Find(listName));
    if (box == nullptr || list == nullptr || !box->IsVisible()) continue;
    // Compose learns the category from the selected option, so the box must be on while its rows
    // are tried. It is switched off again below if none fits.
    box->Selected(true, false);
    ShowCategory(option);  // rows of a hidden list cannot be selected
    for (int row = 0; row < list->GetCount(); ++row) {
      list->SelectItem(row, false);
      // Without the test of `changed`, a row that yields nothing would return the current record
      // untouched and pass for a match.
      if (const Composition c = Compose(state, *current); c.changed && same(c.record)) return;
    }
    // None of its rows: the list opens at its top, not at the last row tried.
    list->SelectItem(-1, false);
    list->HomeUp();
    box->Selected(false, false);
    ShowCategory(u"");  // no category: every panel hidden again
  }
  if (current->Class == 2) {
    // A key: its code and its modifier boxes, as if just captured.
    if (!choose(kUserDefinedOption)) return;
    // This reverses the split made in Compose: Code holds the first key of a pair and Value the
    // second. A single key 4 has Code 0 and Value 4, giving 4 again.
    capture_.Seed((current->Code << 8) | current->Value);
    // These bits must agree with ModifierBits, which Compose uses to write them.
    const std::pair<std::u16string_view, uint8_t> boxes[] = {
        {u"ctrl_check", 1}, {u"shift_check", 2}, {u"alt_check", 4}, {u"win_check", 8}};
    for (const auto& [name, bit] : boxes) {
      if (auto* box = dynamic_cast<uikit::COptionUI*>(Find(name))) box->Selected((current->Flags & bit) != 0, false);
    }
    // Boxes reads the option controls, so the loop above has to set them first.
    SetResultText(WithModifierPrefixes(capture_.KeyText(), Boxes()));
    return;
  }
  // Only the category is opened, with no macro picked. If the user leaves it so, Compose reports
  // no change and the record stays.
  if (current->Class == 16) choose(kBaseMacroOption);
}

intptr_t TModelKeyEdit::KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
  const platform::inputhook::HookHandle self = KeyHook();
  // Keys count only while the dialog takes input (not while a box of its own is open over it).
  if (code >= 0 && data != nullptr && IsWindowEnabled()) {
    if (capture_.OnKeyMessage(message, data->vkCode, static_cast<int64_t>(platform::TickMs()))) {
      SetResultText(WithModifierPrefixes(capture_.KeyText(), Boxes()));
    }
  }
  // The message is handed on whether it was captured or not, so later hooks still receive the key.
  return platform::inputhook::CallNextHook(self, code, message, data);
}

// Allows the change if the new choice is the first row of the standard list, or if a button other
// than this one holds a record with Class 1 and Flags 1. In key mode 1 the built-in macro counts
// too, as the new choice or on another button. Otherwise Apply shows a warning and writes nothing.
bool TModelKeyEdit::CanApply(const ModelState& state) {
  if (IsOptionSelected(kStandardOption)) {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_standard_mouse_keys_value"));
    if (list != nullptr && list->GetCurSel() == 0) return true;
  }
  const uint32_t builtin = BuiltinMacroValue(traits_.model, state.newLayout);
  if (IsOptionSelected(kSpecialOption) && state.keyMode == 1) {
    if (CControlUI* item = SelectedItem(Find(u"result_special_keys_value"))) {
      if (!EqualsIgnoringCase(item->GetUserData(), u"FireKey") && ItemNumber(item) == builtin) return true;
    }
  }
  const int table = TableOfProfile(traits_.model, state.keyMode);
  if (table < 0 || static_cast<size_t>(table) >= state.tables.size()) return false;
  // The address sits in bits 8 to 23 of the value: 0x00123410 would give 0x1234.
  const int builtinAddress = static_cast<int>((builtin >> 8) & 0xFFFF);
  for (const KeyRecord& r : state.tables[static_cast<size_t>(table)]) {
    // This button's own record is about to be replaced, so it cannot count.
    if (r.KeyIndex == key_) continue;
    if (r.Class == 1 && r.Flags == 1) return true;
    if (state.keyMode == 1 && r.Class == 16 && RecordAddress(r) == builtinAddress) return true;
  }
  return false;
}

// Reads the selected category and its row without changing a store or the device, which is why
// PreselectCurrent can call it for row after row. The categories are tested in turn, so if several
// were selected the last one with a usable choice would decide.
TModelKeyEdit::Composition TModelKeyEdit::Compose(const ModelState& state, const KeyRecord& current) {
  Composition c;
  c.record = current;
  // Puts this button's index on the record and drops a macro noted earlier, so that Apply does not
  // place a macro over the record.
  auto set = [&](const KeyRecord& r) {
    c.record = r;
    c.record.KeyIndex = key_;
    c.macro = nullptr;
    c.changed = true;
  };
  auto listValue32 = [&](std::u16string_view list) {
    if (CControlUI* item = SelectedItem(Find(list))) set(RecordFromValue32(ItemNumber(item), key_));
  };

  if (IsOptionSelected(kStandardOption)) {
    if (CControlUI* item = SelectedItem(Find(u"result_standard_mouse_keys_value"))) {
      set(RecordFromValue16(1, ItemNumber(item), key_));
    }
  }
  if (IsOptionSelected(kSpecialOption)) {
    if (CControlUI* item = SelectedItem(Find(u"result_special_keys_value"))) {
      if (EqualsIgnoringCase(item->GetUserData(), u"FireKey")) {
        const std::u16string text = LanguageText(item->GetText());
        // The row is recognised by its text in the current language. A text that matches neither
        // of the two takes the third entry.
        const size_t k = EqualsIgnoringCase(text, LanguageText(u"*122"))   ? 0
                         : EqualsIgnoringCase(text, LanguageText(u"*123")) ? 1
                                                                           : 2;
        const FireKeyEntry& entry = state.fireKeys[k];
        // Count 5 gives 0x15, or 0x95 when fireContinue is set. The else branch clears the top
        // bit, which a Count of 128 or more would otherwise bring in. The time goes high byte
        // first: 300 becomes 0x01 and 0x2C.
        uint8_t flags = static_cast<uint8_t>((entry.Count & 0xFF) | 0x10);
        if (state.fireContinue[k] != 0) {
          flags |= 0x80;
        } else {
          flags &= 0x7F;
        }
        set(KeyRecord{6, flags, static_cast<uint8_t>(entry.Time >> 8), static_cast<uint8_t>(entry.Time), key_});
      } else {
        set(RecordFromValue32(ItemNumber(item), key_));
      }
    }
  }
  if (IsOptionSelected(kMultimediaOption)) listValue32(u"result_multimedia_value");
  if (IsOptionSelected(kWebOption)) listValue32(u"result_web_value");
  if (IsOptionSelected(kPcOption)) listValue32(u"result_pc_value");
  if (IsOptionSelected(kUserDefinedOption)) {
    // Before any key is captured the code is 0, so the record can carry modifier bits alone.
    const int code = capture_.Code();
    set(KeyRecord{2, ModifierBits(Boxes()), static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), key_});
  }
  if (IsOptionSelected(kBaseMacroOption)) {
    if (MacroItemPtr macro = ChosenMacro()) {
      // Only the macro is noted here; its record comes from PlaceMacro in the device task.
      c.changed = true;
      c.macro = macro;
    }
  }
  if (IsOptionSelected(kFireMacroOption)) {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_fire_macro_value"));
    const int slot = list != nullptr ? list->GetCurSel() : -1;
    if (slot >= 0 && slot <= 6) {
      // The slot is kept in the low bits and the panel check adds 16: slot 3 gives 3 or 19.
      const uint8_t flags = static_cast<uint8_t>(slot + (state.firePanelCheck != 0 ? 16 : 0));
      const int code = FireMacroCode(traits_.model, state.newLayout, state.sevenFireSlots, slot);
      set(KeyRecord{11, flags, static_cast<uint8_t>(code), static_cast<uint8_t>(state.specialFunctionValue), key_});
    }
  }
  if (traits_.ledSwitch && IsOptionSelected(kLedSwitch)) {
    set(RecordFromValue32(ItemNumber(Find(kLedSwitch)), key_));
    // Without the new layout ledModes stays false, and Apply stores the record but sends no mode
    // bytes.
    if (state.newLayout) {
      c.ledModes = true;
      for (size_t i = 0; i < c.ledModeData.size(); ++i) {
        auto* combo = dynamic_cast<uikit::CComboUI*>(m_pm.FindControl(
            u"result_led_switch_" + std::u16string(traits_.suffix) + u"_" + std::u16string(1, u'1' + i)));
        const int sel = combo != nullptr ? combo->GetCurSel() : -1;
        // No selection is kept as 0xFF, which ShowLedModes shows as no selection again as long as
        // the combo has no more than 255 rows.
        c.ledModeData[i] = sel < 0 ? 0xFF : static_cast<uint8_t>(sel);
      }
    }
  }
  return c;
}

// `applied` gets false when the record is gone or the device work fails, and true when there was
// nothing to write or the change was refused with a warning. The early exits call it before Apply
// returns; otherwise it waits for the task to finish.
void TModelKeyEdit::Apply(std::function<void(bool ok)> applied) {
  auto finish = [applied = std::move(applied)](bool ok) {
    if (applied) applied(ok);
  };
  const auto current = LoadKeyRecord(traits_.model, table_, key_);
  if (!current) {  // the button is gone (the mouse was read again with fewer keys)
    finish(false);
    return;
  }
  const ModelState state = ReadModelState(traits_.model);
  if (!CanApply(state)) {
    pages::ShowWarning(owner_, u"*183");
    finish(true);
    return;
  }
  const Composition c = Compose(state, *current);
  if (!c.changed) {
    finish(true);
    return;
  }

  // The controls have said what they had to say; the rest is device work. It runs as a device
  // task, off the UI thread and in order with the page's writes, and takes the store as it is by
  // then: an earlier assignment's work has been done.
  struct Outcome {
    const char16_t* warning = nullptr;
  };
  // Shared by both steps of the task: the work step only notes a warning, and the done step shows
  // it.
  auto outcome = std::make_shared<Outcome>();
  // The task captures copies and not `this`, because the dialog is a local object of RunKeyDialog
  // and may be gone before the work starts.
  const DeviceModel model = traits_.model;
  const KeySlot slot{table_, key_};
  DeviceTask task;
  task.work = [model, slot, c, outcome] {
    const auto before = LoadKeyRecord(model, slot.table, slot.key);
    if (!before) return false;
    DeviceMacroBook book(model, slot, *before);
    KeyRecord next = c.record;
    if (c.macro) {
      switch (book.PlaceMacro(*c.macro, &next)) {
        case DeviceMacroBook::Placement::Placed:
          break;
        case DeviceMacroBook::Placement::DoesNotFit:
          outcome->warning = u"*080";
          return false;
        case DeviceMacroBook::Placement::DeviceError:
          outcome->warning = u"*083";
          return false;
      }
    }
    // The old macro is released only after the new one has been placed. A failed placement returns
    // above, before the release and before the record is stored.
    next = book.ReleaseOldMacro(next);
    // Whatever record the two calls produced, it must be stored under its own key index.
    next.KeyIndex = slot.key;
    StoreKeyRecord(model, slot.table, slot.key, next);
    if (!c.ledModes) return true;
    // The lock is a temporary that ends with this statement, so it is not held during the device
    // write that follows.
    DeviceSettings_T402.Lock()->LedModeData = c.ledModeData;
    if (DeviceWriteLedModeData(c.ledModeData)) return true;
    platform::Trace("button dialog: the LED mode bytes could not be written");
    return false;
  };
  task.done = [owner = owner_, outcome, finish](bool ok) {
    if (outcome->warning != nullptr) pages::ShowWarning(owner, outcome->warning);
    finish(ok);
  };
  RunDeviceTask(model, std::move(task));
}

// ---- the three dialogs ----

namespace {

// The suffix in each entry must match the control names in its layout file, since Find appends it
// to the base names; with another suffix the controls would not be found.
constexpr KeyEditTraits kT402{DeviceModel::T402, u"T402", u"KeyEdit_T402", u"XML\\KeyEdit_T402.xml", true, true};
constexpr KeyEditTraits kT417{DeviceModel::T417, u"T417", u"KeyEdit_T417", u"XML\\KeyEdit_T417.xml", false, true};
constexpr KeyEditTraits kT530{DeviceModel::T530, u"T530", u"KeyEdit_T530", u"XML\\KeyEdit_T530.xml", false, false};

}  // namespace

// Each pointer refers to the dialog of its model constructed last, and is null before the first
// one.
KeyEdit_T402* KeyEdit_T402::s_pInstance = nullptr;
KeyEdit_T417* KeyEdit_T417::s_pInstance = nullptr;
KeyEdit_T530* KeyEdit_T530::s_pInstance = nullptr;

KeyEdit_T402::KeyEdit_T402(uikit::HWND owner, int profile, int keyIndex)
    : TModelKeyEdit(kT402, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T402::~KeyEdit_T402() {
  // The test leaves the pointer alone if a newer dialog has taken it over.
  if (s_pInstance == this) s_pInstance = nullptr;
}
KeyEdit_T417::KeyEdit_T417(uikit::HWND owner, int profile, int keyIndex)
    : TModelKeyEdit(kT417, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T417::~KeyEdit_T417() {
  if (s_pInstance == this) s_pInstance = nullptr;
}
KeyEdit_T530::KeyEdit_T530(uikit::HWND owner, int profile, int keyIndex)
    : TModelKeyEdit(kT530, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T530::~KeyEdit_T530() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

// Blocks while the dialog is open, and returns false without calling `done` if it is cancelled.
// After OK, `done` gets the record as the store holds it then, whether the change was made,
// refused or failed; if the button has vanished it gets the record passed in. A model other than
// T417 and T530 is given the T402 dialog.
bool RunKeyDialog(DeviceModel model, uikit::HWND owner, int profile, const ProfileKeyRecord_T402& record,
                  std::function<void(const ProfileKeyRecord_T402& record)> done) {
  const int key = record.KeyIndex;
  const int table = TableOfProfile(model, profile);
  auto applied = [model, table, record, done = std::move(done)](bool) {
    if (!done) return;
    const std::optional<KeyRecord> now = LoadKeyRecord(model, table, record.KeyIndex);
    done(now ? *now : record);
  };
  switch (model) {
    case DeviceModel::T417: {
      KeyEdit_T417 dialog(owner, profile, key);
      return dialog.ShowKeyDialog(std::move(applied));
    }
    case DeviceModel::T530: {
      KeyEdit_T530 dialog(owner, profile, key);
      return dialog.ShowKeyDialog(std::move(applied));
    }
    default: {
      KeyEdit_T402 dialog(owner, profile, key);
      return dialog.ShowKeyDialog(std::move(applied));
    }
  }
}

}  // namespace keyedit
