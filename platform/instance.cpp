#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>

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
    Trace("instance: cannot open the lock file " + path);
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
InstanceLock* g_held = nullptr;  // never freed: the lock lasts as long as the process
}  // namespace

bool HoldsSingleInstance() {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  return g_held != nullptr;
}

bool AcquireSingleInstance(std::string_view windowClass) {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  InstanceLock*& held = g_held;
  if (held != nullptr) return true;
  auto attempt = std::make_unique<InstanceLock>(windowClass, paths::RuntimeFolder());
  switch (attempt->result()) {
    case LockResult::Acquired:
      held = attempt.release();
      return true;
    case LockResult::HeldByAnother:
      return false;
    case LockResult::Unavailable:
      return true;
  }
  return true;
}

}  // namespace platform::instance
