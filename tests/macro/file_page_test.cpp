// The file page's commands on a data folder of the test's own: new, rename, delete, export and
// import of one macro or of the whole list, the names the page refuses, the model file after every
// change, a file that cannot be written, and each notification traced once.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "../app/trace_lines.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/stores/language_text.h"
#include "app/ui/macro_services.h"
#include "app/ui/menuwndex.h"
#include "macro_page_fixture.h"
#include "macrolib/model_pages.h"
#include "tests/common/strange_files.h"

namespace macrotest {
namespace {

using apptest::ReadFile;
using apptest::WriteFile;

class FilePageTest : public MacroPageTest {
 protected:
  // Answers the name dialog with `name` (typed as the user types it).
  void NameDialog(const std::u16string& name, int mode) {
    Expect([name, mode](DialogDriver& d) {
      EXPECT_EQ(d.Dialog().Mode(), mode);
      EXPECT_TRUE(d.Visible(u"result_value"));
      EXPECT_FALSE(d.Visible(u"result_value2"));
      d.Set(u"result_value", name);
      d.Ok();
    });
  }
  void Confirm(bool ok) {
    Expect([ok](DialogDriver& d) {
      EXPECT_EQ(d.Dialog().Mode(), macro::kModeConfirm);
      EXPECT_TRUE(d.Visible(u"waring_messgae"));
      EXPECT_FALSE(d.Visible(u"result_value"));
      ok ? d.Ok() : d.Cancel();
    });
  }
};

TEST_F(FilePageTest, ANewMacroGoesToTheEndOfTheListAndTheFile) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    CloseWindow();
    Open(model, {Item(u"First", Traits().newMacroData)});
    NameDialog(u"Second", macro::kModeNewName);
    Click(u"AddMarcoButton");
    EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"First", u"Second"}));
    EXPECT_EQ(Names()->GetCurSel(), -1);
    EXPECT_EQ(Data(1), Traits().newMacroData);
    Bytes expected = Record(u"First", Traits().newMacroData);
    const Bytes second = Record(u"Second", Traits().newMacroData);
    expected.insert(expected.end(), second.begin(), second.end());
    const Bytes file = FileBytes();
    EXPECT_EQ(file, expected);
    // The data field of a new macro is written as zeros on every model.
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(file.size() - Traits().dataBytes), file.end()),
              Bytes(Traits().dataBytes, 0));
  }
}

TEST_F(FilePageTest, MacroNamesAreRefusedOnlyWhenEmptyWithControlCharactersOrTakenAndTheUserIsTold) {
  Open(DeviceModel::R8X, {Item(u"Ab", {})});
  // Refused, each with its reason in the message box.
  const struct {
    std::u16string name;
    std::u16string message;
  } refused[] = {{u"", u"[*633]"},        {u"tab\there", u"[*633]"}, {u"bell\a", u"[*633]"},
                 {u"del\x7f", u"[*633]"}, {u"c1\u0085", u"[*633]"},  {u"Ab", u"[*634]"}};
  for (const auto& c : refused) {
    messages_.clear();
    NameDialog(c.name, macro::kModeNewName);
    Click(u"AddMarcoButton");
    EXPECT_EQ(messages_, std::vector<std::u16string>{c.message}) << A(c.name);
  }
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Ab"}));
  EXPECT_FALSE(fs::exists(ModelFile()));
  // A macro name is kept in its record, never used as a file name: what a file name cannot hold is
  // taken as typed, into the list and the file.
  messages_.clear();
  const std::u16string taken[] = {u"a/b", u"a\\b", u"..", u"<>:\"|?*", u"what?"};
  for (const std::u16string& name : taken) {
    NameDialog(name, macro::kModeNewName);
    Menu(u"Marco_Info_list", u"menu_Name_New");
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Ab", u"a/b", u"a\\b", u"..", u"<>:\"|?*", u"what?"}));
  SettleSaves();
  const Bytes file = FileBytes();
  ASSERT_EQ(file.size(), 6u * 256u);
  EXPECT_EQ(Bytes(file.begin() + 256, file.begin() + 262), Bytes({0, 'a', 0, '/', 0, 'b'}));
  // Names compare with regard to case.
  NameDialog(u"ab", macro::kModeNewName);
  Menu(u"Marco_Info_list", u"menu_Name_New");
  EXPECT_EQ(NameRows().back(), u"ab");
  // A rename takes the same names and tells the same reasons.
  SelectMacro(1);
  NameDialog(u"x\ny", macro::kModeRename);
  Menu(u"Marco_Info_list", u"menu_Name_ChangeName");
  NameDialog(u"Ab", macro::kModeRename);
  Menu(u"Marco_Info_list", u"menu_Name_ChangeName");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*633]", u"[*634]"}));
  NameDialog(u"x:y", macro::kModeRename);
  Menu(u"Marco_Info_list", u"menu_Name_ChangeName");
  EXPECT_EQ(NameRows()[1], u"x:y");
}

TEST_F(FilePageTest, TheNameDialogTakesAsManyCharactersAsTheNameField) {
  Open(DeviceModel::T402);
  Expect([&](DialogDriver& d) {
    auto* edit = dynamic_cast<uikit::CEditUI*>(d.Find(u"result_value"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMaxChar(), 7u);
    host_->TypeText(edit, u"Reloading");
    EXPECT_EQ(edit->GetText(), u"Reloadi");
    d.Ok();
  });
  Click(u"AddMarcoButton");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Reloadi"}));
  // A name given longer than the field is cut to it.
  NameDialog(u"LongerThanSeven", macro::kModeNewName);
  Click(u"AddMarcoButton");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Reloadi", u"LongerT"}));
}

TEST_F(FilePageTest, RenameChangesTheSelectedMacroOnly) {
  Open(DeviceModel::T530, {Item(u"One", {0xA1, 0x21, 0xFC, 0x00}), Item(u"Two", {0x00})});
  SelectMacro(1);
  NameDialog(u"Two", macro::kModeRename);  // its own name is taken
  Menu(u"Marco_Info_list", u"menu_Name_ChangeName");
  EXPECT_FALSE(fs::exists(ModelFile()));
  NameDialog(u"Dash", macro::kModeRename);
  Menu(u"Marco_Content_list", u"menu_Name_ChangeName");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"One", u"Dash"}));
  EXPECT_EQ(Macros()[1]->name, u"Dash");
  Bytes expected = Record(u"One", {0xA1, 0x21, 0xFC, 0x00});
  const Bytes second = Record(u"Dash", {0x00});
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(FileBytes().size(), 2u * 504u);
}

TEST_F(FilePageTest, DeleteAsksFirstAndEmptiesTheStepList) {
  Open(DeviceModel::T402, {Item(u"One", {0xFD, 0x01, 0xA1, 0x21, 0xFC, 0x00}), Item(u"Two", {0x00})});
  SelectMacro(0);
  EXPECT_EQ(Shown().size(), 2u);
  Confirm(false);
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(Macros().size(), 2u);
  EXPECT_EQ(Shown().size(), 2u);
  Confirm(true);
  Menu(u"Marco_Info_list", u"menu_Name_Delete");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Two"}));
  EXPECT_EQ(Macros().size(), 1u);
  EXPECT_EQ(Names()->GetCurSel(), -1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(FileBytes(), Record(u"Two", {0x00}));
  // With nothing selected the confirmation is still asked and nothing goes.
  Confirm(true);
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(Macros().size(), 1u);
}

TEST_F(FilePageTest, ExportWritesWholeRecords) {
  struct Case {
    DeviceModel model;
    size_t record;
  };
  for (const Case& c : {Case{DeviceModel::R8X, 256}, Case{DeviceModel::R8X_Driver, 2048}, Case{DeviceModel::T402, 240},
                        Case{DeviceModel::T417, 240}, Case{DeviceModel::T530, 504}}) {
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    Open(c.model, {Item(u"One", {0x00}), Item(u"Two", {0x00}), Item(u"Three", {0x00})});
    fileAnswer_ = apptest::U16(root_ / "all.hex");
    Menu(u"Marco_Info_list", u"menu_Name_Export");
    EXPECT_EQ(ReadFile(root_ / "all.hex").size(), 3 * c.record);
    fileAnswer_ = apptest::U16(root_ / "one.hex");
    SelectMacro(2);
    Menu(u"Marco_Info_list", u"menu_Name_Export_Single");
    EXPECT_EQ(ReadFile(root_ / "one.hex"), Record(u"Three", {0x00}));
    EXPECT_EQ(fileRequests_.back().filterName, u"Hex File");
    EXPECT_EQ(fileRequests_.back().filterPattern, u"*.hex");
    // The page's own file is not touched by an export.
    EXPECT_FALSE(fs::exists(ModelFile()));
  }
}

TEST_F(FilePageTest, ImportReplacesTheListOrAddsOneMacro) {
  Open(DeviceModel::T402, {Item(u"Mine", {0x00})});
  Bytes three;
  for (const auto& [name, data] : std::vector<std::pair<std::u16string, Bytes>>{
           {u"A", {0x82, 0x04, 0xFC, 0x00}}, {u"", {0xA1, 0xFC, 0x00}}, {u"C", {0xFD, 0x02, 0xFC, 0x00}}}) {
    const Bytes record = Record(name, data);
    three.insert(three.end(), record.begin(), record.end());
  }
  WriteFile(root_ / "three.hex", three);
  fileAnswer_ = apptest::U16(root_ / "three.hex");

  // One macro: the first record only, appended, its name not compared.
  Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Mine", u"A"}));
  EXPECT_EQ(Data(1), (Bytes{0x82, 0x04, 0xFC, 0x00}));
  // A record with an empty name comes in as " ".
  Bytes unnamed = Record(u"", {0xA2, 0x22, 0xFC, 0x00});
  WriteFile(root_ / "unnamed.hex", unnamed);
  fileAnswer_ = apptest::U16(root_ / "unnamed.hex");
  Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
  EXPECT_EQ(NameRows().back(), u" ");

  // The whole file: its named records replace the list, in file order.
  fileAnswer_ = apptest::U16(root_ / "three.hex");
  Menu(u"Marco_Content_list", u"menu_Name_Import");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"A", u"C"}));
  Bytes expected = Record(u"A", {0x82, 0x04, 0xFC, 0x00});
  const Bytes c = Record(u"C", {0xFD, 0x02, 0xFC, 0x00});
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(FileBytes(), expected);

  // A cancelled chooser changes nothing.
  fileAnswer_.clear();
  Menu(u"Marco_Info_list", u"menu_Name_Import");
  EXPECT_EQ(NameRows().size(), 2u);
  EXPECT_TRUE(messages_.empty());
  // A file that cannot be read leaves the list as it was, and says so.
  fileAnswer_ = apptest::U16(root_ / "missing.hex");
  Menu(u"Marco_Info_list", u"menu_Name_Import");
  Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"A", u"C"}));
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(messages_, std::vector<std::u16string>(2, u"[*874]"));
}

TEST_F(FilePageTest, AFileWithoutANamedMacroIsRefusedAndChangesNothing) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    CloseWindow();
    fs::remove(ModelFile());
    Open(model, {Item(u"Mine", {0x00}), Item(u"Yours", {0x00})});
    // An empty file, and one whose records have no name: a wrong choice would empty the list.
    WriteFile(root_ / "blank.hex", {});
    const Bytes record = Record(u"", {0x82, 0x04, 0xFC, 0x00});
    Bytes nameless = record;
    nameless.insert(nameless.end(), record.begin(), record.end());
    WriteFile(root_ / "nameless.hex", nameless);
    WriteFile(root_ / "short.hex", Bytes(record.begin(), record.end() - 1));
    for (const char* file : {"blank.hex", "nameless.hex"}) {
      fileAnswer_ = apptest::U16(root_ / file);
      Menu(u"Marco_Info_list", u"menu_Name_Import");
    }
    // One macro from a file shorter than a record.
    fileAnswer_ = apptest::U16(root_ / "short.hex");
    Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
    EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Mine", u"Yours"}));
    EXPECT_EQ(Macros().size(), 2u);
    EXPECT_FALSE(fs::exists(ModelFile()));
    EXPECT_EQ(messages_, std::vector<std::u16string>(3, u"[*622]"));
    messages_.clear();
  }
}

// The import in place of the list takes a file exactly as long as the readers take (204800 bytes:
// 853 records and a tail of 80) and refuses one a byte longer with the reason, changing nothing:
// the loader would take only its first records.
TEST_F(FilePageTest, AnImportInPlaceOfTheListTakesAFileUpToTheReadBoundAndRefusesALongerOne) {
  for (DeviceModel model : {DeviceModel::T402, DeviceModel::T417}) {
    SCOPED_TRACE(static_cast<int>(model));
    CloseWindow();
    messages_.clear();
    model_ = model;
    fs::remove(ModelFile());
    const Bytes steps = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
    Bytes atBound;
    for (int i = 0; i < 853; ++i) {
      const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), steps);
      atBound.insert(atBound.end(), record.begin(), record.end());
    }
    atBound.resize(kMacroFileReadLimit, 0x00);
    Bytes longer = atBound;
    longer.push_back(0x00);
    WriteFile(root_ / "at_bound.hex", atBound);
    WriteFile(root_ / "longer.hex", longer);
    Open(model, {Item(u"Mine", {0x00})});

    fileAnswer_ = apptest::U16(root_ / "longer.hex");
    Menu(u"Marco_Info_list", u"menu_Name_Import");
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*875]"});
    EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"Mine"});
    EXPECT_EQ(Macros().size(), 1u);
    EXPECT_FALSE(fs::exists(ModelFile()));

    fileAnswer_ = apptest::U16(root_ / "at_bound.hex");
    Menu(u"Marco_Info_list", u"menu_Name_Import");
    EXPECT_EQ(messages_.size(), 1u);
    ASSERT_EQ(Macros().size(), 853u);
    EXPECT_EQ(NameRows().back(), u"m852");
    EXPECT_EQ(Data(852), steps);
    EXPECT_EQ(FileBytes(), Bytes(atBound.begin(), atBound.begin() + 853 * Record(u"", {}).size()));
  }
}

// A strange file chosen for the import in place of the list changes nothing and never blocks: a
// huge one is refused as too large, the others as a file that could not be read.
TEST_F(FilePageTest, AStrangeFileChosenForAnImportInPlaceOfTheListChangesNothing) {
  Open(DeviceModel::T402, {Item(u"Mine", {0x00})});
  const Bytes record = Record(u"One", {0x82, 0x04, 0xFC, 0x00});
  int row = 0;
  for (const auto& c : strangefiles::AllKinds()) {
    SCOPED_TRACE(c.label);
    messages_.clear();
    const fs::path chosen = root_ / ("strange" + std::to_string(row++) + ".hex");
    const std::string cannot =
        strangefiles::Make(c.kind, chosen, std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    if (!cannot.empty()) {
      ADD_FAILURE() << "cannot set up: " << cannot;
      continue;
    }
    strangefiles::WithoutFileOverride asUser;
    if (c.kind == strangefiles::Kind::Unreadable && !strangefiles::ModesHold(chosen)) {
      std::printf("[  SKIPPED ] %s: file modes do not hold for this process\n", c.label);
      continue;
    }
    const bool huge = c.kind == strangefiles::Kind::HugeSparse;
    // In a child first (the writer thread has written every save: the child has none): a read that
    // blocks or reads without end fails here instead of hanging.
    SettleSaves();
    const std::string child = strangefiles::InChildWithin(10, [&] {
      const macro::ChosenMacroFile checked = macro::CheckChosenMacroFile(apptest::U16(chosen), DeviceModel::T402);
      return checked.outcome ==
                     (huge ? macro::ChosenMacroFile::Outcome::kTooLarge : macro::ChosenMacroFile::Outcome::kUnreadable)
                 ? 0
                 : 1;
    });
    if (!child.empty()) {
      ADD_FAILURE() << child;
      continue;
    }
    fileAnswer_ = apptest::U16(chosen);
    Menu(u"Marco_Info_list", u"menu_Name_Import");
    EXPECT_EQ(messages_, std::vector<std::u16string>{huge ? u"[*875]" : u"[*874]"});
    // One macro from it: a huge file gives its first record, the others cannot be read.
    if (!huge) {
      messages_.clear();
      Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
      EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*874]"});
    }
    EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"Mine"});
    EXPECT_EQ(Macros().size(), 1u);
    EXPECT_FALSE(fs::exists(ModelFile()));
  }
}

// A list as long as its file holds, or a model file that could not be read, takes no new macro and
// no imported one: the user is told why before anything is asked, and the file stays as it was.
TEST_F(FilePageTest, AFullListOrAnUnreadableFileTakesNoMoreMacrosAndSaysSoFirst) {
  model_ = DeviceModel::T402;
  const Bytes fresh = Traits().newMacroData;
  Bytes full;
  for (int i = 0; i < 853; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), fresh);
    full.insert(full.end(), record.begin(), record.end());
  }
  ASSERT_LE(full.size(), 204800u);  // 853 records of 240 bytes: the most a T402 file holds
  WriteFile(ModelFile(), full);
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadMacroFile(DeviceModel::T402, Traits().macroListFile, false));
  Open(DeviceModel::T402, MacroFileListOf(DeviceModel::T402).Copy());
  ASSERT_EQ(Macros().size(), 853u);
  WriteFile(root_ / "one.hex", Record(u"One", {0x82, 0x04, 0xFC, 0x00}));
  fileAnswer_ = apptest::U16(root_ / "one.hex");
  Click(u"AddMarcoButton");
  Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*640]", u"[*640]"}));
  EXPECT_EQ(Macros().size(), 853u);
  EXPECT_EQ(FileBytes(), full);
  // The whole file in place of the list is no append: it is taken.
  Menu(u"Marco_Info_list", u"menu_Name_Import");
  EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"One"});
  messages_.clear();

  // A model file the user may not read (as after a restore made as root) is kept as it is.
  {
    strangefiles::WithoutFileOverride asUser;
    ASSERT_EQ(strangefiles::Make(strangefiles::Kind::Unreadable, ModelFile()), "");
    if (!strangefiles::ModesHold(ModelFile())) GTEST_SKIP() << "file modes do not hold for this process";
    EXPECT_FALSE(DataFileManager::GetInstance()->LoadMacroFile(DeviceModel::T402, Traits().macroListFile, false));
  }
  Click(u"AddMarcoButton");
  Menu(u"Marco_Info_list", u"menu_Name_Import_Single");
  Menu(u"Marco_Info_list", u"menu_Name_Import");
  EXPECT_EQ(messages_, (std::vector<std::u16string>(3, u"[*641]")));
  SettleSaves();
  struct stat st {};
  ASSERT_EQ(::stat(ModelFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  EXPECT_EQ(st.st_size, 1);
  ForgetUnreadableMacroFilesForTest();
}

TEST_F(FilePageTest, AFileThatCannotBeWrittenIsShown) {
  Open(DeviceModel::T417, {Item(u"One", {0x00})});
  // A folder where the model file should be: the write fails.
  fs::create_directories(ModelFile());
  NameDialog(u"Two", macro::kModeNewName);
  Click(u"AddMarcoButton");
  SettleSaves();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], u"[*930]");
  // The list in memory keeps the change; the next write that succeeds stores it.
  EXPECT_EQ(Macros().size(), 2u);
  fs::remove_all(ModelFile());
  SelectMacro(0);
  NameDialog(u"Uno", macro::kModeRename);
  Menu(u"Marco_Info_list", u"menu_Name_ChangeName");
  SettleSaves();
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(FileBytes().size(), 2u * 240u);
  // An export to a folder that does not exist is shown as well.
  fileAnswer_ = apptest::U16(root_ / "no" / "such" / "folder" / "x.hex");
  Menu(u"Marco_Info_list", u"menu_Name_Export");
  EXPECT_EQ(messages_.size(), 2u);
}

// A page that keeps its macros in one file has no files: its name list's menu goes without "New
// File" and is one row shorter; a library page keeps it, and the step list's menu is untouched.
TEST_F(FilePageTest, TheNameListsMenuOffersNewFileOnlyWhereThereAreFiles) {
  struct Case {
    DeviceModel model;
    bool library;
    const char16_t* list;
    std::vector<std::string> items;
  };
  const std::vector<std::string> names = {"menu_Name_New",          "menu_Name_ChangeName", "menu_Name_Delete",
                                          "menu_Name_Export",       "menu_Name_Import",     "menu_Name_Export_Single",
                                          "menu_Name_Import_Single"};
  std::vector<std::string> withFiles = names;
  withFiles.insert(withFiles.begin() + 2, "menu_Name_New_File");
  const Case cases[] = {
      {DeviceModel::T402, false, u"Marco_Info_list", names},
      {DeviceModel::T417, false, u"Marco_Info_list", names},
      {DeviceModel::T402, true, u"Marco_Info_list", withFiles},
      {DeviceModel::T417, false, u"Marco_Content_list", {"menu_Content_Edit", "menu_Content_Delete"}},
  };
  for (const Case& c : cases) {
    const std::u16string listName = macro::ControlName(macro::MacroTraitsOf(c.model), c.list);
    PageAreaWindow<macro::MacroPage> window(u"MenuPageHost", u"MacroPage", [&c]() -> macro::MacroPage* {
      if (c.library) return macrolib::CreateMacroFolderPage(c.model, nullptr);
      return macro::CreateMacroFilePage(c.model, nullptr);
    });
    ASSERT_NE(window.Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
    host_->Pump();
    uikit::CControlUI* list = window.GetPaintManager().FindControl(listName);
    ASSERT_NE(list, nullptr) << A(listName);
    window.GetPaintManager().SendNotify(list, u"menu");
    host_->Pump();
    auto* menu = dynamic_cast<CMenuWndEx*>(uikit::WindowFromHandle(uikit::FindWindowByClass(u"MenuWnd")));
    ASSERT_NE(menu, nullptr) << A(listName);
    auto* items = dynamic_cast<uikit::CListUI*>(menu->GetPaintManager().FindControl(u"menu_list"));
    ASSERT_NE(items, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < items->GetCount(); ++i) shown.push_back(A(items->GetItemAt(i)->GetName()));
    EXPECT_EQ(shown, c.items) << A(listName) << (c.library ? " library" : "");
    // Each row is 27 high, with 8 around the list and 4 inside it at the top and the bottom.
    EXPECT_EQ(menu->GetWindowRect().GetHeight(), 27 * static_cast<int>(c.items.size()) + 2 * 8 + 2 * 4) << A(listName);
    EXPECT_EQ(uikit::WindowFromHandle(uikit::FindWindowByClass(u"UIShadow"))->GetWindowRect(), menu->GetWindowRect());
    menu->Close(1);
    host_->Pump();
    window.DestroyWindow();
    host_->Pump();
  }
}

TEST_F(FilePageTest, FileStyleNamesOnlyAndOtherModelsMenusChangeNothing) {
  Open(DeviceModel::T402, {Item(u"One", {0x00})});
  Menu(u"Marco_Info_list", u"menu_Name_New_File");
  // A menu item that another model's list sent.
  auto* other = new uikit::CListUI();
  other->SetName(macro_services::NameListName(DeviceModel::T530));
  dynamic_cast<uikit::CContainerUI*>(Find(u"marco_edit_container"))->Add(other);
  host_->Pump();
  window_->GetPaintManager().SendNotify(other, u"menu_Name_Delete", 0, 0, true);
  host_->Pump();
  EXPECT_EQ(modalRuns_, 0);
  EXPECT_EQ(Macros().size(), 1u);
}

TEST_F(FilePageTest, ALanguageChangeRedrawsTheStepRowsAndTheDamagedMark) {
  MacroItemPtr damaged = Item(u"Broken", {});
  damaged->undecodable = Bytes(224, 0x21);
  // A left click with a 50 ms delay between press and release.
  Open(DeviceModel::T402, {Item(u"Click", {0xFD, 0x01, 0xA1, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00}), damaged});
  // A damaged macro is listed with its mark.
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Click", u"Broken [*340]"}));
  SelectMacro(0);
  const std::vector<std::u16string> before = ShownTexts();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_NE(before[0].find(u"[*054]"), std::u16string::npos) << A(before[0]);
  EXPECT_NE(before[2].find(u"[*054]"), std::u16string::npos) << A(before[2]);

  // Another language, and the window tells its pages.
  SetLanguageTextLookup([](std::u16string_view id) { return u"<" + std::u16string(id) + u">"; });
  uikit::TNotifyUI msg;
  msg.sType = u"Change_Language_Profile";
  window_->GetPaintManager().SendNotify(msg, true);
  host_->Pump();
  const std::vector<std::u16string> after = ShownTexts();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NE(after[0].find(u"<*054>"), std::u16string::npos) << A(after[0]);
  EXPECT_NE(after[2].find(u"<*054>"), std::u16string::npos) << A(after[2]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(Shown(), (std::vector<std::pair<int, int>>{{0xA1, 0xA1}, {0xFE, 50}, {0x21, 0x21}}));
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Click", u"Broken <*340>"}));
  // The bytes are not touched.
  EXPECT_FALSE(fs::exists(ModelFile()));

  // A damaged macro given new steps is whole again: its mark goes.
  SelectMacro(1);
  StartRecording();
  StopRecording();
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Click", u"Broken"}));
  EXPECT_FALSE(Macros()[1]->IsDamaged());
}

TEST_F(FilePageTest, StartRecordingWithoutAMacroSaysWhy) {
  Open(DeviceModel::T530, {Item(u"Rec", {0xFD, 0x80, 0xA4, 0x24, 0xFC, 0x00})});
  Click(u"recordButton");
  EXPECT_EQ(page_->RecordState(), 0);
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*628]"});
  // With a macro selected the recording starts, and nothing is said.
  messages_.clear();
  SelectMacro(0);
  StartRecording();
  EXPECT_EQ(page_->RecordState(), 1);
  StopRecording();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FilePageTest, EachNotificationIsTracedOnceByTheKit) {
  // The kit traces every notification it delivers ("sender----type"); neither the page nor its value
  // dialog adds a line of its own, on any model.
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    CloseWindow();
    Open(model);
    NameDialog(u"Traced", macro::kModeNewName);
    platform::TraceCapture trace;
    messages_.clear();
    Click(u"recordButton");  // no macro selected: nothing starts, and the user is told why
    Click(u"AddMarcoButton");
    ASSERT_EQ(NameRows(), std::vector<std::u16string>{u"Traced"});
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*628]"});
    const std::vector<std::string> lines = apptest::TraceLines(trace);
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"recordButton")), "click"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"AddMarcoButton")), "click"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"result_value")), "textchanged"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"btn_ok")), "click"));
    for (const std::string& traced : lines) {
      // The test host leaves the message box open when it has read it; the kit then closes it.
      if (traced.rfind("uikit: the modal run of \"MessageBox\"", 0) == 0) continue;
      EXPECT_TRUE(apptest::IsKitLine(traced)) << traced;
    }
  }
}

// A model file written longer than the readers take (an earlier version's 860 T402 macros): the
// page shows its first 853, but changes none of them and adds none, each refused with the reason
// before anything is asked, so that the next save cannot cut the file to 853. Exporting is no change.
TEST_F(FilePageTest, AFileLongerThanTheReadersTakeIsShownButNeverChanged) {
  model_ = DeviceModel::T402;
  // Two key steps, repeated twice.
  const Bytes steps = {0xFD, 0x02, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  Bytes longer;
  for (int i = 0; i < 860; ++i) {
    const Bytes record = Record(u"m" + platform::FromUtf8(std::to_string(i)), steps);
    longer.insert(longer.end(), record.begin(), record.end());
  }
  WriteFile(ModelFile(), longer);
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadMacroFile(DeviceModel::T402, Traits().macroListFile, false));
  Open(DeviceModel::T402, MacroFileListOf(DeviceModel::T402).Copy());
  ASSERT_EQ(NameRows().size(), 853u);
  WriteFile(root_ / "one.hex", Record(u"One", {0x82, 0x04, 0xFC, 0x00}));
  fileAnswer_ = apptest::U16(root_ / "one.hex");
  SelectMacro(0);
  ASSERT_EQ(StepList()->GetCount(), 2);
  ASSERT_EQ(Find(u"circle_edit")->GetText(), u"2");
  const int loopMode = page_->m_iLoopMode;

  struct Case {
    const char* label;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"New Macro", [&] { Click(u"AddMarcoButton"); }},
      {"rename", [&] { Menu(u"Marco_Info_list", u"menu_Name_ChangeName"); }},
      {"delete", [&] { Menu(u"Marco_Info_list", u"menu_Name_Delete"); }},
      {"import one macro", [&] { Menu(u"Marco_Info_list", u"menu_Name_Import_Single"); }},
      {"import a file in place of the list", [&] { Menu(u"Marco_Info_list", u"menu_Name_Import"); }},
      {"edit a step",
       [&] {
         SelectStep(0);
         Menu(u"Marco_Content_list", u"menu_Content_Edit");
       }},
      {"delete a step",
       [&] {
         SelectStep(0);
         Menu(u"Marco_Content_list", u"menu_Content_Delete");
       }},
      {"insert a delay", [&] { Insert(2); }},
      {"loop without end", [&] { Click(u"circle_all"); }},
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
    EXPECT_EQ(page_->RecordState(), 0);
    // The page shows the macro as it is kept.
    EXPECT_EQ(NameRows().size(), 853u);
    EXPECT_EQ(StepList()->GetCount(), 2);
    EXPECT_EQ(page_->m_iLoopMode, loopMode);
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"2");
    const MacroList list = Macros();
    ASSERT_EQ(list.size(), 853u);
    EXPECT_EQ(list[0]->name, u"m0");
    EXPECT_EQ(list[0]->data, steps);
  }
  // A count is no count while it is typed: nothing is said or stored key by key. The count the
  // user leaves the field with is refused once, and the field shows the kept count again; left as
  // shown, or typed back to it, there is nothing to refuse; emptied and left, the 1 it gets is.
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
  EXPECT_EQ(Macros()[0]->data, steps);
  SettleSaves();
  EXPECT_EQ(FileBytes(), longer);

  // A macro without a loop step keeps its option too (the step bytes would not bring it back).
  const Bytes once = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  longer.erase(longer.begin() + 240, longer.begin() + 480);
  const Bytes second = Record(u"once", once);
  longer.insert(longer.begin() + 240, second.begin(), second.end());
  WriteFile(ModelFile(), longer);
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadMacroFile(DeviceModel::T402, Traits().macroListFile, false));
  CloseWindow();
  Open(DeviceModel::T402, MacroFileListOf(DeviceModel::T402).Copy());
  SelectMacro(1);
  ASSERT_EQ(page_->m_iLoopMode, 0);
  messages_.clear();
  Click(u"circle_all");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*642]"});
  EXPECT_EQ(page_->m_iLoopMode, 0);
  EXPECT_EQ(Macros()[1]->data, once);
  SettleSaves();
  EXPECT_EQ(FileBytes(), longer);

  // An export writes what is shown, and leaves the file alone.
  messages_.clear();
  fileAnswer_ = apptest::U16(root_ / "out.hex");
  Menu(u"Marco_Info_list", u"menu_Name_Export");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(apptest::ReadFile(root_ / "out.hex"), Bytes(longer.begin(), longer.begin() + 853 * 240));
  EXPECT_EQ(FileBytes(), longer);
}

}  // namespace
}  // namespace macrotest
