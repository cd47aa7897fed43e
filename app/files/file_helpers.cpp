#include "app/files/file_helpers.h"

#include <algorithm>
#include <cstring>

#include "app/files/file_io.h"
#include "platform/clock.h"

bool ReadBinaryFile(std::u16string_view path, uint8_t* buffer, std::size_t capacity, std::size_t& size) {
  auto bytes = app::ReadWholeFile(app::ToPath(path));
  if (!bytes) return false;
  if (buffer != nullptr && capacity > 0) {
    std::memset(buffer, 0, capacity);
    size = std::min(capacity, bytes->size());
    if (size > 0) std::memcpy(buffer, bytes->data(), size);
  } else {
    size = 0;
  }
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
  for (std::size_t i = 1; i < data.size(); ++i) sum += data[i];
  return static_cast<uint8_t>((sum & 0xFF) ^ 0x5A);
}
