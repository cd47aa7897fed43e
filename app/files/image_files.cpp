#include "app/files/image_files.h"

#include "app/stores/program_paths.h"

std::optional<std::filesystem::path> FactoryProfilePath(DeviceModel model, int n) {
  if (n < 0 || n > 2 || model == DeviceModel::K27) return std::nullopt;
  return ProgramFilePath(FactoryProfileFileNames(model)[static_cast<std::size_t>(n)]);
}
