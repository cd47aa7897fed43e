#pragma once
// Fills the shared macro stores from the macro files, the keyboard key maps from the keyboard
// defaults image and the R8X_Driver start-up bytes from their file. One program-wide object.
//
// Every reader of macro files here first waits for the saves already handed to the background
// writer (macro_file_writer.h), so it never reads an older file than the program has saved.
//
// Files below the macro data folder (MacroDataRoot): each mouse model's list file and folder
// (MacroDataNames), the keyboard's list file and the start-up file. Shipped defaults (list files,
// default macro folders, "DefaultData_1.bin", the start-up file) are read from the program folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stores/device_model.h"

namespace uikit {
class CPaintManagerUI;
}

class DataFileManager {
 public:
  // The single loader, created on first use; never freed. The first call that gives a paint
  // manager (the main window's) makes it the source of the keyboard's key count; later ones are
  // ignored.
  static DataFileManager* GetInstance();
  static DataFileManager* GetInstance(uikit::CPaintManagerUI* paintManager);

  // Where the keyboard's key count comes from (the children of the keyboard page's
  // "key_button_container"); nullopt when the control does not exist.
  using KeyCountSource = std::function<std::optional<int>()>;
  void SetKeyCountSource(KeyCountSource source);

  // The keyboard macro list: the bare store name "MacroKeyBoardData_R8x.hex" reads the macro data
  // folder's file when it exists, else the program folder's; any other path is read as given.
  // A file that cannot be read leaves KeyboardMacroList unchanged (false).
  bool LoadKeyboardMacroFile(std::u16string_view path);

  // A mouse model's list file: with isImport false `name` is looked up in the macro data folder,
  // else in the program folder; with isImport true `name` is a path. A readable file replaces the
  // model's MacroFileList_<model>; an unreadable one leaves it unchanged (false).
  bool LoadMacroFile(DeviceModel model, std::u16string_view name, bool isImport);
  bool LoadMacroFile_R8X(std::u16string_view name, bool isImport) {
    return LoadMacroFile(DeviceModel::R8X, name, isImport);
  }
  bool LoadMacroFile_R8X_Driver(std::u16string_view name, bool isImport) {
    return LoadMacroFile(DeviceModel::R8X_Driver, name, isImport);
  }
  bool LoadMacroFile_T402(std::u16string_view name, bool isImport) {
    return LoadMacroFile(DeviceModel::T402, name, isImport);
  }
  bool LoadMacroFile_T417(std::u16string_view name, bool isImport) {
    return LoadMacroFile(DeviceModel::T417, name, isImport);
  }
  bool LoadMacroFile_T530(std::u16string_view name, bool isImport) {
    return LoadMacroFile(DeviceModel::T530, name, isImport);
  }

  // Appends the macros of the file at `path` to the list under `key` of the model's folder store.
  // The key holds a list afterwards even when the file cannot be read (false then).
  bool LoadMacroFolderFile(DeviceModel model, std::u16string_view path, std::u16string_view key);
  bool LoadMacroFolderFile_R8X(std::u16string_view path, std::u16string_view key) {
    return LoadMacroFolderFile(DeviceModel::R8X, path, key);
  }
  bool LoadMacroFolderFile_R8X_Driver(std::u16string_view path, std::u16string_view key) {
    return LoadMacroFolderFile(DeviceModel::R8X_Driver, path, key);
  }
  bool LoadMacroFolderFile_T402(std::u16string_view path, std::u16string_view key) {
    return LoadMacroFolderFile(DeviceModel::T402, path, key);
  }
  bool LoadMacroFolderFile_T417(std::u16string_view path, std::u16string_view key) {
    return LoadMacroFolderFile(DeviceModel::T417, path, key);
  }
  bool LoadMacroFolderFile_T530(std::u16string_view path, std::u16string_view key) {
    return LoadMacroFolderFile(DeviceModel::T530, path, key);
  }

  // Refills the model's folder store from the macro data folder's `folderName`. On the first run
  // (that folder missing) the folder is created and seeded, without overwriting, from the program
  // folder's default folder of the same name, whose files are then loaded.
  void LoadMacroFolder(DeviceModel model, std::u16string_view folderName);
  void LoadMacroFolder_R8X(std::u16string_view folderName) { LoadMacroFolder(DeviceModel::R8X, folderName); }
  void LoadMacroFolder_R8X_Driver(std::u16string_view folderName) {
    LoadMacroFolder(DeviceModel::R8X_Driver, folderName);
  }
  void LoadMacroFolder_T402(std::u16string_view folderName) { LoadMacroFolder(DeviceModel::T402, folderName); }
  void LoadMacroFolder_T417(std::u16string_view folderName) { LoadMacroFolder(DeviceModel::T417, folderName); }
  void LoadMacroFolder_T530(std::u16string_view folderName) { LoadMacroFolder(DeviceModel::T530, folderName); }

  // Keyboard default key maps from the program folder's "DefaultData_1.bin". The first two take
  // their key count from the key count source; LoadDefaultKeys takes it as given (at most 152).
  // False when the image cannot be read or the count is unknown (the maps stay as they were).
  bool LoadDefaultKeysProfile0();
  bool LoadDefaultKeysProfile1();
  bool LoadDefaultFnKeys();
  bool LoadDefaultKeys(int profile, int keyCount);

  // The R8X_Driver start-up bytes: the macro data folder's file, else the program folder's, else
  // 01 02 FF 04. A shorter file gives zeros for its missing bytes.
  void LoadDriverTempData(std::u16string_view name);
  // Writes the four bytes to the macro data folder's file; false when it could not be written.
  bool SaveDriverTempData(std::u16string_view name);

 private:
  DataFileManager() = default;
  std::optional<int> KeyCount();

  KeyCountSource keyCountSource_;
  bool paintManagerTaken_ = false;
};

// True when a file name found on disk can be listed as a macro file: the program can save, rename
// and delete it again (valid UTF-8, and IsSafeFileName: no ':', '?', "..", control characters ...).
bool IsUsableMacroFileName(std::string_view name);
// The name with control and non-ASCII bytes written as \xNN, for the trace.
std::string PrintableName(std::string_view name);

// A problem with the macro data folder or a macro file that the user must hear of (the folder
// cannot be created, a macro file cannot be read whole): traced at once, and remembered until the
// program tells the user (one message box for all of them). `file` names the macro file concerned;
// without one the problem is the folder's.
void NoteMacroFileProblem(const std::string& what);
void NoteMacroFileProblem(const std::string& what, const std::filesystem::path& file);

// Sets MacroDataRoot to `root` and creates it (and missing parents) with mode 0700. True when the
// folder exists afterwards; otherwise the problem is noted for the user.
bool InitMacroDataRoot(const std::filesystem::path& root);
// The same with DefaultMacroDataRoot of the process environment.
bool InitMacroDataRoot();
// The problems noted since they were last taken.
struct MacroFileProblems {
  bool folder = false;                       // the macro folder could not be made
  std::vector<std::filesystem::path> files;  // the macro files not read whole, each once, in the order met
  bool Any() const { return folder || !files.empty(); }
};
// Takes the problems noted and clears them.
MacroFileProblems TakeMacroFileProblems();
// True once after problems were noted; clears the note.
bool TakeMacroFileProblem();
// The text of the start's message box for `problems`, in the current language: "*644" when the
// folder could not be made; "*341" followed by the first kNamedProblemFiles files (as paths below
// `dataRoot`, or whole when elsewhere), and "*643" with the number of the others.
inline constexpr std::size_t kNamedProblemFiles = 3;
std::u16string MacroFileProblemText(const MacroFileProblems& problems, const std::filesystem::path& dataRoot);

// Appends the names of the "*.hex" files of `folder` (sorted) that IsUsableMacroFileName accepts;
// the others are traced. An empty folder text adds nothing.
void ListHexFiles(std::u16string_view folder, std::vector<std::u16string>& names);

// Both wait for the saves already handed to the background writer first.
// Renames MacroDataRoot + subFolder + oldName to ... + newName; never replaces an existing file.
// False when a name is refused or nothing was renamed.
bool RenameMacroFile(std::u16string_view oldName, std::u16string_view newName, std::u16string_view subFolder);

// Deletes the regular file MacroDataRoot + subFolder + fileName. False when refused or not deleted.
bool DeleteMacroFile(std::u16string_view fileName, std::u16string_view subFolder);
