// open(2) in front of umockdev's preload library, for the whole test process.
//
// Once an ioctl handler is attached, the preload library keeps a record of every open(2) of a
// /dev path, also of one that failed, and never drops the record of a failed one: after fifty of
// them its table is full and it aborts the process. The program opens nodes that are not there
// as a matter of course (every enumeration, a device that was pulled out, a node it may not open),
// so these wrappers make such an open leave nothing behind:
// - a /dev/hidraw path that the test bed does not hold fails with ENOENT at once, as the test
//   bed's /dev answers, and without reaching the host's own hidraw nodes (which the preload library
//   would fall back to);
// - any other open of a /dev path that fails has its record dropped again (closing descriptor -1
//   through the preload library does that), keeping the errno of the open.
// Opens of /dev paths are serialised: the preload library's table of records is not safe for
// threads that add to it at the same time.
//
// faccessat(2), which the hidraw backend asks whether the user may open a node, is not redirected
// by the preload library (access(2) is): a /dev/hidraw path goes to the test bed's node here, so
// the answer is the test bed's, ENOENT for a node it does not hold.
//
// The test executable exports these symbols (see CMakeLists.txt), so every library of the process
// calls them first.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using FortifiedOpenFunction = int (*)(const char*, int);
using AccessAtFunction = int (*)(int, const char*, int, int);

std::mutex& DevOpenMutex() {
  static std::mutex mutex;
  return mutex;
}

bool IsDevPath(const char* path) { return path != nullptr && std::strncmp(path, "/dev/", 5) == 0; }

bool IsHidrawPath(const char* path) { return path != nullptr && std::strncmp(path, "/dev/hidraw", 11) == 0; }

bool HidrawMissingFromTestbed(const char* path) {
  if (!IsHidrawPath(path)) return false;
  const char* root = std::getenv("UMOCKDEV_DIR");
  if (root == nullptr) return false;
  struct stat st {};
  return ::lstat((std::string(root) + path).c_str(), &st) != 0;
}

template <class Open>
int Guarded(const char* path, Open open) {
  if (!IsDevPath(path)) return open();
  std::lock_guard<std::mutex> lock(DevOpenMutex());
  if (HidrawMissingFromTestbed(path)) {
    errno = ENOENT;
    return -1;
  }
  const int fd = open();
  if (fd < 0) {
    const int error = errno;
    ::close(-1);
    errno = error;
  }
  return fd;
}

int ModeArgument(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0; }

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = ModeArgument(flags, args);
  va_end(args);
  static const OpenFunction next = Next<OpenFunction>("open");
  return Guarded(path, [&] { return next(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = ModeArgument(flags, args);
  va_end(args);
  static const OpenFunction next = Next<OpenFunction>("open64");
  return Guarded(path, [&] { return next(path, flags, mode); });
}

int __open_2(const char* path, int flags) {
  static const FortifiedOpenFunction next = Next<FortifiedOpenFunction>("__open_2");
  return Guarded(path, [&] { return next(path, flags); });
}

int __open64_2(const char* path, int flags) {
  static const FortifiedOpenFunction next = Next<FortifiedOpenFunction>("__open64_2");
  return Guarded(path, [&] { return next(path, flags); });
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
  static const AccessAtFunction next = Next<AccessAtFunction>("faccessat");
  const char* root = std::getenv("UMOCKDEV_DIR");
  if (root == nullptr || !IsHidrawPath(path)) return next(dirfd, path, mode, flags);
  const std::string inTestbed = std::string(root) + path;
  return next(AT_FDCWD, inTestbed.c_str(), mode, flags);
}

}  // extern "C"
