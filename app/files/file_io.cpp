#include "app/files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "platform/trace.h"

namespace app {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  return "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + "." +
         std::to_string(rng() & 0xFFFFFF) + ".tmp";
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular file is refused.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    platform::Trace("read failed: " + path.string());
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (path.empty() || !path.has_filename()) return false;
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    mode = st.st_mode & 07777;
    keepMode = true;
  }
  std::filesystem::path temp = path;
  temp += TempSuffix();
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.get() < 0) {
    platform::Trace("write failed: " + path.string());
    return false;
  }
  bool ok = WriteAll(fd.get(), bytes.data(), bytes.size());
  if (ok && keepMode) ok = ::fchmod(fd.get(), mode) == 0;
  if (ok) ok = ::fsync(fd.get()) == 0;
  ok = (::close(fd.release()) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    platform::Trace("write failed: " + path.string());
  }
  return ok;
}

bool PathExists(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderTree(const std::filesystem::path& path, unsigned mode) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  std::filesystem::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !IsFolder(parent)) {
    if (!CreateFolderTree(parent, mode)) return false;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  return errno == EEXIST && IsFolder(path);
}

std::vector<std::u16string> ListFilesWithExtension(const std::filesystem::path& folder,
                                                   std::u16string_view extension) {
  std::vector<std::u16string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::u16string name = platform::FromUtf8(entry->d_name);
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    struct stat st {};
    if (::stat((folder / entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool CopyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto bytes = ReadWholeFile(from);
  if (!bytes) return false;
  // O_EXCL makes the copy fail when the target exists (and never follows a link there).
  std::filesystem::path temp = to;
  temp += TempSuffix();
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.get() < 0) return false;
  bool ok = WriteAll(fd.get(), bytes->data(), bytes->size()) && ::fsync(fd.get()) == 0;
  ok = (::close(fd.release()) == 0) && ok;
  // link() refuses an existing target, so a file that appeared meanwhile is kept.
  if (ok) ok = ::link(temp.c_str(), to.c_str()) == 0;
  ::unlink(temp.c_str());
  return ok;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!PathExists(from)) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing target.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

bool DeleteRegularFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

std::filesystem::path ToPath(std::u16string_view text) { return std::filesystem::path(platform::ToUtf8(text)); }

std::u16string FromPath(const std::filesystem::path& path) { return platform::FromUtf8(path.native()); }

}  // namespace app
