#include "keyedit/key_edit.h"

#include <array>

#include "app/macros/macro_file.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "keyedit/device_macros.h"
#include "keyedit/dialog_services.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/list.h"
#include "uikit/treeview.h"

namespace keyedit {

using uikit::CControlUI;
using uikit::CDuiString;

namespace {

// Category options, in the order the apply runs them.
constexpr std::u16string_view kStandard = u"standard_mouse_keys_setting";
constexpr std::u16string_view kSpecial = u"special_keys_setting";
constexpr std::u16string_view kMultimedia = u"multimedia_setting";
constexpr std::u16string_view kWeb = u"web_setting";
constexpr std::u16string_view kPc = u"pc_setting";
constexpr std::u16string_view kUserDefined = u"user_defined_setting";
constexpr std::u16string_view kBaseMacro = u"base_macro_setting";
constexpr std::u16string_view kFireMacro = u"fire_macro_setting";
constexpr std::u16string_view kLedSwitch = u"led_switch_setting";

// Panels, in the column order of the visibility table.
constexpr std::array<std::u16string_view, 10> kPanels = {
    u"result_key_value",        u"check_layout",          u"result_marco_folder_value",
    u"result_marco_file_value", u"result_standard_mouse_keys_value", u"result_special_keys_value",
    u"result_multimedia_value", u"result_web_value",      u"result_pc_value",
    u"result_fire_macro_value"};

// Which panel each category shows (index into kPanels); the key capture also shows panel 1.
struct CategoryPanels {
  std::u16string_view option;
  int panel;
};
constexpr std::array<CategoryPanels, 8> kCategoryPanels = {{{kUserDefined, 0},
                                                            {kBaseMacro, -1},
                                                            {kMultimedia, 6},
                                                            {kStandard, 4},
                                                            {kSpecial, 5},
                                                            {kWeb, 7},
                                                            {kPc, 8},
                                                            {kFireMacro, 9}}};

uint32_t ItemValue(const CControlUI* item) {
  return static_cast<uint32_t>(ParseLeadingNumber(item->GetUserData()));
}

// The selected row of a list, or null.
CControlUI* SelectedItem(CControlUI* control) {
  auto* list = dynamic_cast<uikit::CListUI*>(control);
  if (list == nullptr) return nullptr;
  const int sel = list->GetCurSel();
  if (sel < 0) return nullptr;
  return list->GetItemAt(sel);
}

}  // namespace

struct TModelKeyEdit::Composition {
  bool changed = false;
  KeyRecord record;
  MacroItemPtr macro;  // the record is the placement of this macro
  bool ledModes = false;
  std::array<uint8_t, 8> ledModeData{};
};

TModelKeyEdit::TModelKeyEdit(const KeyEditTraits& traits, uikit::HWND owner, int profile, int keyIndex)
    : traits_(traits), owner_(owner), table_(TableOfProfile(traits.model, profile)), key_(keyIndex) {}

TModelKeyEdit::~TModelKeyEdit() { RemoveKeyHook(); }

std::u16string TModelKeyEdit::Name(std::u16string_view base) const {
  std::u16string name(base);
  name += u'_';
  name += traits_.suffix;
  return name;
}

CControlUI* TModelKeyEdit::Find(std::u16string_view base) const {
  return const_cast<uikit::CPaintManagerUI&>(m_pm).FindControl(Name(base));
}

bool TModelKeyEdit::IsOptionSelected(std::u16string_view base) const {
  auto* option = dynamic_cast<uikit::COptionUI*>(Find(base));
  return option != nullptr && option->IsSelected();
}

ModifierBoxes TModelKeyEdit::Boxes() const {
  return ModifierBoxes{IsOptionSelected(u"ctrl_check"), IsOptionSelected(u"alt_check"),
                       IsOptionSelected(u"shift_check"), IsOptionSelected(u"win_check")};
}

bool TModelKeyEdit::ShowKeyDialog() {
  if (Create(owner_, traits_.className, uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) == nullptr) {
    return false;
  }
  const uikit::UINT result = ShowModal();
  RemoveKeyHook();
  if (result != 1) return false;
  Apply();
  return true;
}

std::optional<KeyRecord> TModelKeyEdit::GetRecord() const { return LoadKeyRecord(traits_.model, table_, key_); }

void TModelKeyEdit::PlaceWindow() {
  CenterWindow();
}

void TModelKeyEdit::InitWindow() {
  PlaceWindow();
  if (auto* sample = dynamic_cast<uikit::CTreeNodeUI*>(Find(u"result_marco_value_sample"))) {
    treeItemColor_ = sample->GetItemTextColor();
    treeSelectedColor_ = sample->GetSelItemTextColor();
    treeHotColor_ = sample->GetItemHotTextColor();
  }
  ShowCurrentValue();
  FillMacroControl();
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
    current->SetText(record ? KeyText(traits_.model, *record) : std::u16string());
  }
  const bool secondProfile = state.keyMode == 1;
  for (const char16_t* name : {u"key_office_mode_element", u"key_game_mode_element"}) {
    if (CControlUI* element = m_pm.FindControl(name)) element->SetVisible(element->IsOwnVisible() && secondProfile);
  }
  if (secondProfile && traits_.fireOptionFollowsTab) {
    if (CControlUI* fire = Find(kFireMacro)) fire->SetVisible(state.fireTabVisible != 0);
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void TModelKeyEdit::FillMacroControl() {
  if (FolderStyleMacros(traits_.model)) {
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(Find(u"result_marco_folder_value"));
    if (tree == nullptr) return;
    tree->RemoveAll();
    const CDuiString fileStyle = m_pm.GetDefaultAttributeList(u"filename_folder_style");
    const CDuiString macroStyle = m_pm.GetDefaultAttributeList(u"macroname_folder_style");
    auto makeNode = [&](const std::u16string& text, const CDuiString& style) {
      auto* node = new uikit::CTreeNodeUI();
      node->SetAttribute(u"folderattr", style);
      node->SetItemTextColor(treeItemColor_);
      node->SetSelItemTextColor(treeSelectedColor_);
      node->SetItemHotTextColor(treeHotColor_);
      node->SetResourceText(false);
      node->SetItemText(text);
      return node;
    };
    for (const auto& [fileName, macros] : FolderMacros(traits_.model)) {
      std::u16string shown = fileName;
      if (shown.size() >= 4 && EqualsIgnoringCase(std::u16string_view(shown).substr(shown.size() - 4), u".hex")) {
        shown.resize(shown.size() - 4);
      }
      auto* fileNode = makeNode(shown, fileStyle);
      tree->Add(fileNode);
      for (const MacroItemPtr& macro : macros) {
        if (macro) fileNode->AddChildNode(makeNode(MacroShownName(*macro), macroStyle));
      }
    }
    tree->SetItemExpand(false, nullptr);
  } else {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_marco_file_value"));
    if (list == nullptr) return;
    for (const MacroItemPtr& macro : FileMacros(traits_.model)) {
      if (!macro) continue;
      auto* item = new uikit::CListLabelElementUI();
      item->SetResourceText(false);
      item->SetText(MacroShownName(*macro));
      list->Add(item);
    }
  }
}

void TModelKeyEdit::Notify(uikit::TNotifyUI& msg) {
  if (traits_.traceNotify) {
    const std::u16string sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::u16string();
    platform::Trace(sender + u"-" + msg.sType + u";");
  }
  if (msg.sType != u"click" || msg.pSender == nullptr) return;
  const std::u16string& name = msg.pSender->GetName();
  if (name == Name(u"btn_ok")) {
    Close(1);
  } else if (name == Name(u"btn_cancel") || name == Name(u"btn_colse")) {
    Close(2);
  } else if (name == Name(u"btn_reset")) {
    RemoveKeyHook();
    Close(1);
  } else if (name == Name(u"ctrl_check") || name == Name(u"alt_check") || name == Name(u"shift_check") ||
             name == Name(u"win_check")) {
    auto* box = dynamic_cast<uikit::COptionUI*>(msg.pSender);
    const bool ticked = box != nullptr && box->IsSelected();
    const std::u16string label = name == Name(u"ctrl_check")    ? u"Ctrl"
                                 : name == Name(u"alt_check")   ? u"Alt"
                                 : name == Name(u"shift_check") ? u"Shift"
                                                                : u"Win";
    ToggleModifierText(label, ticked);
  } else {
    for (const CategoryPanels& category : kCategoryPanels) {
      if (name == Name(category.option)) ShowCategory(category.option);
    }
  }
  if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void TModelKeyEdit::ShowCategory(std::u16string_view option) {
  const bool folder = FolderStyleMacros(traits_.model);
  for (size_t p = 0; p < kPanels.size(); ++p) {
    CControlUI* panel = Find(kPanels[p]);
    if (panel == nullptr) continue;
    bool show = false;
    if (option == kUserDefined) {
      show = p == 0 || p == 1;
    } else if (option == kBaseMacro) {
      if (p == 2 && !folder) continue;  // the other macro panel keeps its state
      if (p == 3 && folder) continue;
      show = p == 2 || p == 3;
    } else {
      for (const CategoryPanels& category : kCategoryPanels) {
        if (category.option == option) show = static_cast<int>(p) == category.panel;
      }
    }
    panel->SetVisible(show);
  }
  if (option == kUserDefined) {
    InstallKeyHook();
  } else {
    RemoveKeyHook();
  }
}

void TModelKeyEdit::InstallKeyHook() {
  RemoveKeyHook();
  hook_ = platform::inputhook::InstallKeyboardHook(
      [this](int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
        return KeyHookProc(code, message, data);
      });
}

void TModelKeyEdit::RemoveKeyHook() {
  if (hook_ == 0) return;
  platform::inputhook::RemoveHook(hook_);
  hook_ = 0;
}

intptr_t TModelKeyEdit::KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
  const platform::inputhook::HookHandle self = hook_;
  // Keys count only while the dialog takes input (not while a box of its own is open over it).
  if (code >= 0 && data != nullptr && IsWindowEnabled()) {
    if (capture_.OnKeyMessage(message, data->vkCode, static_cast<int64_t>(platform::TickMs()))) {
      if (CControlUI* text = Find(u"result_key_value")) {
        text->SetResourceText(false);
        text->SetText(WithModifierPrefixes(capture_.KeyText(), Boxes()));
      }
    }
  }
  return platform::inputhook::CallNextHook(self, code, message, data);
}

void TModelKeyEdit::ToggleModifierText(const std::u16string& name, bool tickedBefore) {
  CControlUI* text = Find(u"result_key_value");
  if (text == nullptr) return;
  text->SetResourceText(false);
  text->SetText(keyedit::ToggleModifierText(text->GetText(), name, tickedBefore));
}

bool TModelKeyEdit::CanApply(const ModelState& state) {
  if (IsOptionSelected(kStandard)) {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_standard_mouse_keys_value"));
    if (list != nullptr && list->GetCurSel() == 0) return true;
  }
  const uint32_t builtin = BuiltinMacroValue(traits_.model, state.newLayout);
  if (IsOptionSelected(kSpecial) && state.keyMode == 1) {
    if (CControlUI* item = SelectedItem(Find(u"result_special_keys_value"))) {
      if (!EqualsIgnoringCase(item->GetUserData(), u"FireKey") && ItemValue(item) == builtin) return true;
    }
  }
  const int table = TableOfProfile(traits_.model, state.keyMode);
  if (table < 0 || static_cast<size_t>(table) >= state.tables.size()) return false;
  const int builtinAddress = static_cast<int>((builtin >> 8) & 0xFFFF);
  for (const KeyRecord& r : state.tables[static_cast<size_t>(table)]) {
    if (r.KeyIndex == key_) continue;
    if (r.Class == 1 && r.Flags == 1) return true;
    if (state.keyMode == 1 && r.Class == 16 && RecordAddress(r) == builtinAddress) return true;
  }
  return false;
}

MacroItemPtr TModelKeyEdit::ChosenMacro() const {
  if (FolderStyleMacros(traits_.model)) {
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(Find(u"result_marco_folder_value"));
    if (tree == nullptr) return nullptr;
    uikit::CTreeNodeUI* node = tree->GetNodeAt(tree->GetCurSel());
    if (node == nullptr || node->GetParentNode() == nullptr) return nullptr;  // none, or a file node
    const std::u16string file = node->GetParentNode()->GetItemText() + u".hex";
    const MacroFolderStore store = FolderMacros(traits_.model);
    const auto it = store.find(file);
    const int index = node->GetNodeIndex();
    if (it == store.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return nullptr;
    return it->second[static_cast<size_t>(index)];
  }
  auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_marco_file_value"));
  if (list == nullptr || list->GetCurSel() < 0) return nullptr;
  const MacroList macros = FileMacros(traits_.model);
  const size_t index = static_cast<size_t>(list->GetCurSel());
  return index < macros.size() ? macros[index] : nullptr;
}

TModelKeyEdit::Composition TModelKeyEdit::Compose(const ModelState& state, const KeyRecord& current) {
  Composition c;
  c.record = current;
  auto set = [&](const KeyRecord& r) {
    c.record = r;
    c.record.KeyIndex = key_;
    c.macro = nullptr;
    c.changed = true;
  };
  auto listValue32 = [&](std::u16string_view list) {
    if (CControlUI* item = SelectedItem(Find(list))) set(RecordFromValue32(ItemValue(item), key_));
  };

  if (IsOptionSelected(kStandard)) {
    if (CControlUI* item = SelectedItem(Find(u"result_standard_mouse_keys_value"))) {
      set(RecordFromValue16(1, ItemValue(item), key_));
    }
  }
  if (IsOptionSelected(kSpecial)) {
    if (CControlUI* item = SelectedItem(Find(u"result_special_keys_value"))) {
      if (EqualsIgnoringCase(item->GetUserData(), u"FireKey")) {
        const std::u16string text = LanguageText(item->GetText());
        const size_t k = EqualsIgnoringCase(text, LanguageText(u"*122"))   ? 0
                         : EqualsIgnoringCase(text, LanguageText(u"*123")) ? 1
                                                                            : 2;
        const FireKeyEntry& entry = state.fireKeys[k];
        uint8_t flags = static_cast<uint8_t>((entry.Count & 0xFF) | 0x10);
        if (state.fireContinue[k] != 0) {
          flags |= 0x80;
        } else {
          flags &= 0x7F;
        }
        set(KeyRecord{6, flags, static_cast<uint8_t>(entry.Time >> 8), static_cast<uint8_t>(entry.Time), key_});
      } else {
        set(RecordFromValue32(ItemValue(item), key_));
      }
    }
  }
  if (IsOptionSelected(kMultimedia)) listValue32(u"result_multimedia_value");
  if (IsOptionSelected(kWeb)) listValue32(u"result_web_value");
  if (IsOptionSelected(kPc)) listValue32(u"result_pc_value");
  if (IsOptionSelected(kUserDefined)) {
    const int code = capture_.Code();
    set(KeyRecord{2, ModifierBits(Boxes()), static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), key_});
  }
  if (IsOptionSelected(kBaseMacro)) {
    if (MacroItemPtr macro = ChosenMacro()) {
      c.changed = true;
      c.macro = macro;
    }
  }
  if (IsOptionSelected(kFireMacro)) {
    auto* list = dynamic_cast<uikit::CListUI*>(Find(u"result_fire_macro_value"));
    const int slot = list != nullptr ? list->GetCurSel() : -1;
    if (slot >= 0 && slot <= 6) {
      const uint8_t flags = static_cast<uint8_t>(slot + (state.firePanelCheck != 0 ? 16 : 0));
      const int code = FireMacroCode(traits_.model, state.newLayout, state.sevenFireSlots, slot);
      set(KeyRecord{11, flags, static_cast<uint8_t>(code), static_cast<uint8_t>(state.specialFunctionValue), key_});
    }
  }
  if (traits_.ledSwitch && IsOptionSelected(kLedSwitch)) {
    set(RecordFromValue32(ItemValue(Find(kLedSwitch)), key_));
    if (state.newLayout) {
      c.ledModes = true;
      for (size_t i = 0; i < c.ledModeData.size(); ++i) {
        auto* combo = dynamic_cast<uikit::CComboUI*>(m_pm.FindControl(u"result_led_switch_" + std::u16string(traits_.suffix) +
                                                                      u"_" + std::u16string(1, u'1' + i)));
        const int sel = combo != nullptr ? combo->GetCurSel() : -1;
        c.ledModeData[i] = sel < 0 ? 0xFF : static_cast<uint8_t>(sel);
      }
    }
  }
  return c;
}

void TModelKeyEdit::Apply() {
  const auto current = LoadKeyRecord(traits_.model, table_, key_);
  if (!current) return;  // the button is gone (the mouse was read again with fewer keys)
  const ModelState state = ReadModelState(traits_.model);
  if (!CanApply(state)) {
    ShowWarning(owner_, u"*183");
    return;
  }
  const Composition c = Compose(state, *current);
  if (!c.changed) return;

  DeviceMacroBook book(traits_.model, KeySlot{table_, key_}, *current);
  KeyRecord next = c.record;
  if (c.macro) {
    const auto placed = book.PlaceMacro(*c.macro);
    if (!placed) {
      ShowWarning(owner_, u"*080");
      return;
    }
    next = *placed;
  }
  next = book.ReleaseOldMacro(next);
  next.KeyIndex = key_;
  StoreKeyRecord(traits_.model, table_, key_, next);

  if (c.ledModes) {
    DeviceSettings_T402.Lock()->LedModeData = c.ledModeData;
    DeviceWriteLedModeData(c.ledModeData);
  }
}

// ---- the three dialogs ----

namespace {

constexpr KeyEditTraits kT402{DeviceModel::T402, u"T402", u"KeyEdit_T402", u"XML\\KeyEdit_T402.xml", true, true, true};
constexpr KeyEditTraits kT417{DeviceModel::T417, u"T417", u"KeyEdit_T417", u"XML\\KeyEdit_T417.xml", false, false,
                              true};
constexpr KeyEditTraits kT530{DeviceModel::T530, u"T530", u"KeyEdit_T530", u"XML\\KeyEdit_T530.xml", false, false,
                              false};

}  // namespace

KeyEdit_T402* KeyEdit_T402::s_pInstance = nullptr;
KeyEdit_T417* KeyEdit_T417::s_pInstance = nullptr;
KeyEdit_T530* KeyEdit_T530::s_pInstance = nullptr;

KeyEdit_T402::KeyEdit_T402(uikit::HWND owner, int profile, int keyIndex) : TModelKeyEdit(kT402, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T402::~KeyEdit_T402() {
  if (s_pInstance == this) s_pInstance = nullptr;
}
KeyEdit_T417::KeyEdit_T417(uikit::HWND owner, int profile, int keyIndex) : TModelKeyEdit(kT417, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T417::~KeyEdit_T417() {
  if (s_pInstance == this) s_pInstance = nullptr;
}
KeyEdit_T530::KeyEdit_T530(uikit::HWND owner, int profile, int keyIndex) : TModelKeyEdit(kT530, owner, profile, keyIndex) {
  s_pInstance = this;
}
KeyEdit_T530::~KeyEdit_T530() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

bool RunKeyDialog(DeviceModel model, uikit::HWND owner, ProfileKeyRecord_T402& record) {
  const int profile = ReadModelState(model).keyMode;
  std::optional<KeyRecord> result;
  bool confirmed = false;
  switch (model) {
    case DeviceModel::T417: {
      KeyEdit_T417 dialog(owner, profile, record.KeyIndex);
      confirmed = dialog.ShowKeyDialog();
      result = dialog.GetRecord();
      break;
    }
    case DeviceModel::T530: {
      KeyEdit_T530 dialog(owner, profile, record.KeyIndex);
      confirmed = dialog.ShowKeyDialog();
      result = dialog.GetRecord();
      break;
    }
    default: {
      KeyEdit_T402 dialog(owner, profile, record.KeyIndex);
      confirmed = dialog.ShowKeyDialog();
      result = dialog.GetRecord();
      break;
    }
  }
  if (confirmed && result) {
    record.Class = result->Class;
    record.Flags = result->Flags;
    record.Code = result->Code;
    record.Value = result->Value;
  }
  return confirmed;
}

}  // namespace keyedit
