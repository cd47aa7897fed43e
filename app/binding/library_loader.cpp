/*
 * Turns a folder and a plain file name into a library handle, and a handle and a name into an
 * export address.
 */
#include "app/binding/library_loader.h"

#include <string>

#include "platform/library.h"

namespace app {

void* LoadDeviceLibrary(const std::filesystem::path& folder, std::string_view fileName) {
  // A slash or ".." could lead out of the folder, so such names are refused before the path is
  // joined.
  if (!folder.is_absolute() || fileName.empty() || fileName.find('/') != std::string_view::npos || fileName == "." ||
      fileName == "..") {
    return nullptr;
  }
  return platform::library::Load((folder / std::string(fileName)).string());
}

void* ResolveDeviceExport(void* library, const char* name) { return platform::library::FindExport(library, name); }

}  // namespace app
