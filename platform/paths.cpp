/*
 * Answers where a folder lies: GetFolder looks in the table of overrides first and, when that has
 * nothing, asks the system through environment variables, the password database, /proc or a
 * user-dirs file. Nothing the system says is cached, so a later call sees a changed environment.
 * An unknown folder travels as an empty string, which has to be tested before a name is joined to
 * it. The mutex covers the override table alone and is released before the system is asked.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/trace.h"

namespace platform::paths {
namespace {

std::mutex g_mutex;
std::map<Folder, std::string> g_overrides;

// The root keeps its one separator: "/a//" becomes "/a", but "//" becomes "/", not an empty
// string, which would mean "unknown".
std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink neither terminates the text nor reports that it was cut: a completely filled buffer
    // may hold a shortened path, so it is doubled and read again.
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string exe(buffer.data(), static_cast<size_t>(n));
      const size_t slash = exe.rfind('/');
      if (slash == std::string::npos) return {};
      // For a program directly under the root, as "/prog", the slash is at 0 and substr would give
      // an empty name.
      return slash == 0 ? std::string("/") : exe.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentFolder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    // ERANGE alone means the buffer was too small; any other error, such as a removed folder,
    // would repeat forever.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// A relative or empty value counts as unset, so callers fall through to their next source.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return StripTrailingSeparators(value);
}

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points into
  // `buffer`, so it is copied out before returning.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return StripTrailingSeparators(found->pw_dir);
  }
  return {};
}

std::string DataFolder() {
  std::string data = AbsoluteEnv("XDG_DATA_HOME");
  if (!data.empty()) return data;
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return JoinPath(home, std::string_view(".local/share"));
}

// True when `path` is a real folder (not a symlink) owned by this user.
bool IsOwnFolder(const std::string& path, struct stat* st) {
  // lstat does not follow a final symlink, so a link fails S_ISDIR even when it points to a folder
  // of this user.
  return lstat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == geteuid();
}

std::string PrivateRuntimeFolder() {
  struct stat st;
  std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty() && IsOwnFolder(runtime, &st)) return runtime;

  std::string folder = JoinPath(TempFolder(), "halberd-" + std::to_string(geteuid()));
  // A folder already there is no failure yet: the checks below decide whether it can be used. They
  // run after mkdir so that they judge whatever really holds the name.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Trace("paths: cannot create the runtime folder " + folder);
    return {};
  }
  if (!IsOwnFolder(folder, &st)) {
    Trace("paths: refusing runtime folder " + folder + ": not a folder of this user");
    return {};
  }
  // Ownership is settled first, since chmod follows symlinks. Mode 0755 & 077 gives 055, so the
  // folder is put back to 0700; 0700 & 077 gives 0 and chmod is skipped.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    Trace("paths: cannot make the runtime folder private: " + folder);
    return {};
  }
  return folder;
}

std::string ConfigFolder() {
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return JoinPath(home, std::string_view(".config"));
}

// Unlike IsOwnFolder this follows symlinks and ignores the owner: a documents folder may be a link
// to another disk.
bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  const std::string config = ConfigFolder();
  if (home.empty() || config.empty()) return {};
  // Asked on the UI thread when a file chooser opens: the file is read only when it is a regular
  // file, never waiting (a FIFO in its place would hold the window until someone writes to it),
  // and only up to a bound: the file is small, and a longer one is no user-dirs file.
  constexpr size_t kMaxBytes = 64 * 1024;
  const std::string path = JoinPath(config, std::string_view("user-dirs.dirs"));
  std::vector<uint8_t> bytes;
  const files::ReadResult read = files::ReadFileUpTo(path, kMaxBytes, bytes);
  switch (read.status) {
    case files::ReadStatus::Ok:
      break;
    case files::ReadStatus::NotFound:
      return {};
    case files::ReadStatus::Truncated:
      Trace("paths: " + path + " is longer than " + std::to_string(kMaxBytes) +
            " bytes; no documents folder is taken from it");
      return {};
    case files::ReadStatus::NotRegularFile:
      Trace("paths: " + path + " is not a regular file; no documents folder is taken from it");
      return {};
    case files::ReadStatus::Failed:
      Trace("paths: " + path + " cannot be read; no documents folder is taken from it");
      return {};
  }
  // Only a view: `bytes` has to stay alive and unchanged until the text is parsed.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string folder = StripTrailingSeparators(UserDirFromConfig(text, "XDG_DOCUMENTS_DIR", home));
  // Both sides have lost their trailing separators, so "$HOME/" as well as "$HOME" compares equal
  // to the home folder.
  if (folder == home || !IsFolder(folder)) return {};
  return folder;
}

std::string SystemFolder(Folder folder) {
  switch (folder) {
    case Folder::Program:
      return ExecutableFolder();
    case Folder::Working:
      return CurrentFolder();
    case Folder::UserData:
      return DataFolder();
    case Folder::Runtime:
      return PrivateRuntimeFolder();
    case Folder::Home:
      return HomeFolder();
    case Folder::Documents:
      return DocumentsFolder();
  }
  return {};
}

// Returns a copy, since the entry may be replaced once the lock is gone. Empty can stand for "no
// override" because SetFolderOverride erases the entry instead of storing an empty path.
std::string GetOverride(Folder folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_overrides.find(folder);
  return it == g_overrides.end() ? std::string() : it->second;
}

}  // namespace

std::string GetFolder(Folder folder) {
  std::string path = GetOverride(folder);
  if (!path.empty()) return path;
  return SystemFolder(folder);
}

std::string TempFolder() {
  std::string tmp = AbsoluteEnv("TMPDIR");
  return tmp.empty() ? std::string("/tmp") : tmp;
}

void SetFolderOverride(Folder folder, std::string path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (path.empty()) {
    g_overrides.erase(folder);
  } else {
    g_overrides[folder] = StripTrailingSeparators(std::move(path));
  }
}

// The old override is read in the initialiser list, before the body replaces it. Nested objects
// for one folder must end in reverse order, or an older value is put back too late.
ScopedFolderOverride::ScopedFolderOverride(Folder folder, std::string path)
    : folder_(folder), previous_(GetOverride(folder)) {
  SetFolderOverride(folder, std::move(path));
}

ScopedFolderOverride::~ScopedFolderOverride() { SetFolderOverride(folder_, previous_); }

std::string UserDirFromConfig(std::string_view text, std::string_view key, std::string_view home) {
  // The file is read as a shell would: the last valid line of the key counts.
  std::string found;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Advanced before any `continue`, so a skipped line cannot be read again; after a last line
    // without a newline it passes the end and stops the loop.
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    // The 3 stands for '=' and two quotes, the shortest value. Testing the length first also keeps
    // line[key.size()] within the line.
    if (line.size() < key.size() + 3 || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    std::string_view value = line.substr(key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
      // The character after a backslash is taken as it is, so an escaped quote loses its
      // backslash; a lone backslash at the end is kept.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    constexpr std::string_view kHome = "$HOME";
    if (unescaped.compare(0, kHome.size(), kHome) == 0) {
      const std::string rest = unescaped.substr(kHome.size());
      // "$HOMEX/docs" leaves "X/docs", which names another variable; the line is skipped and an
      // earlier valid one still counts.
      if (!rest.empty() && rest.front() != '/') continue;
      if (home.empty()) continue;
      found = std::string(home) + rest;
    } else if (!unescaped.empty() && unescaped.front() == '/') {
      found = unescaped;
    }
  }
  return found;
}

std::string JoinPath(std::string_view base, std::string_view relative) {
  std::string joined;
  joined.reserve(base.size() + relative.size() + 1);
  // Comparing with the last character written collapses runs across the seam too: "/opt/" and
  // "\a\\b" give "/opt/a/b".
  auto append = [&joined](char c) {
    if (c == '/' && !joined.empty() && joined.back() == '/') return;
    joined += c;
  };
  for (char c : base) append(c);
  if (relative.empty()) return joined;
  if (!joined.empty()) append('/');
  // Only `relative` has its backslashes turned; in `base`, a real path, a backslash is an ordinary
  // character of a name.
  for (char c : relative) append(c == '\\' ? '/' : c);
  // With no base the name stays relative, even when it starts with a separator.
  if (base.empty() && !joined.empty() && joined.front() == '/') joined.erase(0, 1);
  return joined;
}

std::string JoinPath(std::string_view base, std::u16string_view relative) { return JoinPath(base, ToUtf8(relative)); }

}  // namespace platform::paths
