#include "platform/instance.h"

#include <fcntl.h>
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
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return named + " can be written by other users (mode " + mode + "; chmod go-w it)";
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
