// The keyboard macro manager never writes over a macro file it could not read (its list is empty,
// and writing it would lose every macro for good) and never makes the file longer than its readers
// take: New Macro says why before a name is asked.

#include <gtest/gtest.h>

#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"
#include "keyboard_manager_fixture.h"

namespace kbmacrotest {
namespace {

using KeyboardKeepingTest = KeyboardManagerTest;

// As after a restore made as root: the keyboard's macro file is there, but it is no file the
// program can read (here a folder in its place, which holds whatever the user's rights).
TEST_F(KeyboardKeepingTest, AMacroFileThatCouldNotBeReadTakesNoNewMacro) {
  fs::create_directories(MacroFile());
  TakeMacroFileProblem();
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile));
  EXPECT_TRUE(TakeMacroFileProblem());
  Open();
  Click(u"AddMarcoButton");
  Menu(u"listex", u"menu_Name_New");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*641]", u"[*641]"}));
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_TRUE(Macros().empty());
  EXPECT_TRUE(fs::is_directory(MacroFile()));
}

TEST_F(KeyboardKeepingTest, AFullListTakesNoNewMacro) {
  MacroList full;
  for (int i = 0; i < 1163; ++i) full.push_back(MakeMacroItem(u"m", {}));
  Open(full);
  Click(u"AddMarcoButton");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*640]"}));
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_EQ(Macros().size(), 1163u);
  EXPECT_FALSE(fs::exists(MacroFile()));
  // One fewer: the new macro is the last the file takes, and it is read back.
  KeyboardMacroList.Lock()->pop_back();
  Answer(macro::kModeNewName, u"Last");
  Click(u"AddMarcoButton");
  EXPECT_EQ(FileBytes().size(), 1163u * 176u);
  EXPECT_TRUE(DataFileManager::GetInstance()->LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile));
  ASSERT_EQ(Macros().size(), 1163u);
  EXPECT_EQ(Macros().back()->name, u"Last");
  EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
}  // namespace kbmacrotest
