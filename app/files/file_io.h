#pragma once
// The file-system operations of the program's data layer on std::filesystem paths, over the
// platform's file service (platform/files.h). Paths are native (UTF-8) paths.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

// The first bytes of a regular file, never more than a format can use.
struct FileHead {
  enum class Outcome {
    Whole,       // `bytes` is the whole file
    Larger,      // the file is longer than the limit: `bytes` holds its first `limit` bytes
    Missing,     // no such file
    Unreadable,  // it exists but cannot be read, or is no regular file
  };
  Outcome outcome = Outcome::Missing;
  std::vector<uint8_t> bytes;
  bool Read() const { return outcome == Outcome::Whole || outcome == Outcome::Larger; }
};

// Reads at most `limit` bytes from the start of the regular file at `path`. Memory use is bounded
// by `limit` whatever the file's size.
FileHead ReadFileHead(const std::filesystem::path& path, std::size_t limit);

// Who may read a file the program creates: the user alone (0600: macro files and everything in
// the user's data folder), or as the umask allows (0666 less the umask: files at a path the user
// chose). A file that exists keeps its own permission bits.
enum class FileAccess { Private, Umask };

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a reader sees
// the old or the new content, never a part. False when anything failed; `path` is then unchanged.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         FileAccess access = FileAccess::Umask);

// True when a directory entry of that name exists (file, folder or anything else).
bool PathExists(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);

// Creates `path` and its missing parents with `mode` (less the umask). True when it is a folder afterwards.
bool CreateFolderTree(const std::filesystem::path& path, unsigned mode = 0700);

// The names of the regular files in `folder` whose names end in ".hex" (in any case), sorted.
// Empty when the folder cannot be listed.
std::vector<std::u16string> ListHexFileNames(const std::filesystem::path& folder);

// Copies a regular file; fails, changing nothing, when `to` exists. With FileAccess::Private the
// copy is readable by the user alone, else it has the permission bits of `from`.
bool CopyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to,
                         FileAccess access = FileAccess::Umask);

// Renames `from` to `to`; fails, changing nothing, when `to` exists or `from` is missing.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a regular file (never a folder). False when there was none or it could not be deleted.
bool DeleteRegularFile(const std::filesystem::path& path);

// A native path from a program text (UTF-16; invalid units become U+FFFD, never an exception).
std::filesystem::path ToPath(std::u16string_view text);
std::u16string FromPath(const std::filesystem::path& path);

}  // namespace app
