#pragma once
// The file-style macro page of a mouse: the model's macros in one macro file under the macro data
// folder (MacroFileList_<model>), shown as a list of names, with the steps of the selected macro.
// New, rename, delete, export and import of one macro or of the whole list; every change is
// handed at once to the background writer, which replaces the model's file atomically, and a failed
// write is shown. Exports to a file the user chose are written at once.
//
// The device page makes it from its layout as "MacroSettingFilePage_<model>"; the model's button
// assignment dialog offers the same list.

#include <optional>
#include <string>

#include "app/stores/guarded.h"
#include "macro/macro_page.h"

namespace macro {

class MacroFilePage : public MacroPage {
 public:
  MacroFilePage(const MacroModelTraits& traits, uikit::HWND owner);

  void DoInit() override;

  // Rebuilds the name list from the model's macro list; no row is selected afterwards.
  void FillMacroNameList();
  // The commands on whole macros.
  void OnNewMacro();
  void OnRenameMacro();
  // Asks for a macro name in the dialog of `mode`; nullopt when cancelled, refused or taken (the
  // user is told why).
  std::optional<std::u16string> AskFreeMacroName(int mode);
  void OnDeleteMacro();
  void OnExportFile();
  void OnImportFile();
  void OnExportMacro();
  void OnImportMacro();

  // The macro selected in the name list.
  std::optional<MacroRef> SelectedMacro() const override;
  bool StillStored(MacroRef& ref) const override;
  bool SaveMacroFileOf(const MacroRef& ref) override;
  // Hands the whole list to the background writer for the model's file; shows a save refused at
  // once (a later failure is shown when the writer reports it). False when it was refused.
  bool SaveModelFile();

  // Shows each row's macro name again (a damaged macro with its mark, in the current language).
  void ShowMacroNames() override;

 protected:
  void OnNameNew() override { OnNewMacro(); }
  void OnNameChangeName() override { OnRenameMacro(); }
  void OnNameDelete() override { OnDeleteMacro(); }
  void OnNameExport() override { OnExportFile(); }
  void OnNameImport() override { OnImportFile(); }
  void OnNameExportSingle() override { OnExportMacro(); }
  void OnNameImportSingle() override { OnImportMacro(); }
  void OnNameListSelect(uikit::TNotifyUI& msg) override;

 private:
  Guarded<MacroList>& List() const;
  int SelectedRow() const;
  // Whether the model's file may take `adding` more macros beside `count`: not when it would pass
  // what the file holds, nor when the file could not be read (it is kept as it is). A refusal is
  // told, before anything is asked or changed.
  bool MayAddMacros(std::size_t count, std::size_t adding);
  // Whether the macros of the model's file may be renamed, deleted or replaced: not when the file
  // could not be read whole (it is kept as it is). A refusal is told before anything is asked.
  bool MayChangeMacros();
};

// What the macro file at `path`, chosen for an import that replaces a whole list, holds as `model`'s
// records, read as the loaders read it (at most kMacroFileReadLimit bytes). The import refuses a
// file longer than that (the loader would take only its first records) and one that holds no named
// macro (it would empty the list), and changes nothing then.
struct ChosenMacroFile {
  enum class Outcome {
    kRead,        // namedMacros holds the number of named records
    kTooLarge,    // longer than the readers take
    kUnreadable,  // missing, no regular file, or not readable
  };
  Outcome outcome = Outcome::kUnreadable;
  std::size_t namedMacros = 0;
  // The text that tells the user why the import is refused: too large (*875), unreadable (*874),
  // no named macro (*622); empty when the file may take the list's place.
  std::u16string_view Refusal() const;
};
ChosenMacroFile CheckChosenMacroFile(std::u16string_view path, DeviceModel model);
// The text that refuses a chosen file longer than the readers take.
inline constexpr char16_t kMacroFileTooLargeText[] = u"*875";
// The text that refuses a chosen file that cannot be read (missing, no regular file, no read rights).
inline constexpr char16_t kMacroFileUnreadableText[] = u"*874";

// The five model classes, as the device pages make them. Each keeps the page of its class
// constructed last.
#define HALBERD_MARCO_FILE_PAGE_CLASS(Model)             \
  class MarcoMangerFile_##Model : public MacroFilePage { \
   public:                                               \
    explicit MarcoMangerFile_##Model(uikit::HWND owner); \
    ~MarcoMangerFile_##Model() override;                 \
    static MarcoMangerFile_##Model* s_pInstance;         \
  };
HALBERD_MARCO_FILE_PAGE_CLASS(R8X)
HALBERD_MARCO_FILE_PAGE_CLASS(R8X_Driver)
HALBERD_MARCO_FILE_PAGE_CLASS(T402)
HALBERD_MARCO_FILE_PAGE_CLASS(T417)
HALBERD_MARCO_FILE_PAGE_CLASS(T530)
#undef HALBERD_MARCO_FILE_PAGE_CLASS

// A new file page of the model's class.
MacroFilePage* CreateMacroFilePage(DeviceModel model, uikit::HWND owner);

}  // namespace macro
