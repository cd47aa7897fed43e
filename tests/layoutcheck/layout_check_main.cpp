// LayoutCheck.<layout>: one test per layout file of the program's skin (res/Skin/XML/), each in every
// language of the skin. The tests are made at run time from the files in the folder, so a new layout
// is checked without a change here (CMake lists the same files for CTest: see CMakeLists.txt).
//
//   ctest -R LayoutCheck                        all layouts
//   tests-bin/layout_check --gtest_filter=LayoutCheck.ColorPicker
//
// Each failure is one line: the file, the control, what is wrong, the sizes and the languages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "layout_check.h"

namespace {

const std::filesystem::path kSkin = std::filesystem::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin";

class LayoutCheckTest : public ::testing::Test {
 public:
  explicit LayoutCheckTest(std::string file) : file_(std::move(file)) {}
  void TestBody() override {
    layoutcheck::Checker checker(kSkin);
    const auto languages = checker.Languages();
    ASSERT_FALSE(languages.empty()) << "no language files in " << (kSkin / "Languages");
    for (const std::string& problem : checker.Check(file_, languages)) ADD_FAILURE() << problem;
  }

 private:
  std::string file_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (std::filesystem::is_directory(kSkin / "XML")) {
    for (const std::string& file : layoutcheck::Checker(kSkin).Layouts()) {
      const std::string name = std::filesystem::path(file).stem().string();
      ::testing::RegisterTest("LayoutCheck", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [file]() -> ::testing::Test* { return new LayoutCheckTest(file); });
    }
  }
  return RUN_ALL_TESTS();
}
