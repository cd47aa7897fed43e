/*
 * Wraps the dynamic loader behind one mutex, turning absolute paths into handles and names into
 * addresses, with failures traced and handed back as null.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>

#include "platform/trace.h"

namespace platform::library {
namespace {

// dlerror's text is kept per thread, but the loader's state is shared: one caller at a time.
std::mutex g_mutex;

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

Handle Load(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    Trace("library: refusing to load a library by relative name: " + path);
    return nullptr;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Trace("library: no library file at " + path);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // RTLD_NOW binds every function here, so an unresolved one fails this load rather than a later
  // call; RTLD_LOCAL keeps the exports from resolving symbols of libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Trace("library: cannot load " + path + ": " + LoaderError());
  return handle;
}

void* FindExport(Handle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A symbol may have a null address, so the stale error is cleared first: only text set by this
  // dlsym means a missing export.
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) {
    const char* error = dlerror();
    if (error != nullptr) Trace(std::string("library: no export ") + name);
  }
  return address;
}

void Unload(Handle library) {
  if (library == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  dlclose(library);
}

}  // namespace platform::library
