// Recording a macro on a file page from key and mouse events fed into the input hook chain, in
// virtual time: the rows and bytes a scripted recording gives, the delay modes, presses that were
// never released, the macro that receives the recording, the size limit, and the hooks' lifetime.

#include <gtest/gtest.h>

#include "macro_page_fixture.h"

namespace macrotest {
namespace {

using platform::inputhook::KeyboardHookCount;
using platform::inputhook::MouseHookCount;
using Rows = std::vector<std::pair<int, int>>;

class RecordingTest : public MacroPageTest {};

TEST_F(RecordingTest, KeysModifiersAndButtonsWithMeasuredDelays) {
  Open(DeviceModel::T402, {Item(u"Rec", {0x00}), Item(u"Other", {0x00})});
  SelectMacro(0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  EXPECT_EQ(MouseHookCount(), 0);
  StartRecording();
  EXPECT_EQ(page_->RecordState(), 1);
  EXPECT_EQ(KeyboardHookCount(), 1);
  EXPECT_EQ(MouseHookCount(), 1);
  EXPECT_EQ(Find(u"recordButton")->GetText(), u"*043");
  EXPECT_NE(dynamic_cast<uikit::CButtonUI*>(Find(u"recordButton"))->GetNormalImage().find(u"recbtn_dn.png"),
            std::u16string::npos);
  EXPECT_FALSE(Find(u"macro_edit_layout")->IsEnabled());
  EXPECT_FALSE(Find(u"AddMarcoButton")->IsEnabled());
  EXPECT_FALSE(Names()->IsEnabled());

  Wait(10);
  Press('A');  // the first event has no delay row
  Wait(100);
  Press('A');  // a held key repeats its key-down: not a new press
  Wait(100);
  Release('A');
  Wait(30);
  Press(in::VK_LSHIFT);
  Wait(20);
  Release(in::VK_RSHIFT);
  Wait(40);
  Mouse(in::WM_LBUTTONDOWN);
  Wait(60);
  Mouse(in::WM_LBUTTONUP);
  Wait(10);
  Mouse(in::WM_MOUSEMOVE);  // pointer moves and the wheel are not recorded
  Mouse(in::WM_MOUSEWHEEL, 120u << 16);
  Wait(25);
  Mouse(in::WM_XBUTTONDOWN, 1u << 16);
  Wait(5);
  Mouse(in::WM_XBUTTONUP, 1u << 16);
  EXPECT_EQ(page_->RecordState(), 2);
  StopRecording();

  EXPECT_EQ(page_->RecordState(), 0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  EXPECT_EQ(MouseHookCount(), 0);
  EXPECT_EQ(Find(u"recordButton")->GetText(), u"*042");
  EXPECT_TRUE(Names()->IsEnabled());
  EXPECT_EQ(Shown(), (Rows{{0x82, 0x04},
                           {0xFE, 200},
                           {0x02, 0x04},
                           {0xFE, 30},
                           {0x81, 2},
                           {0xFE, 20},
                           {0x01, 2},
                           {0xFE, 40},
                           {0xA1, 0xA1},
                           {0xFE, 60},
                           {0x21, 0x21},
                           {0xFE, 35},
                           {0xA8, 0xA8},
                           {0xFE, 5},
                           {0x28, 0x28}}));
  const Bytes bytes = {0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0xC8, 0x02, 0x04, 0xFE, 0x00, 0x1E, 0x81,
                       0x02, 0xFE, 0x00, 0x14, 0x01, 0x02, 0xFE, 0x00, 0x28, 0xA1, 0xFE, 0x00, 0x3C,
                       0x21, 0xFE, 0x00, 0x23, 0xA8, 0xFE, 0x00, 0x05, 0x28, 0xFC, 0x00};
  EXPECT_EQ(Data(0), bytes);
  EXPECT_EQ(Data(1), (Bytes{0x00}));
  Bytes file = Record(u"Rec", bytes);
  const Bytes other = Record(u"Other", {0x00});
  file.insert(file.end(), other.begin(), other.end());
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(ShownTexts()[0], u"{x 4}{i Image\\macroicons.png 18 2}{x 4}A");
  EXPECT_EQ(ShownTexts()[4], u"{x 4}{i Image\\macroicons.png 18 2}{x 4}Shift");
  EXPECT_EQ(ShownTexts()[12], u"{x 4}{i Image\\macroicons.png 18 2}{x 4}[*078]");
}

TEST_F(RecordingTest, DelayModesAndTheLimitsOfADelay) {
  struct Case {
    const char* what;
    DeviceModel model;
    const char16_t* option;  // delay option clicked before recording
    const char16_t* field;   // typed into the delay field (nullptr: left alone)
    uint64_t pause;
    Rows rows;
  };
  const Case cases[] = {
      {"T402 fixed 25 ms", DeviceModel::T402, u"delay_setting", u"25", 500, {{0x82, 4}, {0xFE, 25}, {0x02, 4}}},
      {"T402 fixed, empty field", DeviceModel::T402, u"delay_setting", u"", 500, {{0x82, 4}, {0xFE, 0}, {0x02, 4}}},
      {"T402 fixed, a negative field reads 0",
       DeviceModel::T402,
       u"delay_setting",
       u"-5",
       500,
       {{0x82, 4}, {0xFE, 0}, {0x02, 4}}},
      {"R8X fixed 5 units", DeviceModel::R8X, u"delay_setting", u"5", 500, {{0x82, 4}, {0xFE, 40}, {0x02, 4}}},
      {"R8X_Driver no delays", DeviceModel::R8X_Driver, u"delay_no", nullptr, 500, {{0x82, 4}, {0x02, 4}}},
      {"R8X measured 3 s", DeviceModel::R8X, u"delay_record", nullptr, 3000, {{0x82, 4}, {0xFE, 2040}, {0x02, 4}}},
      {"R8X measured 13 ms", DeviceModel::R8X, u"delay_record", nullptr, 13, {{0x82, 4}, {0xFE, 8}, {0x02, 4}}},
      {"R8X measured 7 ms", DeviceModel::R8X, u"delay_record", nullptr, 7, {{0x82, 4}, {0xFE, 0}, {0x02, 4}}},
      {"T530 measured 70 s is held to 65534 ms",
       DeviceModel::T530,
       u"delay_record",
       nullptr,
       70000,
       {{0x82, 4}, {0xFE, 65534}, {0x02, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    Open(c.model, {Item(u"Rec", macro::MacroTraitsOf(c.model).newMacroData)});
    SelectMacro(0);
    Click(c.option);
    if (c.field != nullptr) TypeInto(u"delay_edit", c.field);
    StartRecording();
    Press('A');
    Wait(c.pause);
    Release('A');
    StopRecording();
    EXPECT_EQ(Shown(), c.rows);
    const macro::DecodedMacro stored = macro::DecodeMacroSteps(Traits(), Data(0));
    std::vector<std::pair<int, int>> storedRows;
    for (const auto& s : stored.steps) storedRows.emplace_back(s.type, s.value);
    EXPECT_EQ(storedRows, c.rows);
  }
}

TEST_F(RecordingTest, PressesNeverReleasedAreTakenOutAndTheListShowsWhatWasStored) {
  Open(DeviceModel::T402, {Item(u"Rec", {0x00})});
  SelectMacro(0);
  StartRecording();
  Press('A');
  Wait(10);
  Press('B');
  Wait(20);
  Release('B');
  Wait(30);
  Mouse(in::WM_RBUTTONDOWN);
  // Released over the record button: the release is not recorded.
  Send(u"recordButton", u"mouseenter");
  Mouse(in::WM_RBUTTONUP);
  Click(u"recordButton");
  EXPECT_EQ(Shown(), (Rows{{0xFE, 10}, {0x82, 0x05}, {0xFE, 20}, {0x02, 0x05}, {0xFE, 30}}));
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xFE, 0x00, 0x0A, 0x82, 0x05, 0xFE, 0x00, 0x14, 0x02, 0x05, 0xFE, 0x00, 0x1E,
                            0xFC, 0x00}));
  EXPECT_EQ(StepList()->GetCount(), 5);
}

TEST_F(RecordingTest, AModifierAndTheKeyWhoseCodeIsItsBitAreCountedApart) {
  Open(DeviceModel::T417, {Item(u"Rec", {0x00})});
  SelectMacro(0);
  Click(u"delay_no");
  StartRecording();
  Press(in::VK_LMENU);  // Alt: bit 4, never released
  Press('A');           // key code 4
  Release('A');
  StopRecording();
  // Only the Alt press goes; the key keeps its press and release.
  EXPECT_EQ(Shown(), (Rows{{0x82, 0x04}, {0x02, 0x04}}));
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00}));
}

TEST_F(RecordingTest, TheRecordingGoesIntoTheMacroSelectedWhenItStarted) {
  Open(DeviceModel::T402, {Item(u"First", {0x00}), Item(u"Second", {0xFD, 0x01, 0xA1, 0x21, 0xFC, 0x00})});
  SelectMacro(0);
  Click(u"delay_no");
  StartRecording();
  Press('C');
  // The name list takes no click while recording.
  host_->Click(Names()->GetItemAt(1));
  EXPECT_EQ(Names()->GetCurSel(), 0);
  // A selection made another way does not show the other macro's steps either.
  Names()->SelectItem(1);
  host_->Pump();
  EXPECT_EQ(Shown(), (Rows{{0x82, 0x06}}));
  Release('C');
  StopRecording();
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0x82, 0x06, 0x02, 0x06, 0xFC, 0x00}));
  EXPECT_EQ(Data(1), (Bytes{0xFD, 0x01, 0xA1, 0x21, 0xFC, 0x00}));
}

TEST_F(RecordingTest, TheClickOnTheRecordButtonIsNotRecorded) {
  Open(DeviceModel::R8X, {Item(u"Rec", {})});
  SelectMacro(0);
  Click(u"recordButton");
  // Still over the button: its own clicks are not recorded.
  Mouse(in::WM_LBUTTONDOWN);
  Mouse(in::WM_LBUTTONUP);
  EXPECT_EQ(page_->RecordState(), 1);
  Click(u"recordButton");
  // Starting and stopping at once leaves the bytes around the steps only.
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Data(0), (Bytes{0x00, 0x04, 0xFD, 0x00, 0xFC, 0xA7}));
}

TEST_F(RecordingTest, AFullMacroTakesNoMoreEventsAndStaysWithinItsField) {
  // Without delays every key event adds 2 bytes: 5 + rows + 2 stays below 224.
  Open(DeviceModel::T402, {Item(u"Rec", {0x00})});
  SelectMacro(0);
  Click(u"delay_no");
  StartRecording();
  for (int i = 0; i < 80; ++i) {
    Press('A' + i % 20);
    Release('A' + i % 20);
  }
  StopRecording();
  EXPECT_EQ(Shown().size(), 108u);
  EXPECT_EQ(Data(0).size(), 220u);

  // With measured delays an event adds 5 bytes (a delay row and the key): the macro never
  // outgrows the T530's 488-byte field, and its end bytes stay.
  window_->DestroyWindow();
  delete window_;
  Open(DeviceModel::T530, {Item(u"Rec", {0x00})});
  SelectMacro(0);
  StartRecording();
  for (int i = 0; i < 120; ++i) {
    Wait(3);
    Press('A' + i % 20);
    Wait(3);
    Release('A' + i % 20);
  }
  StopRecording();
  const Bytes data = Data(0);
  EXPECT_LE(data.size(), 487u);
  EXPECT_GE(data.size(), 480u);
  EXPECT_EQ(Bytes(data.end() - 2, data.end()), (Bytes{0xFC, 0x00}));
  const Bytes file = FileBytes();
  ASSERT_EQ(file.size(), 504u);
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 16 + static_cast<std::ptrdiff_t>(data.size())), data);
}

TEST_F(RecordingTest, NoMacroSelectedNoRecordingAndClosingWhileRecordingStoresNothing) {
  Open(DeviceModel::T530, {Item(u"Rec", {0xFD, 0x80, 0xA4, 0x24, 0xFC, 0x00})});
  Click(u"recordButton");
  EXPECT_EQ(page_->RecordState(), 0);
  EXPECT_EQ(KeyboardHookCount(), 0);
  SelectMacro(0);
  StartRecording();
  Press('A');
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  host_->Pump();
  EXPECT_EQ(KeyboardHookCount(), 0);
  EXPECT_EQ(MouseHookCount(), 0);
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x80, 0xA4, 0x24, 0xFC, 0x00}));
  EXPECT_FALSE(fs::exists(ModelFile()));
}

TEST_F(RecordingTest, TheListsOpenNoMenuWhileRecording) {
  Open(DeviceModel::T402, {Item(u"Rec", {0x00})});
  SelectMacro(0);
  StartRecording();
  Send(u"Marco_Info_list", u"menu");
  Send(u"Marco_Content_list", u"menu");
  EXPECT_EQ(uikit::FindWindowByClass(u"MenuWnd"), nullptr);
  StopRecording();
  Send(u"Marco_Content_list", u"menu");
  uikit::HWND menu = uikit::FindWindowByClass(u"MenuWnd");
  ASSERT_NE(menu, nullptr);
  uikit::WindowFromHandle(menu)->Close(1);
  host_->Pump();
}

}  // namespace
}  // namespace macrotest
