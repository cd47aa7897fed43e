#pragma once
// The files that are not what a reader expects, one kind per row of a test table: a FIFO (opening
// it to read blocks until a writer comes), a symlink to /dev/zero (endless bytes), a sparse file
// of 1 TiB (a huge file that costs no disk), a folder, and a regular file of mode 000.
//
// Root reads a mode-000 file all the same: while a WithoutFileOverride lives, the calling thread
// (and the threads it starts meanwhile) lacks the capabilities that pass over file modes, as a
// user's process does. Where they cannot be dropped, the row is skipped with the reason.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace strangefiles {

enum class Kind { Fifo, LinkToDevZero, HugeSparse, Folder, Unreadable };

struct Case {
  Kind kind;
  const char* label;
};

inline std::vector<Case> AllKinds() {
  return {{Kind::Fifo, "a FIFO"},
          {Kind::LinkToDevZero, "a link to /dev/zero"},
          {Kind::HugeSparse, "a 1 TiB sparse file"},
          {Kind::Folder, "a folder"},
          {Kind::Unreadable, "a file of mode 000"}};
}

// Makes `path` (its folder must exist, the path itself must not) into the kind of file asked for;
// `content` is the start of the sparse and the unreadable files. Empty on success, else the reason
// the case cannot be set up here (to skip the row with).
inline std::string Make(Kind kind, const std::filesystem::path& path, const std::string& content = "x") {
  auto writeContent = [&] {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
  };
  switch (kind) {
    case Kind::Fifo:
      return ::mkfifo(path.c_str(), 0600) == 0 ? std::string() : std::string("mkfifo: ") + std::strerror(errno);
    case Kind::LinkToDevZero:
      return ::symlink("/dev/zero", path.c_str()) == 0 ? std::string()
                                                       : std::string("symlink: ") + std::strerror(errno);
    case Kind::HugeSparse:
      if (!writeContent()) return "cannot write " + path.string();
      return ::truncate(path.c_str(), off_t{1} << 40) == 0 ? std::string() : "no sparse files of 1 TiB here";
    case Kind::Folder:
      return ::mkdir(path.c_str(), 0700) == 0 ? std::string() : std::string("mkdir: ") + std::strerror(errno);
    case Kind::Unreadable:
      if (!writeContent()) return "cannot write " + path.string();
      return ::chmod(path.c_str(), 0) == 0 ? std::string() : std::string("chmod: ") + std::strerror(errno);
  }
  return "unknown kind";
}

// Takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH out of the calling thread's effective set for its
// lifetime, so that file modes hold for it as they do for a user (threads it starts inherit that).
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ok_ = ::syscall(SYS_capset, &header, reduced) == 0;
  }
  ~WithoutFileOverride() {
    if (!ok_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &header, saved_);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
  __user_cap_data_struct saved_[2] = {};
};

// True when `path` (a mode-000 file) cannot be opened for reading by this thread: what the
// unreadable row needs. False as root with the capabilities in place.
inline bool ModesHold(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EACCES;
}

// Runs `body` in a forked child that ends with _exit(body()), or is ended by SIGALRM after
// `seconds`: a read that blocks for ever or reads without end fails the row by name instead of
// hanging the test. Returns "" when the child returned 0, else what happened.
inline std::string InChildWithin(unsigned seconds, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return "still busy after " + std::to_string(seconds) + " s (blocked, or reading without end)";
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "returned " + std::to_string(WEXITSTATUS(status));
}

}  // namespace strangefiles
