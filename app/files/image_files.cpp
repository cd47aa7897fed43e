/*
 * Resolves factory profile indexes to paths in the program folder, or to nullopt.
 */
#include "app/files/image_files.h"

#include "app/stores/program_paths.h"

std::optional<std::filesystem::path> FactoryProfilePath(DeviceModel model, int n) {
  // The K27 is refused because its three names are empty; n is checked before it is cast to an
  // array index.
  if (n < 0 || n > 2 || model == DeviceModel::K27) return std::nullopt;
  return ProgramFilePath(FactoryProfileFileNames(model)[static_cast<std::size_t>(n)]);
}

std::optional<std::filesystem::path> T402FactoryProfilePath(int n, bool newLayout) {
  if (newLayout) return FactoryProfilePath(DeviceModel::T402, n);
  if (n < 0 || n > 2) return std::nullopt;
  return ProgramFilePath(kT402OldLayoutFactoryProfileFileNames[static_cast<std::size_t>(n)]);
}
