#pragma once
// Test support: loads a stand-in device library from the program folder by absolute path, as the
// program does, resolves its exports, and lists the symbols its dynamic symbol table defines.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace standin_test {

inline std::string ProgramFolderPath(const std::string& file) { return std::string(HALBERD_TEST_BIN_DIR) + "/" + file; }

class Library {
 public:
  explicit Library(const std::string& file) : path_(ProgramFolderPath(file)) {
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << "cannot load " << path_ << ": " << dlerror();
  }
  // The library stays loaded to the end of the process, as in the program.
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }
  void* Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

  template <typename F>
  F Get(const char* name) const {
    void* p = Symbol(name);
    if (!p) ADD_FAILURE() << name << " does not resolve in " << path_;
    return reinterpret_cast<F>(p);
  }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

// Binds the export `name` of `lib` to a member of the same name with the declared call shape.
#define STANDIN_BIND(name) decltype(&::name) name = lib.Get<decltype(&::name)>(#name)

// The names of the functions and objects that the ELF file at `path` defines in its dynamic
// symbol table (global or weak, not undefined).
std::vector<std::string> DefinedDynamicSymbols(const std::string& path);

}  // namespace standin_test
