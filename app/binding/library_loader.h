#pragma once
// Loading a device library by absolute path from the program folder, never through the search path.

#include <filesystem>
#include <string_view>

namespace app {

// Loads `fileName` (one plain file name) from `folder` (an absolute path). nullptr when the folder
// is not absolute, the name is not plain, or the library cannot be loaded. Never unloaded.
void* LoadDeviceLibrary(const std::filesystem::path& folder, std::string_view fileName);

// The address of the export `name`; nullptr when the library or the export is missing.
void* ResolveDeviceExport(void* library, const char* name);

}  // namespace app
