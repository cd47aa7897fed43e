#pragma once
// Shared libraries loaded by absolute path and their exports resolved by name. The program loads
// its device libraries from its own folder only: a relative name is refused, so the library search
// path is never consulted.

#include <string>

namespace platform::library {

// An opaque handle of a loaded library; null when loading failed.
using Handle = void*;

// Loads the shared library at `path`, which must be an absolute path to a regular file. Returns
// null (and traces why) for a relative path, a missing or unloadable file. Loading the same path
// twice gives the same handle.
Handle Load(const std::string& path);

// The address of the export `name`, or null when `library` is null or exports no such name.
void* FindExport(Handle library, const char* name);

// FindExport cast to a function pointer type: FindFunction<int (*)(int)>(lib, "Name").
template <typename Function>
Function FindFunction(Handle library, const char* name) {
  return reinterpret_cast<Function>(FindExport(library, name));
}

// Unloads a library loaded by Load (tests; the program never unloads its device libraries).
void Unload(Handle library);

}  // namespace platform::library
