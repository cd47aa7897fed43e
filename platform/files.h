#pragma once
// Whole-file reading and atomic writing, folder creation and listing, and the copy, rename and
// delete operations of the macro folders. Paths are UTF-8. Every function reports failure in its
// result and never leaves a partly written file in place of a good one.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

enum class ReadStatus {
  Ok,              // the whole file is in the buffer
  Truncated,       // the file is longer than the buffer: the buffer holds its first bytes
  NotFound,        // no such file (or a folder of the path is missing)
  NotRegularFile,  // the path names a folder, device, pipe or other non-file
  Failed,          // the file exists but could not be opened or read
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  size_t size = 0;  // bytes placed in the buffer
};

// Clears all of `buffer`, then reads the regular file at `path` into it, at most buffer.size()
// bytes; the bytes past the file's length stay 0. On any failure the buffer is all zeros and size 0.
ReadResult ReadFileInto(const std::string& path, std::span<uint8_t> buffer);

// Reads at most `limit` bytes from the start of the regular file at `path` into `data` (replacing
// its content): status Ok with the whole file, Truncated with its first `limit` bytes when it is
// longer. Memory use follows the file's size and never exceeds `limit`. On any other status
// `data` is empty.
ReadResult ReadFileUpTo(const std::string& path, size_t limit, std::vector<uint8_t>& data);

// Reads the whole regular file at `path` into `data` (replacing its content). False, with `data`
// emptied, when the file is missing, not a regular file or unreadable.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);

// Writes `data` as the new content of `path`: into a temporary file of the same folder
// (".halberd-<16 hex digits>.tmp"), flushed to disk, then renamed over `path`. A file already at
// `path` keeps its permission bits; a new one gets `newFileMode` less the umask. On failure
// (missing folder, `path` naming a folder, a short write) `path` keeps its old content, no
// temporary file is left behind, and the result is false. A symlink at `path` is replaced, not
// followed. A process killed during the write leaves `path` old or new, never partial; its
// temporary file stays until RemoveStaleTempFiles clears the folder.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, mode_t newFileMode = 0666);

// True for the names of the temporary files WriteFileAtomic creates.
bool IsOwnTempFileName(std::string_view name);
// Deletes the regular files of `folder` (not of its sub-folders) whose names are our own temporary
// file names: left behind by a write that was killed. Symlinks and other entries stay. Call it only
// while no write of ours can be running in that folder (at start, under the single-instance lock).
// Returns the number of files deleted.
int RemoveStaleTempFiles(const std::string& folder);

// True when a directory entry of that name exists (file, folder or anything else; a symlink counts
// even when its target is gone).
bool FileExists(const std::string& path);
// True when `path` is a folder (following symlinks).
bool IsFolder(const std::string& path);
// True when `path` is a regular file (following symlinks).
bool IsRegularFile(const std::string& path);

// Creates the folder `path` and its missing parents with `mode` (less the umask). True when the
// folder exists afterwards; false for an empty path, or when some part of the path is a file.
bool CreateFolders(const std::string& path, mode_t mode = 0755);

// Replaces `names` with the names (without folder) of the regular files of `folder` whose name ends
// in ".hex", compared without regard to case. Folders, symlinks and other files are left out. The
// names are sorted by their bytes (so "B.hex" before "a.hex"). False, with `names` emptied, when the
// folder cannot be read.
bool ListHexFiles(const std::string& folder, std::vector<std::string>& names);

// Copies the regular file `from` to `to` unless `to` exists; the copy appears whole or not at all.
// The copy gets the permission bits of `from`, or `mode` when given. False when `to` exists (it is
// left as it was), `from` is not a readable regular file, or writing fails.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to, int mode = -1);

// Renames `from` to `to` unless `to` exists. False, with nothing changed on disk, when `to` exists
// or `from` is missing.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Deletes `path` when it is a regular file (a symlink itself is not a regular file and stays).
// False when it is missing, is something else, or cannot be deleted.
bool DeleteRegularFile(const std::string& path);

// True when `name` can be used as one component of a path as it stands: not empty, not "." or "..",
// no '/' or '\', no control character (below 0x20, or 0x7F), at most 255 bytes in UTF-8, and valid
// UTF-8 (UTF-16 for the second form: no lone surrogate).
bool IsSafeFileName(std::string_view name);
bool IsSafeFileName(std::u16string_view name);

namespace detail {
// The fallback of RenameNoReplace for file systems without an atomic no-replace rename: a hard
// link under the new name, then the old name removed. Regular files only.
bool RenameByLink(const std::string& from, const std::string& to);
}  // namespace detail

}  // namespace platform::files
