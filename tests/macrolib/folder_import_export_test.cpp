// Import and export of whole macro files and of single macros on a folder page: the files written,
// the keys the library takes, what a short tail, an empty file, an oversized or unreadable file and
// a name that no macro file can have give.

#include <gtest/gtest.h>

#include "folder_page_fixture.h"

namespace foldertest {
namespace {

using Rows_ = std::vector<std::string>;

class FolderImportExportTest : public FolderPageTest {
 protected:
  fs::path Outside(const std::string& name) const { return root_ / "outside" / name; }
  void WriteOutside(const std::string& name, const Bytes& bytes) const { apptest::WriteFile(Outside(name), bytes); }

  const Bytes kSteps = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
};

TEST_F(FolderImportExportTest, ExportingAFileWritesItsMacrosWhereTheUserChose) {
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", kSteps), Item(u"a2", {0x00})}}, {u"B.hex", {}}});
  const fs::path target = Outside("export.hex");
  fs::create_directories(target.parent_path());
  // Cancelled: nothing.
  Menu(u"menu_Name_Export");
  // No selection: the chooser, then nothing.
  ChooseFile(target);
  Menu(u"menu_Name_Export");
  EXPECT_FALSE(fs::exists(target));
  ASSERT_EQ(fileRequests_.size(), 2u);
  EXPECT_TRUE(fileRequests_[0].save);
  EXPECT_EQ(fileRequests_[0].filterName, u"Hex File");
  EXPECT_EQ(fileRequests_[0].filterPattern, u"*.hex");
  // A macro row selected exports the file of that macro.
  ClickExpander(0);
  SelectRow(2);
  Menu(u"menu_Name_Export");
  EXPECT_EQ(apptest::ReadFile(target), Records({{u"a1", kSteps}, {u"a2", {0x00}}}));
  // A file without macros gives a file of 0 bytes.
  SelectRow(3);
  Menu(u"menu_Name_Export");
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
  // The export changes nothing in the page.
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2", "B"}));
  // A path that cannot be written is shown.
  ChooseFile(root_ / "no-such-folder" / "x.hex");
  Menu(u"menu_Name_Export");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*930]"}));
}

TEST_F(FolderImportExportTest, ExportingOneMacroWritesOneRecord) {
  Open(DeviceModel::T530, {{u"A.hex", {Item(u"a1", kSteps), Item(u"a2", {0x00})}}});
  const fs::path target = Outside("one.hex");
  fs::create_directories(target.parent_path());
  ChooseFile(target);
  // A file row: nothing is written.
  SelectRow(0);
  Menu(u"menu_Name_Export_Single");
  EXPECT_FALSE(fs::exists(target));
  ClickExpander(0);
  SelectRow(1);
  Menu(u"menu_Name_Export_Single");
  EXPECT_EQ(apptest::ReadFile(target), Record(u"a1", kSteps));
  EXPECT_EQ(fs::file_size(target), 504u);
}

TEST_F(FolderImportExportTest, AWholeFileJoinsTheLibraryUnderItsStemAndHex) {
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", {0x00})}}});
  // Two records and a short tail of 100 bytes; the second record's name is empty and is skipped.
  Bytes bytes = Records({{u"g1", kSteps}, {u"", kSteps}, {u"g2", {0xFD, 0x02, 0xFC, 0x00, 0x55}}});
  bytes.resize(bytes.size() + 100, 0x41);
  WriteOutside("Guns.bin", bytes);
  ChooseFile(Outside("Guns.bin"));
  // With a file row selected the file comes in under its own stem.
  SelectRow(0);
  Menu(u"menu_Name_Import");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"A.hex", u"Guns.hex"}));
  ASSERT_EQ(Library().at(u"Guns.hex").size(), 2u);
  // Terminated data is cut after its end byte, as the model's loader cuts it.
  EXPECT_EQ(Library().at(u"Guns.hex")[1]->data, (Bytes{0xFD, 0x02, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(u"Guns.hex"), Records({{u"g1", kSteps}, {u"g2", {0xFD, 0x02, 0xFC, 0x00}}}));
  // The tree is rebuilt: collapsed, nothing selected, the expand guard clear.
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)", "Guns", "  g1 (hidden)", "  g2 (hidden)"}));
  EXPECT_EQ(Tree()->GetCurSel(), -1);
  EXPECT_FALSE(page_->TreeUpdateGuard());
  // Imported again (nothing selected): merged into the file of that name, its macros twice.
  WriteOutside("Guns.HEX", bytes);
  ChooseFile(Outside("Guns.HEX"));
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().at(u"Guns.hex").size(), 4u);
  EXPECT_EQ(FileBytes(u"Guns.hex").size(), 4u * 240u);
  EXPECT_EQ(Library().count(u"Guns.HEX"), 0u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FolderImportExportTest, AWholeFileWithAMacroSelectedJoinsThatMacrosFile) {
  Open(DeviceModel::R8X, {{u"A.hex", {Item(u"a1", {})}}, {u"B.hex", {}}});
  Bytes r8x = {0x01, 0x03, 0x02, 0x04, 0x5A};  // flag, length 3, then three bytes
  WriteOutside("More.hex", Records({{u"m1", r8x}}));
  ChooseFile(Outside("More.hex"));
  ClickExpander(0);
  SelectRow(1);
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().count(u"More.hex"), 0u);
  ASSERT_EQ(Library().at(u"A.hex").size(), 2u);
  EXPECT_EQ(Library().at(u"A.hex")[1]->name, u"m1");
  EXPECT_EQ(FileBytes(u"A.hex"), Records({{u"a1", {}}, {u"m1", r8x}}));
}

TEST_F(FolderImportExportTest, AFileWithoutANamedMacroIsRefusedAndChangesNothing) {
  Open(DeviceModel::T417, {{u"A.hex", {Item(u"a1", {0x00})}}});
  // An empty file, and a file whose only record has no name.
  WriteOutside("Blank.hex", {});
  WriteOutside("Nameless.hex", Records({{u"", kSteps}}));
  for (const char* name : {"Blank.hex", "Nameless.hex"}) {
    ChooseFile(Outside(name));
    Tree()->SelectItem(-1, false);
    Menu(u"menu_Name_Import");
    ClickExpander(0);
    SelectRow(1);
    Menu(u"menu_Name_Import");
  }
  EXPECT_EQ(Library().size(), 1u);
  EXPECT_EQ(Library().at(u"A.hex").size(), 1u);
  EXPECT_FALSE(fs::exists(FileOf(u"Blank.hex")));
  EXPECT_FALSE(fs::exists(FileOf(u"Nameless.hex")));
  EXPECT_FALSE(fs::exists(FileOf(u"A.hex")));
  EXPECT_EQ(messages_, std::vector<std::u16string>(4, u"[*622]"));
}

TEST_F(FolderImportExportTest, OversizedUnreadableAndUnnameableFilesAreRefused) {
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", {0x00})}}});
  // One byte over what a macro file reader takes: refused, never read whole, nothing changes.
  WriteOutside("Big.hex", Bytes(204801, 0x41));
  ChooseFile(Outside("Big.hex"));
  Menu(u"menu_Name_Import");
  SelectRow(0);
  Menu(u"menu_Name_Import_Single");
  EXPECT_EQ(Library().count(u"Big.hex"), 0u);
  EXPECT_EQ(Library().at(u"A.hex").size(), 1u);
  EXPECT_FALSE(fs::exists(FileOf(u"Big.hex")));
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*875]", u"[*875]"}));
  // Exactly that size is a macro file: 853 records, the tail of 80 bytes ignored.
  Bytes full;
  for (int i = 0; i < 853; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), {0x00});
    full.insert(full.end(), record.begin(), record.end());
  }
  full.resize(204800, 0x41);
  WriteOutside("Full.hex", full);
  ChooseFile(Outside("Full.hex"));
  Tree()->SelectItem(-1, false);
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().at(u"Full.hex").size(), 853u);
  messages_.clear();
  // A folder is no file to read.
  fs::create_directories(Outside("Folder.hex"));
  ChooseFile(Outside("Folder.hex"));
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().count(u"Folder.hex"), 0u);
  // A name that no macro file of the folder can have.
  WriteOutside("a:b.hex", Records({{u"x", {0x00}}}));
  ChooseFile(Outside("a:b.hex"));
  Menu(u"menu_Name_Import");
  EXPECT_EQ(Library().size(), 2u);
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*874]", u"[*877]"}));
}

TEST_F(FolderImportExportTest, OneMacroFromAFileTakesItsFirstRecordOnly) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model, {{u"A.hex", {}}, {u"B.hex", {}}});
    const bool r8xFamily = model == DeviceModel::R8X || model == DeviceModel::R8X_Driver;
    const Bytes first = r8xFamily ? Bytes{0x00, 0x03, 0x82, 0x04, 0x3F} : kSteps;
    WriteOutside("two.hex", Records({{u"first", first}, {u"second", first}}));
    ChooseFile(Outside("two.hex"));
    // No selection: the chooser, then nothing.
    Menu(u"menu_Name_Import_Single");
    EXPECT_TRUE(Library().at(u"A.hex").empty());
    SelectRow(1);
    Menu(u"menu_Name_Import_Single");
    ASSERT_EQ(Library().at(u"B.hex").size(), 1u);
    EXPECT_EQ(Library().at(u"B.hex")[0]->name, u"first");
    // R8X: its length byte's bytes; R8X_Driver: the whole field; T-models: up to the end byte.
    Bytes kept = first;
    if (model == DeviceModel::R8X_Driver) kept.resize(2016, 0);
    EXPECT_EQ(Library().at(u"B.hex")[0]->data, kept);
    EXPECT_EQ(FileBytes(u"B.hex"), Record(u"first", first));
    // A record without a name comes in as " "; a file shorter than a record adds nothing.
    WriteOutside("noname.hex", Records({{u"", first}}));
    ChooseFile(Outside("noname.hex"));
    SelectRow(1);
    Menu(u"menu_Name_Import_Single");
    ASSERT_EQ(Library().at(u"B.hex").size(), 2u);
    EXPECT_EQ(Library().at(u"B.hex")[1]->name, u" ");
    Bytes shortFile = Record(u"s", first);
    shortFile.pop_back();
    WriteOutside("short.hex", shortFile);
    ChooseFile(Outside("short.hex"));
    SelectRow(1);
    Menu(u"menu_Name_Import_Single");
    EXPECT_EQ(Library().at(u"B.hex").size(), 2u);
    EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*622]"}));
    messages_.clear();
  }
}

TEST_F(FolderImportExportTest, AnExportedMacroImportedAgainIsTheSameMacro) {
  Open(DeviceModel::T530, {{u"A.hex", {Item(u"Burst", kSteps)}}, {u"B.hex", {}}});
  fs::create_directories(Outside(""));
  ChooseFile(Outside("burst.hex"));
  ClickExpander(0);
  SelectRow(1);
  Menu(u"menu_Name_Export_Single");
  SelectRow(2);
  Menu(u"menu_Name_Import_Single");
  ASSERT_EQ(Library().at(u"B.hex").size(), 1u);
  EXPECT_EQ(Library().at(u"B.hex")[0]->name, u"Burst");
  EXPECT_EQ(Library().at(u"B.hex")[0]->data, kSteps);
}

}  // namespace
}  // namespace foldertest
