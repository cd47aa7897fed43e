// The keyboard macro manager headless against a macro data folder of each test's own: the window
// and its single instance, the macro list commands and the file they keep, export and import,
// shown macros, recording through the input hook chain, the step commands and the option fields.

#include <gtest/gtest.h>

#include "../app/trace_lines.h"
#include "app/keys/key_codes.h"
#include "app/macros/macro_file.h"
#include "keyboard_manager_fixture.h"
#include "tests/common/strange_files.h"
#include "uikit/button.h"
#include "writer_gate.h"

namespace kbmacrotest {
namespace {

using platform::inputhook::KeyboardHookCount;
using platform::inputhook::MouseHookCount;

constexpr int kA = 0x04;
constexpr int kB = 0x05;
constexpr int kC = 0x06;

// The example macro: three times press A, 100 ms, release A; as a record's data field holds it.
Bytes ExampleField() {
  Bytes data = {0x05, 0x02, 0x81, kA, 0x04, 0x00, 0x64, 0x01, kA, 0x06};
  data.resize(144, 0);
  return data;
}

std::u16string Icon(int i) { return u"{x 4}{i Image\\macroicons.png 18 " + macro::NumberText(i) + u"}{x 4}"; }

bool Selected(uikit::CControlUI* option) {
  auto* o = dynamic_cast<uikit::COptionUI*>(option);
  return o != nullptr && o->IsSelected();
}

// ---- the window ----

TEST_F(KeyboardManagerTest, OpensCentredOverItsOwnerWithoutAModalRun) {
  Open({MakeMacroItem(u"Burst", ExampleField()), MakeMacroItem(u"Other", {})});
  EXPECT_EQ(uikit::FindWindowByClass(u"MarcoManagerPage"), manager_->GetHWND());
  EXPECT_EQ(manager_->GetOwner(), owner_->GetHWND());
  EXPECT_TRUE(manager_->IsWindowVisible());
  EXPECT_EQ(host_->ModalRunCount(), 0);
  EXPECT_TRUE(owner_->IsWindowEnabled());
  const uikit::UiRect rc = manager_->GetWindowRect();
  EXPECT_EQ(rc, (uikit::UiRect{100 + (1300 - 1120) / 2, 50 + (820 - 660) / 2, 100 + (1300 + 1120) / 2,
                               50 + (820 + 660) / 2}));
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Burst", u"Other"}));
  EXPECT_EQ(Names()->GetCurSel(), -1);
  EXPECT_EQ(StepList()->GetCount(), 0);
  EXPECT_TRUE(Selected(Find(u"delay_record")));
  EXPECT_TRUE(Selected(Find(u"circle_setting")));
  EXPECT_FALSE(Find(u"delay_edit")->IsEnabled());
  EXPECT_TRUE(Find(u"circle_edit")->IsEnabled());
  EXPECT_EQ(manager_->RecordState(), 0);
  EXPECT_EQ(manager_->DelayMode(), 0);
  EXPECT_EQ(manager_->LoopMode(), 0);
  EXPECT_TRUE(FileBytes().empty());  // opening writes nothing
}

TEST_F(KeyboardManagerTest, OneManagerAtATimeAndNothingLeftBehindWhenItCloses) {
  Open({MakeMacroItem(u"Burst", ExampleField())});
  // A second click on the keyboard page's button brings the open manager forward.
  EXPECT_EQ(macro::MarcoManger::Open(owner_->GetHWND()), manager_);
  int managers = 0;
  for (uikit::CWindowWnd* w : uikit::GetAllWindows()) {
    if (std::u16string_view(w->GetWindowClassName()) == u"MarcoManagerPage") ++managers;
  }
  EXPECT_EQ(managers, 1);

  // Closed while recording: the hooks go, the instance pointer is cleared, the macro stays.
  SelectMacro(0);
  StartRecording();
  Press('B');
  EXPECT_EQ(KeyboardHookCount(), 1);
  EXPECT_EQ(MouseHookCount(), 1);
  Click(u"okbtn");
  EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);
  EXPECT_EQ(uikit::FindWindowByClass(u"MarcoManagerPage"), nullptr);
  EXPECT_EQ(KeyboardHookCount(), 0);
  EXPECT_EQ(MouseHookCount(), 0);
  EXPECT_EQ(Data(0), ExampleField());
  EXPECT_TRUE(FileBytes().empty());
  Press('C');  // nothing hears it any more
  Release('C');

  // The next click opens a new manager; its close button closes it too.
  Open(Macros());
  EXPECT_NE(macro::MarcoManger::s_pInstance, nullptr);
  Click(u"closebtn");
  EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);
  // The end of the main window ends the manager (checked when the test ends).
  Open(Macros());
}

// ---- the macro list and its file ----

TEST_F(KeyboardManagerTest, NewMacrosAreWrittenWithEmptyDataAndCutNames) {
  Open();
  Answer(macro::kModeNewName, u"Burst");
  Click(u"AddMarcoButton");
  EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"Burst"});
  EXPECT_TRUE(Data(0).empty());
  EXPECT_EQ(FileBytes(), Record(u"Burst", {}));  // 32 + 144 bytes, the data field all zero

  // The same name again: two macros of that name, both written.
  Answer(macro::kModeNewName, u"Burst");
  Menu(u"listex", u"menu_Name_New");
  EXPECT_EQ(FileBytes(), Records({{u"Burst", {}}, {u"Burst", {}}}));

  // Names hold 16 UTF-16 units; a pair of surrogates is never split.
  const std::u16string fifteen = u"ABCDEFGHIJKLMNO";
  Answer(macro::kModeNewName, fifteen + u"\U0001F600");
  Click(u"AddMarcoButton");
  Answer(macro::kModeNewName, fifteen + u"PQRS");
  Click(u"AddMarcoButton");
  EXPECT_EQ(Macros()[2]->name, fifteen);
  EXPECT_EQ(Macros()[3]->name, fifteen + u"P");
  EXPECT_EQ(FileBytes().size(), 4u * 176u);

  // An empty name would vanish when the file is read again, a control character cannot be shown:
  // refused, and the user is told why. A cancelled dialog changes nothing.
  Answer(macro::kModeNewName, u"");
  Click(u"AddMarcoButton");
  Answer(macro::kModeNewName, u"a\tb");
  Click(u"AddMarcoButton");
  CancelNext();
  Click(u"AddMarcoButton");
  EXPECT_EQ(Macros().size(), 4u);
  EXPECT_EQ(FileBytes().size(), 4u * 176u);
  EXPECT_EQ(dialogModes_, (std::vector<int>(7, macro::kModeNewName)));
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*633]", u"[*633]"}));
}

TEST_F(KeyboardManagerTest, EachNotificationOfTheManagerAndItsDialogIsTracedOnceByTheKit) {
  Open();
  Answer(macro::kModeNewName, u"Traced");
  platform::TraceCapture trace;
  Click(u"recordButton");  // no macro selected: nothing starts, and the user is told why
  Click(u"AddMarcoButton");
  ASSERT_EQ(NameRows(), std::vector<std::u16string>{u"Traced"});
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*628]"});
  const std::vector<std::string> lines = apptest::TraceLines(trace);
  EXPECT_TRUE(apptest::TracedOnce(lines, "recordButton", "click"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "AddMarcoButton", "click"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "result_value", "textchanged"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "btn_ok", "click"));
  for (const std::string& traced : lines) {
    // The test host leaves the message box open when it has read it; the kit then closes it.
    if (traced.rfind("uikit: the modal run of \"MessageBox\"", 0) == 0) continue;
    EXPECT_TRUE(apptest::IsKitLine(traced)) << traced;
  }
}

TEST_F(KeyboardManagerTest, RenameAndDeleteActOnTheSelectedMacroAndAlwaysRewriteTheFile) {
  const MacroItemPtr assigned = MakeMacroItem(u"Two", {0x81, kA, 0x06});
  Open({MakeMacroItem(u"One", {}), assigned, MakeMacroItem(u"Three", {})});
  SelectMacro(1);
  Answer(macro::kModeRename, u"Deux");
  Menu(u"listex", u"menu_Name_ChangeName");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"One", u"Deux", u"Three"}));
  EXPECT_EQ(assigned->name, u"Deux");
  EXPECT_EQ(FileBytes(), Records({{u"One", {}}, {u"Deux", {0x81, kA, 0x06}}, {u"Three", {}}}));

  // Nothing selected: nothing renamed, the file is written all the same.
  Names()->SelectItem(-1, false);
  fs::remove(MacroFile());
  Answer(macro::kModeRename, u"Quatre");
  Menu(u"listex", u"menu_Name_ChangeName");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"One", u"Deux", u"Three"}));
  EXPECT_EQ(FileBytes().size(), 3u * 176u);

  // Delete asks first; the item lives on for the key that holds it.
  SelectMacro(1);
  EXPECT_EQ(StepList()->GetCount(), 1);
  CancelNext();
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(Macros().size(), 3u);
  Confirm();
  Click(u"DeleteMarcoButton");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"One", u"Three"}));
  EXPECT_EQ(Names()->GetCurSel(), -1);
  EXPECT_EQ(StepList()->GetCount(), 0);
  EXPECT_EQ(assigned->data, (Bytes{0x81, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Records({{u"One", {}}, {u"Three", {}}}));

  // Nothing selected: the confirmation is still asked, the step list emptied, the file written.
  SelectMacro(0);
  Names()->SelectItem(-1, false);
  fs::remove(MacroFile());
  Confirm();
  Menu(u"listex", u"menu_Name_Delete");
  EXPECT_EQ(Macros().size(), 2u);
  EXPECT_EQ(FileBytes().size(), 2u * 176u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardManagerTest, ExportAndImportTheWholeListAndKeepTheImport) {
  Open({MakeMacroItem(u"Burst", ExampleField()), MakeMacroItem(u"Empty", {})});
  fileAnswer_ = apptest::U16(root_ / "out.hex");
  Menu(u"listex", u"menu_Name_Export");
  ASSERT_EQ(fileRequests_.size(), 1u);
  EXPECT_TRUE(fileRequests_[0].save);
  EXPECT_EQ(fileRequests_[0].filterName, u"Hex File");
  EXPECT_EQ(fileRequests_[0].filterPattern, u"*.hex");
  const Bytes exported = apptest::ReadFile(root_ / "out.hex");
  EXPECT_EQ(exported, Records({{u"Burst", ExampleField()}, {u"Empty", {}}}));
  EXPECT_TRUE(FileBytes().empty());  // an export leaves the macro file alone

  // An import replaces the list: records without a name are skipped, a short tail ignored; each
  // macro keeps its whole data field; the imported list is kept in the macro file.
  Bytes other = Records({{u"Fire", {0x81, kB, 0x06}}, {u"", {0x81, kC, 0x06}}, {u"Walk", {0x82, 0x01, 0x06}}});
  other.resize(other.size() + 100, 0x55);
  apptest::WriteFile(root_ / "in.hex", other);
  SelectMacro(0);
  fileAnswer_ = apptest::U16(root_ / "in.hex");
  Menu(u"listex", u"menu_Name_Import");
  EXPECT_FALSE(fileRequests_.back().save);
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Fire", u"Walk"}));
  EXPECT_EQ(Data(0).size(), 144u);
  EXPECT_EQ(FileBytes(), Records({{u"Fire", {0x81, kB, 0x06}}, {u"Walk", {0x82, 0x01, 0x06}}}));
  EXPECT_EQ(StepList()->GetCount(), 3);  // the step list is not touched

  // A file that cannot be read, and a cancelled chooser, change nothing; the first says so.
  messages_.clear();
  fileAnswer_ = apptest::U16(root_ / "missing.hex");
  Menu(u"listex", u"menu_Name_Import");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*874]"});
  messages_.clear();
  fileAnswer_.clear();
  Menu(u"listex", u"menu_Name_Import");
  Menu(u"listex", u"menu_Name_Export");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Fire", u"Walk"}));
  EXPECT_EQ(FileBytes(), Records({{u"Fire", {0x81, kB, 0x06}}, {u"Walk", {0x82, 0x01, 0x06}}}));

  // Exported and imported again: the same names and data.
  fileAnswer_ = apptest::U16(root_ / "out.hex");
  Menu(u"listex", u"menu_Name_Import");
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Burst", u"Empty"}));
  EXPECT_EQ(Data(0), ExampleField());
  EXPECT_EQ(Data(1), Bytes(144, 0));
  EXPECT_TRUE(messages_.empty());

  // A file without a named macro would empty the list: it is refused and nothing changes.
  const Bytes before = FileBytes();
  apptest::WriteFile(root_ / "blank.hex", {});
  apptest::WriteFile(root_ / "nameless.hex", Records({{u"", {0x81, kB, 0x06}}}));
  for (const char* file : {"blank.hex", "nameless.hex"}) {
    fileAnswer_ = apptest::U16(root_ / file);
    Menu(u"listex", u"menu_Name_Import");
  }
  EXPECT_EQ(NameRows(), (std::vector<std::u16string>{u"Burst", u"Empty"}));
  EXPECT_EQ(Macros().size(), 2u);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(messages_, std::vector<std::u16string>(2, u"[*622]"));
}

// A strange file chosen for the import changes nothing and is told: a huge one is refused as too
// large, the others as a file that could not be read.
TEST_F(KeyboardManagerTest, AStrangeFileChosenForAnImportIsToldAndChangesNothing) {
  Open({MakeMacroItem(u"Mine", ExampleField())});
  const Bytes record = Records({{u"One", {0x81, kB, 0x06}}});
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
    fileAnswer_ = apptest::U16(chosen);
    Menu(u"listex", u"menu_Name_Import");
    EXPECT_EQ(messages_, std::vector<std::u16string>{c.kind == strangefiles::Kind::HugeSparse ? u"[*875]" : u"[*874]"});
    EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"Mine"});
    ASSERT_EQ(Macros().size(), 1u);
    EXPECT_EQ(Data(0), ExampleField());
    EXPECT_TRUE(FileBytes().empty());
  }
}

// The import takes a file exactly as long as the readers take (204800 bytes: 1163 records and a
// tail of 112) and refuses one a byte longer with the reason, changing nothing: the loader would
// take only its first records.
TEST_F(KeyboardManagerTest, AnImportTakesAFileUpToTheReadBoundAndRefusesALongerOne) {
  const Bytes steps = {0x81, kA, 0x01, kA, 0x06};
  Bytes atBound;
  for (int i = 0; i < 1163; ++i) {
    const Bytes record = Record(u"k" + platform::FromUtf8(std::to_string(i)), steps);
    atBound.insert(atBound.end(), record.begin(), record.end());
  }
  const Bytes records = atBound;
  atBound.resize(kMacroFileReadLimit, 0x00);
  Bytes longer = atBound;
  longer.push_back(0x00);
  apptest::WriteFile(root_ / "at_bound.hex", atBound);
  apptest::WriteFile(root_ / "longer.hex", longer);
  Open({MakeMacroItem(u"Mine", steps)});
  SelectMacro(0);

  fileAnswer_ = apptest::U16(root_ / "longer.hex");
  Menu(u"listex", u"menu_Name_Import");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*875]"});
  EXPECT_EQ(NameRows(), std::vector<std::u16string>{u"Mine"});
  EXPECT_EQ(Names()->GetCurSel(), 0);
  EXPECT_EQ(Macros().size(), 1u);
  EXPECT_FALSE(fs::exists(MacroFile()));

  fileAnswer_ = apptest::U16(root_ / "at_bound.hex");
  Menu(u"listex", u"menu_Name_Import");
  EXPECT_EQ(messages_.size(), 1u);
  ASSERT_EQ(Macros().size(), 1163u);
  EXPECT_EQ(NameRows().back(), u"k1162");
  Bytes field = steps;
  field.resize(144, 0x00);
  EXPECT_EQ(Data(1162), field);
  EXPECT_EQ(FileBytes(), records);
}

TEST_F(KeyboardManagerTest, AFileThatCannotBeWrittenIsShown) {
  Open({MakeMacroItem(u"One", {})});
  fs::create_directories(MacroFile());  // a folder where the file should be
  Answer(macro::kModeNewName, u"Two");
  Click(u"AddMarcoButton");
  SettleSaves();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], u"[*930]");
  EXPECT_EQ(Macros().size(), 2u);  // the list keeps the change; the next write stores it
  fs::remove_all(MacroFile());
  Answer(macro::kModeNewName, u"Three");
  Click(u"AddMarcoButton");
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(FileBytes().size(), 3u * 176u);
  fileAnswer_ = apptest::U16(root_ / "no" / "such" / "folder" / "x.hex");
  Menu(u"listex", u"menu_Name_Export");
  EXPECT_EQ(messages_.size(), 2u);
}

// ---- showing a macro ----

TEST_F(KeyboardManagerTest, SelectingAMacroShowsItsStepsAndItsLoopOption) {
  Open({MakeMacroItem(u"Example", ExampleField()),
        MakeMacroItem(u"Stop", {0x07, 0x05, 0xFF, 0x03, 0xFD, 0x05, 0x82, 0x02, 0x06}),
        MakeMacroItem(u"Plain", {0x81, kB, 0x06}), MakeMacroItem(u"New", {})});
  SelectMacro(0);
  EXPECT_EQ(Shown(), (Rows{{0x81, kA}, {0x04, 100}, {0x01, kA}}));
  EXPECT_EQ(ShownTexts(), (std::vector<std::u16string>{Icon(2) + u"A", Icon(0) + u"100 ms", Icon(1) + u"A"}));
  EXPECT_TRUE(Selected(Find(u"circle_setting")));
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"3");

  SelectMacro(1);
  EXPECT_EQ(Shown(), (Rows{{0x03, -3}, {0x03, 5}, {0x82, 2}}));
  EXPECT_EQ(ShownTexts(), (std::vector<std::u16string>{Icon(3) + u"X -3", Icon(3) + u"Y 5", Icon(2) + u"[*055]"}));
  EXPECT_TRUE(Selected(Find(u"circle_stop")));
  EXPECT_EQ(manager_->LoopMode(), 1);
  EXPECT_FALSE(Find(u"circle_edit")->IsEnabled());

  // Without a header the option stays as it was; without data the step list is empty.
  SelectMacro(2);
  EXPECT_EQ(Shown(), (Rows{{0x81, kB}}));
  EXPECT_EQ(manager_->LoopMode(), 1);
  SelectMacro(3);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(FileBytes().empty());  // showing changes nothing
}

TEST_F(KeyboardManagerTest, ARecordingStopsWithoutWaitingForTheDiskAndAFailedSaveComesBackOnce) {
  Open({MakeMacroItem(u"Rec", {})});
  SelectMacro(0);
  {
    macrotest::WriterGate gate;
    StartRecording();
    Wait(20);
    Press('A');
    Wait(30);
    Release('A');
    StopRecording();  // returns while the gate holds the writer: the UI thread never waits for it
    ASSERT_TRUE(gate.WaitForArrivals(1));
    EXPECT_EQ(manager_->RecordState(), 0);
    EXPECT_EQ(macro_file_writer::PendingForTest(), 1u);
    EXPECT_NE(Data(0), Bytes{});
    EXPECT_FALSE(fs::exists(dataRoot_ / "MacroKeyBoardData_R8x.hex"));
  }
  EXPECT_EQ(FileBytes(), Record(u"Rec", Data(0)));

  // The next save cannot be written: the manager hears of it from the UI thread's queue, once. The
  // click pumps too, so the writer's failure may already be delivered when Flush returns; once the
  // save is over and the queue pumped it has come, and only once.
  fs::remove(MacroFile());
  fs::create_directories(MacroFile());
  Answer(macro::kModeNewName, u"Two");
  Click(u"AddMarcoButton");
  macro_file_writer::Flush();
  host_->Pump();
  host_->Pump();
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*930]"}));
}

// ---- recording ----

TEST_F(KeyboardManagerTest, RecordingKeysAndButtonsWithMeasuredDelays) {
  Open({MakeMacroItem(u"Rec", {}), MakeMacroItem(u"Other", ExampleField())});
  SelectMacro(0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  StartRecording();
  EXPECT_EQ(manager_->RecordState(), 1);
  EXPECT_EQ(KeyboardHookCount(), 1);
  EXPECT_EQ(MouseHookCount(), 1);
  EXPECT_EQ(Find(u"recordButton")->GetText(), u"*043");
  EXPECT_NE(dynamic_cast<uikit::CButtonUI*>(Find(u"recordButton"))->GetNormalImage().find(u"recbtn_dn.png"),
            std::u16string::npos);
  for (const char16_t* name :
       {u"listex", u"listex1", u"macro_insert_combo", u"delaytimelayout", u"circlelayout", u"circle_edit",
        u"delay_record", u"circle_stop", u"AddMarcoButton", u"DeleteMarcoButton"}) {
    EXPECT_FALSE(Find(name)->IsEnabled()) << A(name);
  }
  EXPECT_TRUE(Find(u"recordButton")->IsEnabled());

  const uint8_t shift = static_cast<uint8_t>(VirtualKeyToKeyCode(in::VK_LSHIFT));
  ASSERT_NE(shift, 0);
  Wait(10);
  Press('A');  // the first event has no delay row
  Wait(100);
  Press('A');  // a held key repeats its key-down: not a new press
  Wait(100);
  Release('A');
  Wait(30);
  Press(in::VK_LSHIFT);  // a modifier is a key like any other
  Wait(20);
  Mouse(in::WM_LBUTTONDOWN);
  Wait(60);
  Mouse(in::WM_LBUTTONUP);
  Mouse(in::WM_MOUSEMOVE);  // pointer moves and the wheel are not recorded
  Mouse(in::WM_MOUSEWHEEL, 120u << 16);
  Wait(25);
  Mouse(in::WM_XBUTTONDOWN, 1u << 16);
  Wait(100000);  // a pause of 100 seconds is held to 65535 ms
  Mouse(in::WM_XBUTTONUP, 1u << 16);
  EXPECT_EQ(manager_->RecordState(), 2);
  EXPECT_EQ(Data(0), Bytes{});  // nothing is stored before the recording stops
  StopRecording();

  EXPECT_EQ(manager_->RecordState(), 0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  EXPECT_EQ(MouseHookCount(), 0);
  EXPECT_EQ(Find(u"recordButton")->GetText(), u"*042");
  EXPECT_TRUE(Names()->IsEnabled());
  EXPECT_FALSE(Find(u"delay_edit")->IsEnabled());  // follows its option again
  // The press of Shift was never released: it stays as recorded.
  const Bytes expected = {0x05, 0x00,  0x81, kA,   0x04, 0x00, 0xC8, 0x01, kA,   0x04, 0x00, 0x1E,
                          0x81, shift, 0x04, 0x00, 0x14, 0x82, 0x01, 0x04, 0x00, 0x3C, 0x02, 0x01,
                          0x04, 0x00,  0x19, 0x82, 0x10, 0x04, 0xFF, 0xFF, 0x02, 0x10, 0x06};
  EXPECT_EQ(Data(0), expected);
  EXPECT_EQ(Data(1), ExampleField());
  EXPECT_EQ(FileBytes(), Records({{u"Rec", expected}, {u"Other", ExampleField()}}));
  EXPECT_EQ(ShownTexts().back(), Icon(1) + u"[*079]");
}

TEST_F(KeyboardManagerTest, FixedDelaysOrNoneAndTheClickThatStopsIsNotRecorded) {
  Open({MakeMacroItem(u"Rec", {})});
  Click(u"recordButton");  // no macro selected: no recording
  EXPECT_EQ(manager_->RecordState(), 0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  SelectMacro(0);
  Click(u"delay_setting");
  EXPECT_TRUE(Find(u"delay_edit")->IsEnabled());
  TypeInto(u"delay_edit", u"250");
  StartRecording();
  Press('A');
  Wait(7);
  Release('A');
  Send(u"recordButton", u"mouseenter");
  Mouse(in::WM_LBUTTONDOWN);  // over the record button: not recorded
  Mouse(in::WM_LBUTTONUP);
  Click(u"recordButton");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kA, 0x04, 0x00, 0xFA, 0x01, kA, 0x06}));

  Click(u"delay_no");
  EXPECT_FALSE(Find(u"delay_edit")->IsEnabled());
  StartRecording();
  Press('B');
  Wait(500);
  Release('B');
  StopRecording();
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kB, 0x01, kB, 0x06}));
}

TEST_F(KeyboardManagerTest, KeysRecordedThroughTheWindowDoNotPressTheRecordButton) {
  Open({MakeMacroItem(u"Rec", {})});
  SelectMacro(0);
  host_->Click(Find(u"recordButton"));  // a real click: the button would keep the focus
  ASSERT_EQ(manager_->RecordState(), 1);
  host_->Unhover(manager_->GetHWND());
  for (uint32_t vk : {in::VK_SPACE, in::VK_RETURN}) {
    Press(vk);
    host_->KeyDown(manager_->GetHWND(), vk);
    Release(vk);
    host_->KeyUp(manager_->GetHWND(), vk);
  }
  EXPECT_EQ(manager_->RecordState(), 2);
  StopRecording();
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, 0x2C, 0x04, 0x00, 0x00, 0x01, 0x2C, 0x04,
                            0x00, 0x00, 0x81, 0x28, 0x04, 0x00, 0x00, 0x01, 0x28, 0x06}));
}

TEST_F(KeyboardManagerTest, ARecordingStopsTakingEventsAtTheSizeRule) {
  Open({MakeMacroItem(u"Long", {})});
  SelectMacro(0);
  StartRecording();
  for (int i = 0; i < 40; ++i) {
    Wait(10);
    if (i % 2 == 0) {
      Press('A' + i % 26);
    } else {
      Release('A' + (i - 1) % 26);
    }
  }
  StopRecording();
  // 2 header bytes and 4 for the first event, 5 for each later one while 7 more stay below 144:
  // 28 events, the last one ending at 139 bytes, then the end byte.
  EXPECT_EQ(Data(0).size(), 140u);
  EXPECT_EQ(Shown().size(), 28u + 27u);
  EXPECT_FALSE(manager_->HasRoomForStep(7));
}

TEST_F(KeyboardManagerTest, TheContextMenuOpensOnlyWhileNoRecordingRuns) {
  Open({MakeMacroItem(u"Rec", {})});
  SelectMacro(0);
  StartRecording();
  Send(u"listex", u"menu");
  Send(u"listex1", u"menu");
  EXPECT_EQ(uikit::FindWindowByClass(u"MenuWnd"), nullptr);
  StopRecording();
  Send(u"listex1", u"menu");
  EXPECT_NE(uikit::FindWindowByClass(u"MenuWnd"), nullptr);
}

// ---- step commands ----

class KeyboardStepCommandsTest : public KeyboardManagerTest {
 protected:
  // Press A, 100 ms, a move of -3 and 5, left button press.
  void OpenMixed() {
    Open({MakeMacroItem(u"Mixed", {0x05, 0x00, 0x81, kA, 0x04, 0x00, 0x64, 0x03, 0xFD, 0x05, 0x82, 0x01, 0x06})});
    SelectMacro(0);
    ASSERT_EQ(Shown(), (Rows{{0x81, kA}, {0x04, 100}, {0x03, -3}, {0x03, 5}, {0x82, 1}}));
  }
};

TEST_F(KeyboardStepCommandsTest, EditingDelaysMovesKeysAndButtonsInTheirRanges) {
  OpenMixed();
  SelectStep(1);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeNumber);
    d.Set(u"result_value", u"70000");
    EXPECT_EQ(d.Text(u"result_value"), u"65535");
    d.Ok();
  });
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kA, 0x04, 0xFF, 0xFF, 0x03, 0xFD, 0x05, 0x82, 0x01, 0x06}));

  // A move row is edited in the move range, its own axis only.
  SelectStep(2);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveX);
    EXPECT_TRUE(d.Visible(u"result_value"));
    EXPECT_TRUE(d.Visible(u"x_value_message"));
    EXPECT_FALSE(d.Visible(u"result_value2"));
    d.Set(u"result_value", u"-200");
    EXPECT_EQ(d.Text(u"result_value"), u"-128");
    d.Ok();
  });
  Menu(u"listex1", u"menu_Content_Edit");
  SelectStep(3);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveY);
    EXPECT_FALSE(d.Visible(u"result_value"));
    EXPECT_TRUE(d.Visible(u"result_value2"));
    d.Set(u"result_value2", u"200");
    EXPECT_EQ(d.Text(u"result_value2"), u"127");
    d.Ok();
  });
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(Shown()[2], std::make_pair(0x03, -128));
  EXPECT_EQ(ShownTexts()[3], Icon(3) + u"Y 127");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kA, 0x04, 0xFF, 0xFF, 0x03, 0x80, 0x7F, 0x82, 0x01, 0x06}));

  // A key row takes the key released in the dialog, modifiers included; OK without a key keeps it.
  SelectStep(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeKey);
    d.Key(in::VK_RCONTROL);
    EXPECT_EQ(d.Text(u"result_value"), GetKeyName(VirtualKeyToKeyCode(in::VK_RCONTROL)));
    d.Key('B');
    EXPECT_EQ(d.Text(u"result_value"), u"B");
    d.Ok();
  });
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(Shown()[0], std::make_pair(0x81, kB));
  EXPECT_EQ(ShownTexts()[0], Icon(2) + u"B");
  Expect([](DialogDriver& d) { d.Ok(); });
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(Shown()[0], std::make_pair(0x81, kB));

  // A button row chooses among the five buttons and stays a press.
  SelectStep(4);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeButton);
    d.ChooseButton(4);
    d.Ok();
  });
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(ShownTexts()[4], Icon(2) + u"[*079]");
  const Bytes expected = {0x05, 0x00, 0x81, kB, 0x04, 0xFF, 0xFF, 0x03, 0x80, 0x7F, 0x82, 0x10, 0x06};
  EXPECT_EQ(Data(0), expected);
  EXPECT_EQ(FileBytes(), Record(u"Mixed", expected));

  // Cancelled: nothing changes and nothing is written.
  fs::remove(MacroFile());
  SelectStep(1);
  CancelNext();
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_EQ(Data(0), expected);
  EXPECT_FALSE(fs::exists(MacroFile()));
  // Without a step row the menu item does nothing.
  StepList()->SelectItem(-1, false);
  Menu(u"listex1", u"menu_Content_Edit");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardStepCommandsTest, DeletingOneRowOfAMoveKeepsTheStepsAfterIt) {
  OpenMixed();
  SelectStep(2);
  CancelNext();
  Menu(u"listex1", u"menu_Content_Delete");
  EXPECT_EQ(Shown().size(), 5u);
  Confirm();
  Menu(u"listex1", u"menu_Content_Delete");
  EXPECT_EQ(Shown(), (Rows{{0x81, kA}, {0x04, 100}, {0x03, 5}, {0x82, 1}}));
  // The row left alone is a move of its own, and the button press after it stays a button press.
  const Bytes expected = {0x05, 0x00, 0x81, kA, 0x04, 0x00, 0x64, 0x03, 0x05, 0x00, 0x82, 0x01, 0x06};
  EXPECT_EQ(Data(0), expected);
  EXPECT_EQ(FileBytes(), Record(u"Mixed", expected));
}

TEST_F(KeyboardStepCommandsTest, InsertingClicksDelaysMovesAndKeys) {
  Open({MakeMacroItem(u"New", {})});
  SelectMacro(0);
  // With no step row selected a click goes to the end: press, 50 ms, release.
  Insert(3);
  EXPECT_EQ(Shown(), (Rows{{0x82, 1}, {0x04, 50}, {0x02, 1}}));
  EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), -1);
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x82, 0x01, 0x04, 0x00, 0x32, 0x02, 0x01, 0x06}));

  // A move goes after the selected row; the editing area is hidden while its dialog runs.
  SelectStep(0);
  Expect([this](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveXY);
    EXPECT_TRUE(d.Visible(u"result_value2"));
    EXPECT_FALSE(Find(u"marco_edit_container")->IsVisible());
    d.Set(u"result_value", u"-3");
    d.Set(u"result_value2", u"5");
    d.Ok();
  });
  Insert(6);
  EXPECT_TRUE(Find(u"marco_edit_container")->IsVisible());
  EXPECT_EQ(Shown(), (Rows{{0x82, 1}, {0x03, -3}, {0x03, 5}, {0x04, 50}, {0x02, 1}}));

  // A row inserted after the X row of a move goes after the whole move.
  SelectStep(1);
  Answer(macro::kModeNumber, u"20");
  Insert(2);
  EXPECT_EQ(Shown(), (Rows{{0x82, 1}, {0x03, -3}, {0x03, 5}, {0x04, 20}, {0x04, 50}, {0x02, 1}}));

  // Keys: the one released in the dialog; none released inserts nothing.
  StepList()->SelectItem(-1, false);
  Expect([](DialogDriver& d) {
    d.Key('C');
    d.Ok();
  });
  Insert(1);
  Expect([](DialogDriver& d) { d.Ok(); });
  Insert(0);
  CancelNext();
  Insert(0);

  // The loop option takes effect at this encoding.
  Click(u"circle_continue");
  Insert(5);
  const Bytes expected = {0x08, 0x05, 0xFF, 0x82, 0x01, 0x03, 0xFD, 0x05, 0x04, 0x00, 0x14, 0x04, 0x00,
                          0x32, 0x02, 0x01, 0x01, kC,   0x82, 0x04, 0x04, 0x00, 0x32, 0x02, 0x04, 0x06};
  EXPECT_EQ(Data(0), expected);
  EXPECT_EQ(FileBytes(), Record(u"New", expected));
  EXPECT_EQ(dialogModes_, (std::vector<int>{macro::kModeMoveXY, macro::kModeNumber, macro::kModeKey, macro::kModeKey,
                                            macro::kModeKey}));
}

TEST_F(KeyboardStepCommandsTest, AFullMacroTakesNoMoreSteps) {
  // 67 key rows: 2 + 134 bytes, room for one more event of 7 bytes at most.
  Bytes data = {0x05, 0x00};
  for (int i = 0; i < 67; ++i) data.insert(data.end(), {static_cast<uint8_t>(i % 2 == 0 ? 0x81 : 0x01), kA});
  data.push_back(0x06);
  Open({MakeMacroItem(u"Full", data)});
  SelectMacro(0);
  Insert(3);
  EXPECT_EQ(Shown().size(), 70u);
  EXPECT_EQ(Data(0).size(), data.size() + 7);
  Insert(3);  // no room: nothing inserted, no dialog, the macro written as it is
  Insert(0);
  EXPECT_EQ(Shown().size(), 70u);
  EXPECT_EQ(modalRuns_, 0);
  EXPECT_EQ(FileBytes().size(), 176u);
}

TEST_F(KeyboardStepCommandsTest, ALoopOptionOrCountChangedIsStoredInTheSelectedMacroAtOnce) {
  Open({MakeMacroItem(u"Rep", {0x05, 0x00, 0x81, kA, 0x01, kA, 0x06})});
  Click(u"circle_stop");  // no macro selected: only the mode
  EXPECT_FALSE(fs::exists(MacroFile()));
  SelectMacro(0);
  EXPECT_EQ(manager_->LoopMode(), 0);
  // "Repeat until the key is pressed again".
  Click(u"circle_stop");
  EXPECT_EQ(Data(0), (Bytes{0x07, 0x05, 0xFF, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Record(u"Rep", Data(0)));
  Click(u"circle_setting");
  TypeInto(u"circle_edit", u"254");
  EXPECT_EQ(Data(0), (Bytes{0x05, 253, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Record(u"Rep", Data(0)));
  // Shown again, it shows what it holds.
  Find(u"circle_edit")->SetText(u"1");
  Names()->SelectItem(-1, false);
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"254");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardStepCommandsTest, ALoopHeaderThatDoesNotFitIsRefusedAndNoStepIsDropped) {
  // 141 bytes of steps under a count: 144 bytes, the whole data field.
  Bytes data = {0x05, 0x00};
  for (int i = 0; i < 69; ++i) data.insert(data.end(), {static_cast<uint8_t>(i % 2 == 0 ? 0x81 : 0x01), kA});
  data.insert(data.end(), {0x04, 0x00, 0x64, 0x06});
  ASSERT_EQ(data.size(), 144u);
  Open({MakeMacroItem(u"Full", data)});
  SelectMacro(0);
  Click(u"circle_continue");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*620]"}));
  EXPECT_EQ(manager_->LoopMode(), 0);
  EXPECT_TRUE(Selected(Find(u"circle_setting")));
  EXPECT_TRUE(Find(u"circle_edit")->IsEnabled());
  EXPECT_EQ(Data(0), data);
  EXPECT_FALSE(fs::exists(MacroFile()));
  // An edit keeps every step.
  Expect([](DialogDriver& d) {
    d.Set(u"result_value", u"20");
    d.Ok();
  });
  SelectStep(69);
  Menu(u"listex1", u"menu_Content_Edit");
  Bytes edited = data;
  edited[142] = 20;
  EXPECT_EQ(Data(0), edited);
  EXPECT_EQ(FileBytes(), Record(u"Full", edited));
}

// A stored macro may hold bytes the window shows no row for: a loop option or count changes its
// header alone and keeps them; where no header can be put without losing them, the change is
// refused with a message and the window shows what the macro holds.
TEST_F(KeyboardStepCommandsTest, ALoopChangeKeepsEveryStoredByteOrIsRefused) {
  Open({MakeMacroItem(u"Odd", {0x05, 0x02, 0x81, kA, 0x99, 0x01, kA, 0x06}),
        MakeMacroItem(u"Bare", {0x81, kB, 0x99, 0x01, kB, 0x06})});
  SelectMacro(0);
  EXPECT_EQ(Shown(), (Rows{{0x81, kA}, {0x01, kA}}));
  Click(u"circle_stop");
  EXPECT_EQ(Data(0), (Bytes{0x07, 0x05, 0xFF, 0x81, kA, 0x99, 0x01, kA, 0x06}));
  Click(u"circle_setting");
  TypeInto(u"circle_edit", u"9");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x08, 0x81, kA, 0x99, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Records({{u"Odd", Data(0)}, {u"Bare", {0x81, kB, 0x99, 0x01, kB, 0x06}}}));
  EXPECT_TRUE(messages_.empty());

  // No header, and a byte the window cannot show: where the header goes cannot be told.
  SelectMacro(1);
  Click(u"circle_continue");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*648]"}));
  EXPECT_EQ(manager_->LoopMode(), 0);
  EXPECT_TRUE(Selected(Find(u"circle_setting")));
  EXPECT_EQ(Data(1), (Bytes{0x81, kB, 0x99, 0x01, kB, 0x06}));
  EXPECT_EQ(FileBytes(), Records({{u"Odd", Data(0)}, {u"Bare", {0x81, kB, 0x99, 0x01, kB, 0x06}}}));
}

// A count that cannot be stored (no header can go before bytes the window shows no step for, or
// none fits beside the steps) is no count yet while the user types: nothing is stored and nothing
// said. Leaving the field refuses it once, with the reason, and the field shows the macro's count.
TEST_F(KeyboardStepCommandsTest, ACountThatCannotBeStoredIsRefusedOnceWhenTheUserLeavesTheField) {
  const Bytes bare = {0x81, kB, 0x99, 0x01, kB, 0x06};
  Bytes filled;  // 142 bytes of whole steps without a header: a header would not fit beside them
  for (int i = 0; i < 71; ++i) filled.insert(filled.end(), {static_cast<uint8_t>(i % 2 == 0 ? 0x81 : 0x01), kA});
  filled.push_back(0x06);
  Open({MakeMacroItem(u"Five", {0x05, 0x04, 0x81, kA, 0x01, kA, 0x06}), MakeMacroItem(u"Bare", bare),
        MakeMacroItem(u"Filled", filled)});
  struct Case {
    int macro;
    const char16_t* reason;
  };
  for (const Case& c : {Case{1, u"[*648]"}, Case{2, u"[*620]"}}) {
    SCOPED_TRACE(c.macro);
    messages_.clear();
    SelectMacro(0);
    SelectMacro(c.macro);
    // Bytes without a header hold no count: the field shows the one it held.
    ASSERT_EQ(Find(u"circle_edit")->GetText(), u"5");
    for (const char16_t* typed : {u"", u"3", u"30", u"300"}) TypeInto(u"circle_edit", typed);
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"254");
    EXPECT_TRUE(messages_.empty());
    Leave(u"circle_edit");
    EXPECT_EQ(messages_, (std::vector<std::u16string>{c.reason}));
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
    // Left as shown, or typed back to the count shown: nothing to refuse.
    Leave(u"circle_edit");
    TypeInto(u"circle_edit", u"");
    TypeInto(u"circle_edit", u"5");
    Leave(u"circle_edit");
    EXPECT_EQ(messages_.size(), 1u);
    // Emptied and left: the 1 the field gets is refused as well.
    TypeInto(u"circle_edit", u"");
    Leave(u"circle_edit");
    EXPECT_EQ(messages_, (std::vector<std::u16string>(2, c.reason)));
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
  }
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x04, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(Data(1), bare);
  EXPECT_EQ(Data(2), filled);
  EXPECT_FALSE(fs::exists(MacroFile()));
}

// An import leaves the name list without a selection while the earlier macro's rows stay: the step
// commands say to select a macro before any dialog opens, and nothing is stored.
TEST_F(KeyboardStepCommandsTest, StepCommandsAfterAnImportSayToSelectAMacroFirst) {
  const Bytes shown = {0x05, 0x00, 0x81, kA, 0x01, kA, 0x06};
  Open({MakeMacroItem(u"Shown", shown)});
  SelectMacro(0);
  const MacroItemPtr earlier = Macros()[0];
  apptest::WriteFile(root_ / "in.hex", Record(u"Fire", {0x81, kB, 0x06}));
  fileAnswer_ = apptest::U16(root_ / "in.hex");
  Menu(u"listex", u"menu_Name_Import");
  ASSERT_EQ(Names()->GetCurSel(), -1);
  ASSERT_EQ(Shown(), (Rows{{0x81, kA}, {0x01, kA}}));
  fs::remove(MacroFile());

  SelectStep(0);
  Menu(u"listex1", u"menu_Content_Edit");
  Menu(u"listex1", u"menu_Content_Delete");
  Insert(2);  // a delay: a dialog
  Insert(3);  // a click: no dialog
  EXPECT_EQ(messages_, std::vector<std::u16string>(4, u"[*646]"));
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), -1);
  EXPECT_EQ(Shown(), (Rows{{0x81, kA}, {0x01, kA}}));
  Bytes fire = {0x81, kB, 0x06};
  fire.resize(144, 0x00);  // an imported macro keeps its whole data field
  EXPECT_EQ(Data(0), fire);
  EXPECT_EQ(earlier->data, shown);
  EXPECT_FALSE(fs::exists(MacroFile()));

  // A macro selected, the commands work again.
  SelectMacro(0);
  Insert(3);
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kB, 0x82, 0x01, 0x04, 0x00, 0x32, 0x02, 0x01, 0x06}));
  EXPECT_EQ(messages_.size(), 4u);
}

// A step command encodes the macro anew from its rows: a stored macro holding bytes no row shows
// refuses it with a message before any dialog, and keeps every byte. Zero padding is no such byte.
TEST_F(KeyboardStepCommandsTest, AStepCommandThatWouldLoseStoredBytesIsRefused) {
  const Bytes unknown = {0x05, 0x00, 0x81, kA, 0x99, 0x01, kA, 0x06};
  const Bytes afterEnd = {0x05, 0x00, 0x81, kA, 0x06, 0x01, kA, 0x06};
  const Bytes cutOff = {0x81, kA, 0x01, kA, 0x04, 0x00};
  Open({MakeMacroItem(u"Unknown", unknown), MakeMacroItem(u"AfterEnd", afterEnd), MakeMacroItem(u"CutOff", cutOff),
        MakeMacroItem(u"Padded", ExampleField())});
  for (int i = 0; i < 3; ++i) {
    SelectMacro(i);
    ASSERT_EQ(Shown().size(), 2u) << i;
    SelectStep(0);
    Menu(u"listex1", u"menu_Content_Edit");
    Menu(u"listex1", u"menu_Content_Delete");
    Insert(2);
    Insert(3);
    EXPECT_EQ(messages_, std::vector<std::u16string>(4 * (i + 1), u"[*627]")) << i;
    EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), -1);
    EXPECT_EQ(Shown().size(), 2u) << i;
  }
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_EQ(Data(0), unknown);
  EXPECT_EQ(Data(1), afterEnd);
  EXPECT_EQ(Data(2), cutOff);
  EXPECT_FALSE(fs::exists(MacroFile()));

  // A macro read from the file, zero padded after its end byte, is edited as usual.
  messages_.clear();
  SelectMacro(3);
  SelectStep(1);
  Confirm();
  Menu(u"listex1", u"menu_Content_Delete");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Data(3), (Bytes{0x05, 0x02, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Records({{u"Unknown", unknown},
                                  {u"AfterEnd", afterEnd},
                                  {u"CutOff", cutOff},
                                  {u"Padded", {0x05, 0x02, 0x81, kA, 0x01, kA, 0x06}}}));
}

// A click selects its option after the click is answered: an option the manager refuses is put
// back, whichever the reason, and the window shows the option the macro holds.
TEST_F(KeyboardStepCommandsTest, ARefusedLoopOptionClickedShowsTheMacrosOptionAgain) {
  Bytes full = {0x05, 0x00};  // 144 bytes under a count: no room for a longer header
  for (int i = 0; i < 69; ++i) full.insert(full.end(), {static_cast<uint8_t>(i % 2 == 0 ? 0x81 : 0x01), kA});
  full.insert(full.end(), {0x04, 0x00, 0x64, 0x06});
  const Bytes bare = {0x81, kB, 0x99, 0x01, kB, 0x06};  // no header and a byte of no step
  Open({MakeMacroItem(u"Full", full), MakeMacroItem(u"Bare", bare),
        MakeMacroItem(u"Fits", {0x05, 0x00, 0x81, kA, 0x01, kA, 0x06})});
  struct Case {
    int macro;
    std::u16string_view click;
    const char16_t* message;
  };
  const Case cases[] = {
      {0, u"circle_continue", u"[*620]"}, {0, u"circle_stop", u"[*620]"}, {1, u"circle_stop", u"[*648]"}};
  for (const Case& c : cases) {
    messages_.clear();
    SelectMacro(c.macro);
    ASSERT_TRUE(Selected(Find(u"circle_setting")));
    host_->Click(Find(c.click));  // the real click: the option is selected after the click notification
    host_->Pump();
    EXPECT_EQ(messages_, (std::vector<std::u16string>{c.message})) << c.macro;
    EXPECT_EQ(manager_->LoopMode(), 0);
    EXPECT_TRUE(Selected(Find(u"circle_setting"))) << c.macro << " " << A(std::u16string(c.click));
    EXPECT_FALSE(Selected(Find(c.click))) << c.macro << " " << A(std::u16string(c.click));
    EXPECT_TRUE(Find(u"circle_edit")->IsEnabled());
  }
  EXPECT_EQ(Data(0), full);
  EXPECT_EQ(Data(1), bare);
  EXPECT_FALSE(fs::exists(MacroFile()));
  // An option taken stays selected as clicked.
  messages_.clear();
  SelectMacro(2);
  host_->Click(Find(u"circle_continue"));
  host_->Pump();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(manager_->LoopMode(), 2);
  EXPECT_TRUE(Selected(Find(u"circle_continue")));
  EXPECT_FALSE(Selected(Find(u"circle_setting")));
  EXPECT_FALSE(Find(u"circle_edit")->IsEnabled());
  EXPECT_EQ(Data(2), (Bytes{0x08, 0x05, 0xFF, 0x81, kA, 0x01, kA, 0x06}));
}

// ---- the option fields ----

// A recording that starts while the user is in an emptied count field takes the focus from it: the
// field gets its 1, but the macro is not stored with the rows the recording has just cleared.
TEST_F(KeyboardStepCommandsTest, ARecordingStartedFromAnEmptiedCountFieldStoresNothingBeforeItStops) {
  const Bytes data = {0x05, 0x04, 0x81, kA, 0x01, kA, 0x06};
  Open({MakeMacroItem(u"Rec", data)});
  SelectMacro(0);
  manager_->GetPaintManager().SetFocus(Find(u"circle_edit"));
  TypeInto(u"circle_edit", u"");
  StartRecording();
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(Data(0), data);
  EXPECT_FALSE(fs::exists(MacroFile()));
  StopRecording();
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x06}));
}

// Select the count, Backspace, type 7: the macro repeats 7 times, never 17; nothing is stored while
// the field holds no count, and a field left empty or at 0 is 1.
TEST_F(KeyboardStepCommandsTest, ACountIsStoredOnlyOnceTheFieldHoldsOne) {
  Open({MakeMacroItem(u"Rep", {0x05, 0x04, 0x81, kA, 0x01, kA, 0x06})});
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
  TypeInto(u"circle_edit", u"");
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"");
  EXPECT_FALSE(fs::exists(MacroFile()));
  TypeInto(u"circle_edit", u"7");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x06, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Record(u"Rep", Data(0)));
  TypeInto(u"circle_edit", u"0");
  EXPECT_EQ(Data(0)[1], 0x06);
  Leave(u"circle_edit");
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x00, 0x81, kA, 0x01, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Record(u"Rep", Data(0)));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardManagerTest, TheCountAndDelayFieldsKeepTheirRanges) {
  Open({MakeMacroItem(u"M", {})});
  // A number above the range is held at once; an empty field or 0 may be an entry not finished
  // yet and is put right only when the user leaves the field.
  struct Case {
    const char16_t* field;
    const char16_t* typed;
    const char16_t* kept;  // while the user is in the field
    const char16_t* left;  // after the user left it
  };
  const Case cases[] = {
      {u"circle_edit", u"300", u"254", u"254"},
      {u"circle_edit", u"0", u"0", u"1"},
      {u"circle_edit", u"", u"", u"1"},
      {u"circle_edit", u"17", u"17", u"17"},
      {u"delay_edit", u"70000", u"65535", u"65535"},
      {u"delay_edit", u"500", u"500", u"500"},
      {u"delay_edit", u"", u"", u""},
  };
  for (const Case& c : cases) {
    TypeInto(c.field, c.typed);
    EXPECT_EQ(Find(c.field)->GetText(), c.kept) << A(c.field) << " " << A(c.typed);
    Leave(c.field);
    EXPECT_EQ(Find(c.field)->GetText(), c.left) << A(c.field) << " " << A(c.typed) << " left";
  }
  SelectMacro(0);
  TypeInto(u"circle_edit", u"4");
  Click(u"circle_stop");
  EXPECT_FALSE(Find(u"circle_edit")->IsEnabled());
  Click(u"circle_setting");
  EXPECT_TRUE(Find(u"circle_edit")->IsEnabled());
  Insert(4);
  EXPECT_EQ(Data(0), (Bytes{0x05, 0x03, 0x82, 0x02, 0x04, 0x00, 0x32, 0x02, 0x02, 0x06}));
}

// A macro may come with a count the field does not take (05 FF repeats 256 times): it shows as it
// is, and an edit of its steps writes the header back unchanged. A count the user types is held.
TEST_F(KeyboardManagerTest, ALoopCountBeyondTheFieldsRangeSurvivesAnEditOfTheSteps) {
  Open({MakeMacroItem(u"Many", {0x05, 0xFF, 0x81, kA, 0x01, kA, 0x06}),
        MakeMacroItem(u"Some", {0x05, 0xFE, 0x81, kB, 0x06})});
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"256");
  SelectStep(1);
  Confirm();
  Menu(u"listex1", u"menu_Content_Delete");
  EXPECT_EQ(Data(0), (Bytes{0x05, 0xFF, 0x81, kA, 0x06}));
  EXPECT_EQ(FileBytes(), Records({{u"Many", {0x05, 0xFF, 0x81, kA, 0x06}}, {u"Some", {0x05, 0xFE, 0x81, kB, 0x06}}}));

  SelectMacro(1);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"255");
  Insert(4);
  EXPECT_EQ(Data(1), (Bytes{0x05, 0xFE, 0x81, kB, 0x82, 0x02, 0x04, 0x00, 0x32, 0x02, 0x02, 0x06}));
  TypeInto(u"circle_edit", u"300");
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"254");
  Insert(4);
  EXPECT_EQ(Data(1)[1], 0xFD);
}

}  // namespace
}  // namespace kbmacrotest
