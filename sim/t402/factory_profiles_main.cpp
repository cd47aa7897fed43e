// Build-time tool: writes the three T402 factory profile files into the folder given as its
// argument (the program folder).
#include <cstdio>
#include <string>

#include "sim/t402/default_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  for (int n = 1; n <= 3; ++n) {
    std::string path = std::string(argv[1]) + "/" + sim::t402::FactoryProfileFileName(n);
    sim::t402::Memory image = sim::t402::FactoryProfileImage(n);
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
