/*
 * Gives the program file, folder, text, clock and checksum helpers that work on UTF-16 text and
 * plain buffers. The path helpers convert with app::ToPath and leave the disk work to the file_io
 * functions. A read first lands in a FileHead, and the caller's buffer is touched only once that
 * read has succeeded.
 */
#include "app/files/file_helpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/file_io.h"
#include "platform/clock.h"
#include "platform/trace.h"

bool ReadBinaryFile(std::u16string_view path, uint8_t* buffer, std::size_t capacity, std::size_t& size) {
  // With a null buffer nothing is copied, and the result tells only whether the file could be
  // read.
  if (buffer == nullptr) capacity = 0;
  const std::filesystem::path file = app::ToPath(path);
  app::FileHead head = app::ReadFileHead(file, capacity);
  if (!head.Read()) {
    if (head.outcome == app::FileHead::Outcome::Unreadable) platform::Trace("cannot read " + file.string());
    return false;
  }
  if (head.outcome == app::FileHead::Outcome::Larger && capacity > 0) {
    platform::Trace("the file " + file.string() + " is larger than " + std::to_string(capacity) +
                    " bytes; only its first " + std::to_string(capacity) + " bytes are read");
  }
  if (capacity > 0) {
    std::memset(buffer, 0, capacity);
    // data() of an empty container may be null, which memcpy does not accept even for zero bytes.
    if (!head.bytes.empty()) std::memcpy(buffer, head.bytes.data(), head.bytes.size());
  }
  size = head.bytes.size();
  return true;
}

bool WriteBinaryFile(std::u16string_view path, std::span<const uint8_t> data) {
  return app::WriteFileAtomically(app::ToPath(path), data);
}

bool FileExists(std::u16string_view path) { return app::PathExists(app::ToPath(path)); }

bool CreateFolderIfMissing(std::u16string_view path) {
  if (app::IsFolder(app::ToPath(path))) return true;
  return CreateFolderPath(path);
}

bool CreateFolderPath(std::u16string_view path) {
  // "macros" is refused, while "./macros" passes, because only the presence of a slash is checked.
  if (path.empty() || path.find(u'/') == std::u16string_view::npos) return false;
  return app::CreateFolderTree(app::ToPath(path), 0700);
}

std::optional<std::size_t> FindLastChar(std::u16string_view text, char16_t c) {
  std::size_t pos = text.rfind(c);
  if (pos == std::u16string_view::npos) return std::nullopt;
  return pos;
}

int64_t GetTickMilliseconds() { return static_cast<int64_t>(platform::TickMs()); }

uint8_t CalcMacroChecksum(std::span<const uint8_t> data) {
  unsigned sum = 0;
  // Starts at 1 to leave out the first byte: for 7, 1, 2 the sum is 3, and 3 ^ 0x5A gives 0x59.
  for (std::size_t i = 1; i < data.size(); ++i) sum += data[i];
  return static_cast<uint8_t>((sum & 0xFF) ^ 0x5A);
}
