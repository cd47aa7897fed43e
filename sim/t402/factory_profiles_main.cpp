// Build-time tool: writes the T402 factory profile files into the folder given as its argument
// (the program folder): three for the mice of the new memory layout, three for the old.
#include <cstdio>
#include <string>

#include "sim/t402/default_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  for (int file = 0; file < 6; ++file) {
    const int n = file % 3 + 1;
    const sim::t402::Layout layout = file < 3 ? sim::t402::Layout::New : sim::t402::Layout::Old;
    std::string path = std::string(argv[1]) + "/" + sim::t402::FactoryProfileFileName(n, layout);
    sim::t402::Memory image = sim::t402::FactoryProfileImage(n, layout);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::perror(path.c_str());
      return 1;
    }
    size_t written = std::fwrite(image.data(), 1, image.size(), f);
    bool ok = std::fclose(f) == 0 && written == image.size();
    if (!ok) {
      std::fprintf(stderr, "%s: write failed\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
