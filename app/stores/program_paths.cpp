#include "app/stores/program_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "app/files/file_io.h"
#include "app/stores/shared_stores.h"

namespace {

constexpr char kMacroFolderName[] = "Corvane_MacroBin";

std::optional<std::filesystem::path> Join(std::filesystem::path base, std::u16string_view subFolder,
                                          std::u16string_view fileName) {
  if (base.empty()) return std::nullopt;
  size_t start = 0;
  while (start <= subFolder.size()) {
    size_t end = subFolder.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = subFolder.size();
    std::u16string_view piece = subFolder.substr(start, end - start);
    if (!piece.empty()) {
      if (!IsSafeFileName(piece)) return std::nullopt;
      base /= app::ToPath(piece);
    }
    start = end + 1;
  }
  if (!fileName.empty()) {
    if (!IsSafeFileName(fileName)) return std::nullopt;
    base /= app::ToPath(fileName);
  }
  return base;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::filesystem::path DefaultMacroDataRoot(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::filesystem::path(xdgDataHome) / kMacroFolderName;
  }
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / kMacroFolderName;
  }
  return {};
}

bool InitMacroDataRoot(const std::filesystem::path& root) {
  MacroDataRoot.Set(root);
  return !root.empty() && app::CreateFolderTree(root, 0700);
}

bool InitMacroDataRoot() { return InitMacroDataRoot(DefaultMacroDataRoot(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))); }

void InitProgramFolder() { ProgramFolder.Set(ExecutableFolder()); }

bool IsSafeFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name.find(u"..") != std::u16string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (std::u16string_view(u"/\\<>:\"|?*").find(c) != std::u16string_view::npos) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::filesystem::path> MacroDataPath(std::u16string_view subFolder, std::u16string_view fileName) {
  return Join(MacroDataRoot.Copy(), subFolder, fileName);
}

std::optional<std::filesystem::path> ProgramFilePath(std::u16string_view name) {
  return Join(ProgramFolder.Copy(), u"", name);
}
