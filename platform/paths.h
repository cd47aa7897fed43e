#pragma once
// The folders the program uses, and the joining of the program's backslash-style relative names
// ("XML\main_frame.xml", "\MacroMouseT402Data\") onto a folder as real paths.
// Paths are UTF-8 strings without a trailing '/'. Tests replace any folder with an override.

#include <string>
#include <string_view>

namespace platform::paths {

enum class Folder {
  Program,   // folder of the running executable (from /proc/self/exe)
  Working,   // the current working folder
  UserData,  // per-user data: $XDG_DATA_HOME, else ~/.local/share
  Runtime,   // per-user runtime folder, private to the user (crash report)
  Home,      // the user's home folder: $HOME when absolute, else the password database's
  // The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs in $XDG_CONFIG_HOME (else
  // ~/.config), when it names a folder that exists and is not the home folder itself (which
  // stands for "no such folder"); empty otherwise.
  Documents,
};

// The folder in force: the override when one is set, else the system's. Empty when it cannot be
// determined (or, for Runtime, when no folder private to the user can be had).
std::string GetFolder(Folder folder);
inline std::string ProgramFolder() { return GetFolder(Folder::Program); }
inline std::string WorkingFolder() { return GetFolder(Folder::Working); }
inline std::string UserDataFolder() { return GetFolder(Folder::UserData); }
// $XDG_RUNTIME_DIR when it is an absolute path to a folder of the user's own (not a symlink);
// otherwise "halberd-<uid>" under the temporary folder ($TMPDIR when absolute, else /tmp), created
// with mode 0700 when missing, and accepted only when it is a real folder (not a symlink) owned by
// the user; its mode is put back to 0700 when it allows others in.
inline std::string RuntimeFolder() { return GetFolder(Folder::Runtime); }
// $TMPDIR when it is an absolute path, else "/tmp". Not overridable; Runtime is.
std::string TempFolder();

// Sets the folder to report in place of the system's; an empty path removes the override.
void SetFolderOverride(Folder folder, std::string path);

// Overrides one folder for the lifetime of the object (tests), restoring the previous override.
class ScopedFolderOverride {
 public:
  ScopedFolderOverride(Folder folder, std::string path);
  ~ScopedFolderOverride();
  ScopedFolderOverride(const ScopedFolderOverride&) = delete;
  ScopedFolderOverride& operator=(const ScopedFolderOverride&) = delete;

 private:
  Folder folder_;
  std::string previous_;
};

// The folder that the line `key="..."` of a user-dirs.dirs text names, as xdg-user-dirs writes
// them: "$HOME/Documents" (under `home`), "$HOME", or an absolute path; backslash escapes are
// undone. Empty when the key is missing or its value is neither form.
std::string UserDirFromConfig(std::string_view text, std::string_view key, std::string_view home);

// Joins `relative` onto `base`: every '\' of `relative` becomes '/', a separator is put between
// the two, and runs of separators collapse to one. A name that starts with a separator still lands
// under base: JoinPath("/opt", "\\a.bin") is "/opt/a.bin". A trailing separator is kept. ".." is
// left as it stands: names that come from outside are checked with files::IsSafeFileName first.
// An empty base gives `relative` alone, still relative.
std::string JoinPath(std::string_view base, std::string_view relative);
std::string JoinPath(std::string_view base, std::u16string_view relative);

}  // namespace platform::paths
