#pragma once
// Start-up housekeeping of the folders where the program keeps the user's files.

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The folders where the program saves the user's files: the macro data folder (MacroDataRoot, or
// before it is set the folder the program will make) with its sub-folders, and the folder of the
// pointer settings.
std::vector<std::filesystem::path> SaveFolders();

// Deletes the temporary files that saves killed midway left in `folders` (each folder itself, not
// below it). Only while no save of ours can run there: at start, under the single-instance lock.
// Returns the number of files deleted.
int RemoveStaleSaveFiles(const std::vector<std::filesystem::path>& folders);

// The folders of `folders` that users other than the owner may write to (group or other write
// bit, no sticky bit); each is traced with a warning: others could change or replace the files there.
std::vector<std::filesystem::path> FoldersWritableByOthers(const std::vector<std::filesystem::path>& folders);

// The folders whose access the program checks at start: the user's data folder, the macro data
// folder and the runtime folder.
std::vector<std::filesystem::path> PrivateFolders();

}  // namespace app
