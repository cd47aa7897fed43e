// The folder page's commands on the library's shape, on a data folder of the test's own: new files
// and macros, renaming and deleting either, the names the page refuses, and what reaches the disk
// after each change, failures included.

#include <gtest/gtest.h>

#include "folder_page_fixture.h"

namespace foldertest {
namespace {

using Rows_ = std::vector<std::string>;

class FolderCommandsTest : public FolderPageTest {
 protected:
  // Puts the library's files on disk as the page would have written them.
  void WriteLibrary() {
    for (const auto& [key, list] : Library()) {
      Bytes bytes;
      for (const MacroItemPtr& item : list) {
        const Bytes record = Record(item->name, item->data);
        bytes.insert(bytes.end(), record.begin(), record.end());
      }
      apptest::WriteFile(FileOf(key), bytes);
    }
  }
};

TEST_F(FolderCommandsTest, ANewFileIsAnEmptyFileAtTheEndOfTheTree) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model, {{u"Zoo.hex", {Item(u"z", Traits().newMacroData)}}});
    NameDialog(u"Alpha", macro::kModeNewFileName);
    // From either list's menu.
    Menu(u"menu_Name_New_File", u"Marco_Content_list");
    EXPECT_EQ(Rows(), (Rows_{"Zoo", "  z (hidden)", "Alpha"}));
    EXPECT_EQ(FileKeys().back(), u"Alpha.hex");
    ASSERT_TRUE(fs::exists(FileOf(u"Alpha.hex")));
    EXPECT_EQ(fs::file_size(FileOf(u"Alpha.hex")), 0u);
    EXPECT_EQ(Library().at(u"Alpha.hex").size(), 0u);
    EXPECT_TRUE(Find(u"marco_edit_container")->IsEnabled());
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(FolderCommandsTest, TypedFileNamesAreRefusedWhenTheyExistOrCannotBeFileNamesAndTheUserIsTold) {
  Open(DeviceModel::T402, {{u"Guns.hex", {}}});
  // The new-file dialog has its own caption.
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeNewFileName);
    EXPECT_EQ(d.Text(u"marco_edit_caption"), u"*631");
    d.Cancel();
  });
  Menu(u"menu_Name_New_File");
  const std::u16string refused[] = {u"", u"a/b", u"../x", u"a\\b", u"..", u"a..b", u"tab\there", u"a:b", u"what?"};
  for (const std::u16string& name : refused) {
    messages_.clear();
    NameDialog(name, macro::kModeNewFileName);
    Menu(u"menu_Name_New_File");
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*632]"}) << A(name);
  }
  // A file the library holds: refused, and told.
  messages_.clear();
  NameDialog(u"Guns", macro::kModeNewFileName);
  Menu(u"menu_Name_New_File");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*876]"});
  messages_.clear();
  EXPECT_EQ(Rows(), (Rows_{"Guns"}));
  EXPECT_EQ(Library().size(), 1u);
  EXPECT_FALSE(fs::exists(ModelFolder() / "a"));
  EXPECT_FALSE(fs::exists(ModelFolder().parent_path() / "x.hex"));
  // Case counts: "guns" is another file.
  NameDialog(u"guns", macro::kModeNewFileName);
  Menu(u"menu_Name_New_File");
  EXPECT_EQ(Rows(), (Rows_{"Guns", "guns"}));
  // A file on disk that the library does not hold is never replaced: refused, and the user told.
  apptest::WriteFile(FileOf(u"Stray.hex"), {1, 2, 3});
  NameDialog(u"Stray", macro::kModeNewFileName);
  Menu(u"menu_Name_New_File");
  EXPECT_EQ(FileBytes(u"Stray.hex"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Library().count(u"Stray.hex"), 0u);
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*876]"}));
  // A long name is cut to what the name dialog takes (7 characters on the T-models).
  NameDialog(u"Abcdefghij", macro::kModeNewFileName);
  Menu(u"menu_Name_New_File");
  EXPECT_TRUE(fs::exists(FileOf(u"Abcdefg.hex")));
  // Cancelled: nothing.
  CancelDialog(macro::kModeNewFileName);
  Menu(u"menu_Name_New_File");
  EXPECT_EQ(Library().size(), 3u);
}

TEST_F(FolderCommandsTest, ANewMacroGoesToTheEndOfTheSelectedFile) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    const Bytes fresh = macro::MacroTraitsOf(model).newMacroData;
    Open(model, {{u"A.hex", {Item(u"a1", fresh), Item(u"a2", fresh)}}, {u"B.hex", {Item(u"b1", fresh)}}});
    // Without a selection nothing is asked: the user is told to select a file.
    messages_.clear();
    Click(u"AddMarcoButton");
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*630]"});
    messages_.clear();
    // With a macro of A selected, the new macro goes to the end of A, not after the selected one.
    ClickExpander(0);
    SelectRow(1);
    NameDialog(u"new", macro::kModeNewName);
    Click(u"AddMarcoButton");
    EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2", "  new", "B", "  b1 (hidden)"}));
    ASSERT_EQ(Library().at(u"A.hex").size(), 3u);
    EXPECT_EQ(Library().at(u"A.hex")[2]->data, fresh);
    // Its data field is all zeros on every model (T530: 488 bytes, R8X: 224).
    const Bytes file = FileBytes(u"A.hex");
    EXPECT_EQ(file, Records({{u"a1", fresh}, {u"a2", fresh}, {u"new", fresh}}));
    ASSERT_EQ(file.size(), 3 * (Traits().nameBytes + Traits().dataBytes));
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(Traits().dataBytes), file.end()),
              Bytes(Traits().dataBytes, 0));
    EXPECT_FALSE(fs::exists(FileOf(u"B.hex")));
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(FolderCommandsTest, ANewMacroWithoutAFileSaysToMakeOneAndTheNewFileDialogHasItsOwnTitle) {
  for (DeviceModel model : {DeviceModel::T530, DeviceModel::R8X, DeviceModel::R8X_Driver}) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model);
    messages_.clear();
    // An empty tree: no dialog, the user is told to make a file first, from the button or the menu.
    Click(u"AddMarcoButton");
    Menu(u"menu_Name_New");
    EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*629]", u"[*629]"}));
    EXPECT_TRUE(Library().empty());
    // Start Recording has no macro either.
    Click(u"recordButton");
    EXPECT_EQ(page_->RecordState(), 0);
    EXPECT_EQ(messages_.back(), u"[*628]");
    // The file the message asks for, under its own title; then the macro goes into it.
    Expect([](DialogDriver& d) {
      EXPECT_EQ(d.Dialog().Mode(), macro::kModeNewFileName);
      EXPECT_EQ(d.Text(u"marco_edit_caption"), u"*631");
      d.Set(u"result_value", u"Mine");
      d.Ok();
    });
    Menu(u"menu_Name_New_File");
    SelectRow(0);
    // A file node selected: still no macro to record into.
    messages_.clear();
    Click(u"recordButton");
    EXPECT_EQ(page_->RecordState(), 0);
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*628]"});
    NameDialog(u"First", macro::kModeNewName);
    Click(u"AddMarcoButton");
    EXPECT_EQ(Rows(), (Rows_{"Mine", "  First"}));
    EXPECT_EQ(messages_.size(), 1u);
  }
}

TEST_F(FolderCommandsTest, ANewMacroWithAFileSelectedRebuildsWithThatFileOpen) {
  Open(DeviceModel::T530, {{u"A.hex", {Item(u"a1", {0x00})}}, {u"B.hex", {Item(u"b1", {0x00})}}});
  SelectRow(2);
  NameDialog(u"b2", macro::kModeNewName);
  Menu(u"menu_Name_New");
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)", "B", "  b1", "  b2"}));
  EXPECT_EQ(Tree()->GetCurSel(), -1);
  EXPECT_TRUE(page_->TreeUpdateGuard());
  // With the guard set the node is added where it belongs, without a rebuild.
  SelectRow(0);
  NameDialog(u"a2", macro::kModeNewName);
  Menu(u"menu_Name_New");
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)", "  a2 (hidden)", "B", "  b1", "  b2"}));
  EXPECT_EQ(FileBytes(u"A.hex"), Records({{u"a1", {0x00}}, {u"a2", {0x00}}}));
  EXPECT_EQ(FileBytes(u"A.hex").size(), 2u * 504u);
}

TEST_F(FolderCommandsTest, MacroNamesAreUniqueAcrossTheModelsFiles) {
  Open(DeviceModel::R8X, {{u"A.hex", {Item(u"Fire", {})}}, {u"B.hex", {}}});
  SelectRow(2);
  // Taken, empty, or holding a control character: refused, each with its reason.
  for (const char16_t* name : {u"Fire", u"", u"x\ty"}) {
    NameDialog(name, macro::kModeNewName);
    Menu(u"menu_Name_New");
  }
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*634]", u"[*633]", u"[*633]"}));
  EXPECT_TRUE(Library().at(u"B.hex").empty());
  EXPECT_FALSE(fs::exists(FileOf(u"B.hex")));
  // A macro name is no file name: what a file name cannot hold is taken.
  messages_.clear();
  for (const char16_t* name : {u"x/y", u"a..b", u"<?>"}) {
    NameDialog(name, macro::kModeNewName);
    Menu(u"menu_Name_New");
    SelectRow(2);
  }
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(Library().at(u"B.hex").size(), 3u);
  EXPECT_EQ(Library().at(u"B.hex")[0]->name, u"x/y");
  EXPECT_EQ(Library().at(u"B.hex")[2]->name, u"<?>");
  SettleSaves();
  EXPECT_EQ(FileBytes(u"B.hex").size(), 3u * 256u);
  // A cancelled dialog leaves the editing controls enabled.
  CancelDialog(macro::kModeNewName);
  Menu(u"menu_Name_New");
  EXPECT_TRUE(Find(u"marco_edit_container")->IsEnabled());
  // The same name in another model's library does not count.
  MacroFolderStore_T402.Set({{u"X.hex", {Item(u"Burst", {0x00})}}});
  SelectRow(2);
  NameDialog(u"Burst", macro::kModeNewName);
  Menu(u"menu_Name_New");
  EXPECT_EQ(Library().at(u"B.hex").size(), 4u);
}

TEST_F(FolderCommandsTest, RenamingAMacroRewritesItsFile) {
  Open(DeviceModel::T417, {{u"A.hex", {Item(u"a1", {0x82, 0x04, 0xFC, 0x00}), Item(u"a2", {0x00})}}});
  WriteLibrary();
  ClickExpander(0);
  SelectRow(2);
  // Its own name, and any name in the library, is refused, and so is a control character; each is told.
  for (const char16_t* name : {u"a2", u"a1", u"a\n"}) {
    NameDialog(name, macro::kModeRename);
    Menu(u"menu_Name_ChangeName");
  }
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2"}));
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*634]", u"[*634]", u"[*633]"}));
  messages_.clear();
  NameDialog(u"Second", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  Second"}));
  EXPECT_EQ(FileBytes(u"A.hex"), Records({{u"a1", {0x82, 0x04, 0xFC, 0x00}}, {u"Second", {0x00}}}));
  // A macro name may hold what a file name may not.
  NameDialog(u"a?", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a?"}));
  SettleSaves();
  EXPECT_EQ(FileBytes(u"A.hex"), Records({{u"a1", {0x82, 0x04, 0xFC, 0x00}}, {u"a?", {0x00}}}));
  // No selection: the dialog, then nothing.
  Tree()->SelectItem(-1, false);
  NameDialog(u"Third", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(Library().at(u"A.hex")[1]->name, u"a?");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FolderCommandsTest, RenamingAFileKeepsItsMacrosAndBytes) {
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", {0x00}), Item(u"a2", {0x00})}}, {u"B.hex", {}}});
  WriteLibrary();
  const Bytes before = FileBytes(u"A.hex");
  SelectRow(0);
  // Its own name, another file's name and what no file name can hold are refused, each told; a
  // macro's name is free for a file.
  for (const char16_t* name : {u"A", u"B", u"../A", u"a:b"}) {
    NameDialog(name, macro::kModeRename);
    Menu(u"menu_Name_ChangeName");
  }
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*876]", u"[*876]", u"[*632]", u"[*632]"}));
  messages_.clear();
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"A.hex", u"B.hex"}));
  NameDialog(u"Zed", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"Zed.hex", u"B.hex"}));
  EXPECT_EQ(Rows()[0], "Zed");
  EXPECT_FALSE(fs::exists(FileOf(u"A.hex")));
  EXPECT_EQ(FileBytes(u"Zed.hex"), before);
  ASSERT_EQ(Library().count(u"Zed.hex"), 1u);
  EXPECT_EQ(Library().at(u"Zed.hex").size(), 2u);
  EXPECT_EQ(Library().count(u"A.hex"), 0u);
  // The renamed node still finds its macros; the next rebuild puts the file in its place.
  ClickExpander(0);
  EXPECT_EQ(Rows(), (Rows_{"B", "Zed", "  a1", "  a2"}));
  SelectRow(3);
  ASSERT_TRUE(page_->SelectedMacro().has_value());
  EXPECT_EQ(page_->SelectedMacro()->fileKey, u"Zed.hex");
  EXPECT_EQ(page_->SelectedMacro()->item->name, u"a2");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FolderCommandsTest, AFailedRenameOnDiskLeavesTheFileAsItWas) {
  Open(DeviceModel::R8X, {{u"A.hex", {Item(u"a1", {})}}});
  // A file of the new name on disk that the library does not hold: never replaced.
  apptest::WriteFile(FileOf(u"Taken.hex"), {7});
  SelectRow(0);
  NameDialog(u"Taken", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"A.hex"}));
  EXPECT_EQ(FileBytes(u"Taken.hex"), (Bytes{7}));
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*876]"}));
  // The model's folder cannot hold files (a file stands in its place): the store, the node and
  // its key go back, and the user is told.
  fs::remove_all(ModelFolder());
  apptest::WriteFile(ModelFolder(), {1});
  SelectRow(0);
  NameDialog(u"New", macro::kModeRename);
  Menu(u"menu_Name_ChangeName");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"A.hex"}));
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)"}));
  EXPECT_EQ(Library().count(u"A.hex"), 1u);
  EXPECT_EQ(Library().count(u"New.hex"), 0u);
  EXPECT_EQ(messages_.back(), u"[*878]");
  EXPECT_TRUE(Find(u"marco_edit_container")->IsEnabled());
}

TEST_F(FolderCommandsTest, DeletingMacrosAndFiles) {
  const Bytes steps = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  Open(DeviceModel::T530, {{u"A.hex", {Item(u"a1", steps), Item(u"a2", steps)}}, {u"B.hex", {Item(u"b1", steps)}}});
  WriteLibrary();
  ClickExpander(0);
  SelectRow(1);
  ASSERT_GT(StepList()->GetCount(), 0);
  // Cancelled: nothing.
  Confirm(false);
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(Library().at(u"A.hex").size(), 2u);
  // A macro: the file is rewritten without it, and the step list is emptied.
  Confirm(true);
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(Rows(), (Rows_{"A", "  a2", "B", "  b1 (hidden)"}));
  EXPECT_EQ(FileBytes(u"A.hex"), Records({{u"a2", steps}}));
  EXPECT_EQ(StepList()->GetCount(), 0);
  EXPECT_EQ(Tree()->GetCurSel(), -1);
  // The last macro of a file leaves an empty file.
  SelectRow(1);
  Confirm(true);
  Menu(u"menu_Name_Delete");
  EXPECT_EQ(fs::file_size(FileOf(u"A.hex")), 0u);
  // A file: its node, its macros and its file go.
  SelectRow(1);
  Confirm(true);
  Menu(u"menu_Name_Delete");
  EXPECT_EQ(Rows(), (Rows_{"A"}));
  EXPECT_FALSE(fs::exists(FileOf(u"B.hex")));
  EXPECT_EQ(Library().count(u"B.hex"), 0u);
  // No selection: the question, then nothing.
  Confirm(true);
  Menu(u"menu_Name_Delete");
  EXPECT_EQ(Library().size(), 1u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FolderCommandsTest, AFileThatCannotBeDeletedStays) {
  Open(DeviceModel::T402, {{u"Dir.hex", {}}, {u"Gone.hex", {}}});
  // Something that is no regular file stands under the file's name.
  fs::create_directories(FileOf(u"Dir.hex"));
  SelectRow(0);
  Confirm(true);
  Menu(u"menu_Name_Delete");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"Dir.hex", u"Gone.hex"}));
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*879]"}));
  // A file already gone from disk just leaves the library.
  SelectRow(1);
  Confirm(true);
  Menu(u"menu_Name_Delete");
  EXPECT_EQ(FileKeys(), (std::vector<std::u16string>{u"Dir.hex"}));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(FolderCommandsTest, AFailedSaveIsShown) {
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", {0x00})}}});
  fs::remove_all(ModelFolder());
  apptest::WriteFile(ModelFolder(), {1});
  SelectRow(0);
  NameDialog(u"a2", macro::kModeNewName);
  Click(u"AddMarcoButton");
  SettleSaves();
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*930]"}));
  EXPECT_EQ(Library().at(u"A.hex").size(), 2u);
}

}  // namespace
}  // namespace foldertest
