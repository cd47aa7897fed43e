/*
 * Runs the macro page that keeps a model's macros in one flat list: it shows their names and adds,
 * renames, deletes, imports and exports them. Row i of the name list stands for item i of the
 * shared store, and the handlers keep the two in step. A handler that changes the list first
 * checks that the macro file allows it, then asks the user, changes the store under its lock,
 * updates the rows and saves the whole list. No lock is held while a dialog is open, so the
 * selection is looked up after the dialog closes. A factory at the end picks the page class of a
 * model.
 */
#include "macro/file_page.h"

#include <filesystem>
#include <string>

#include "app/files/file_dialogs.h"
#include "app/files/file_io.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "macro/value_dialog.h"
#include "platform/trace.h"
#include "uikit/dialogbuilder.h"
#include "uikit/list.h"

namespace macro {

namespace {

// The text shown when an import finds no macro in the chosen file.
constexpr char16_t kNoMacroInFileText[] = u"*622";

}  // namespace

MacroFilePage::MacroFilePage(const MacroModelTraits& traits, uikit::HWND owner) : MacroPage(traits, owner, false) {}

Guarded<MacroList>& MacroFilePage::List() const { return MacroFileListOf(traits_.model); }

void MacroFilePage::DoInit() {
  if (m_pManager == nullptr) return;
  JoinWindow();
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* root = builder.Create(traits_.pageLayout, this, m_pManager)) Add(root);
  ShowOptionState();
  // The names go into a list control that comes with the layout, so the layout has to be added
  // first.
  FillMacroNameList();
}

void MacroFilePage::FillMacroNameList() {
  auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list");
  if (names == nullptr) return;
  names->RemoveAll();
  // The loop works on a copy, so the store is not locked while controls are built. An empty item
  // still gets a row, with no text, because skipping it would shift the rows after it away from
  // their store index.
  for (const MacroItemPtr& item : List().Copy()) {
    auto* row = new uikit::CListLabelElementUI();
    row->SetResourceText(false);
    row->SetText(item ? MacroShownName(*item) : std::u16string());
    names->Add(row);
  }
}

// Rewrites the texts of the rows in place instead of rebuilding them as FillMacroNameList does, so
// no row is added or removed. It relies on the rows being in store order.
void MacroFilePage::ShowMacroNames() {
  auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list");
  if (names == nullptr) return;
  const MacroList list = List().Copy();
  for (size_t i = 0; i < list.size(); ++i) {
    uikit::CControlUI* row = names->GetItemAt(static_cast<int>(i));
    if (row != nullptr && list[i]) row->SetText(MacroShownName(*list[i]));
  }
}

int MacroFilePage::SelectedRow() const {
  auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list");
  return names != nullptr ? names->GetCurSel() : -1;
}

// Turns the selected row into a reference that holds both the item and its index. The row may lie
// past the end if the list shrank meanwhile, so it is checked under the lock. Keeping the item
// itself lets StillStored find it again after the list has changed.
std::optional<MacroRef> MacroFilePage::SelectedMacro() const {
  const int row = SelectedRow();
  if (row < 0) return std::nullopt;
  auto list = List().Lock();
  if (static_cast<size_t>(row) >= list->size() || !(*list)[static_cast<size_t>(row)]) return std::nullopt;
  return MacroRef{(*list)[static_cast<size_t>(row)], row, u""};
}

// Looks for the same item object, not for its name, and corrects the index when the item has
// moved. When it returns false the index is left as it was.
bool MacroFilePage::StillStored(MacroRef& ref) const {
  auto list = List().Lock();
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i] == ref.item) {
      ref.index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// The argument is ignored because the model's macros share one file: saving any of them writes the
// whole list.
bool MacroFilePage::SaveMacroFileOf(const MacroRef&) {
  // The copied list shares its items with the store, so the lock must also cover the snapshot;
  // otherwise a rename could change an item while it is being read. Queuing under the same lock
  // keeps saves in the order their snapshots were taken.
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
  const MacroList list = List().Copy();
  return QueueSave(SnapshotMacroFile(list, traits_.macroListFile, true, u"\\", traits_.dataBytes, traits_.nameBytes));
}

bool MacroFilePage::SaveModelFile() {
  // An empty reference will do, since SaveMacroFileOf does not look at it.
  if (SaveMacroFileOf(MacroRef{})) return true;
  ShowSaveFailure();
  return false;
}

void MacroFilePage::OnNameListSelect(uikit::TNotifyUI&) {
  // A recording shows its own rows until it stops, whatever the list selects meanwhile.
  if (RecordState() != 0) return;
  // With no macro selected, the step list keeps what it shows.
  if (std::optional<MacroRef> ref = SelectedMacro()) DecodeMacroSteps(*ref);
}

// Returns no name when the dialog is cancelled, the typed name is not accepted, or the name is
// already in the list. Callers need not tell these apart: they stop without changing anything.
std::optional<std::u16string> MacroFilePage::AskFreeMacroName(int mode) {
  std::u16string typed;
  if (!NewDialog(mode)->ShowTextDialog(typed)) return std::nullopt;
  std::optional<std::u16string> name = TakeMacroName(typed);
  if (!name) return std::nullopt;
  if (IsMacroNameInList(*name, List().Copy())) {
    ShowNameTaken();
    return std::nullopt;
  }
  return name;
}

// `count` is the number of macros that stay and `adding` the number that come. A new macro beside
// five others is checked as 5 and 1; a file of 12 that replaces the list is checked as 0 and 12. A
// refusal is shown here, so callers just return.
bool MacroFilePage::MayAddMacros(std::size_t count, std::size_t adding) {
  const MacroAppend check = CheckMacroAppend(MacroDataPath(u"\\", traits_.macroListFile), count, adding,
                                             traits_.dataBytes, traits_.nameBytes);
  if (check == MacroAppend::kAllowed) return true;
  ShowText(MacroAppendRefusalText(check));
  return false;
}

bool MacroFilePage::MayChangeMacros() {
  const MacroAppend check = CheckMacroEdit(MacroDataPath(u"\\", traits_.macroListFile));
  if (check == MacroAppend::kAllowed) return true;
  ShowText(MacroAppendRefusalText(check));
  return false;
}

void MacroFilePage::OnNewMacro() {
  // Checked before the dialog opens, so that the user does not type a name for a macro that cannot
  // be added.
  if (!MayAddMacros(List().Copy().size(), 1)) return;
  const std::optional<std::u16string> taken = AskFreeMacroName(kModeNewName);
  if (!taken) return;
  const std::u16string& name = *taken;
  SetEditContainerEnabled(false);
  // The lock taken here ends with the statement, so it is free again before the controls are
  // touched and the list is saved.
  List().Lock()->push_back(MakeMacroItem(name, traits_.newMacroData));
  // The macro went to the end of the store, so one row at the end keeps rows and items aligned
  // without a refill.
  if (auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list")) {
    auto* row = new uikit::CListLabelElementUI();
    row->SetResourceText(false);
    row->SetText(name);
    names->Add(row);
  }
  SetEditContainerEnabled(true);
  SaveModelFile();
}

void MacroFilePage::OnRenameMacro() {
  if (!MayChangeMacros()) return;
  const std::optional<std::u16string> taken = AskFreeMacroName(kModeRename);
  if (!taken) return;
  const std::u16string& name = *taken;
  SetEditContainerEnabled(false);
  std::optional<MacroRef> ref = SelectedMacro();
  if (ref) {
    {
      // SaveMacroFileOf reads the items under this same lock, so a name must not change outside
      // it.
      std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
      ref->item->name = name;
    }
    if (auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list")) {
      if (uikit::CControlUI* row = names->GetItemAt(ref->index)) row->SetText(MacroShownName(*ref->item));
    }
  }
  SetEditContainerEnabled(true);
  // Without a selected macro nothing was renamed, so there is nothing to save.
  if (ref) SaveModelFile();
}

void MacroFilePage::OnDeleteMacro() {
  if (!MayChangeMacros()) return;
  std::u16string ignored;
  if (!NewDialog(kModeConfirm)->ShowTextDialog(ignored)) return;
  SetEditContainerEnabled(false);
  std::optional<MacroRef> ref = SelectedMacro();
  if (ref) {
    {
      auto list = List().Lock();
      // StillStored refreshes the index right before the erase, and the outer lock keeps the list
      // from changing between the two. It locks the list a second time on the same thread, so the
      // lock has to be recursive.
      if (StillStored(*ref)) list->erase(list->begin() + ref->index);
    }
    // No macro is selected afterwards, and the step list shows none.
    if (auto* names = FindAs<uikit::CListUI>(u"Marco_Info_list")) {
      names->RemoveAt(ref->index);
      names->SelectItem(-1, false);
    }
  }
  if (MarcoListUI* steps = StepList()) steps->RemoveAll();
  SetEditContainerEnabled(true);
  if (ref) SaveModelFile();
}

// Writes the whole list to a path the user picks; the store is not changed. An empty path means
// that no file was chosen.
void MacroFilePage::OnExportFile() {
  const std::u16string path = ShowSaveFileDialog(kHexFileFilter);
  if (path.empty()) return;
  const MacroList list = List().Copy();
  if (!SaveMacroFile(list, path, false, u"\\", traits_.dataBytes, traits_.nameBytes)) ShowSaveFailure();
}

void MacroFilePage::OnExportMacro() {
  const std::u16string path = ShowSaveFileDialog(kHexFileFilter);
  if (path.empty()) return;
  std::optional<MacroRef> ref = SelectedMacro();
  if (!ref) return;
  MacroItem copy;
  {
    // The item is copied under the lock, so that the file is written without holding it and from
    // bytes that a later edit cannot change halfway.
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
    copy = *ref->item;
  }
  if (!ExportMacroItem(&copy, traits_.dataBytes, traits_.nameBytes, path)) ShowSaveFailure();
}

void MacroFilePage::OnImportFile() {
  // The file's macros would take the place of the list's.
  if (!MayChangeMacros()) return;
  const std::u16string path = ShowOpenFileDialog(kHexFileFilter);
  if (path.empty()) return;
  // The file's macros replace the list: a file without any (a wrong choice) would empty it, and
  // of one longer than the readers take only the first records would come.
  // A file refused leaves the list as it was, and the user hears why.
  const ChosenMacroFile chosen = CheckChosenMacroFile(path, traits_.model);
  // An empty refusal means the file was read and holds at least one macro, so the count used below
  // is not 0.
  if (const std::u16string_view refusal = chosen.Refusal(); !refusal.empty()) {
    ShowText(refusal);
    return;
  }
  // The file's macros take the place of the list's.
  if (!MayAddMacros(0, chosen.namedMacros)) return;
  // The file may have gone, or lost its read rights, since it was looked at: the list stays.
  if (!DataFileManager::GetInstance()->LoadMacroFile(traits_.model, path, true)) {
    ShowText(kMacroFileUnreadableText);
    return;
  }
  // The load has replaced the store's list, so the rows are built anew from it before the model's
  // own file is saved.
  FillMacroNameList();
  SaveModelFile();
}

void MacroFilePage::OnImportMacro() {
  if (!MayAddMacros(List().Copy().size(), 1)) return;
  const std::u16string path = ShowOpenFileDialog(kHexFileFilter);
  if (path.empty()) return;
  bool imported = false;
  {
    // ImportMacroItem adds to the store's list directly, so the lock is held for the whole import.
    // It ends with this block, before the rows are refilled.
    auto list = List().Lock();
    imported = ImportMacroItem(path, *list, traits_.dataBytes, traits_.nameBytes, traits_.importTrimMode);
  }
  FillMacroNameList();
  if (imported) {
    SaveModelFile();
    return;
  }
  // Nothing was taken: a file that cannot be read is told apart from one too short for a macro.
  ShowText(app::ReadFileHead(app::ToPath(path), 1).Read() ? kNoMacroInFileText : kMacroFileUnreadableText);
}

// The outcome is looked at before the count, because a file that was not read has no count to
// judge by. An empty result means the file may be imported.
std::u16string_view ChosenMacroFile::Refusal() const {
  switch (outcome) {
    case Outcome::kTooLarge:
      return kMacroFileTooLargeText;
    case Outcome::kUnreadable:
      return kMacroFileUnreadableText;
    case Outcome::kRead:
      break;
  }
  return namedMacros == 0 ? std::u16string_view(kNoMacroInFileText) : std::u16string_view();
}

ChosenMacroFile CheckChosenMacroFile(std::u16string_view path, DeviceModel model) {
  // The chosen file may be one of the program's own macro files: read it as the program saved it.
  macro_file_writer::Flush();
  const std::filesystem::path file = app::ToPath(path);
  const app::FileHead head = app::ReadFileHead(file, kMacroFileReadLimit);
  ChosenMacroFile chosen;
  switch (head.outcome) {
    case app::FileHead::Outcome::Whole:
      chosen.outcome = ChosenMacroFile::Outcome::kRead;
      // The records are decoded in the model's own format just to count them; the decoded macros
      // are dropped, and LoadMacroFile reads the file again.
      chosen.namedMacros = DecodeMacroRecords(head.bytes, MacroFormatOf(model)).size();
      break;
    case app::FileHead::Outcome::Larger:
      platform::Trace("macro import: " + file.string() + " is larger than " + std::to_string(kMacroFileReadLimit) +
                      " bytes; not imported");
      chosen.outcome = ChosenMacroFile::Outcome::kTooLarge;
      break;
    // Both cases keep the values a new ChosenMacroFile starts with.
    case app::FileHead::Outcome::Missing:
    case app::FileHead::Outcome::Unreadable:
      break;
  }
  return chosen;
}

// ---- the model classes ----

#define HALBERD_MARCO_FILE_PAGE_DEFINE(Model)                              \
  MarcoMangerFile_##Model* MarcoMangerFile_##Model::s_pInstance = nullptr; \
  MarcoMangerFile_##Model::MarcoMangerFile_##Model(uikit::HWND owner)      \
      : MacroFilePage(MacroTraitsOf(DeviceModel::Model), owner) {          \
    s_pInstance = this;                                                    \
  }                                                                        \
  MarcoMangerFile_##Model::~MarcoMangerFile_##Model() {                    \
    if (s_pInstance == this) s_pInstance = nullptr;                        \
  }
// Each use defines a page class's constructor, destructor and instance pointer. The newest page
// takes the pointer, and a destructor clears it only if it still points to that page. If page B is
// made before page A is destroyed, the pointer stays on B.
HALBERD_MARCO_FILE_PAGE_DEFINE(R8X)
HALBERD_MARCO_FILE_PAGE_DEFINE(R8X_Driver)
HALBERD_MARCO_FILE_PAGE_DEFINE(T402)
HALBERD_MARCO_FILE_PAGE_DEFINE(T417)
HALBERD_MARCO_FILE_PAGE_DEFINE(T530)
#undef HALBERD_MARCO_FILE_PAGE_DEFINE

MacroFilePage* CreateMacroFilePage(DeviceModel model, uikit::HWND owner) {
  // K27 shares the T402 page, as does any value not listed. The page is created with `new` and
  // handed to the caller.
  switch (model) {
    case DeviceModel::R8X:
      return new MarcoMangerFile_R8X(owner);
    case DeviceModel::R8X_Driver:
      return new MarcoMangerFile_R8X_Driver(owner);
    case DeviceModel::T417:
      return new MarcoMangerFile_T417(owner);
    case DeviceModel::T530:
      return new MarcoMangerFile_T530(owner);
    case DeviceModel::T402:
    case DeviceModel::K27:
      break;
  }
  return new MarcoMangerFile_T402(owner);
}

}  // namespace macro
