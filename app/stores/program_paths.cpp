/*
 * Builds paths under two stored root folders out of names that pass IsSafeFileName. Both path
 * functions copy their root from its store and hand it to Join, where one refused piece ends the
 * whole path. ProgramFilePath therefore gives nullopt until ProgramFolder is set, as
 * InitProgramFolder does.
 */
#include "app/stores/program_paths.h"

#include "app/files/file_io.h"
#include "app/stores/shared_stores.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr char kMacroFolderName[] = "Corvane_MacroBin";

std::optional<std::filesystem::path> Join(std::filesystem::path base, std::u16string_view subFolder,
                                          std::u16string_view fileName) {
  // Appending to an empty root would give a path relative to the working directory.
  if (base.empty()) return std::nullopt;
  size_t start = 0;
  // "\MacroMouseT402Data\" splits into an empty piece, the name and another empty piece; empty
  // pieces are skipped, so leading, trailing and doubled separators add nothing.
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

std::filesystem::path ExecutableFolder() { return std::filesystem::path(platform::paths::ProgramFolder()); }

std::filesystem::path DefaultMacroDataRoot() {
  const std::string userData = platform::paths::UserDataFolder();
  if (userData.empty()) return {};
  return std::filesystem::path(platform::paths::JoinPath(userData, std::string_view(kMacroFolderName)));
}

void InitProgramFolder() { ProgramFolder.Set(ExecutableFolder()); }

bool IsSafeFileName(std::u16string_view name) {
  if (!platform::files::IsSafeFileName(name) || name.find(u"..") != std::u16string_view::npos) return false;
  // The characters a file name cannot hold on the other desktop system the files travel to.
  return name.find_first_of(u"<>:\"|?*") == std::u16string_view::npos;
}

std::optional<std::filesystem::path> MacroDataPath(std::u16string_view subFolder, std::u16string_view fileName) {
  return Join(MacroDataRoot.Copy(), subFolder, fileName);
}

std::optional<std::filesystem::path> ProgramFilePath(std::u16string_view name) {
  return Join(ProgramFolder.Copy(), u"", name);
}
