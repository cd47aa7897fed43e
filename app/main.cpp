#include <cstdio>

// The program's entry point. The main window is not built yet: the program says so and ends.
int main() {
  std::fprintf(stderr, "Halberd: the main window is not available in this build yet.\n");
  return 0;
}
