// Leak-checker suppressions of this test binary: fontconfig, which Qt's text rendering loads for the
// page pictures, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
