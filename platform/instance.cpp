#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/paths.h"
#include "platform/trace.h"

namespace platform::instance {

std::string LockFileName(std::string_view windowClass) {
  std::string name;
  for (char c : windowClass) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".lock";
}

InstanceLock::InstanceLock(std::string_view windowClass, const std::string& folder) {
  if (folder.empty()) {
    Trace("instance: no runtime folder; running without the single-instance lock");
    return;
  }
  const std::string path = paths::JoinPath(folder, LockFileName(windowClass));
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd_ < 0) {
    Trace("instance: cannot open the lock file " + path + ": " + std::generic_category().message(errno));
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
  result_ = errno == EWOULDBLOCK ? LockResult::HeldByAnother : LockResult::Unavailable;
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

namespace {

// The private fallback folder under the temporary folder: made 0700 when missing; empty when it is
// not a real folder of this user's or others may write to it (they could take the lock file's place).
std::string PrivateTempLockFolder() {
  std::string folder = paths::JoinPath(paths::TempFolder(), "halberd-" + std::to_string(::geteuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Trace("instance: cannot create " + folder);
    return {};
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 022) != 0) {
    Trace("instance: refusing " + folder + " for the lock: not a private folder of this user");
    return {};
  }
  return folder;
}

}  // namespace

std::string FallbackLockFolder() { return PrivateTempLockFolder(); }

StartPermission AcquireSingleInstanceIn(std::string_view windowClass, const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  if (Held() != nullptr) return StartPermission::Run;
  for (const std::string& folder : folders) {
    auto attempt = std::make_unique<InstanceLock>(windowClass, folder);
    switch (attempt->result()) {
      case LockResult::Acquired:
        if (&folder != &folders.front()) Trace("instance: the single-instance lock is held in " + folder);
        Held() = attempt.release();
        return StartPermission::Run;
      case LockResult::HeldByAnother:
        return StartPermission::AnotherCopyRuns;
      case LockResult::Unavailable:
        Trace("instance: " + folder + " cannot hold the single-instance lock");
        break;  // the next folder
    }
  }
  return StartPermission::NoLock;
}

StartPermission AcquireSingleInstance(std::string_view windowClass) {
  const std::string runtime = paths::RuntimeFolder();
  std::vector<std::string> folders;
  if (!runtime.empty()) folders.push_back(runtime);
  StartPermission permission = AcquireSingleInstanceIn(windowClass, folders);
  if (permission != StartPermission::NoLock) return permission;
  // The runtime folder cannot hold it (missing, or not writable): the private folder under the
  // temporary folder, made only now.
  const std::string fallback = FallbackLockFolder();
  if (!fallback.empty() && fallback != runtime) permission = AcquireSingleInstanceIn(windowClass, {fallback});
  if (permission == StartPermission::NoLock) Trace("instance: no folder can hold the single-instance lock");
  return permission;
}

}  // namespace platform::instance
