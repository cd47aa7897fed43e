// The folder page's import and export of whole macro files and of single macros ("Hex File").
// Every command asks for the path first and looks at the tree's selection only then, but what would
// refuse any macro joining the selected file is said before the chooser opens. A chosen
// file is read with a bound: one larger than a macro file can be is refused, never read whole.

#include <mutex>

#include "app/files/file_dialogs.h"
#include "app/files/file_io.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "macrolib/folder_page.h"
#include "platform/files.h"
#include "platform/trace.h"

namespace macrolib {

namespace {

// The most a reader of macro files takes of one file.
constexpr std::size_t kMacroFileReadBytes = 204800;

constexpr std::u16string_view kUnreadableText = u"*874";
constexpr std::u16string_view kTooLargeText = u"*875";
constexpr std::u16string_view kUnusableNameText = u"*877";
constexpr std::u16string_view kNoMacroInFileText = u"*622";

// Reads at most kMacroFileReadBytes of the file the user chose. Empty when it was read, else the
// text that tells the user why not (too large, unreadable).
std::u16string_view ReadChosenFile(std::u16string_view path, std::vector<uint8_t>& bytes) {
  // The chosen file may be one of the program's own macro files: read it as the program saved it.
  macro_file_writer::Flush();
  bytes.assign(kMacroFileReadBytes, 0);
  const std::string file = app::ToPath(path).string();
  const platform::files::ReadResult result = platform::files::ReadFileInto(file, bytes);
  switch (result.status) {
    case platform::files::ReadStatus::Ok:
      bytes.resize(result.size);
      return {};
    case platform::files::ReadStatus::Truncated:
      platform::Trace("macro import: " + file + " is larger than " + std::to_string(kMacroFileReadBytes) +
                      " bytes; not imported");
      bytes.clear();
      return kTooLargeText;
    case platform::files::ReadStatus::NotFound:
    case platform::files::ReadStatus::NotRegularFile:
    case platform::files::ReadStatus::Failed:
      break;
  }
  platform::Trace("macro import: cannot read " + file);
  bytes.clear();
  return kUnreadableText;
}

}  // namespace

void MacroFolderPage::OnExportFile() {
  const std::u16string path = ShowSaveFileDialog(kHexFileFilter);
  if (path.empty()) return;
  const std::optional<TreeSelection> sel = Selection();
  if (!sel) return;
  const std::optional<MacroList> list = ListOf(sel->fileKey);
  if (!list) return;
  if (!SaveMacroFile(*list, path, false, u"\\", traits_.dataBytes, traits_.nameBytes)) ShowSaveFailure();
}

void MacroFolderPage::OnImportFile() {
  // With a macro selected the file's macros join that macro's file: one that takes none is said
  // before the chooser opens.
  if (const std::optional<TreeSelection> first = Selection();
      first && first->macroIndex >= 0 && !MayAddMacrosTo(first->fileKey, 1)) {
    return;
  }
  const std::u16string path = ShowOpenFileDialog(kHexFileFilter);
  if (path.empty()) return;
  // The file joins the library under its own name (its stem and ".hex"), or, with a macro
  // selected, its macros join that macro's file.
  std::u16string key;
  const std::optional<TreeSelection> sel = Selection();
  if (sel && sel->macroIndex >= 0) {
    key = sel->fileKey;
  } else {
    const std::u16string stem = app::FromPath(app::ToPath(path).stem());
    if (stem.empty() || !IsSafeFileName(stem)) {
      ShowText(kUnusableNameText);
      return;
    }
    key = stem + u".hex";
  }
  std::vector<uint8_t> bytes;
  if (const std::u16string_view failure = ReadChosenFile(path, bytes); !failure.empty()) {
    ShowText(failure);
    return;
  }
  const MacroList macros = DecodeMacroRecords(bytes, MacroFormatOf(folderTraits_.model));
  if (macros.empty()) {
    // A file without a named macro would join the library as an empty file: a wrong choice.
    ShowText(kNoMacroInFileText);
    return;
  }
  // The file joined must take them all and must have been read whole: else nothing changes.
  if (!MayAddMacrosTo(key, macros.size())) return;
  {
    auto store = Store().Lock();
    MacroList& list = (*store)[key];
    list.insert(list.end(), macros.begin(), macros.end());
  }
  RebuildMacroTree();
  SaveFolderFile(key);
}

void MacroFolderPage::OnExportMacro() {
  const std::u16string path = ShowSaveFileDialog(kHexFileFilter);
  if (path.empty()) return;
  const std::optional<macro::MacroRef> ref = SelectedMacro();
  if (!ref) return;
  MacroItem copy;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(folderTraits_.model));
    copy = *ref->item;
  }
  if (!ExportMacroItem(&copy, traits_.dataBytes, traits_.nameBytes, path)) ShowSaveFailure();
}

void MacroFolderPage::OnImportMacro() {
  // The selected file must take one more macro and must have been read whole, as for New Macro:
  // said before the chooser opens.
  if (const std::optional<TreeSelection> first = Selection(); first && !MayAddMacrosTo(first->fileKey, 1)) return;
  const std::u16string path = ShowOpenFileDialog(kHexFileFilter);
  if (path.empty()) return;
  const std::optional<TreeSelection> sel = Selection();
  if (!sel || !MayAddMacrosTo(sel->fileKey, 1)) return;
  std::vector<uint8_t> bytes;
  if (const std::u16string_view failure = ReadChosenFile(path, bytes); !failure.empty()) {
    ShowText(failure);
    return;
  }
  bool imported = false;
  {
    auto store = Store().Lock();
    const auto it = store->find(sel->fileKey);
    if (it == store->end()) return;
    // The first whole record alone; a shorter file adds nothing.
    imported = ImportMacroItem(path, it->second, traits_.dataBytes, traits_.nameBytes, traits_.importTrimMode);
  }
  if (!imported) {
    ShowText(kNoMacroInFileText);
    return;
  }
  RebuildMacroTree();
  SaveFolderFile(sel->fileKey);
}

}  // namespace macrolib
