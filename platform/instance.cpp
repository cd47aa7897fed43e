#include "platform/instance.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace platform::instance {

namespace {
std::string ErrorText(int error) { return std::generic_category().message(error); }
}  // namespace

std::string LockFileName(std::string_view windowClass) {
  std::string name;
  for (char c : windowClass) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".lock";
}

InstanceLock::InstanceLock(std::string_view windowClass, const std::string& folder) {
  if (folder.empty()) {
    problem_ = "no folder is given for the lock file";
    return;
  }
  const std::string path = paths::JoinPath(folder, LockFileName(windowClass));
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd_ < 0) {
    problem_ = "the lock file " + path + " cannot be opened: " + ErrorText(errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    result_ = LockResult::Acquired;
    return;
  }
  if (errno == EWOULDBLOCK) {
    result_ = LockResult::HeldByAnother;
  } else {
    problem_ = "the lock file " + path + " cannot be locked: " + ErrorText(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
std::mutex g_heldMutex;
InstanceLock*& Held() {
  static InstanceLock* held = nullptr;  // never freed: the lock lasts as long as the process
  return held;
}
}  // namespace

bool HoldsSingleInstance() {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  return Held() != nullptr;
}

std::string LockFolder() { return paths::UserDataFolder(); }

// True when the user `uid` is the one member of group `gid`, as with the private group that
// Debian-family systems give each user: every user whose primary group it is and every member it
// lists is that user, and there is at least one. A group with no entry is refused, and so is one
// with no member at all (such groups serve setgid programs, not a user). The classic calls share
// their buffers and the walk through the password database: this runs in the program's first
// step, before any other thread looks up users.
// NOLINTBEGIN(concurrency-mt-unsafe): see above; the _r forms would still share setpwent's cursor.
bool GroupIsTheUsersAlone(gid_t gid, uid_t uid) {
  const struct passwd* owner = ::getpwuid(uid);
  if (owner == nullptr) return false;
  const std::string ownerName = owner->pw_name;
  const struct group* group = ::getgrgid(gid);
  if (group == nullptr) return false;
  bool hasMember = false;
  for (char** listed = group->gr_mem; *listed != nullptr; ++listed) {
    if (ownerName != *listed) return false;
    hasMember = true;
  }
  bool hasOtherMember = false;
  ::setpwent();
  while (const struct passwd* entry = ::getpwent()) {
    if (entry->pw_gid != gid) continue;
    if (entry->pw_uid != uid) {
      hasOtherMember = true;
      break;
    }
    hasMember = true;
  }
  ::endpwent();
  return hasMember && !hasOtherMember;
}
// NOLINTEND(concurrency-mt-unsafe)

std::string CheckLockFolder(const std::string& folder) {
  if (folder.empty()) {
    return "there is no per-user data folder (neither XDG_DATA_HOME nor HOME is an absolute path, and the "
           "password database names no home folder)";
  }
  const std::string named = "the folder " + folder;
  if (!files::CreateFolders(folder, 0700)) {
    const int error = errno;
    if (!files::FileExists(folder)) return named + " cannot be created: " + ErrorText(error);
  }
  // Followed when it is a symlink: a data folder kept elsewhere is the user's choice; what counts
  // is the folder the lock file lands in.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return named + " cannot be reached: " + ErrorText(errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != ::geteuid()) {
    return named + " is not the user's own (it belongs to user id " + std::to_string(st.st_uid) + ")";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  if ((st.st_mode & S_IWOTH) != 0) return named + " can be written by other users (mode " + mode + "; chmod go-w it)";
  // A group-writable folder is safe when its group is the user's own private group.
  if ((st.st_mode & S_IWGRP) != 0 && !GroupIsTheUsersAlone(st.st_gid, st.st_uid)) {
    return named + " can be written by other users in its group (group id " + std::to_string(st.st_gid) + ", mode " +
           mode + "; chmod g-w it)";
  }
  return {};
}

StartCheck AcquireSingleInstanceIn(std::string_view windowClass, const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  StartCheck check;
  if (Held() != nullptr) {
    check.permission = StartPermission::Run;
    return check;
  }
  check.folder = folder;
  check.refusal = CheckLockFolder(folder);
  if (check.refusal.empty()) {
    auto attempt = std::make_unique<InstanceLock>(windowClass, folder);
    switch (attempt->result()) {
      case LockResult::Acquired:
        Held() = attempt.release();
        check.permission = StartPermission::Run;
        return check;
      case LockResult::HeldByAnother:
        check.permission = StartPermission::AnotherCopyRuns;
        return check;
      case LockResult::Unavailable:
        check.refusal = attempt->problem();
        break;
    }
  }
  // The one place that can hold the lock cannot: said once, when the start is refused.
  Trace("instance: the single-instance lock cannot be taken: " + check.refusal);
  check.permission = StartPermission::NoLock;
  return check;
}

StartCheck AcquireSingleInstance(std::string_view windowClass) {
  return AcquireSingleInstanceIn(windowClass, LockFolder());
}

}  // namespace platform::instance
