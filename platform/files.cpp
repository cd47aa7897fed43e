/*
 * Reads, writes, copies, lists and deletes files with plain POSIX calls, keeping no state between
 * calls. Reads open the file, check on the open descriptor that it is a regular one, and then loop
 * until the buffer is full or the file ends. Writes and copies go through WriteBeside: the
 * contents are built under a temporary name in the target's folder and take the target's name in
 * one step, so a failure before that step leaves the old file as it was. Temporary files that an
 * interrupted save leaves behind are recognised by their name and removed by RemoveStaleTempFiles.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/trace.h"

namespace platform::files {
namespace {

constexpr size_t kNameMax = 255;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  // Takes the descriptor out of the other object, so exactly one of them closes it.
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Gives the descriptor up without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports whether the close succeeded (a failed close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

struct PathParts {
  std::string folder;  // "." when the path has no folder
  std::string name;
};

// Splits at the last slash: "/a/b.txt" gives "/a" and "b.txt", "/b.txt" gives "/" and "b.txt",
// "b.txt" gives "." and "b.txt". False when no file name is left, as for "a/" or "a/..".
bool SplitPath(const std::string& path, PathParts& parts) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    parts.folder.assign(1, '.');  // (assigning a literal trips a false -Wrestrict of GCC 12 at -O2)
    parts.name = path;
  } else {
    parts.folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    parts.name = path.substr(slash + 1);
  }
  return !parts.name.empty() && parts.name != "." && parts.name != "..";
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress without an error counts as a failure; otherwise the loop could spin forever.
    if (n == 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads up to `size` bytes; returns the count, or -1 on an error.
ssize_t ReadUpTo(int fd, uint8_t* data, size_t size) {
  // Short reads are continued, so a count below `size` means the end of the file. The callers rely
  // on this to know when to stop.
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Creates a new, empty temporary file in `folder` for writing; `tempPath` receives its path.
int CreateTempIn(const std::string& folder, std::string& tempPath, mode_t mode) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      random = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(attempt) ^
               reinterpret_cast<uintptr_t>(&random);
    }
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
    // IsOwnTempFileName checks for exactly this pattern, so the two must change together.
    tempPath = folder + "/.halberd-" + suffix + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return fd;
    // With O_EXCL, EEXIST means that the name is taken, and another random number may be free.
    // Other errors would most likely repeat, so they end the attempts.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Fills a temporary file beside `path` through `fill`, flushes it and moves it into place with
// `place` (a rename). The file is created with `mode` less the umask; with `keepMode` it gets
// exactly `mode`. Removes the temporary file on any failure.
template <typename Fill, typename Place>
bool WriteBeside(const std::string& path, bool keepMode, mode_t mode, Fill fill, Place place) {
  PathParts parts;
  if (!SplitPath(path, parts)) return false;
  std::string temp;
  Fd fd(CreateTempIn(parts.folder, temp, mode & 0777));
  if (!fd.valid()) return false;
  // The umask has already cut the mode given to open, so keeping an exact mode needs fchmod. The
  // fsync comes before the rename, so the final name does not appear on disk ahead of its
  // contents.
  bool ok = (!keepMode || ::fchmod(fd.get(), mode) == 0) && fill(fd.get()) && ::fsync(fd.get()) == 0;
  // Close stands on the left so that it runs even when an earlier step failed. Its result counts,
  // and it must be known before the file is moved into place.
  ok = fd.Close() && ok;
  ok = ok && place(temp);
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  Fd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());  // makes the rename itself durable; best effort
  return true;
}

bool EndsWithHex(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".hex") == 0;
}

bool IsRegularEntry(DIR* dir, const dirent* entry) {
  // Some filesystems do not report the type in the entry and give DT_UNKNOWN; only then is the
  // file's status asked for. A symlink is refused either way.
  if (entry->d_type == DT_REG) return true;
  if (entry->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Opens `path` for reading when it is a regular file, with `st` its status. On failure the file
// is not valid and `status` says why (NotFound, NotRegularFile or Failed).
Fd OpenRegularForReading(const std::string& path, struct stat& st, ReadStatus& status) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the check below
  // then refuses it. A symlink is followed, and its target is what gets checked.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::NotFound : ReadStatus::Failed;
    return fd;
  }
  // Asks the open descriptor, not the path, so the file checked is the one that will be read.
  if (::fstat(fd.get(), &st) != 0) {
    status = ReadStatus::Failed;
    return Fd();
  }
  if (!S_ISREG(st.st_mode)) {
    status = ReadStatus::NotRegularFile;
    return Fd();
  }
  return fd;
}

}  // namespace

ReadResult ReadFileInto(const std::string& path, std::span<uint8_t> buffer) {
  // Bytes past result.size are zero, and after any failure the whole buffer is, so no part of a
  // failed read reaches the caller.
  std::fill(buffer.begin(), buffer.end(), 0);
  ReadResult result;
  struct stat st;
  Fd fd = OpenRegularForReading(path, st, result.status);
  if (!fd.valid()) return result;
  const ssize_t n = ReadUpTo(fd.get(), buffer.data(), buffer.size());
  if (n < 0) {
    std::fill(buffer.begin(), buffer.end(), 0);
    return result;
  }
  result.size = static_cast<size_t>(n);
  result.status = ReadStatus::Ok;
  // A full buffer may hold the whole file or just its start, and one more byte tells which. With a
  // 16-byte buffer, a 16-byte file is Ok and a 17-byte file is Truncated, with size 16 in both
  // cases.
  if (result.size == buffer.size()) {
    uint8_t extra = 0;
    if (ReadUpTo(fd.get(), &extra, 1) == 1) result.status = ReadStatus::Truncated;
  }
  return result;
}

ReadResult ReadFileUpTo(const std::string& path, size_t limit, std::vector<uint8_t>& data) {
  data.clear();
  ReadResult result;
  struct stat st;
  Fd fd = OpenRegularForReading(path, st, result.status);
  if (!fd.valid()) return result;
  // The size is only a first guess: the file may grow or shrink while it is read.
  size_t chunk = std::min(limit, st.st_size > 0 ? static_cast<size_t>(st.st_size) : size_t{4096});
  // With limit 10000, a file of 3000 bytes fills the first chunk of 3000; the next round asks for
  // 7000, gets 0 and ends with Ok. A file of 12000 bytes fills 10000 at once, reaches the limit,
  // and the extra byte makes it Truncated. With limit 0 nothing is wanted, and the extra byte
  // alone decides.
  for (;;) {
    const size_t old = data.size();
    const size_t want = std::min(chunk, limit - old);
    data.resize(old + want);
    const ssize_t n = want > 0 ? ReadUpTo(fd.get(), data.data() + old, want) : 0;
    if (n < 0) {
      data.clear();
      return result;
    }
    data.resize(old + static_cast<size_t>(n));
    if (static_cast<size_t>(n) < want) break;  // the end of the file
    if (data.size() == limit) {
      uint8_t extra = 0;
      const ssize_t more = ReadUpTo(fd.get(), &extra, 1);
      if (more < 0) {
        data.clear();
        return result;
      }
      result.size = data.size();
      result.status = more == 1 ? ReadStatus::Truncated : ReadStatus::Ok;
      return result;
    }
    // The first guess was too small, so go on in larger steps; `want` still keeps the total within
    // the limit.
    chunk = std::max<size_t>(chunk, 65536);
  }
  result.size = data.size();
  result.status = ReadStatus::Ok;
  return result;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  data.clear();
  struct stat st;
  ReadStatus status = ReadStatus::Failed;
  Fd fd = OpenRegularForReading(path, st, status);
  if (!fd.valid()) return false;
  // The size is only a first guess: the file may grow or shrink while it is read.
  size_t chunk = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
  for (;;) {
    const size_t old = data.size();
    data.resize(old + chunk);
    const ssize_t n = ReadUpTo(fd.get(), data.data() + old, chunk);
    if (n < 0) {
      data.clear();
      return false;
    }
    data.resize(old + static_cast<size_t>(n));
    if (static_cast<size_t>(n) < chunk) return true;
    chunk = std::max<size_t>(chunk, 65536);
  }
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, mode_t newFileMode) {
  struct stat old;
  // lstat looks at the entry itself. A symlink is therefore not a regular file here: the rename
  // replaces the link, its target stays untouched, and the new file gets newFileMode.
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    Trace("files: cannot write " + path + ": it is a folder");
    return false;
  }
  const bool keepMode = exists && S_ISREG(old.st_mode);
  // A regular file keeps its permission bits, so 0640 stays 0640 whatever the umask. A new file
  // with mode 0666 under umask 022 ends up as 0644.
  const mode_t mode = keepMode ? (old.st_mode & 07777) : (newFileMode & 0777);
  const bool ok = WriteBeside(
      path, keepMode, mode, [&](int fd) { return WriteAll(fd, data.data(), data.size()); },
      [&](const std::string& temp) { return ::rename(temp.c_str(), path.c_str()) == 0; });
  if (!ok) Trace("files: cannot write " + path);
  return ok;
}

bool IsOwnTempFileName(std::string_view name) {
  constexpr std::string_view kPrefix = ".halberd-";
  constexpr std::string_view kSuffix = ".tmp";
  constexpr size_t kDigits = 16;
  // The exact length, 9 + 16 + 4 = 29, is checked first, so the substr calls below stay in range.
  // The digits must be lower case, as "%016llx" prints them.
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(kPrefix.size() + kDigits) != kSuffix) return false;
  for (char c : name.substr(kPrefix.size(), kDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Must not run while a save into the same folder is under way, since that save's temporary file
// has a matching name too. Returns how many files were removed, and 0 when the folder cannot be
// opened or is itself a symlink.
int RemoveStaleTempFiles(const std::string& folder) {
  Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!dirFd.valid()) return 0;
  DIR* dir = ::fdopendir(dirFd.get());
  if (dir == nullptr) return 0;
  // After fdopendir the stream owns the descriptor and closedir closes it, so the Fd gives it up.
  // The plain number stays usable until closedir.
  const int fd = dirFd.get();
  (void)dirFd.Release();
  // Names are collected first and deleted afterwards, so the folder does not change while readdir
  // walks through it.
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsOwnTempFileName(entry->d_name)) continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      stale.emplace_back(entry->d_name);
    }
  }
  int removed = 0;
  for (const std::string& name : stale) {
    if (::unlinkat(fd, name.c_str(), 0) == 0) {
      ++removed;
      Trace("files: removed " + folder + "/" + name + ", left by a save that did not finish");
    }
  }
  ::closedir(dir);
  return removed;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat counts a symlink as existing even when its target is gone. IsFolder and IsRegularFile
  // use stat and judge the target instead.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Each round creates one level. "/a//b/" gives "/a", then "/a/" (skipped), then "/a//b", then
    // the whole path (skipped, as it ends in a slash). Searching from pos + 1 steps over a leading
    // slash.
    pos = path.find('/', pos + 1);
    const std::string prefix = path.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/') continue;  // doubled separators
    if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  // EEXIST was accepted above whatever the existing entry is, so this decides whether the path
  // really is a folder.
  return IsFolder(path);
}

bool ListHexFiles(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (EndsWithHex(entry->d_name) && IsRegularEntry(dir, entry)) names.emplace_back(entry->d_name);
    // readdir returns null both at the end and on an error, and only errno tells them apart. The
    // calls in the loop body may have set it, so it is cleared before the next readdir.
    errno = 0;
  }
  const bool ok = errno == 0;
  ::closedir(dir);
  if (!ok) {
    names.clear();
    return false;
  }
  // readdir gives no useful order. This sorts by byte value, so "B.hex" comes before "a.hex".
  std::sort(names.begin(), names.end());
  return true;
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to, int mode) {
  // Only spares the work of a copy that cannot succeed. If `to` appears later, RenameNoReplace
  // refuses it at the end.
  if (FileExists(to)) return false;
  Fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!source.valid()) return false;
  struct stat st;
  if (::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto copy = [&](int fd) {
    uint8_t buffer[65536];
    for (;;) {
      const ssize_t n = ReadUpTo(source.get(), buffer, sizeof buffer);
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(fd, buffer, static_cast<size_t>(n))) return false;
    }
  };
  // A negative mode means the source's own permission bits. Either way the copy gets exactly this
  // mode, without the umask.
  const mode_t copyMode = mode >= 0 ? static_cast<mode_t>(mode) : (st.st_mode & 0777);
  return WriteBeside(to, true, copyMode, copy, [&](const std::string& temp) { return RenameNoReplace(temp, to); });
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These errors mean that the kernel or the filesystem does not support the flag, so the link
  // method is tried. Others, such as EEXIST for a taken name, are final.
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return detail::RenameByLink(from, to);
  return false;
}

bool DeleteRegularFile(const std::string& path) {
  struct stat st;
  // lstat makes a symlink fail the check, so neither the link nor its target is deleted.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

// Decodes the name as UTF-8 and refuses malformed text, slashes, backslashes and control
// characters. The limit of 255 counts bytes, not characters.
bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > kNameMax || name == "." || name == "..") return false;
  size_t i = 0;
  while (i < name.size()) {
    const auto b = static_cast<unsigned char>(name[i]);
    uint32_t c = 0;
    size_t len = 0;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      len = 4;
    } else {
      return false;
    }
    if (i + len > name.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(name[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) |
      // 0x29 = 0xE9.
      c = (c << 6) | (cb & 0x3F);
    }
    // An overlong form spells a character in more bytes than it needs: C0 AF would decode to 0x2F,
    // a slash.
    const bool overlong = (len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c == '/' || c == '\\' || IsControl(c)) return false;
    i += len;
  }
  return true;
}

bool IsSafeFileName(std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // A high surrogate must be followed directly by a low one, and the pair is skipped together. A
    // lone surrogate has no valid UTF-8 form, so it is refused before the conversion.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  // The length limit applies to the converted bytes: 100 characters of 3 bytes each make 300 and
  // are refused.
  return IsSafeFileName(std::string_view(ToUtf8(name)));
}

namespace detail {

bool RenameByLink(const std::string& from, const std::string& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // link fails when `to` exists, which gives the no-overwrite rule without the rename flag. For a
  // moment the file has both names; if the old one cannot be removed, the new one is taken away
  // again.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace detail

}  // namespace platform::files
