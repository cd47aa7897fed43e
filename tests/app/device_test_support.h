#pragma once
// The binding over the real program folder, shared by the device tests of one test program: the
// device libraries keep one device object per process, as in the program.

#include <filesystem>

#include "app/binding/dll_function_manager.h"

namespace apptest {

inline DLLFunctionManager& ProgramLibraries() {
  static DLLFunctionManager* manager = [] {
    auto* m = new DLLFunctionManager(std::filesystem::path(HALBERD_TEST_BIN_DIR));
    m->LoadDeviceLibraries();
    return m;
  }();
  return *manager;
}

}  // namespace apptest
