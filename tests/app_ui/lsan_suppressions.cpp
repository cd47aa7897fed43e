// Leak-checker suppressions of the screenshot tests: fontconfig, which Qt's text rendering loads,
// keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
