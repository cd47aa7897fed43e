#pragma once
// Where the program's files live: the program folder (the executable's folder: device libraries,
// shipped defaults, factory profiles) and the per-user macro data folder (MacroDataRoot).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folder of the running executable (empty when it cannot be found).
std::filesystem::path ExecutableFolder();

// The per-user macro data folder: "Corvane_MacroBin" in the per-user data folder
// ($XDG_DATA_HOME, else ~/.local/share). Empty when that folder is unknown.
std::filesystem::path DefaultMacroDataRoot();

// Sets ProgramFolder to the executable's folder.
void InitProgramFolder();

// True when `name` can be used as one file or folder name inside a folder of the program: a safe
// name for the platform (not empty, not "." or "..", no path separator '/' or '\', no control
// character, no unpaired surrogate), without "..", and without the characters a file name cannot
// hold on the other desktop system the macro files travel to (< > : " | ? *). Typed macro and file names are checked
// with this before they become part of a path.
bool IsSafeFileName(std::u16string_view name);

// MacroDataRoot / the pieces of `subFolder` / `fileName`. `subFolder` is a constant sub-folder part
// written with backslashes or slashes ("\", "\MacroMouseT402Data\"); every piece and the file name
// must pass IsSafeFileName (an empty file name gives the folder itself). nullopt when refused.
std::optional<std::filesystem::path> MacroDataPath(std::u16string_view subFolder, std::u16string_view fileName);

// ProgramFolder / name (one safe name); nullopt when refused.
std::optional<std::filesystem::path> ProgramFilePath(std::u16string_view name);
