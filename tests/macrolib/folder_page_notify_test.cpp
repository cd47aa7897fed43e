// What only the folder pages answer or write: the T530's random macro delay (shared with the T530
// page through DeviceSettings_T530), each notification traced once (by the kit), and recording into
// a macro of the tree.

#include <gtest/gtest.h>

#include "../app/trace_lines.h"
#include "app/stores/language_text.h"
#include "folder_page_fixture.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "platform/trace.h"
#include "uikit/button.h"

namespace foldertest {
namespace {

namespace in = platform::input;
using Writes = std::vector<std::pair<std::u16string, int>>;

class FolderNotifyTest : public FolderPageTest {
 protected:
  uikit::COptionUI* Box() { return FindAs<uikit::COptionUI>(u"random_time_check"); }
  uikit::CControlUI* Edit() { return Find(u"random_time_edit"); }
  // The box switched as a click does: its "selectchanged" reaches every receiver at once.
  void SwitchBox(bool on) {
    Box()->Selected(on, true);
    host_->Pump();
  }
  void Type(const std::u16string& text) {
    Edit()->SetText(text);
    window_->GetPaintManager().SendNotify(Edit(), u"textchanged");
    host_->Pump();
  }
  int RandomTime() { return DeviceSettings_T530.Copy().RandomTime; }
  Writes Kind13(size_t n) { return Writes(n, {u"WRITE_T530DATA", 13}); }

  void StartRecording() {
    Click(u"recordButton");
    Send(u"recordButton", u"mouseleave");
  }
  void StopRecording() {
    Send(u"recordButton", u"mouseenter");
    Click(u"recordButton");
  }
  void Mouse(uint32_t message, uint32_t mouseData = 0) { platform::inputhook::FeedMouse(message, 500, 300, mouseData); }
  std::vector<std::pair<int, int>> Shown() {
    std::vector<std::pair<int, int>> rows;
    for (const auto* node : StepList()->GetRoot()->children) rows.emplace_back(node->stepType, node->stepValue);
    return rows;
  }
};

TEST_F(FolderNotifyTest, TheRandomDelaySwitchAndItsEdit) {
  Open(DeviceModel::T530);
  EXPECT_FALSE(Box()->IsSelected());
  EXPECT_FALSE(Edit()->IsEnabled());
  SwitchBox(true);
  EXPECT_TRUE(Edit()->IsEnabled());
  EXPECT_EQ(Edit()->GetText(), u"10");
  EXPECT_EQ(RandomTime(), 10);
  EXPECT_EQ(window_->writes, Kind13(1));
  SwitchBox(false);
  EXPECT_FALSE(Edit()->IsEnabled());
  EXPECT_EQ(Edit()->GetText(), u"0");
  EXPECT_EQ(RandomTime(), 0);
  EXPECT_EQ(window_->writes, Kind13(2));
  // Typed values are held to 1..255; every change of the text asks for one write.
  SwitchBox(true);
  window_->writes.clear();
  struct Case {
    std::u16string typed;
    std::u16string shown;
    int value;
  };
  const Case cases[] = {{u"3", u"3", 3}, {u"30", u"30", 30}, {u"300", u"255", 255}, {u"", u"1", 1},
                        {u"0", u"1", 1}, {u"x7", u"1", 1},   {u"255", u"255", 255}, {u"99", u"99", 99}};
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(Edit()->GetText(), c.shown) << A(c.typed);
    EXPECT_EQ(RandomTime(), c.value) << A(c.typed);
  }
  EXPECT_EQ(window_->writes, Kind13(std::size(cases)));
}

TEST_F(FolderNotifyTest, TheRandomDelayReadFromTheMouseIsShownWithoutAWrite) {
  // The T530 page's read fills the shared settings; the redraw shows them and asks for nothing.
  DeviceSettings_T530.Lock()->RandomTime = 42;
  Open(DeviceModel::T530);
  EXPECT_TRUE(Box()->IsSelected());
  EXPECT_TRUE(Edit()->IsEnabled());
  EXPECT_EQ(Edit()->GetText(), u"42");
  DeviceSettings_T530.Lock()->RandomTime = 0;
  page_->ShowRandomDelay();
  host_->Pump();
  EXPECT_FALSE(Box()->IsSelected());
  EXPECT_FALSE(Edit()->IsEnabled());
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(RandomTime(), 0);
}

TEST_F(FolderNotifyTest, OnlyTheT530FolderPageAnswersTheRandomDelay) {
  // The other models' folder pages in the same window hear the T530 controls and do nothing.
  OpenSeveral({DeviceModel::T530, DeviceModel::R8X, DeviceModel::T402});
  SwitchBox(true);
  Type(u"77");
  EXPECT_EQ(window_->writes, Kind13(2));
  EXPECT_EQ(RandomTime(), 77);
  // The other folder layouts carry no random delay controls.
  for (const char16_t* name : {u"random_time_check_R8X", u"random_time_edit_T402"}) {
    EXPECT_EQ(window_->GetPaintManager().FindControl(name), nullptr);
  }
}

TEST_F(FolderNotifyTest, EachNotificationIsTracedOnceByTheKit) {
  // The kit traces every notification it delivers ("sender----type"); neither the folder page nor
  // its value dialog adds a line of its own, on any model.
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model);
    NameDialog(u"Traced", macro::kModeNewFileName);
    platform::TraceCapture trace;
    messages_.clear();
    Click(u"recordButton");  // no macro selected: nothing starts, and the user is told why
    EXPECT_EQ(page_->RecordState(), 0);
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*628]"});
    Menu(u"menu_Name_New_File");
    ASSERT_EQ(FileKeys(), std::vector<std::u16string>{u"Traced.hex"});
    const std::vector<std::string> lines = apptest::TraceLines(trace);
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"recordButton")), "click"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"Marco_Info_list")), "menu_Name_New_File"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"result_value")), "textchanged"));
    EXPECT_TRUE(apptest::TracedOnce(lines, A(Name(u"btn_ok")), "click"));
    for (const std::string& traced : lines) {
      // The test host leaves the message box open when it has read it; the kit then closes it.
      if (traced.rfind("uikit: the modal run of \"MessageBox\"", 0) == 0) continue;
      EXPECT_TRUE(apptest::IsKitLine(traced)) << traced;
    }
  }
}

TEST_F(FolderNotifyTest, ALanguageChangeRedrawsTheModifierRowsAndTheDamagedMark) {
  // The T402 folder page shows modifier rows in the language's own names.
  std::array<std::u16string, 5> names = ModifierKeyNames.Copy();
  names[kModifierCtrl] = u"Ctrl";
  ModifierKeyNames.Set(names);
  MacroItemPtr damaged = Item(u"Broken", {});
  damaged->undecodable = Bytes(224, 0x21);
  // Ctrl pressed, 100 ms, Ctrl released.
  Open(DeviceModel::T402,
       {{u"A.hex", {Item(u"Mod", {0xFD, 0x01, 0x81, 0x01, 0xFE, 0x00, 0x64, 0x01, 0x01, 0xFC, 0x00}), damaged}}});
  ClickExpander(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "  Mod", "  Broken [*340]"}));
  SelectRow(1);
  auto texts = [&] {
    std::vector<std::u16string> shown;
    for (const auto* node : StepList()->GetRoot()->children) shown.push_back(node->text);
    return shown;
  };
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_NE(texts()[0].find(u"Ctrl"), std::u16string::npos);

  // The window switches the language: new modifier names and texts, then the pages are told.
  names[kModifierCtrl] = u"Strg";
  ModifierKeyNames.Set(names);
  SetLanguageTextLookup([](std::u16string_view id) { return u"<" + std::u16string(id) + u">"; });
  uikit::TNotifyUI msg;
  msg.sType = u"Change_Language_Profile";
  window_->GetPaintManager().SendNotify(msg, true);
  host_->Pump();
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_NE(texts()[0].find(u"Strg"), std::u16string::npos) << A(texts()[0]);
  EXPECT_NE(texts()[2].find(u"Strg"), std::u16string::npos) << A(texts()[2]);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "  Mod", "  Broken <*340>"}));
  // Only the look changed: nothing was written.
  EXPECT_FALSE(fs::exists(FileOf(u"A.hex")));
}

TEST_F(FolderNotifyTest, ARecordingGoesIntoTheSelectedMacrosFile) {
  ModifierKeyNames.Set({u"Strg", u"Alt", u"Umschalt", u"Win links", u"Win rechts"});
  Open(DeviceModel::T402, {{u"A.hex", {Item(u"a1", {0x00})}}, {u"B.hex", {Item(u"b1", {0x00})}}});
  // A file node selected: the record button starts nothing.
  SelectRow(0);
  StartRecording();
  EXPECT_EQ(page_->RecordState(), 0);
  ClickExpander(2);
  SelectRow(3);
  StartRecording();
  EXPECT_EQ(page_->RecordState(), 1);
  EXPECT_FALSE(Tree()->IsEnabled());
  platform::inputhook::FeedKey(in::WM_KEYDOWN, in::VK_LCONTROL);
  host_->AdvanceMs(25);
  platform::inputhook::FeedKey(in::WM_KEYUP, in::VK_LCONTROL);
  StopRecording();
  EXPECT_TRUE(Tree()->IsEnabled());
  const Bytes bytes = {0xFD, 0x01, 0x81, 0x01, 0xFE, 0x00, 0x19, 0x01, 0x01, 0xFC, 0x00};
  EXPECT_EQ(Library().at(u"B.hex")[0]->data, bytes);
  EXPECT_EQ(FileBytes(u"B.hex"), Record(u"b1", bytes));
  EXPECT_FALSE(fs::exists(FileOf(u"A.hex")));
  // The T402 folder page names modifiers in the current language.
  ASSERT_FALSE(StepList()->GetRoot()->children.empty());
  const std::u16string& text = StepList()->GetRoot()->children[0]->text;
  EXPECT_NE(text.find(u"Strg"), std::u16string::npos) << A(text);
}

TEST_F(FolderNotifyTest, EveryButtonEventIsRecordedAndTheT530TracesThem) {
  for (DeviceModel model : {DeviceModel::R8X, DeviceModel::T530}) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model, {{u"A.hex", {Item(u"a1", macro::MacroTraitsOf(model).newMacroData)}}});
    ClickExpander(0);
    SelectRow(1);
    Click(u"delay_no");
    StartRecording();
    platform::TraceCapture trace;
    // Side button 2 pressed while side button 1 is held: both presses are the same message, and
    // so are both releases; each is a step of its own.
    Mouse(in::WM_XBUTTONDOWN, 1u << 16);
    Mouse(in::WM_XBUTTONDOWN, 2u << 16);
    Mouse(in::WM_XBUTTONUP, 2u << 16);
    Mouse(in::WM_XBUTTONUP, 1u << 16);
    const std::string text = trace.Text();
    StopRecording();
    EXPECT_EQ(Shown(), (std::vector<std::pair<int, int>>{{0xA8, 0xA8}, {0xB0, 0xB0}, {0x30, 0x30}, {0x28, 0x28}}));
    if (model == DeviceModel::T530) {
      EXPECT_EQ(text, "[*078]-----down+\n\n[*079]-----down+\n\n[*079]-----up+\n\n[*078]-----up+\n\n");
    } else {
      EXPECT_EQ(text.find("-----down+"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace foldertest
