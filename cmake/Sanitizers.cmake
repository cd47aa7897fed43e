# Build options for checking the program: ThreadSanitizer, the libFuzzer targets, and libatomic
# where the compiler needs it for the program's atomics.

option(HALBERD_TSAN "Build with ThreadSanitizer (scripts/tsan runs the threaded tests under it)" OFF)
option(HALBERD_FUZZ "Build the libFuzzer targets of fuzz/ (clang; scripts/fuzz NAME SECONDS)" OFF)

if(HALBERD_TSAN AND (HALBERD_SANITIZE OR HALBERD_FUZZ))
  message(FATAL_ERROR "HALBERD_TSAN cannot be combined with HALBERD_SANITIZE or HALBERD_FUZZ")
endif()

if(HALBERD_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(HALBERD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HALBERD_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++ "
                        "-DCMAKE_C_COMPILER=clang")
  endif()
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# An atomic of a small struct (the paint manager's last mouse position) is lock-free with g++, but
# clang leaves some of its operations to libatomic. Link libatomic wherever the compiler needs it.
include(CheckCXXSourceCompiles)
set(HALBERD_ATOMIC_PROBE [=[
#include <atomic>
#include <cstdint>
struct Point { std::int32_t x; std::int32_t y; };
int main() {
  std::atomic<Point> p{Point{1, 2}};
  Point q = p.load();
  p.store(Point{q.y, q.x});
  p.compare_exchange_strong(q, Point{3, 4});
  return static_cast<int>(p.is_lock_free()) + p.load().x;
}
]=])
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles("${HALBERD_ATOMIC_PROBE}" HALBERD_ATOMICS_WITHOUT_LIBATOMIC)
if(NOT HALBERD_ATOMICS_WITHOUT_LIBATOMIC)
  set(CMAKE_REQUIRED_LIBRARIES atomic)
  check_cxx_source_compiles("${HALBERD_ATOMIC_PROBE}" HALBERD_ATOMICS_WITH_LIBATOMIC)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(NOT HALBERD_ATOMICS_WITH_LIBATOMIC)
    message(FATAL_ERROR "std::atomic of small structs does not link, not even with libatomic")
  endif()
  link_libraries(atomic)
endif()
unset(CMAKE_REQUIRED_FLAGS)
