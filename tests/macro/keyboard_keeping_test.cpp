// The keyboard macro manager never writes over a macro file it could not read (its list is empty,
// and writing it would lose every macro for good) or could read only in part, and never makes the
// file longer than its readers take: New Macro and the edits say why before anything is asked.

#include <gtest/gtest.h>

#include <functional>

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

// A keyboard macro file written longer than the readers take (an earlier version's 1170 macros):
// the manager shows its first 1163, but changes none of them and adds none, each refused with the
// reason before anything is asked, so that the next save cannot cut the file to 1163.
TEST_F(KeyboardKeepingTest, AFileLongerThanTheReadersTakeIsShownButNeverChanged) {
  // A key pressed and released, repeated twice.
  const Bytes steps = {0x05, 0x01, 0x81, 0x04, 0x01, 0x04, 0x06};
  Bytes longer;
  for (int i = 0; i < 1170; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), steps);
    longer.insert(longer.end(), record.begin(), record.end());
  }
  apptest::WriteFile(MacroFile(), longer);
  TakeMacroFileProblems();
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile));
  EXPECT_EQ(TakeMacroFileProblems().files, std::vector<fs::path>{MacroFile()});
  Open(Macros());
  ASSERT_EQ(NameRows().size(), 1163u);
  apptest::WriteFile(root_ / "one.hex", Record(u"One", steps));
  fileAnswer_ = apptest::U16(root_ / "one.hex");
  SelectMacro(0);
  ASSERT_EQ(StepList()->GetCount(), 2);
  const Rows shown = Shown();
  // A keyboard macro keeps its whole data field.
  Bytes kept = steps;
  kept.resize(144, 0);
  const std::u16string count = Find(u"circle_edit")->GetText();

  struct Case {
    const char* label;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"New Macro", [&] { Click(u"AddMarcoButton"); }},
      {"rename", [&] { Menu(u"listex", u"menu_Name_ChangeName"); }},
      {"delete", [&] { Menu(u"listex", u"menu_Name_Delete"); }},
      {"import in place of the list", [&] { Menu(u"listex", u"menu_Name_Import"); }},
      {"edit a step",
       [&] {
         SelectStep(0);
         Menu(u"listex1", u"menu_Content_Edit");
       }},
      {"delete a step",
       [&] {
         SelectStep(0);
         Menu(u"listex1", u"menu_Content_Delete");
       }},
      {"insert a delay", [&] { Insert(2); }},
      {"a loop option", [&] { Click(u"circle_stop"); }},
      {"a repeat count typed and left",
       [&] {
         TypeInto(u"circle_edit", u"7");
         Leave(u"circle_edit");
       }},
      {"start recording", [&] { Click(u"recordButton"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages_.clear();
    c.act();
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*642]"});
    EXPECT_TRUE(dialogModes_.empty()) << "nothing is asked for a change that cannot be kept";
    EXPECT_TRUE(fileRequests_.empty());
    EXPECT_EQ(manager_->RecordState(), 0);
    // The manager shows the macro as it is kept.
    EXPECT_EQ(NameRows().size(), 1163u);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(Find(u"circle_edit")->GetText(), count);
    ASSERT_EQ(Macros().size(), 1163u);
    EXPECT_EQ(Macros()[0]->name, u"m0");
    EXPECT_EQ(Data(0), kept);
  }
  EXPECT_EQ(FileBytes(), longer);

  // A count is no count while it is typed: nothing is said or stored key by key. The count the
  // user leaves the field with is refused once, and the field shows the kept count again; left as
  // shown, or typed back to it, there is nothing to refuse; emptied and left, the 1 it gets is.
  ASSERT_EQ(count, u"2");
  messages_.clear();
  for (const char16_t* typed : {u"", u"3", u"30"}) TypeInto(u"circle_edit", typed);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"30");
  EXPECT_TRUE(messages_.empty());
  Leave(u"circle_edit");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*642]"});
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"2");
  Leave(u"circle_edit");
  TypeInto(u"circle_edit", u"");
  TypeInto(u"circle_edit", u"2");
  Leave(u"circle_edit");
  EXPECT_EQ(messages_.size(), 1u);
  TypeInto(u"circle_edit", u"");
  Leave(u"circle_edit");
  EXPECT_EQ(messages_, std::vector<std::u16string>(2, u"[*642]"));
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"2");
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(Data(0), kept);
  EXPECT_EQ(FileBytes(), longer);
}

}  // namespace
}  // namespace kbmacrotest
