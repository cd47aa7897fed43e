/*
 * Creates one temporary folder per process the first time it is asked for, points the program's
 * macro data and program folders into it, writes fuzz inputs there by name, and removes the whole
 * tree at exit.
 */
#include "support/fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/stores/shared_stores.h"
#include "platform/files.h"

namespace fuzz {

const std::string& Scratch() {
  // Never freed: the clean-up at exit still reads it.
  static const std::string& folder = *new std::string([] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/halberd-fuzz-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) std::abort();
    const std::string made(buffer.data());
    std::filesystem::create_directories(made + "/data");
    std::filesystem::create_directories(made + "/program");
    MacroDataRoot.Set(made + "/data");
    ProgramFolder.Set(made + "/program");
    std::atexit([] {
      std::error_code ignored;
      // The error code overload keeps a failed removal from throwing during exit.
      std::filesystem::remove_all(Scratch(), ignored);
    });
    return made;
  }());
  return folder;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Scratch() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz
