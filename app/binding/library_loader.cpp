#include "app/binding/library_loader.h"

#include <dlfcn.h>

#include <string>

#include "platform/trace.h"

namespace app {

void* LoadDeviceLibrary(const std::filesystem::path& folder, std::string_view fileName) {
  if (!folder.is_absolute() || fileName.empty() || fileName.find('/') != std::string_view::npos ||
      fileName == "." || fileName == "..") {
    return nullptr;
  }
  const std::filesystem::path path = folder / std::string(fileName);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    platform::Trace("device library not loaded: " + path.string() + (error ? std::string(": ") + error : ""));
  }
  return handle;
}

void* ResolveDeviceExport(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return ::dlsym(library, name);
}

}  // namespace app
