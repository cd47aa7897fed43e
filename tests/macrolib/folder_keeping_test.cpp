// A folder page never makes a file its readers would cut short, and never writes over a file it
// could not read whole: New Macro, the imports and the edits of such a file's macros are refused
// with the reason before anything is asked or written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"
#include "folder_page_fixture.h"
#include "tests/common/strange_files.h"
#include "uikit/combo.h"

namespace foldertest {
namespace {

class FolderKeepingTest : public FolderPageTest {
 protected:
  fs::path Outside(const std::string& name) const { return root_ / "outside" / name; }
  // Loads the model's library from its folder on disk as the user's program would (file modes
  // hold, even for root), as the page's start does, and opens the page. False when file modes do
  // not hold for this process.
  bool OpenFromDisk(DeviceModel model) {
    {
      strangefiles::WithoutFileOverride asUser;
      if (!strangefiles::ModesHold(FileOf(u"Odd.hex"))) return false;
      DataFileManager::GetInstance()->LoadMacroFolder(model, MacroDataNames::MacroFolder[ModelIndex(model)]);
    }
    OpenSeveral({model});
    return true;
  }
  // "Odd.hex": a macro file the user may not read (as after a restore made as root).
  void MakeUnreadableFile() { ASSERT_EQ(strangefiles::Make(strangefiles::Kind::Unreadable, FileOf(u"Odd.hex")), ""); }
  void ExpectUnreadableFileKept() {
    struct stat st {};
    ASSERT_EQ(::stat(FileOf(u"Odd.hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    EXPECT_EQ(st.st_size, 1);
  }
};

TEST_F(FolderKeepingTest, AFullFileOrOneThatCouldNotBeReadTakesNoNewMacro) {
  model_ = DeviceModel::R8X_Driver;
  const Bytes fresh = Traits().newMacroData;
  Bytes full;
  for (int i = 0; i < 100; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), fresh);
    full.insert(full.end(), record.begin(), record.end());
  }
  ASSERT_EQ(full.size(), 204800u);  // 100 records of 2048 bytes: the most an R8X_Driver file holds
  apptest::WriteFile(FileOf(u"Full.hex"), full);
  apptest::WriteFile(FileOf(u"Room.hex"), Records({{u"r1", fresh}}));
  MakeUnreadableFile();
  if (!OpenFromDisk(DeviceModel::R8X_Driver)) GTEST_SKIP() << "file modes do not hold for this process";
  ASSERT_EQ(Library().at(u"Full.hex").size(), 100u);
  ASSERT_TRUE(Library().at(u"Odd.hex").empty());

  // Rows: Full (0) and its 100 macros, Odd (101), Room (102) and its macro.
  SelectRow(0);
  Click(u"AddMarcoButton");
  SelectRow(101);
  Menu(u"menu_Name_New");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*640]", u"[*641]"}));
  EXPECT_TRUE(dialogModes_.empty()) << "no name is asked for a macro that cannot be kept";
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Full.hex"), full);
  ExpectUnreadableFileKept();
  EXPECT_EQ(Library().at(u"Full.hex").size(), 100u);

  // A file with room still takes one.
  SelectRow(102);
  NameDialog(u"r2", macro::kModeNewName);
  Click(u"AddMarcoButton");
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Room.hex"), Records({{u"r1", fresh}, {u"r2", fresh}}));
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(FolderKeepingTest, AFileImportThatWouldOverfillOrWriteOverAnUnreadFileIsRefused) {
  model_ = DeviceModel::R8X_Driver;
  const Bytes fresh = Traits().newMacroData;
  Bytes ninetyNine;
  for (int i = 0; i < 99; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), fresh);
    ninetyNine.insert(ninetyNine.end(), record.begin(), record.end());
  }
  apptest::WriteFile(FileOf(u"Almost.hex"), ninetyNine);
  MakeUnreadableFile();
  if (!OpenFromDisk(DeviceModel::R8X_Driver)) GTEST_SKIP() << "file modes do not hold for this process";

  // Two macros into a file with room for one, with one of its macros selected: nothing joins.
  apptest::WriteFile(Outside("Two.hex"), Records({{u"x1", fresh}, {u"x2", fresh}}));
  fileAnswer_ = apptest::U16(Outside("Two.hex"));
  ClickExpander(0);
  SelectRow(1);
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().at(u"Almost.hex").size(), 99u);
  // A file named like the one that could not be read joins under that key: refused too.
  apptest::WriteFile(Outside("Odd.hex"), Records({{u"o1", fresh}}));
  fileAnswer_ = apptest::U16(Outside("Odd.hex"));
  Tree()->SelectItem(-1, false);
  Menu(u"menu_Name_Import");
  EXPECT_TRUE(Library().at(u"Odd.hex").empty());
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*640]", u"[*641]"}));
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Almost.hex"), ninetyNine);
  ExpectUnreadableFileKept();

  // One macro fits.
  apptest::WriteFile(Outside("One.hex"), Records({{u"y1", fresh}}));
  fileAnswer_ = apptest::U16(Outside("One.hex"));
  SelectRow(1);  // the file is still open
  Menu(u"menu_Name_Import");
  SettleSaves();
  EXPECT_EQ(Library().at(u"Almost.hex").size(), 100u);
  EXPECT_EQ(FileBytes(u"Almost.hex").size(), 204800u);
}

// One macro imported from a file is checked like New Macro, before the file chooser opens: a full
// file and one that could not be read take none, and nothing changes.
TEST_F(FolderKeepingTest, OneMacroImportedIntoAFullOrUnreadFileIsRefusedBeforeTheChooser) {
  model_ = DeviceModel::R8X_Driver;
  const Bytes fresh = Traits().newMacroData;
  Bytes full;
  for (int i = 0; i < 100; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), fresh);
    full.insert(full.end(), record.begin(), record.end());
  }
  apptest::WriteFile(FileOf(u"Full.hex"), full);
  apptest::WriteFile(FileOf(u"Room.hex"), Records({{u"r1", fresh}}));
  MakeUnreadableFile();
  if (!OpenFromDisk(DeviceModel::R8X_Driver)) GTEST_SKIP() << "file modes do not hold for this process";
  apptest::WriteFile(Outside("One.hex"), Records({{u"y1", fresh}}));
  ChooseFile(Outside("One.hex"));

  // Rows: Full (0) and its 100 macros, Odd (101), Room (102) and its macro.
  struct Case {
    const char* label;
    int row;
    std::u16string command;
    std::u16string refusal;
  };
  const Case cases[] = {
      {"one macro into the full file (file selected)", 0, u"menu_Name_Import_Single", u"[*640]"},
      {"one macro into the full file (macro selected)", 1, u"menu_Name_Import_Single", u"[*640]"},
      {"a file into the full file (macro selected)", 1, u"menu_Name_Import", u"[*640]"},
      {"one macro into the file not read", 101, u"menu_Name_Import_Single", u"[*641]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages_.clear();
    fileRequests_.clear();
    if (c.row == 1) ClickExpander(0);
    SelectRow(c.row);
    Menu(c.command);
    if (c.row == 1) ClickExpander(0);
    EXPECT_EQ(messages_, std::vector<std::u16string>{c.refusal});
    EXPECT_TRUE(fileRequests_.empty()) << "no file is chosen for a macro that cannot be kept";
    EXPECT_EQ(Library().at(u"Full.hex").size(), 100u);
    EXPECT_TRUE(Library().at(u"Odd.hex").empty());
  }
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Full.hex"), full);
  ExpectUnreadableFileKept();

  // A file with room takes it.
  messages_.clear();
  SelectRow(102);
  Menu(u"menu_Name_Import_Single");
  SettleSaves();
  EXPECT_EQ(fileRequests_.size(), 1u);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(FileBytes(u"Room.hex"), Records({{u"r1", fresh}, {u"y1", fresh}}));
}

// A file written longer than the readers take (an earlier version's 407 T530 macros, one more than
// 204800 bytes hold): its first 406 macros are shown, but none is changed, renamed, deleted or
// joined, each refused with the reason before anything is asked, so that the file keeps its last
// macro. The file itself may be renamed, and the other files are edited as ever.
TEST_F(FolderKeepingTest, AFileLongerThanTheReadersTakeKeepsItsMacrosAsTheyAre) {
  model_ = DeviceModel::T530;
  // Two key steps, repeated twice.
  const Bytes steps = {0xFD, 0x02, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  Bytes old;
  for (int i = 0; i < 407; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), steps);
    old.insert(old.end(), record.begin(), record.end());
  }
  ASSERT_GT(old.size(), 204800u);
  apptest::WriteFile(FileOf(u"Old.hex"), old);
  apptest::WriteFile(FileOf(u"Room.hex"), Records({{u"r1", steps}}));
  DataFileManager::GetInstance()->LoadMacroFolder(model_, MacroDataNames::MacroFolder[ModelIndex(model_)]);
  OpenSeveral({model_});
  ASSERT_EQ(Library().at(u"Old.hex").size(), 406u);
  apptest::WriteFile(Outside("One.hex"), Records({{u"y1", steps}}));
  ChooseFile(Outside("One.hex"));

  // Rows: Old (0) and its 406 macros, Room (407) and its macro.
  ClickExpander(0);
  SelectRow(1);
  ASSERT_EQ(StepList()->GetCount(), 2);
  const int loopMode = page_->m_iLoopMode;
  ASSERT_EQ(loopMode, 0);
  const std::u16string count = Find(u"circle_edit")->GetText();
  ASSERT_EQ(count, u"2");
  struct Case {
    const char* label;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"New Macro", [&] { Click(u"AddMarcoButton"); }},
      {"rename the macro", [&] { Menu(u"menu_Name_ChangeName"); }},
      {"delete the macro", [&] { Menu(u"menu_Name_Delete"); }},
      {"import one macro", [&] { Menu(u"menu_Name_Import_Single"); }},
      {"import a file", [&] { Menu(u"menu_Name_Import"); }},
      {"edit a step",
       [&] {
         StepList()->SelectItem(0, false);
         Menu(u"menu_Content_Edit", u"Marco_Content_list");
       }},
      {"delete a step",
       [&] {
         StepList()->SelectItem(0, false);
         Menu(u"menu_Content_Delete", u"Marco_Content_list");
       }},
      {"insert a delay",
       [&] {
         FindAs<uikit::CComboUI>(u"macro_insert_combo")->SelectItem(2);
         host_->Pump();
       }},
      {"a loop option", [&] { Click(u"circle_stop"); }},
      {"a repeat count typed",
       [&] {
         Find(u"circle_edit")->SetText(u"7");
         Send(u"circle_edit", u"textchanged");
         Send(u"circle_edit", u"killfocus");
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
    EXPECT_EQ(page_->RecordState(), 0);
    // The page shows the macro as it is kept.
    EXPECT_EQ(StepList()->GetCount(), 2);
    EXPECT_EQ(page_->m_iLoopMode, loopMode);
    EXPECT_EQ(Find(u"circle_edit")->GetText(), count);
    const MacroFolderStore library = Library();
    ASSERT_EQ(library.at(u"Old.hex").size(), 406u);
    EXPECT_EQ(library.at(u"Old.hex")[0]->name, u"m0");
    EXPECT_EQ(library.at(u"Old.hex")[0]->data, steps);
  }
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Old.hex"), old);

  // The file itself is renamed whole, and stays kept under its new name.
  messages_.clear();
  ClickExpander(0);
  SelectRow(0);
  NameDialog(u"Older", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  SettleSaves();
  EXPECT_EQ(FileBytes(u"Older.hex"), old);
  EXPECT_FALSE(fs::exists(FileOf(u"Old.hex")));
  SelectRow(0);
  Click(u"AddMarcoButton");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*642]"});

  // Another file's macro is renamed as ever.
  messages_.clear();
  ClickExpander(407);
  SelectRow(408);
  NameDialog(u"r2", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  SettleSaves();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(FileBytes(u"Room.hex"), Records({{u"r2", steps}}));
  EXPECT_EQ(FileBytes(u"Older.hex"), old);
}

}  // namespace
}  // namespace foldertest
