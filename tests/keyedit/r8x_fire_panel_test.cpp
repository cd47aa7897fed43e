// The R8X rapid-fire panel in a host window against the simulated R8X: what a slot shows, how an
// edit is held to the device's range, and what reaches the library and, with its rapid-fire commit,
// the mouse.

#include <gtest/gtest.h>

#include "keyedit/r8x_fire_key_edit.h"
#include "panel_host.h"
#include "r8x_fixture.h"
#include "sim/r8x/r8x_layout.h"
#include "uikit/button.h"

namespace r8xtest {
namespace {

using keyedit::FireKeyEdit_R8X;
using sim::r8x::FireRecordAddress;

class R8xFirePanel : public R8xTest {
 protected:
  void OpenPanel() {
    window_ = std::make_unique<keyedittest::PanelHost>(u"FireMacroSettingPage_R8X", [](const uikit::CDuiString& cls) {
      return cls == u"FireMacroSettingPage_R8X" ? new FireKeyEdit_R8X(nullptr) : nullptr;
    });
    window_->Open();
    host_.Pump();
    panel_ = FireKeyEdit_R8X::s_pInstance;
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
    host_.Pump();
    window_.reset();
    R8xTest::TearDown();
  }
  uikit::CControlUI* C(const std::u16string& name) { return window_->Find(name); }
  std::u16string Text(const std::u16string& name) {
    uikit::CControlUI* c = C(name);
    return c != nullptr ? c->GetText() : u"<missing>";
  }
  bool Visible(const std::u16string& name) {
    uikit::CControlUI* c = C(name);
    return c != nullptr && c->IsVisible();
  }
  void Click(const std::u16string& name) {
    ASSERT_NE(C(name), nullptr) << platform::ToUtf8(name);
    host_.Click(C(name));
  }
  // Replaces an edit's text as a user does: empties it, then types character by character.
  void Type(const std::u16string& name, const std::u16string& text) {
    uikit::CControlUI* edit = C(name);
    ASSERT_NE(edit, nullptr) << platform::ToUtf8(name);
    edit->SetText(u"");
    host_.TypeText(edit, text);
  }
  // Record i's script as the mouse holds it (after a rapid-fire commit).
  std::vector<uint8_t> MouseScript(int index) const { return MouseBytes(FireRecordAddress(index) + 7, 24); }
  FireScript_R8X StoreScript(int index) const { return DeviceSettings_R8X.Copy().FireRecords.at(index).Script; }

  std::unique_ptr<keyedittest::PanelHost> window_;
  FireKeyEdit_R8X* panel_ = nullptr;
};

TEST_F(R8xFirePanel, SlotsShowTheirRecordsAsStages) {
  PlugAndRead();
  OpenPanel();
  EXPECT_EQ(panel_->m_iCurFireKey, -1);
  panel_->ShowDefaultFireKey();
  EXPECT_EQ(panel_->m_iCurFireKey, 0);
  // The factory script: 0xFD 4 (five shots), a wait of 5 x 8 ms, a move of 2.
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"5");
  EXPECT_EQ(Text(u"result_fire_Y-Axis1_R8X"), u"2");
  EXPECT_EQ(Text(u"result_fire_delay_times1_R8X"), u"40");
  EXPECT_EQ(Text(u"result_fire_Y-Axis_offset1_R8X"), u"0");
  EXPECT_FALSE(dynamic_cast<uikit::COptionUI*>(C(u"fire_stop_check_1_R8X"))->IsSelected());
  EXPECT_EQ(C(u"result_fire_color1_R8X")->GetBkColor(), 0xFFFF0000u);
  EXPECT_FALSE(Visible(u"result_fire_count2_R8X"));
  EXPECT_FALSE(Visible(u"fire_stage_3_R8X"));

  Click(u"gun_556mm_Fire_R8X");
  EXPECT_EQ(panel_->m_iCurFireKey, 5);
  EXPECT_TRUE(Visible(u"result_fire_count2_R8X"));
  EXPECT_FALSE(Visible(u"result_fire_count3_R8X"));
  EXPECT_EQ(C(u"result_fire_color1_R8X")->GetBkColor(), 0xFFFF00FFu);  // record 5
  EXPECT_EQ(C(u"result_fire_color2_R8X")->GetBkColor(), 0xFFFFFFFFu);  // record 6
  Click(u"gun_762mm_Fire_R8X");
  EXPECT_TRUE(Visible(u"result_fire_count3_R8X"));
  EXPECT_TRUE(Visible(u"fire_stage_3_R8X"));
  EXPECT_EQ(C(u"result_fire_color3_R8X")->GetBkColor(), 0xFF0000FFu);  // record 9
  panel_->ShowDefaultFireKey();                                        // a slot is shown already
  EXPECT_EQ(panel_->m_iCurFireKey, 6);
  // Showing writes nothing.
  EXPECT_TRUE(CallNames().empty());
}

TEST_F(R8xFirePanel, EditsAreHeldToTheDevicesRangesAndWrittenWithTheCommit) {
  PlugAndRead();
  OpenPanel();
  panel_->ShowDefaultFireKey();

  Type(u"result_fire_count1_R8X", u"257");
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"256");
  EXPECT_EQ(StoreScript(0)[2], 255);
  // One record: its colour, its script and its vertical compensation, then the commit.
  const auto names = CallNames();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"Device_Set_Fire_RGB_R8X", "Device_Set_Fire_Buffer_R8X",
                                      "Device_Set_Fire_YAxis_R8X", "WriteFireData_R8X"}));
  EXPECT_EQ(MouseScript(0)[2], 255);

  Type(u"result_fire_count1_R8X", u"0");
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"1");
  EXPECT_EQ(MouseScript(0)[2], 0);

  Type(u"result_fire_delay_times1_R8X", u"85");
  EXPECT_EQ(Text(u"result_fire_delay_times1_R8X"), u"85");
  EXPECT_EQ(MouseScript(0)[12], 10);  // whole units of 8 ms
  EXPECT_EQ(MouseScript(0)[7], 5);    // the first wait is not the one shown
  Type(u"result_fire_delay_times1_R8X", u"2041");
  EXPECT_EQ(Text(u"result_fire_delay_times1_R8X"), u"2040");
  EXPECT_EQ(MouseScript(0)[12], 255);

  // The compensation reaches the mouse, and the move is held so that both stay within a byte.
  Type(u"result_fire_Y-Axis_offset1_R8X", u"100");
  EXPECT_EQ(mouse_->Byte(FireRecordAddress(0) + 3), 100);
  Type(u"result_fire_Y-Axis1_R8X", u"30");
  EXPECT_EQ(Text(u"result_fire_Y-Axis1_R8X"), u"27");
  EXPECT_EQ(MouseScript(0)[10], 27);
  Type(u"result_fire_Y-Axis1_R8X", u"-128");
  Type(u"result_fire_Y-Axis_offset1_R8X", u"-5");
  EXPECT_EQ(Text(u"result_fire_Y-Axis_offset1_R8X"), u"0");
  EXPECT_EQ(mouse_->Byte(FireRecordAddress(0) + 3), 0);

  // The stop box is written when it changes.
  Click(u"fire_stop_check_1_R8X");
  EXPECT_EQ(MouseScript(0)[0], 1);
  Click(u"fire_stop_check_1_R8X");
  EXPECT_EQ(MouseScript(0)[0], 0);
  // An emptied edit waits for a number.
  Type(u"result_fire_count1_R8X", u"5");
  sim::ClearCalls();
  host_.KeyDown(window_->GetHWND(), uikit::VK_BACK);
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"");
  EXPECT_TRUE(CallNames().empty());
}

TEST_F(R8xFirePanel, ThreeStageSlotWritesItsThreeRecordsAndPicksColoursFromItsOwnRecord) {
  PlugAndRead();
  OpenPanel();
  Click(u"gun_762mm_Fire_R8X");
  pickedColor_ = 0x123456;
  sim::ClearCalls();
  Click(u"result_fire_color3_R8X");
  EXPECT_EQ(chooserStart_, 0xFF0000FFu);  // record 9's colour
  EXPECT_EQ(C(u"result_fire_color3_R8X")->GetBkColor(), 0xFF123456u);
  std::vector<int64_t> colourWrites;
  for (const sim::Call& c : CallsNamed("Device_Set_Fire_RGB_R8X")) colourWrites.push_back(c.args[3].value);
  EXPECT_EQ(colourWrites, (std::vector<int64_t>{7, 8, 9}));
  EXPECT_EQ(CallNames().back(), "WriteFireData_R8X");
  EXPECT_EQ(MouseBytes(FireRecordAddress(9) + 4, 3), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
  // A cancelled choice writes nothing.
  pickedColor_.reset();
  sim::ClearCalls();
  Click(u"result_fire_color1_R8X");
  EXPECT_TRUE(CallNames().empty());
}

TEST_F(R8xFirePanel, WritesRunAsDeviceTasksAndTheNewestValueOfASlotWins) {
  PlugAndRead();
  OpenPanel();
  HeldTasks tasks;
  panel_->ShowDefaultFireKey();
  Type(u"result_fire_count1_R8X", u"123");
  Click(u"gun_556mm_Fire_R8X");
  Type(u"result_fire_count2_R8X", u"7");
  // The store has every edit at once; the library nothing yet.
  EXPECT_EQ(StoreScript(0)[2], 122);
  EXPECT_EQ(StoreScript(6)[2], 6);
  EXPECT_TRUE(CallNames().empty());
  // One waiting task per slot: three keystrokes in slot 0 are one write.
  ASSERT_EQ(tasks.Waiting(), 2u);
  EXPECT_NE(tasks.KeyOf(0), tasks.KeyOf(1));
  while (tasks.RunNext()) {
  }
  std::vector<int64_t> scripts;
  for (const sim::Call& c : CallsNamed("Device_Set_Fire_Buffer_R8X")) scripts.push_back(c.args[0].value);
  EXPECT_EQ(scripts, (std::vector<int64_t>{0, 5, 6}));
  EXPECT_EQ(CallsNamed("WriteFireData_R8X").size(), 2u);
  EXPECT_EQ(MouseScript(0)[2], 122);
  EXPECT_EQ(MouseScript(6)[2], 6);
}

TEST_F(R8xFirePanel, AStepTheScriptLacksIsNeitherShownNorWritten) {
  PlugAndRead();
  DeviceSettings_R8X.Lock()->FireRecords.at(3).Script = FireScript_R8X{0, 0xA1, 0xFE, 3, 0x21};
  OpenPanel();
  Click(u"gun_UMP9_R8X");
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"");
  EXPECT_FALSE(C(u"result_fire_count1_R8X")->IsEnabled());
  EXPECT_FALSE(C(u"result_fire_Y-Axis1_R8X")->IsEnabled());
  EXPECT_EQ(Text(u"result_fire_delay_times1_R8X"), u"24");
  Click(u"fire_stop_check_1_R8X");
  EXPECT_EQ(MouseScript(3),
            (std::vector<uint8_t>{1, 0xA1, 0xFE, 3, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The next slot with all its steps shows them again.
  Click(u"gun_SCAR-L_R8X");
  EXPECT_TRUE(C(u"result_fire_count1_R8X")->IsEnabled());
  EXPECT_EQ(Text(u"result_fire_count1_R8X"), u"5");
}

TEST_F(R8xFirePanel, BeforeTheFirstReadNoRecordIsWritten) {
  OpenPanel();
  panel_->ShowFireKey(0);
  panel_->ApplyFireKey();
  for (const std::string& name : CallNames()) EXPECT_EQ(name, "WriteFireData_R8X");
}

}  // namespace
}  // namespace r8xtest
