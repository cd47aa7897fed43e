// Leak-checker suppressions of the R8X editor tests: fontconfig, which Qt's text rendering loads for
// the pictures, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
