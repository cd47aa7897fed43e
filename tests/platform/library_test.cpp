/*
 * Exercises shared library loading against a real one, whose path comes in as
 * HALBERD_TEST_LIBRARY. The first test takes it through load, lookup, call and unload. The second
 * makes that same library reachable by relative names and shows that only the way it is named gets
 * it refused.
 */
#include "platform/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratch.h"

namespace {

using platformtest::ScratchFolder;

TEST(Library, LoadsByAbsolutePathAndResolvesExports) {
  auto* lib = platform::library::Load(HALBERD_TEST_LIBRARY);
  ASSERT_NE(lib, nullptr);
  auto add = platform::library::FindFunction<int (*)(int, int)>(lib, "HalberdTestAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 40), 42);
  // Every failed lookup gives nullptr, whether the name is unknown, empty or null or the handle
  // itself is null, so callers need a single check.
  EXPECT_EQ(platform::library::FindExport(lib, "HalberdTestMissing"), nullptr);
  EXPECT_EQ(platform::library::FindExport(lib, "HalberdTestHidden"), nullptr);
  EXPECT_EQ(platform::library::FindExport(lib, ""), nullptr);
  EXPECT_EQ(platform::library::FindExport(lib, nullptr), nullptr);
  EXPECT_EQ(platform::library::FindExport(nullptr, "HalberdTestAdd"), nullptr);
  platform::library::Unload(lib);
  platform::library::Unload(nullptr);
}

TEST(Library, RefusesRelativeNamesAndWhatIsNotALibrary) {
  ScratchFolder dir;
  const std::filesystem::path real(HALBERD_TEST_LIBRARY);
  // A copy of the real library in the scratch folder, reachable by relative name from there.
  std::filesystem::copy_file(real, dir / real.filename().string());
  platformtest::WriteText(dir / "garbage.so", "not an ELF file");
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  const std::string refused[] = {
      real.filename().string(),         // bare name: would use the search path
      "./" + real.filename().string(),  // relative to the working folder
      "libc.so.6",
      "",
      dir / "missing.so",
      dir.path(),  // a folder
      dir / "garbage.so",
  };
  // EXPECT rather than ASSERT: a failure must not return before the working folder, which the
  // whole process shares, is put back.
  for (const auto& path : refused) EXPECT_EQ(platform::library::Load(path), nullptr) << path;
  ASSERT_EQ(chdir(before.c_str()), 0);
}

}  // namespace
