/* A tiny shared library for the library-loading tests: one exported function, one hidden. */

__attribute__((visibility("default"))) int HalberdTestAdd(int a, int b) { return a + b; }

__attribute__((visibility("hidden"))) int HalberdTestHidden(void) { return 1; }
