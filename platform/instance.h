#pragma once
// Single instance: the first running copy of the program holds an exclusive lock on a lock file
// named after its window class in the per-user runtime folder; a second start sees the lock and
// ends. Window class names compare without regard to case, so the file name is the class name in
// lower case: "HALBERD" -> "halberd.lock".

#include <string>
#include <string_view>

namespace platform::instance {

enum class LockResult {
  Acquired,       // this process is the first; the lock is held
  HeldByAnother,  // another process holds the lock
  Unavailable,    // no lock could be set up (no runtime folder, file not creatable)
};

// "<window class in lower case>.lock"
std::string LockFileName(std::string_view windowClass);

// The lock of one window class in one folder, held while the object lives (and so, for an object
// that is never destroyed, until the process ends; the kernel drops it when the process dies).
class InstanceLock {
 public:
  InstanceLock(std::string_view windowClass, const std::string& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  LockResult result() const { return result_; }

 private:
  int fd_ = -1;
  LockResult result_ = LockResult::Unavailable;
};

// Takes the program-wide lock of `windowClass` in the runtime folder and keeps it for the life of
// the process. False only when another process holds it: the caller then ends at once with status
// 0. When no lock can be set up the program runs (true), as it cannot tell. Repeated calls in the
// first process return true.
bool AcquireSingleInstance(std::string_view windowClass = "HALBERD");
// True when this process holds the program-wide lock (AcquireSingleInstance got it): no other
// copy of the program runs.
bool HoldsSingleInstance();

}  // namespace platform::instance
