// The folder page's commands on the shape of the library: a new file, a new macro, renaming and
// deleting the selected file or macro. Each brings the model's macro folder up to date at once.

#include <mutex>

#include "app/files/file_io.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "macro/value_dialog.h"
#include "macrolib/folder_page.h"

namespace macrolib {

namespace {

constexpr std::u16string_view kHex = u".hex";
// A file of that name is already in the macro folder (one the store does not hold, or one that
// differs from a store file only in case on a file system that does not tell case apart).
constexpr std::u16string_view kFileExistsText = u"*876";
constexpr std::u16string_view kRenameFailedText = u"*878";
constexpr std::u16string_view kDeleteFailedText = u"*879";
// New Macro with no file to put it in, and with files but none selected.
constexpr std::u16string_view kMakeFileFirstText = u"*629";
constexpr std::u16string_view kSelectFileFirstText = u"*630";

}  // namespace

bool MacroFolderPage::MayAddMacrosTo(const std::u16string& key, std::size_t adding) {
  const MacroAppend check =
      CheckMacroAppend(MacroDataPath(folderTraits_.subFolder, key), ListOf(key).value_or(MacroList{}).size(), adding,
                       traits_.dataBytes, traits_.nameBytes);
  if (check == MacroAppend::kAllowed) return true;
  ShowText(MacroAppendRefusalText(check));
  return false;
}

bool MacroFolderPage::MayChangeMacrosOf(const std::u16string& key) {
  const MacroAppend check = CheckMacroEdit(MacroDataPath(folderTraits_.subFolder, key));
  if (check == MacroAppend::kAllowed) return true;
  ShowText(MacroAppendRefusalText(check));
  return false;
}

void MacroFolderPage::OnNewFile() {
  std::u16string typed;
  if (!NewDialog(macro::kModeNewFileName)->ShowTextDialog(typed)) return;
  const std::optional<std::u16string> taken = TakeFileName(typed);
  if (!taken) return;
  const std::u16string& name = *taken;
  if (IsMacroFileNameInStore(name, Store().Copy())) {
    ShowText(kFileExistsText);
    return;
  }
  const std::u16string key = name + std::u16string(kHex);
  // A new file never takes the place of a file on disk.
  const std::optional<std::filesystem::path> path = MacroDataPath(folderTraits_.subFolder, key);
  if (!path) return;
  // The folder as the program has saved it.
  macro_file_writer::Flush();
  if (app::PathExists(*path)) {
    ShowText(kFileExistsText);
    return;
  }
  SetEditContainerEnabled(false);
  std::u16string fileStyle, macroStyle;
  TakeNodeStyles(fileStyle, macroStyle);
  AddFileNode(key, fileStyle);
  Store().Lock()->emplace(key, MacroList{});
  SaveFolderFile(key);
  SetEditContainerEnabled(true);
}

void MacroFolderPage::OnNewMacro() {
  const std::optional<TreeSelection> target = Selection();
  if (!target) {
    // A macro goes into a file: with none, the user is told to make one; with files, to pick one.
    ShowText(Store().Lock()->empty() ? kMakeFileFirstText : kSelectFileFirstText);
    return;
  }
  // A file that is full, or that could not be read whole, takes no new macro: said before anything is asked.
  if (!MayAddMacrosTo(target->fileKey, 1)) {
    SetEditContainerEnabled(true);
    return;
  }
  std::u16string typed;
  if (!NewDialog(macro::kModeNewName)->ShowTextDialog(typed)) {
    SetEditContainerEnabled(true);
    return;
  }
  const std::optional<std::u16string> taken = TakeMacroName(typed);
  if (!taken) return;
  const std::u16string& name = *taken;
  if (IsMacroNameInStore(name, Store().Copy())) {
    ShowNameTaken();
    return;
  }
  SetEditContainerEnabled(false);
  const std::optional<TreeSelection> sel = Selection();
  bool added = false;
  if (sel) {
    auto store = Store().Lock();
    if (const auto it = store->find(sel->fileKey); it != store->end()) {
      it->second.push_back(MakeMacroItem(name, traits_.newMacroData));
      added = true;
    }
  }
  if (!added) {
    SetEditContainerEnabled(true);
    return;
  }
  std::u16string fileStyle, macroStyle;
  TakeNodeStyles(fileStyle, macroStyle);
  AddMacroNode(sel->fileNode, name, macroStyle);
  RebuildMacroTreeKeepingFile(sel->row);
  SaveFolderFile(sel->fileKey);
  SetEditContainerEnabled(true);
}

void MacroFolderPage::OnRenameItem() {
  // A macro of a file kept as it is keeps its name (the file itself may be renamed).
  if (const std::optional<TreeSelection> first = Selection();
      first && first->macroIndex >= 0 && !MayChangeMacrosOf(first->fileKey)) {
    return;
  }
  std::u16string typed;
  if (!NewDialog(macro::kModeRename)->ShowTextDialog(typed)) return;
  const std::optional<TreeSelection> sel = Selection();
  if (!sel) return;
  // A file takes a file name, a macro a macro name; a refused name is told.
  const bool file = sel->macroIndex < 0;
  const std::optional<std::u16string> taken = file ? TakeFileName(typed) : TakeMacroName(typed);
  if (!taken) return;
  const std::u16string& name = *taken;
  if (file ? IsMacroFileNameInStore(name, Store().Copy()) : IsMacroNameInStore(name, Store().Copy())) {
    if (file) {
      ShowText(kFileExistsText);
    } else {
      ShowNameTaken();
    }
    return;
  }
  SetEditContainerEnabled(false);
  if (file) {
    // A file: a new key in the store and a new name on disk, or, when the disk refuses, neither.
    const std::u16string newKey = name + std::u16string(kHex);
    const std::optional<std::filesystem::path> from = MacroDataPath(folderTraits_.subFolder, sel->fileKey);
    const std::optional<std::filesystem::path> to = MacroDataPath(folderTraits_.subFolder, newKey);
    // The folder as the program has saved it: a file whose first save still waits is on disk.
    macro_file_writer::Flush();
    if (!to || app::PathExists(*to)) {
      ShowText(kFileExistsText);
      SetEditContainerEnabled(true);
      return;
    }
    {
      auto store = Store().Lock();
      auto it = store->find(sel->fileKey);
      if (it == store->end()) {
        SetEditContainerEnabled(true);
        return;
      }
      MacroList list = std::move(it->second);
      store->erase(it);
      store->emplace(newKey, std::move(list));
    }
    sel->fileNode->SetItemText(FileNodeText(newKey));
    sel->fileNode->SetUserData(newKey);
    // A file that is not on disk (its first write failed) is written under its new name.
    const bool renamed = from && app::PathExists(*from) ? RenameMacroFile(sel->fileKey, newKey, folderTraits_.subFolder)
                                                        : WriteFolderFile(newKey);
    if (!renamed) {
      {
        auto store = Store().Lock();
        if (auto it = store->find(newKey); it != store->end()) {
          MacroList list = std::move(it->second);
          store->erase(it);
          store->emplace(sel->fileKey, std::move(list));
        }
      }
      sel->fileNode->SetItemText(FileNodeText(sel->fileKey));
      sel->fileNode->SetUserData(sel->fileKey);
      ShowText(kRenameFailedText);
    }
  } else {
    bool renamed = false;
    {
      auto store = Store().Lock();
      const auto it = store->find(sel->fileKey);
      if (it != store->end() && static_cast<size_t>(sel->macroIndex) < it->second.size() &&
          it->second[static_cast<size_t>(sel->macroIndex)]) {
        it->second[static_cast<size_t>(sel->macroIndex)]->name = name;
        renamed = true;
      }
    }
    if (renamed) {
      ShowMacroNames();
      SaveFolderFile(sel->fileKey);
    }
  }
  SetEditContainerEnabled(true);
}

void MacroFolderPage::OnDeleteItem() {
  // A macro of a file kept as it is stays (the file itself may be deleted).
  if (const std::optional<TreeSelection> first = Selection();
      first && first->macroIndex >= 0 && !MayChangeMacrosOf(first->fileKey)) {
    return;
  }
  std::u16string ignored;
  if (!NewDialog(macro::kModeConfirm)->ShowTextDialog(ignored)) return;
  SetEditContainerEnabled(false);
  const std::optional<TreeSelection> sel = Selection();
  uikit::CTreeViewUI* tree = Tree();
  if (!sel || tree == nullptr) {
    SetEditContainerEnabled(true);
    return;
  }
  if (sel->macroIndex < 0) {
    // A file: gone from disk first; one that cannot be deleted stays, in the tree too.
    const std::optional<std::filesystem::path> path = MacroDataPath(folderTraits_.subFolder, sel->fileKey);
    macro_file_writer::Flush();
    if (path && app::PathExists(*path) && !DeleteMacroFile(sel->fileKey, folderTraits_.subFolder)) {
      ShowText(kDeleteFailedText);
      SetEditContainerEnabled(true);
      return;
    }
    Store().Lock()->erase(sel->fileKey);
    tree->Remove(sel->fileNode);
  } else {
    bool removed = false;
    {
      auto store = Store().Lock();
      const auto it = store->find(sel->fileKey);
      if (it != store->end() && static_cast<size_t>(sel->macroIndex) < it->second.size()) {
        it->second.erase(it->second.begin() + sel->macroIndex);
        removed = true;
      }
    }
    if (removed) {
      sel->fileNode->RemoveChildNode(sel->node);
      SaveFolderFile(sel->fileKey);
    }
  }
  if (macro::MarcoListUI* steps = StepList()) steps->RemoveAll();
  SetEditContainerEnabled(true);
}

}  // namespace macrolib
