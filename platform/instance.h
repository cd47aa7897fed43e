#pragma once
// Single instance: the first running copy of the program holds an exclusive lock on a lock file
// named after its window class in the per-user runtime folder (or, when that folder cannot hold it,
// in a private folder under the temporary folder); a second start sees the lock and ends. Window class names compare
// without regard to case, so the file name is the class name in lower case: "HALBERD" -> "halberd.lock".

#include <string>
#include <string_view>
#include <vector>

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

// Where the program-wide lock was looked for, and what came of it.
enum class StartPermission {
  Run,              // this process holds the lock: no other copy runs
  AnotherCopyRuns,  // another process holds it: end at once, silently
  NoLock,           // no lock could be had in any folder: a second copy could not be told apart
};

// The private folder "halberd-<uid>" under the temporary folder (paths::TempFolder, so $TMPDIR
// when set), created 0700 when missing; empty unless it is a real folder of the user's own that
// others cannot write to.
std::string FallbackLockFolder();

// Takes the program-wide lock of `windowClass` in the first of `folders` where a lock file can be
// set up, and keeps it for the life of the process. A folder where another process holds it ends
// the search (AnotherCopyRuns); a folder where no lock can be set up passes on to the next (NoLock
// when that is every one). Repeated calls in a process that holds the lock return Run.
StartPermission AcquireSingleInstanceIn(std::string_view windowClass, const std::vector<std::string>& folders);
// The program-wide lock: in the runtime folder (paths::RuntimeFolder), or, when that one cannot
// hold it (not writable, say), in FallbackLockFolder().
StartPermission AcquireSingleInstance(std::string_view windowClass = "HALBERD");
// True when this process holds the program-wide lock (AcquireSingleInstance got it): no other
// copy of the program runs.
bool HoldsSingleInstance();

}  // namespace platform::instance
