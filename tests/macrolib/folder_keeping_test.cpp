// A folder page never makes a file its readers would cut short, and never writes over a file it
// could not read: New Macro and a file import into such a file are refused with the reason before
// anything is asked or written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"
#include "folder_page_fixture.h"
#include "tests/common/strange_files.h"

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

}  // namespace
}  // namespace foldertest
