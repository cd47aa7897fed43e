// The rapid-fire panels in a host window: what a slot shows, and what an edit writes to the
// simulated T402 mouse; the T530 panel's keep-left keys.

#include <gtest/gtest.h>

#include "keyedit/fire_key_edit.h"
#include "keyedit_fixture.h"
#include "panel_host.h"
#include "uikit/button.h"

namespace keyedittest {
namespace {

using keyedit::FireKeyEdit_T402;

// Fire record i of the mouse's memory (24-byte scripts at 290 on the new layout, 1808 on the old).
std::vector<uint8_t> MouseScript(const T402Mouse& mouse, int index) {
  return mouse.Bytes((mouse.NewLayout() ? 290 : 1808) + 24 * index, 24);
}

class FirePanelT402 : public T402Test {
 protected:
  void OpenPanel() {
    host_window_ = std::make_unique<PanelHost>(u"FireMacroSettingPage_T402", [](const uikit::CDuiString& cls) {
      return cls == u"FireMacroSettingPage_T402" ? new FireKeyEdit_T402(nullptr) : nullptr;
    });
    host_window_->Open();
    host_.Pump();
    panel_ = FireKeyEdit_T402::s_pInstance;
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    if (host_window_) host_window_->DestroyWindow();
    host_.Pump();
    host_window_.reset();
    T402Test::TearDown();
  }
  uikit::CControlUI* C(const std::u16string& name) { return host_window_->Find(name); }
  std::u16string Text(const std::u16string& name) {
    uikit::CControlUI* c = C(name);
    return c != nullptr ? c->GetText() : u"<missing>";
  }
  // Replaces an edit's text the way a user does: clear it, then type.
  void Type(const std::u16string& name, const std::u16string& text) {
    uikit::CControlUI* edit = C(name);
    ASSERT_NE(edit, nullptr);
    edit->SetText(u"");
    host_.TypeText(edit, text);
  }

  std::unique_ptr<PanelHost> host_window_;
  FireKeyEdit_T402* panel_ = nullptr;
};

// The highlighted preset is the one whose record the fields show: at the first opening, after a
// click, and after a new read of the mouse (a factory profile) sends the panel back to the first slot.
TEST_F(FirePanelT402, TheHighlightedPresetIsTheShownSlot) {
  PlugAndRead();
  OpenPanel();
  auto selected = [&] {
    std::vector<std::u16string> names;
    for (const char16_t* name : {u"gun_AKM_T402", u"gun_M16_T402", u"gun_M4_T402", u"gun_UMP9_T402", u"gun_SCAR-L_T402",
                                 u"gun_556mm_Fire_T402", u"gun_762mm_Fire_T402"}) {
      auto* option = dynamic_cast<uikit::COptionUI*>(C(name));
      if (option != nullptr && option->IsSelected()) names.push_back(name);
    }
    return names;
  };
  panel_->ShowDefaultFireKey();
  EXPECT_EQ(selected(), std::vector<std::u16string>{u"gun_AKM_T402"});
  host_.Click(C(u"gun_UMP9_T402"));
  EXPECT_EQ(selected(), std::vector<std::u16string>{u"gun_UMP9_T402"});
  EXPECT_EQ(panel_->m_iCurFireKey, 3);
  // The page's read-all forgets the shown slot; opening the tab shows slot 0 and highlights it.
  panel_->m_iCurFireKey = -1;
  panel_->ShowDefaultFireKey();
  EXPECT_EQ(selected(), std::vector<std::u16string>{u"gun_AKM_T402"});
  EXPECT_EQ(Text(u"result_fire_gun_count1_T402"), u"3");
}

TEST_F(FirePanelT402, ShowsTheFirstSlotWhenTheTabOpens) {
  PlugAndRead();
  OpenPanel();
  EXPECT_EQ(panel_->m_iCurFireKey, -1);
  panel_->ShowDefaultFireKey();
  EXPECT_EQ(panel_->m_iCurFireKey, 0);
  // Factory script of slot 0: count 3, move (0, 2), shoot time 40 after the move.
  EXPECT_EQ(Text(u"result_fire_gun_count1_T402"), u"3");
  EXPECT_EQ(Text(u"result_fire_X_Value1_T402"), u"0");
  EXPECT_EQ(Text(u"result_fire_Y_Value1_T402"), u"2");
  EXPECT_EQ(Text(u"result_fire_shoot_time_Value1_T402"), u"40");
  EXPECT_FALSE(C(u"result_fire_gun_count2_T402")->IsVisible());
  EXPECT_FALSE(C(u"fire_gun2_column_T402")->IsVisible());  // with its heading and labels
  // Shown once: opening the tab again keeps the slot.
  host_.Click(C(u"gun_M4_T402"));
  panel_->ShowDefaultFireKey();
  EXPECT_EQ(panel_->m_iCurFireKey, 2);
  EXPECT_EQ(Text(u"result_fire_gun_count1_T402"), u"5");
}

TEST_F(FirePanelT402, AnEditWritesTheRecordAndHeldValuesAreTheOnesWritten) {
  PlugAndRead();
  OpenPanel();
  host_.Click(C(u"gun_UMP9_T402"));
  ASSERT_EQ(panel_->m_iCurFireKey, 3);

  Type(u"result_fire_gun_count1_T402", u"200");
  EXPECT_EQ(MouseScript(*mouse_, 3)[1], 200);

  // 300 is beyond a count: the edit shows 255 and 255 is what the mouse gets.
  Type(u"result_fire_gun_count1_T402", u"300");
  EXPECT_EQ(Text(u"result_fire_gun_count1_T402"), u"255");
  EXPECT_EQ(MouseScript(*mouse_, 3)[1], 255);

  // X adjustment 10, then X 120: the sum is held to 127.
  Type(u"result_fire_X_Adjustment_Value1_T402", u"10");
  Type(u"result_fire_X_Value1_T402", u"120");
  EXPECT_EQ(Text(u"result_fire_X_Value1_T402"), u"117");
  const std::vector<uint8_t> script = MouseScript(*mouse_, 3);
  EXPECT_EQ(script[8], 117);  // X of the move 0x04 at offset 7
  EXPECT_EQ(DeviceSettings_T402.Copy().FireRecords[3].XAdjust, 10);

  // Shoot time: 0 becomes 1, 70000 becomes 65534, 1000 is written as 0x03 0xE8.
  Type(u"result_fire_shoot_time_Value1_T402", u"0");
  EXPECT_EQ(Text(u"result_fire_shoot_time_Value1_T402"), u"1");
  Type(u"result_fire_shoot_time_Value1_T402", u"70000");
  EXPECT_EQ(Text(u"result_fire_shoot_time_Value1_T402"), u"65534");
  Type(u"result_fire_shoot_time_Value1_T402", u"1000");
  EXPECT_EQ(MouseScript(*mouse_, 3)[11], 0x03);
  EXPECT_EQ(MouseScript(*mouse_, 3)[12], 0xE8);
  // The script around the operands is untouched.
  EXPECT_EQ(MouseScript(*mouse_, 3)[0], 0xFD);
  EXPECT_EQ(MouseScript(*mouse_, 3)[3], 0xFE);
  EXPECT_EQ(MouseScript(*mouse_, 3)[13], 0xFC);
  // The records of the other slots stay as they were.
  EXPECT_EQ(MouseScript(*mouse_, 2)[1], 5);
}

TEST_F(FirePanelT402, GroupedSlotsOfTheOldLayoutWriteEachRecord) {
  PlugAndRead(Layout::Old);
  OpenPanel();
  host_.Click(C(u"gun_762mm_Fire_T402"));
  EXPECT_TRUE(C(u"result_fire_gun_count2_T402")->IsVisible());
  EXPECT_TRUE(C(u"result_fire_gun_count3_T402")->IsVisible());
  EXPECT_EQ(Text(u"result_fire_gun_count1_T402"), u"10");  // record 7
  EXPECT_EQ(Text(u"result_fire_gun_count3_T402"), u"12");  // record 9
  Type(u"result_fire_gun_count2_T402", u"42");
  EXPECT_EQ(MouseScript(*mouse_, 7)[1], 10);
  EXPECT_EQ(MouseScript(*mouse_, 8)[1], 42);
  EXPECT_EQ(MouseScript(*mouse_, 9)[1], 12);

  host_.Click(C(u"gun_556mm_Fire_T402"));
  EXPECT_TRUE(C(u"result_fire_gun_count2_T402")->IsVisible());
  EXPECT_FALSE(C(u"result_fire_gun_count3_T402")->IsVisible());
  EXPECT_EQ(Text(u"result_fire_gun_count2_T402"), u"9");  // record 6
}

TEST_F(FirePanelT402, ColourOfAGun) {
  PlugAndRead(Layout::Old);
  OpenPanel();
  host_.Click(C(u"gun_762mm_Fire_T402"));
  pickedColor_ = 0x123456;
  host_.Click(C(u"result_fire_color2_T402"));
  const auto record = DeviceSettings_T402.Copy().FireRecords[8];
  EXPECT_EQ(record.R, 0x12);
  EXPECT_EQ(record.G, 0x34);
  EXPECT_EQ(record.B, 0x56);
  EXPECT_EQ(C(u"result_fire_color2_T402")->GetBkColor(), 0xFF123456u);
  // Read back through the library.
  std::array<uint8_t, 24> script{};
  int p1 = 0, p2 = 0, r = 0, g = 0, b = 0;
  ASSERT_EQ(Dll().Device_Get_Fire_Macro_Data_T402(8, script.data(), &p1, &p2, &r, &g, &b), 0);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  // Cancelled: nothing changes.
  pickedColor_.reset();
  const uint32_t shown = C(u"result_fire_color1_T402")->GetBkColor();
  const auto before = DeviceSettings_T402.Copy().FireRecords[7];
  host_.Click(C(u"result_fire_color1_T402"));
  EXPECT_EQ(C(u"result_fire_color1_T402")->GetBkColor(), shown);
  EXPECT_EQ(DeviceSettings_T402.Copy().FireRecords[7].R, before.R);
}

class FirePanelT530 : public UiTest {};

TEST_F(FirePanelT530, KeepLeftFollowsTheBoxOnTheSlotsKeys) {
  {
    auto s = DeviceSettings_T530.Lock();
    s->FireRecords.resize(7);
    for (auto& r : s->FireRecords) r.Script = {0xFD, 4, 0x04, 1, 2, 0xFE, 0x00, 0x50, 0xFC};
    s->FirePanelCheck = 0;
    for (int k = 0; k < 12; ++k) s->ProfileKeys1.push_back(ProfileKeyRecord_T402{0, 0, 0, 0, k});
    s->ProfileKeys1[3] = {11, 0x02, 1, 0, 3};
    s->ProfileKeys1[4] = {11, 0x03, 1, 0, 4};
    s->ProfileKeys1[5] = {6, 0x02, 1, 0, 5};
  }
  PanelHost window(u"FireMacroSettingPage_T530", [](const uikit::CDuiString& cls) {
    return cls == u"FireMacroSettingPage_T530" ? new keyedit::FireKeyEdit_T530(nullptr) : nullptr;
  });
  window.Open();
  host_.Pump();
  host_.Click(window.Find(u"gun_M4_T530"));
  EXPECT_EQ(window.Find(u"result_fire_count_T530")->GetText(), u"4");
  host_.Click(window.Find(u"keep_left_check_T530"));
  const auto keys = DeviceSettings_T530.Copy().ProfileKeys1;
  EXPECT_EQ(Bytes(keys[3]), (std::array<int, 4>{11, 0x12, 1, 0}));
  EXPECT_EQ(Bytes(keys[4]), (std::array<int, 4>{11, 0x03, 1, 0}));
  EXPECT_EQ(Bytes(keys[5]), (std::array<int, 4>{6, 0x02, 1, 0}));
  window.DestroyWindow();
  host_.Pump();
}

}  // namespace
}  // namespace keyedittest
