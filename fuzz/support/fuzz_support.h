#pragma once
// What the fuzz targets share: a scratch folder of the process's own (also the macro data and
// program folders), writing an input to a file there, and a check that aborts, so that libFuzzer
// records the input as a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The process's scratch folder, made on first use; MacroDataRoot and ProgramFolder point into it.
const std::string& Scratch();

// Writes the input as the file `name` of the scratch folder; returns its path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition)                                       \
  do {                                                              \
    if (!(condition)) ::fuzz::Fail(#condition, __FILE__, __LINE__); \
  } while (0)
