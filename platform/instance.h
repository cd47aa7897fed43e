#pragma once
// Single instance: the first running copy of the program holds an exclusive lock on a lock file
// named after its window class, kept beside the macro files in the per-user data folder; a second
// start sees the lock and ends. The lock guards the user's files, so it lives where they do: any
// two starts that would save the same macro files meet at the same lock, whatever their runtime
// or temporary folders. Window class names compare without regard to case, so the file name is
// the class name in lower case: "HALBERD" -> "halberd.lock".

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform::instance {

enum class LockResult {
  Acquired,       // this process is the first; the lock is held
  HeldByAnother,  // another process holds the lock
  Unavailable,    // no lock could be set up (no folder, file not creatable)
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
  // Why the lock could not be set up (Unavailable): "the lock file <path> cannot be opened: ...".
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  LockResult result_ = LockResult::Unavailable;
  std::string problem_;
};

// What came of looking for the program-wide lock.
enum class StartPermission {
  Run,              // this process holds the lock: no other copy runs
  AnotherCopyRuns,  // another process holds it: end at once, silently
  NoLock,           // no lock could be had: a second copy could not be told apart
};

struct StartCheck {
  StartPermission permission = StartPermission::NoLock;
  // NoLock: the folder tried (empty when none could be determined) and why it could not hold the
  // lock, as a sentence part: "the folder /x can be written by other users (mode 0777; chmod go-w it)".
  std::string folder;
  std::string refusal;
};

// The one place that decides where the program-wide lock lives: the per-user data folder
// (paths::UserDataFolder), which holds the macro folder.
std::string LockFolder();

// True when the user `uid` is the one member of group `gid` (a user-private group): every user
// whose primary group it is and every member it lists is that user, and there is at least one. A
// group with no entry, or with no member, is not. Walks the password database with the classic,
// unsynchronised calls: for the program's first step, before other threads look up users.
bool GroupIsTheUsersAlone(gid_t gid, uid_t uid);

// Makes `folder` ready to hold the lock: created (with its parents, 0700) when missing, then
// accepted only when it is a folder (a symlink to one counts) of this user's own that no other
// user may write to (they could put their own file in the lock file's place): never one that all
// may write to, and one that its group may write to only when that group has the user as its one
// member (a user-private group, as with umask 002). Empty when it is fit, else why not, as in
// StartCheck::refusal.
std::string CheckLockFolder(const std::string& folder);

// Takes the program-wide lock of `windowClass` in `folder` (checked with CheckLockFolder) and keeps
// it for the life of the process. Repeated calls in a process that holds the lock return Run.
StartCheck AcquireSingleInstanceIn(std::string_view windowClass, const std::string& folder);
// The program-wide lock, in LockFolder().
StartCheck AcquireSingleInstance(std::string_view windowClass = "HALBERD");
// True when this process holds the program-wide lock (AcquireSingleInstance got it): no other
// copy of the program runs.
bool HoldsSingleInstance();

}  // namespace platform::instance
