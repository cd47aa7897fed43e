/*
 * Puts filesystem paths and UTF-16 names in front of the platform file calls, which work on byte
 * strings. Reading, writing, testing, listing and folder creation answer an empty path without a
 * platform file call, while copy, rename and delete hand their paths straight on. Platform read
 * statuses become FileHead outcomes, so callers need not know the platform types.
 */
#include "app/files/file_io.h"

#include "platform/files.h"
#include "platform/trace.h"

namespace app {

FileHead ReadFileHead(const std::filesystem::path& path, std::size_t limit) {
  FileHead head;
  // An empty path returns the head in its default state, since no status has been mapped.
  if (path.empty()) return head;
  const platform::files::ReadResult read = platform::files::ReadFileUpTo(path.string(), limit, head.bytes);
  switch (read.status) {
    case platform::files::ReadStatus::Ok:
      head.outcome = FileHead::Outcome::Whole;
      break;
    case platform::files::ReadStatus::Truncated:
      // A file cut off at the limit still counts as read; this outcome lets ReadBinaryFile trace
      // that the rest was left out.
      head.outcome = FileHead::Outcome::Larger;
      break;
    case platform::files::ReadStatus::NotFound:
      head.outcome = FileHead::Outcome::Missing;
      break;
    case platform::files::ReadStatus::NotRegularFile:
    case platform::files::ReadStatus::Failed:
      // Kept apart from Missing because ReadBinaryFile traces this outcome, while a missing file
      // is reported by its result alone.
      head.outcome = FileHead::Outcome::Unreadable;
      break;
  }
  return head;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, FileAccess access) {
  if (path.empty()) return false;
  // 0600 limits the file to its owner; other access kinds ask for 0666.
  const bool ok = platform::files::WriteFileAtomic(path.string(), bytes, access == FileAccess::Private ? 0600 : 0666);
  if (!ok) platform::Trace("write failed: " + path.string());
  return ok;
}

bool PathExists(const std::filesystem::path& path) {
  return !path.empty() && platform::files::FileExists(path.string());
}

bool IsFolder(const std::filesystem::path& path) { return !path.empty() && platform::files::IsFolder(path.string()); }

bool CreateFolderTree(const std::filesystem::path& path, unsigned mode) {
  return !path.empty() && platform::files::CreateFolders(path.string(), static_cast<mode_t>(mode));
}

std::vector<std::u16string> ListHexFileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::vector<std::u16string> result;
  // A folder that cannot be listed gives the same empty result as one without matching files, so
  // callers cannot tell the two apart.
  if (folder.empty() || !platform::files::ListHexFiles(folder.string(), names)) return result;
  for (const std::string& name : names) result.push_back(platform::FromUtf8(name));
  return result;
}

bool CopyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to, FileAccess access) {
  return platform::files::CopyFileNoOverwrite(from.string(), to.string(), access == FileAccess::Private ? 0600 : -1);
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return platform::files::RenameNoReplace(from.string(), to.string());
}

bool DeleteRegularFile(const std::filesystem::path& path) { return platform::files::DeleteRegularFile(path.string()); }

// FromPath reverses this conversion, so both must keep to UTF-8 or names would change on the way
// through.
std::filesystem::path ToPath(std::u16string_view text) { return std::filesystem::path(platform::ToUtf8(text)); }

std::u16string FromPath(const std::filesystem::path& path) { return platform::FromUtf8(path.native()); }

}  // namespace app
