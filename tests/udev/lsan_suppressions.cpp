// Leak-checker suppressions of this test binary: GLib's type system and umockdev's test bed keep
// what they registered until the process ends, and fontconfig, which Qt's text rendering loads,
// keeps its caches.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libumockdev.so\n"
         "leak:libfontconfig.so\n";
}
