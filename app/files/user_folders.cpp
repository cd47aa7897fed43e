/*
 * Builds lists of folders that hold the user's files, and runs two start-up jobs over such lists:
 * removing left-over temporary files and finding folders that other users can write to. The
 * listing functions return plain paths, and the two jobs take their list as a parameter, so the
 * caller decides which folders each job covers.
 */
#include "app/files/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/pointer.h"
#include "platform/trace.h"

namespace app {

std::vector<std::filesystem::path> SaveFolders() {
  std::vector<std::filesystem::path> folders;
  std::filesystem::path root = MacroDataRoot.Copy();
  if (root.empty()) root = DefaultMacroDataRoot();
  if (!root.empty()) {
    folders.push_back(root);
    std::error_code error;
    // The iterator does not descend, so only direct sub-folders are added. Failing to open or
    // advance ends the loop with the folders found so far, while an error left by an entry's own
    // query is overwritten by increment().
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      // is_directory() follows links, so the second test is what keeps a link to a folder
      // elsewhere out of the list.
      if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
    }
  }
  const std::filesystem::path settings =
      platform::DefaultPointerSettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!settings.empty()) folders.push_back(settings.parent_path());
  return folders;
}

int RemoveStaleSaveFiles(const std::vector<std::filesystem::path>& folders) {
  int removed = 0;
  // Each folder is handled by itself, which is why SaveFolders lists the sub-folders one by one.
  for (const std::filesystem::path& folder : folders) removed += platform::files::RemoveStaleTempFiles(folder.string());
  return removed;
}

std::vector<std::filesystem::path> FoldersWritableByOthers(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> open;
  for (const std::filesystem::path& folder : folders) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // The sticky bit stops users from renaming or deleting each other's files, so mode 1777 passes
    // while 0777 does not.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0) continue;
    // A folder its group may write to is still the user's alone when that group is the user's
    // private group (umask 002), as the single-instance lock's folder check holds too.
    if ((st.st_mode & S_IWOTH) == 0 && platform::instance::GroupIsTheUsersAlone(st.st_gid, ::geteuid())) continue;
    // The mask leaves at most four octal digits, which fit with the terminating zero.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    platform::Trace("warning: the folder " + folder.string() + " can be written by other users (mode " + mode +
                    "): they could change or replace your files there; chmod go-w it");
    open.push_back(folder);
  }
  return open;
}

std::vector<std::filesystem::path> PrivateFolders() {
  std::vector<std::filesystem::path> folders;
  const std::string userData = platform::paths::UserDataFolder();
  if (!userData.empty()) folders.emplace_back(userData);
  // This is the default root, not the current value of MacroDataRoot that SaveFolders prefers.
  const std::filesystem::path root = DefaultMacroDataRoot();
  if (!root.empty()) folders.push_back(root);
  const std::string runtime = platform::paths::RuntimeFolder();
  if (!runtime.empty()) folders.emplace_back(runtime);
  return folders;
}

}  // namespace app
