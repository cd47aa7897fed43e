// Leak-checker suppressions of this test binary: fontconfig, which Qt's text rendering loads, keeps
// its caches for the life of the process.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
