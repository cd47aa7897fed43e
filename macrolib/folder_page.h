#pragma once
// The folder-style macro page of a mouse: the model's macro library (MacroFolderStore_<model>), the
// macro files of its macro folder, shown as a tree of two levels: one file node per file (its name
// without ".hex") and under it one macro node per macro of the file, in file order. Beside the tree
// the step list shows the steps of the selected macro; recording, step editing and the options are
// the macro editor's (macro::MacroPage).
//
// Files and macros are created, renamed, deleted, exported and imported from the tree's context
// menu and the page's buttons. A changed file is handed at once to the background writer (atomic
// writes; a failed write is shown when the writer reports it); renames and deletions happen at once,
// after the writes already handed over (a failed rename or deletion is shown). Typed file names are refused when no
// file could hold them, typed macro names only when empty or holding control characters; a refused name is told.
// A file node keeps its store key, so a file whose name holds ".hex" before its end is still found.
//
// The tree is rebuilt whole from the store with every file collapsed at initialisation and after an
// import. The first expand or collapse of a file after such a rebuild rebuilds the tree again with
// only that file expanded; later ones expand and collapse files as a plain tree.
//
// The T530 page also answers the random macro delay of the mouse ("random_time_check_T530",
// "random_time_edit_T530"), which its layout carries: each change is stored and asks for write
// kind 13.

#include <optional>
#include <string>

#include "app/stores/guarded.h"
#include "macro/macro_page.h"
#include "macrolib/folder_traits.h"
#include "uikit/treeview.h"

namespace macrolib {

class MacroFolderPage : public macro::MacroPage {
 public:
  MacroFolderPage(const FolderPageTraits& traits, uikit::HWND owner);

  void DoInit() override;

  const FolderPageTraits& FolderTraits() const { return folderTraits_; }

  // ---- the tree ----
  uikit::CTreeViewUI* Tree() const;
  // Rebuilds the tree from the store with every file collapsed; no row is selected and the step
  // list is empty afterwards.
  void RebuildMacroTree();
  // Rebuilds the tree with every file collapsed but the one whose file node is at `row`. Does
  // nothing while TreeUpdateGuard is set or when `row` holds a macro node.
  void RebuildMacroTreeKeepingFile(int row);
  bool TreeUpdateGuard() const { return treeUpdateGuard_; }
  // The text of a file node: the store key with every ".hex" removed.
  static std::u16string FileNodeText(std::u16string_view key);
  // The store key a file node stands for.
  static std::u16string KeyOfFileNode(const uikit::CTreeNodeUI* node);

  // The tree's selected row, its file and, for a macro node, the macro's position in its file.
  struct TreeSelection {
    uikit::CTreeNodeUI* node = nullptr;
    uikit::CTreeNodeUI* fileNode = nullptr;
    int row = -1;
    std::u16string fileKey;
    int macroIndex = -1;  // row - file row - 1; -1 when a file node is selected
  };
  std::optional<TreeSelection> Selection() const;

  // ---- files and macros ----
  void OnNewFile();
  void OnNewMacro();
  void OnRenameItem();
  void OnDeleteItem();
  void OnExportFile();
  void OnImportFile();
  void OnExportMacro();
  void OnImportMacro();

  // A typed file name the page takes: cut to the model's name length; nullopt, with the reason
  // shown, when no file of the macro folder could have it (empty, a path separator, "..", a control
  // character, < > : " | ? *). Macro names are taken by TakeMacroName, which refuses far less.
  std::optional<std::u16string> TakeFileName(const std::u16string& typed);

  // Shows every macro node's name again (a damaged macro with its mark, in the current language).
  void ShowMacroNames() override;

  // ---- the macro the step commands act on ----
  std::optional<macro::MacroRef> SelectedMacro() const override;
  bool StillStored(macro::MacroRef& ref) const override;
  bool SaveMacroFileOf(const macro::MacroRef& ref) override;

  // ---- the T530's random macro delay ----
  // Shows DeviceSettings_T530's random delay on the two controls without a notification: 0 as the
  // box cleared and the edit disabled, else the box selected and the value in the enabled edit.
  void ShowRandomDelay();

 protected:
  void OnNameNew() override { OnNewMacro(); }
  void OnNameChangeName() override { OnRenameItem(); }
  void OnNameNewFile() override { OnNewFile(); }
  void OnNameDelete() override { OnDeleteItem(); }
  void OnNameExport() override { OnExportFile(); }
  void OnNameImport() override { OnImportFile(); }
  void OnNameExportSingle() override { OnExportMacro(); }
  void OnNameImportSingle() override { OnImportMacro(); }
  void OnNameListSelect(uikit::TNotifyUI& msg) override;
  bool NotifyPage(uikit::TNotifyUI& msg) override;
  bool LanguageModifierNames() const override { return folderTraits_.languageModifierNames; }
  void AddRecordedInput(const macro::RecordedInput& input) override;

 private:
  Guarded<MacroFolderStore>& Store() const;
  // The list under `key`, copied; nullopt when the store has no such key (nothing is added).
  std::optional<MacroList> ListOf(const std::u16string& key) const;
  // The file of the store's list under `key` in the macro folder, taken now; nullopt when the key
  // is gone or refused.
  std::optional<MacroFileSnapshot> FolderFileSnapshot(const std::u16string& key) const;
  // Writes that file now, after the saves already handed over; false when it could not be written
  // (or the key is gone).
  bool WriteFolderFile(const std::u16string& key);
  // Hands that file to the background writer, showing a save refused at once.
  bool SaveFolderFile(const std::u16string& key);
  // Whether the file under `key` may take `adding` more macros: not when it would pass what a file
  // holds, nor when it could not be read whole (it is kept as it is). A refusal is told.
  bool MayAddMacrosTo(const std::u16string& key, std::size_t adding);
  // Whether the macros of the file under `key` may be renamed or deleted: not when it could not be
  // read whole. A refusal is told.
  bool MayChangeMacrosOf(const std::u16string& key);

  // Node making.
  void TakeNodeStyles(std::u16string& fileStyle, std::u16string& macroStyle) const;
  uikit::CTreeNodeUI* NewNode(const std::u16string& text, const std::u16string& folderAttr) const;
  uikit::CTreeNodeUI* AddFileNode(const std::u16string& key, const std::u16string& fileStyle);
  uikit::CTreeNodeUI* AddMacroNode(uikit::CTreeNodeUI* fileNode, const std::u16string& name,
                                   const std::u16string& macroStyle);
  // Fills the emptied tree from the store; returns the file node of `keepKey` (or null).
  uikit::CTreeNodeUI* FillTree(const std::u16string* keepKey);

  void OnRandomDelaySwitched(uikit::CControlUI* box);
  void OnRandomDelayTyped(uikit::CControlUI* edit);
  void StoreRandomDelay(int value);

  const FolderPageTraits& folderTraits_;
  bool treeUpdateGuard_ = false;
  uikit::DWORD itemTextColor_ = 0;
  uikit::DWORD selectedTextColor_ = 0;
  uikit::DWORD hotTextColor_ = 0;
  // The R8X page's copies of the two default attribute lists.
  std::u16string fileStyle_;
  std::u16string macroStyle_;
};

}  // namespace macrolib
