/*
 * Keeps a two-level tree of files and macros in step with a shared store, and turns the tree's
 * selection back into the macro that step editing works on. FillTree makes one row per store entry
 * in store order, so Selection can compute a macro's position from row numbers and SelectedMacro
 * can look it up in the store again. Saving goes the other way: a snapshot of one stored file is
 * taken under the store's mutex and then queued or written. treeUpdateGuard_ links the two
 * rebuilds with NotifyPage and decides whether an expander click rebuilds the tree. The last part
 * stores a mouse's random delay and announces each change.
 */
#include "macrolib/folder_page.h"

#include <algorithm>
#include <mutex>

#include "app/files/file_io.h"
#include "app/keys/key_codes.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/control_helpers.h"
#include "app/ui/message_box.h"
#include "macro/macro_steps.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/dialogbuilder.h"
#include "uikit/strutil.h"

namespace macrolib {

namespace {

constexpr std::u16string_view kHex = u".hex";
// The notification the tree view sends when a node's expander is switched.
constexpr std::u16string_view kUpdateMacroName = u"Update_Macro_Name";
// The write kind of the T530's random macro delay.
constexpr int kRandomDelayWriteKind = 13;
// The value a ticked box starts from. 0 stands for off, so this must not be 0.
constexpr int kRandomDelayOn = 10;
constexpr int kRandomDelayMax = 255;
// A typed file name that no file of the macro folder could have.
constexpr std::u16string_view kUnusableFileNameText = u"*632";

}  // namespace

// folderTraits_ is a reference, not a copy, so the traits passed in must outlive the page.
MacroFolderPage::MacroFolderPage(const FolderPageTraits& traits, uikit::HWND owner)
    : MacroPage(*traits.macro, owner, true), folderTraits_(traits) {}

Guarded<MacroFolderStore>& MacroFolderPage::Store() const { return MacroFolderStoreOf(folderTraits_.model); }

uikit::CTreeViewUI* MacroFolderPage::Tree() const { return FindAs<uikit::CTreeViewUI>(u"Marco_Info_list"); }

void MacroFolderPage::DoInit() {
  if (m_pManager == nullptr) return;
  JoinWindow();
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* root = builder.Create(folderTraits_.layout, this, m_pManager)) Add(root);
  // The colours are read before RebuildMacroTree at the end, because NewNode gives them to each
  // node it makes. Without the sample node they stay 0.
  if (auto* sample = FindAs<uikit::CTreeNodeUI>(u"Marco_Info_list_sample")) {
    itemTextColor_ = sample->GetItemTextColor();
    selectedTextColor_ = sample->GetSelItemTextColor();
    hotTextColor_ = sample->GetItemHotTextColor();
  }
  if (folderTraits_.copiesNodeStyles) {
    fileStyle_ = m_pManager->GetDefaultAttributeList(u"filename_folder_style");
    macroStyle_ = m_pManager->GetDefaultAttributeList(u"macroname_folder_style");
  }
  ShowOptionState();
  if (folderTraits_.randomDelay) ShowRandomDelay();
  RebuildMacroTree();
}

// ---------------------------------------------------------------------------------------------
// The tree

std::u16string MacroFolderPage::FileNodeText(std::u16string_view key) {
  // Searching goes on from the place of the cut, so a repeated ending goes too: "a.hex.b.hex"
  // becomes "a.b". The match is case-sensitive, and "a.HEX" stays as it is. Different keys can
  // give the same text ("a.hex" and "a.hex.hex" both show "a"), so never look up a file by its
  // node's text.
  std::u16string text(key);
  for (size_t at = text.find(kHex); at != std::u16string::npos; at = text.find(kHex, at)) text.erase(at, kHex.size());
  return text;
}

std::u16string MacroFolderPage::KeyOfFileNode(const uikit::CTreeNodeUI* node) {
  return node != nullptr ? node->GetUserData() : std::u16string();
}

// With copiesNodeStyles each rebuild uses the lists DoInit stored. Otherwise they are asked for
// again each time, so a default changed meanwhile shows at the next rebuild. Without a manager the
// stored strings serve, and they are empty unless DoInit filled them.
void MacroFolderPage::TakeNodeStyles(std::u16string& fileStyle, std::u16string& macroStyle) const {
  if (folderTraits_.copiesNodeStyles || m_pManager == nullptr) {
    fileStyle = fileStyle_;
    macroStyle = macroStyle_;
    return;
  }
  fileStyle = m_pManager->GetDefaultAttributeList(u"filename_folder_style");
  macroStyle = m_pManager->GetDefaultAttributeList(u"macroname_folder_style");
}

uikit::CTreeNodeUI* MacroFolderPage::NewNode(const std::u16string& text, const std::u16string& folderAttr) const {
  auto* node = new uikit::CTreeNodeUI();
  node->SetItemTextColor(itemTextColor_);
  node->SetItemHotTextColor(hotTextColor_);
  node->SetSelItemTextColor(selectedTextColor_);
  node->SetAttribute(u"folderattr", folderAttr);
  // Names are shown as they are, never taken for language text ids.
  node->GetItemButton()->SetResourceText(false);
  node->SetItemText(text);
  return node;
}

uikit::CTreeNodeUI* MacroFolderPage::AddFileNode(const std::u16string& key, const std::u16string& fileStyle) {
  uikit::CTreeViewUI* tree = Tree();
  if (tree == nullptr) return nullptr;
  uikit::CTreeNodeUI* node = NewNode(FileNodeText(key), fileStyle);
  // The node keeps its key: its text has lost every ".hex" and cannot give the key back.
  node->SetUserData(key);
  tree->Add(node);
  return node;
}

uikit::CTreeNodeUI* MacroFolderPage::AddMacroNode(uikit::CTreeNodeUI* fileNode, const std::u16string& name,
                                                  const std::u16string& macroStyle) {
  if (fileNode == nullptr) return nullptr;
  // Both ways give a child node showing the plain name. AddMacroTreeNode gets the name before
  // resource text is switched off, so the text is set once more afterwards.
  if (folderTraits_.macroNodeItemAttr) {
    uikit::CTreeNodeUI* node =
        AddMacroTreeNode(fileNode, name, macroStyle, itemTextColor_, hotTextColor_, selectedTextColor_);
    if (node != nullptr) {
      node->GetItemButton()->SetResourceText(false);
      node->SetItemText(name);
    }
    return node;
  }
  uikit::CTreeNodeUI* node = NewNode(name, macroStyle);
  fileNode->AddChildNode(node);
  return node;
}

uikit::CTreeNodeUI* MacroFolderPage::FillTree(const std::u16string* keepKey) {
  std::u16string fileStyle, macroStyle;
  TakeNodeStyles(fileStyle, macroStyle);
  // Works on a copy, so the store is not locked while the controls are built.
  const MacroFolderStore store = Store().Copy();
  uikit::CTreeNodeUI* kept = nullptr;
  for (const auto& [key, macros] : store) {
    uikit::CTreeNodeUI* fileNode = AddFileNode(key, fileStyle);
    if (fileNode == nullptr) continue;
    if (keepKey != nullptr && key == *keepKey) kept = fileNode;
    for (const MacroItemPtr& item : macros) {
      // An empty entry still gets a node, with no text. Skipping it would shift the rows below,
      // and Selection would then name the wrong macro for each of them.
      AddMacroNode(fileNode, item ? MacroShownName(*item) : std::u16string(), macroStyle);
    }
  }
  return kept;
}

void MacroFolderPage::RebuildMacroTree() {
  uikit::CTreeViewUI* tree = Tree();
  macro::MarcoListUI* steps = StepList();
  // Both controls are checked before either is emptied, so a layout lacking one of them leaves the
  // other untouched.
  if (tree == nullptr || steps == nullptr) return;
  tree->RemoveAll();
  steps->RemoveAll();
  if (folderTraits_.showsExpanders) tree->SetVisibleFolderBtn(true);
  FillTree(nullptr);
  // The expanders' own notifications reach this page while the guard is set and are ignored.
  treeUpdateGuard_ = true;
  tree->SetItemExpand(false, nullptr);
  // Cleared again so that the user's next expander click gets through NotifyPage to
  // RebuildMacroTreeKeepingFile.
  treeUpdateGuard_ = false;
}

// Answers the first expander click after a whole rebuild. It leaves the guard set, which is what
// makes later clicks return at the top. A row without a node still rebuilds, with every file
// collapsed.
void MacroFolderPage::RebuildMacroTreeKeepingFile(int row) {
  if (treeUpdateGuard_) return;
  uikit::CTreeViewUI* tree = Tree();
  if (tree == nullptr) return;
  std::optional<std::u16string> keepKey;
  if (uikit::CTreeNodeUI* node = tree->GetNodeAt(row)) {
    if (node->GetTreeLevel() != 0) return;
    // The key is copied out before RemoveAll, since the node cannot be relied on after it.
    // FillTree then finds the file's new node by that key.
    keepKey = KeyOfFileNode(node);
  }
  macro::MarcoListUI* steps = StepList();
  if (steps == nullptr) return;
  tree->RemoveAll();
  steps->RemoveAll();
  uikit::CTreeNodeUI* kept = FillTree(keepKey ? &*keepKey : nullptr);
  // From now on expanders open and close files as a plain tree, until the next whole rebuild.
  treeUpdateGuard_ = true;
  tree->SetItemExpand(false, nullptr);
  if (kept != nullptr) tree->SetItemExpand(true, kept);
}

// Reads the tree afresh on each call and caches nothing. The node pointers in the result are good
// only until the next rebuild, so code that rebuilds should keep fileKey instead.
std::optional<MacroFolderPage::TreeSelection> MacroFolderPage::Selection() const {
  uikit::CTreeViewUI* tree = Tree();
  if (tree == nullptr) return std::nullopt;
  TreeSelection sel;
  sel.row = tree->GetCurSel();
  sel.node = tree->GetNodeAt(sel.row);
  if (sel.node == nullptr) return std::nullopt;
  sel.fileNode = sel.node->GetTreeLevel() == 0 ? sel.node : sel.node->GetParentNode();
  if (sel.fileNode == nullptr) return std::nullopt;
  sel.fileKey = KeyOfFileNode(sel.fileNode);
  // Macro rows follow their file's row directly. With the file at row 4 and the selection at row
  // 6, the index is 6 - 4 - 1 = 1, the second macro.
  if (sel.node != sel.fileNode) sel.macroIndex = sel.row - sel.fileNode->GetTreeIndex() - 1;
  return sel;
}

// ---------------------------------------------------------------------------------------------
// The macro the step commands act on

std::optional<MacroList> MacroFolderPage::ListOf(const std::u16string& key) const {
  // The returned list holds the same item pointers as the store, not copies of the macros.
  // StillStored relies on this when it compares pointers, and reading an item's content still
  // needs the store's mutex.
  auto store = Store().Lock();
  const auto it = store->find(key);
  if (it == store->end()) return std::nullopt;
  return it->second;
}

std::optional<macro::MacroRef> MacroFolderPage::SelectedMacro() const {
  const std::optional<TreeSelection> sel = Selection();
  if (!sel || sel->macroIndex < 0) return std::nullopt;
  const std::optional<MacroList> list = ListOf(sel->fileKey);
  // The index comes from the tree and the list from the store, which may have changed since the
  // tree was filled, so the range is checked here.
  if (!list || static_cast<size_t>(sel->macroIndex) >= list->size()) return std::nullopt;
  const MacroItemPtr& item = (*list)[static_cast<size_t>(sel->macroIndex)];
  if (!item) return std::nullopt;
  return macro::MacroRef{item, sel->macroIndex, sel->fileKey};
}

// Finds the macro by pointer, so neither a new name nor a new position hides it. On success ref's
// index and fileKey are brought up to date; on failure ref is unchanged. One lock covers both
// searches, so the macro cannot move between files in the middle.
bool MacroFolderPage::StillStored(macro::MacroRef& ref) const {
  auto store = Store().Lock();
  auto findIn = [&](const std::u16string& key, const MacroList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == ref.item) {
        ref.index = static_cast<int>(i);
        ref.fileKey = key;
        return true;
      }
    }
    return false;
  };
  // Its own file first; a file that was renamed meanwhile still holds it.
  if (const auto it = store->find(ref.fileKey); it != store->end() && findIn(it->first, it->second)) return true;
  for (const auto& [key, list] : *store) {
    if (findIn(key, list)) return true;
  }
  return false;
}

std::optional<MacroFileSnapshot> MacroFolderPage::FolderFileSnapshot(const std::u16string& key) const {
  // Held over both the copying of the list and the reading of its items, so a change made under
  // this mutex cannot land between them. ListOf locks the store again inside.
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(folderTraits_.model));
  const std::optional<MacroList> list = ListOf(key);
  if (!list) return std::nullopt;
  std::optional<MacroFileSnapshot> snapshot =
      SnapshotMacroFile(*list, key, true, folderTraits_.subFolder, traits_.dataBytes, traits_.nameBytes);
  // The model's folder is made at start; one removed since is made again (readable by the user alone).
  if (snapshot) {
    if (const std::optional<std::filesystem::path> folder = MacroDataPath(folderTraits_.subFolder, u"")) {
      snapshot->folder = *folder;
    }
  }
  return snapshot;
}

bool MacroFolderPage::WriteFolderFile(const std::u16string& key) {
  const std::optional<MacroFileSnapshot> snapshot = FolderFileSnapshot(key);
  if (!snapshot) return false;
  // Earlier queued saves are finished first; otherwise an older state of this file could be
  // written over the new one.
  macro_file_writer::Flush();
  return WriteMacroFileSnapshot(*snapshot);
}

bool MacroFolderPage::SaveFolderFile(const std::u16string& key) {
  if (QueueSave(FolderFileSnapshot(key))) return true;
  ShowSaveFailure();
  return false;
}

// Unlike SaveFolderFile this shows nothing and leaves a refusal to the caller. ref.fileKey must be
// current, which StillStored sees to after a rename.
bool MacroFolderPage::SaveMacroFileOf(const macro::MacroRef& ref) { return QueueSave(FolderFileSnapshot(ref.fileKey)); }

std::optional<std::u16string> MacroFolderPage::TakeFileName(const std::u16string& typed) {
  // Cut first and checked after, so the name is judged in the form it will be used: a forbidden
  // character past the limit does no harm, while one within it refuses the name.
  std::u16string name = typed.substr(0, static_cast<size_t>(traits_.nameChars));
  if (IsSafeFileName(name)) return name;
  ShowText(kUnusableFileNameText);
  return std::nullopt;
}

// Changes texts in place instead of rebuilding, so no node is removed and the selection and open
// files are left alone.
void MacroFolderPage::ShowMacroNames() {
  uikit::CTreeViewUI* tree = Tree();
  if (tree == nullptr) return;
  const MacroFolderStore store = Store().Copy();
  for (int row = 0; row < tree->GetCount(); ++row) {
    uikit::CTreeNodeUI* fileNode = tree->GetNodeAt(row);
    if (fileNode == nullptr || fileNode->GetTreeLevel() != 0) continue;
    const auto it = store.find(KeyOfFileNode(fileNode));
    if (it == store.end()) continue;
    // Tree and store may differ in length for a moment. With 3 nodes and 2 macros only the first 2
    // nodes are renamed, and neither side is read past its end.
    const int count = std::min(fileNode->GetCountChild(), static_cast<int>(it->second.size()));
    for (int i = 0; i < count; ++i) {
      const MacroItemPtr& item = it->second[static_cast<size_t>(i)];
      if (item) fileNode->GetChildNode(i)->SetItemText(MacroShownName(*item));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications

void MacroFolderPage::OnNameListSelect(uikit::TNotifyUI&) {
  // A recording shows its own rows until it stops; a file node leaves the step list as it is.
  if (RecordState() != 0) return;
  if (std::optional<macro::MacroRef> ref = SelectedMacro()) DecodeMacroSteps(*ref);
}

// True means the notification is dealt with. An expander notification counts as dealt with even
// when the guard makes the page ignore it. One without a sender, as StoreRandomDelay sends, is not
// handled here.
bool MacroFolderPage::NotifyPage(uikit::TNotifyUI& msg) {
  uikit::CControlUI* sender = msg.pSender;
  if (sender == nullptr) return false;
  auto typeIs = [&](std::u16string_view t) { return uikit::EqualsNoCase(msg.sType, t); };
  if (typeIs(kUpdateMacroName)) {
    if (IsOwn(sender, u"Marco_Info_list") && !treeUpdateGuard_) {
      RebuildMacroTreeKeepingFile(static_cast<int>(msg.wParam));
    }
    return true;
  }
  if (folderTraits_.randomDelay) {
    if (typeIs(u"selectchanged") && IsOwn(sender, u"random_time_check")) {
      OnRandomDelaySwitched(sender);
      return true;
    }
    if (typeIs(u"textchanged") && IsOwn(sender, u"random_time_edit")) {
      OnRandomDelayTyped(sender);
      return true;
    }
  }
  return false;
}

void MacroFolderPage::AddRecordedInput(const macro::RecordedInput& input) {
  if (folderTraits_.traceRecordedButtons && input.kind == macro::RecordedInput::kButton) {
    platform::Trace(GetMouseStepName(input.value) + (input.press ? u"-----down+\n" : u"-----up+\n"));
  }
  // The trace above is an extra; the input goes on to the base page in each case, or it would be
  // missing from the recording.
  MacroPage::AddRecordedInput(input);
}

// ---------------------------------------------------------------------------------------------
// The T530's random macro delay

void MacroFolderPage::ShowRandomDelay() {
  const int value = DeviceSettings_T530.Copy().RandomTime;
  if (auto* box = FindAs<uikit::COptionUI>(u"random_time_check")) box->Selected(value != 0, false);
  if (uikit::CControlUI* edit = Find(u"random_time_edit")) {
    edit->SetEnabled(value != 0);
    edit->SetText(macro::NumberText(value));
  }
}

void MacroFolderPage::StoreRandomDelay(int value) {
  // The lock ends with this statement, before the notification goes out, so a receiver finds the
  // new value stored and the settings unlocked.
  DeviceSettings_T530.Lock()->RandomTime = value;
  if (m_pManager != nullptr) {
    m_pManager->SendNotify(nullptr, std::u16string(DeviceNotifyNames::Write[ModelIndex(DeviceModel::T530)]), 0,
                           kRandomDelayWriteKind, true);
  }
}

void MacroFolderPage::OnRandomDelaySwitched(uikit::CControlUI* box) {
  auto* option = dynamic_cast<uikit::COptionUI*>(box);
  if (option == nullptr) return;
  // The earlier number is not remembered: switching off at 50 and on again gives 10.
  const int value = option->IsSelected() ? kRandomDelayOn : 0;
  if (uikit::CControlUI* edit = Find(u"random_time_edit")) {
    edit->SetEnabled(value != 0);
    edit->SetText(macro::NumberText(value));
  }
  StoreRandomDelay(value);
}

// Keeps a typed delay within 1 to 255: 300 becomes 255 and 0 becomes 1. As 0 means off, typing
// cannot switch the delay off; only the box does. The text is rewritten only when the number was
// out of range, so a valid entry is not disturbed while the user types.
void MacroFolderPage::OnRandomDelayTyped(uikit::CControlUI* edit) {
  int value = macro::ParseNumber(edit->GetText());
  if (value > kRandomDelayMax) {
    value = kRandomDelayMax;
    edit->SetText(macro::NumberText(value));
  } else if (value < 1) {
    value = 1;
    edit->SetText(macro::NumberText(value));
  }
  StoreRandomDelay(value);
}

}  // namespace macrolib
