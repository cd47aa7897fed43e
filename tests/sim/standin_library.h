#pragma once
// Test support: loads a stand-in device library from the program folder by absolute path with the
// program's own loader (platform/library.h), resolves its exports, and lists the symbols its dynamic symbol table
// defines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/library.h"

namespace standin_test {

inline std::string ProgramFolderPath(const std::string& file) { return std::string(HALBERD_TEST_BIN_DIR) + "/" + file; }

class Library {
 public:
  explicit Library(const std::string& file) : path_(ProgramFolderPath(file)) {
    handle_ = platform::library::Load(path_);
    if (!handle_) ADD_FAILURE() << "cannot load " << path_;
  }
  // The library stays loaded to the end of the process, as in the program.
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }
  void* Symbol(const char* name) const { return platform::library::FindExport(handle_, name); }

  template <typename F>
  F Get(const char* name) const {
    void* p = Symbol(name);
    if (!p) ADD_FAILURE() << name << " does not resolve in " << path_;
    return reinterpret_cast<F>(p);
  }

 private:
  std::string path_;
  platform::library::Handle handle_ = nullptr;
};

// Binds the export `name` of `lib` to a member of the same name with the declared call shape.
#define STANDIN_BIND(name) decltype(&::name) name = lib.Get<decltype(&::name)>(#name)

// The names of the functions and objects that the ELF file at `path` defines in its dynamic
// symbol table (global or weak, not undefined).
std::vector<std::string> DefinedDynamicSymbols(const std::string& path);

}  // namespace standin_test
