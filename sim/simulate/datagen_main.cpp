// Build-time tool: writes the data files of sim/simulate/data_files.h into the folder given as its
// argument (the program folder).
#include <cstdio>
#include <string>

#include "sim/simulate/data_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  for (const sim::DataFile& file : sim::ProgramDataFiles()) {
    std::string path = std::string(argv[1]) + "/" + file.name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::perror(path.c_str());
      return 1;
    }
    size_t written = std::fwrite(file.bytes.data(), 1, file.bytes.size(), f);
    if (std::fclose(f) != 0 || written != file.bytes.size()) {
      std::fprintf(stderr, "%s: write failed\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
