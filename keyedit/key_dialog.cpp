/*
 * Gives the key dialogs their common working parts: control lookup by suffixed name, the key text
 * and modifier boxes, the lifetime of the keyboard hook, and the filling and reading of the macro
 * control. ShowCategoryPanels ties them together, since choosing a category decides both which
 * panels show and whether the hook is installed. The macro control is a tree or a list depending
 * on FolderStyle, and ChosenMacro resolves a selection by its position, so it relies on the order
 * in which FillMacroChoices added the entries.
 */
#include "keyedit/key_dialog.h"

#include "app/macros/macro_file.h"
#include "keyedit/tmodel.h"
#include "uikit/button.h"
#include "uikit/list.h"
#include "uikit/treeview.h"

namespace keyedit {

using uikit::CControlUI;

namespace {

constexpr std::u16string_view kKeyText = u"result_key_value";
constexpr std::u16string_view kModifierPanel = u"check_layout";
constexpr std::u16string_view kFolderMacros = u"result_marco_folder_value";
constexpr std::u16string_view kFileMacros = u"result_marco_file_value";

}  // namespace

// The hook's callback holds a pointer to this object, so the hook must not outlive it.
KeyDialogWindow::~KeyDialogWindow() { RemoveKeyHook(); }

std::u16string KeyDialogWindow::Name(std::u16string_view base) const {
  std::u16string name(base);
  if (!suffix_.empty()) {
    name += u'_';
    name += suffix_;
  }
  return name;
}

CControlUI* KeyDialogWindow::Find(std::u16string_view base) const {
  return const_cast<uikit::CPaintManagerUI&>(m_pm).FindControl(Name(base));
}

bool KeyDialogWindow::IsOptionSelected(std::u16string_view base) const {
  auto* option = dynamic_cast<uikit::COptionUI*>(Find(base));
  // A control that is missing or is not an option counts as not selected.
  return option != nullptr && option->IsSelected();
}

ModifierBoxes KeyDialogWindow::Boxes() const {
  // The values are matched to the fields by position, so they must stay in the order ctrl, alt,
  // shift, win; as all four are bool, a swap would still compile.
  return ModifierBoxes{IsOptionSelected(u"ctrl_check"), IsOptionSelected(u"alt_check"),
                       IsOptionSelected(u"shift_check"), IsOptionSelected(u"win_check")};
}

void KeyDialogWindow::SetResultText(const std::u16string& text) {
  if (CControlUI* label = Find(kKeyText)) {
    // Resource lookup is turned off first so that the key text is shown literally.
    label->SetResourceText(false);
    label->SetText(text);
  }
}

// Edits the text shown now instead of rebuilding it from the captured key, so it does not depend
// on the box having changed its state yet.
void KeyDialogWindow::ToggleModifierText(const std::u16string& name, bool tickedBefore) {
  CControlUI* text = Find(kKeyText);
  if (text == nullptr) return;
  text->SetResourceText(false);
  text->SetText(keyedit::ToggleModifierText(text->GetText(), name, tickedBefore));
}

void KeyDialogWindow::InstallKeyHook() {
  // Clicking the key category twice gets here twice. Overwriting hook_ would lose the handle
  // needed to remove the earlier hook.
  RemoveKeyHook();
  hook_ = platform::inputhook::InstallKeyboardHook(
      [this](int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) {
        return KeyHookProc(code, message, data);
      });
}

void KeyDialogWindow::RemoveKeyHook() {
  if (hook_ == 0) return;
  platform::inputhook::RemoveHook(hook_);
  hook_ = 0;
}

// Takes a null control or one that is not a list and returns null for it, so the result of Find
// can be passed in unchecked.
CControlUI* SelectedItem(CControlUI* control) {
  auto* list = dynamic_cast<uikit::CListUI*>(control);
  if (list == nullptr) return nullptr;
  const int sel = list->GetCurSel();
  return sel < 0 ? nullptr : list->GetItemAt(sel);
}

uint32_t ItemNumber(const CControlUI* item) { return static_cast<uint32_t>(ParseLeadingNumber(item->GetUserData())); }

// Must run before FillMacroChoices, which copies these colours into the nodes it makes. Without a
// sample node in the layout they stay 0.
void MouseKeyDialog::ReadMacroTreeColors() {
  if (auto* sample = dynamic_cast<uikit::CTreeNodeUI*>(Find(u"result_marco_value_sample"))) {
    treeItemColor_ = sample->GetItemTextColor();
    treeSelectedColor_ = sample->GetSelItemTextColor();
    treeHotColor_ = sample->GetItemHotTextColor();
  }
}

void MouseKeyDialog::FillMacroChoices(std::u16string (*fileShown)(const std::u16string& fileName),
                                      std::u16string (*macroShown)(const MacroItem& macro)) {
  if (FolderStyle()) {
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(Find(kFolderMacros));
    if (tree == nullptr) return;
    tree->RemoveAll();
    const uikit::CDuiString fileStyle = m_pm.GetDefaultAttributeList(u"filename_folder_style");
    const uikit::CDuiString macroStyle = m_pm.GetDefaultAttributeList(u"macroname_folder_style");
    auto makeNode = [&](const std::u16string& text, const uikit::CDuiString& style) {
      auto* node = new uikit::CTreeNodeUI();
      node->SetAttribute(u"folderattr", style);
      node->SetItemTextColor(treeItemColor_);
      node->SetSelItemTextColor(treeSelectedColor_);
      node->SetItemHotTextColor(treeHotColor_);
      node->SetResourceText(false);
      node->SetItemText(text);
      return node;
    };
    for (const auto& [fileName, macros] : FolderMacros(model_)) {
      // The shown text may drop parts of the name (and two files may show alike): the node keeps
      // its file's own key, by which ChosenMacro finds the macro again.
      auto* fileNode = makeNode(fileShown(fileName), fileStyle);
      fileNode->SetUserData(fileName);
      tree->Add(fileNode);
      for (const MacroItemPtr& macro : macros) {
        if (macro) fileNode->AddChildNode(makeNode(macroShown(*macro), macroStyle));
      }
    }
    // The tree starts collapsed, showing the file nodes with their macros folded away.
    tree->SetItemExpand(false, nullptr);
    return;
  }
  auto* list = dynamic_cast<uikit::CListUI*>(Find(kFileMacros));
  if (list == nullptr) return;
  for (const MacroItemPtr& macro : FileMacros(model_)) {
    if (!macro) continue;
    auto* item = new uikit::CListLabelElementUI();
    item->SetResourceText(false);
    item->SetText(macroShown(*macro));
    list->Add(item);
  }
}

MacroItemPtr MouseKeyDialog::ChosenMacro() const {
  if (FolderStyle()) {
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(Find(kFolderMacros));
    if (tree == nullptr) return nullptr;
    uikit::CTreeNodeUI* node = tree->GetNodeAt(tree->GetCurSel());
    if (node == nullptr || node->GetParentNode() == nullptr) return nullptr;  // none, or a file node
    // The store is read afresh here, not remembered from the filling. The checks below turn a file
    // or macro that has gone since then into null instead of an index past the end.
    const MacroFolderStore store = FolderMacros(model_);
    const auto file = store.find(node->GetParentNode()->GetUserData());
    const int index = node->GetNodeIndex();
    if (file == store.end() || index < 0 || static_cast<size_t>(index) >= file->second.size()) return nullptr;
    return file->second[static_cast<size_t>(index)];
  }
  auto* list = dynamic_cast<uikit::CListUI*>(Find(kFileMacros));
  if (list == nullptr || list->GetCurSel() < 0) return nullptr;
  const MacroList macros = FileMacros(model_);
  const size_t index = static_cast<size_t>(list->GetCurSel());
  // A row beyond the present macro list, possible when the list has shrunk since it was filled,
  // also gives null.
  return index < macros.size() ? macros[index] : nullptr;
}

void MouseKeyDialog::ShowCategoryPanels(std::u16string_view option) {
  auto show = [&](std::u16string_view panel, bool visible) {
    if (CControlUI* c = Find(panel)) c->SetVisible(visible);
  };
  show(kKeyText, option == kUserDefinedOption);
  show(kModifierPanel, option == kUserDefinedOption);
  // With the macro category the macro control of the other style keeps its state.
  const bool macro = option == kBaseMacroOption;
  const bool folder = FolderStyle();
  // For a category other than macros both conditions hold and both controls are hidden. For the
  // macro category only the control matching the style is touched.
  if (!macro || folder) show(kFolderMacros, macro);
  if (!macro || !folder) show(kFileMacros, macro);
  for (const CategoryList& category : kCategoryLists) show(category.list, option == category.option);
  if (option == kUserDefinedOption) {
    InstallKeyHook();
  } else {
    RemoveKeyHook();
  }
}

}  // namespace keyedit
