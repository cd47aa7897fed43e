// The T530's button switch modes: which records and groups the options give, which options the
// records and groups show, and the page's options writing them to the simulated mouse.
#include "pages/t530/dpi_values.h"
#include "pages/t530/switch_modes.h"
#include "t530_fixture.h"

namespace t530test {
namespace {

using pages::t530::ApplySwitchModes;
using pages::t530::ComboGroup;
using pages::t530::ShownSwitchModes;
using pages::t530::SwitchModes;
using Records = std::vector<ProfileKeyRecord_T402>;

constexpr ComboGroup kMode = {0x07, 0xD1, 0xF0, 0x18};
constexpr ComboGroup kLight = {0x0E, 0, 0, 0};
constexpr ComboGroup kNone = {0, 0, 0, 0};
constexpr ComboGroup kOther = {0x05, 0x01, 0x02, 0x03};

ProfileKeyRecord_T402 R(uint8_t cls, uint8_t flags, uint8_t value, int key) {
  return ProfileKeyRecord_T402{cls, flags, 0, value, key};
}

// A profile with every participating button (flags 0) and two that take no part.
Records Profile(uint8_t start = 0) {
  return {R(1, 0x01, start, 0), R(1, 0x04, start, 1), R(1, 0x08, start, 2), R(1, 0x10, start, 3),
          R(9, 0x00, start, 4), R(9, 0x01, start, 5), R(9, 0x02, start, 6), R(0x0B, 0x06, start, 7),
          R(9, 0x05, 3, 8),     R(2, 0x01, 6, 9)};
}

std::vector<uint8_t> Flags(const Records& r) {
  std::vector<uint8_t> out;
  for (const auto& k : r) out.push_back(k.Value);
  return out;
}

TEST(T530SwitchModes, OptionsGiveRecordsAndGroups) {
  struct Case {
    const char* what;
    SwitchModes modes;
    ComboGroup slot2, slot4;
    // flags of buttons: left, middle, back, forward, DPI, DPI+, DPI-, gun, DPI function 5, Ctrl+C
    std::vector<uint8_t> flags;
  };
  auto modes = [](auto setter) {
    SwitchModes m;
    setter(m);
    return m;
  };
  const Case cases[] = {
      {"nothing", SwitchModes{}, kOther, kOther, {0, 0, 0, 0, 0, 0, 0, 0, 3, 6}},
      {"back lighting alone",
       modes([](SwitchModes& m) { m.backLighting = true; }),
       kLight,
       kOther,
       {0, 0, 2, 0, 0, 0, 0, 0, 3, 6}},
      {"middle alone", modes([](SwitchModes& m) { m.middle = true; }), kNone, kMode, {0, 8, 0, 0, 0, 0, 0, 8, 3, 6}},
      {"DPI+ alone: only the DPI+ records",
       modes([](SwitchModes& m) { m.dpiUp = true; }),
       kNone,
       kMode,
       {0, 0, 0, 0, 0, 8, 0, 8, 3, 6}},
      {"DPI and DPI-",
       modes([](SwitchModes& m) {
         m.dpi = true;
         m.dpiDown = true;
       }),
       kNone,
       kMode,
       {0, 0, 0, 0, 8, 0, 8, 8, 3, 6}},
      {"back mode", modes([](SwitchModes& m) { m.backMode = true; }), kMode, kNone, {0, 0, 2, 0, 0, 0, 0, 2, 3, 6}},
      {"forward mode",
       modes([](SwitchModes& m) { m.forwardMode = true; }),
       kMode,
       kNone,
       {0, 0, 0, 2, 0, 0, 0, 2, 3, 6}},
      {"middle and back mode: back mode's groups and gun flag",
       modes([](SwitchModes& m) {
         m.middle = true;
         m.backMode = true;
       }),
       kMode,
       kNone,
       {0, 8, 2, 0, 0, 0, 0, 2, 3, 6}},
      {"back lighting wins over back mode",
       modes([](SwitchModes& m) {
         m.backLighting = true;
         m.backMode = true;
         m.forwardMode = true;
       }),
       kLight,
       kOther,
       {0, 0, 2, 0, 0, 0, 0, 0, 3, 6}},
      {"the gun option alone changes nothing",
       modes([](SwitchModes& m) { m.gun = true; }),
       kOther,
       kOther,
       {0, 0, 0, 0, 0, 0, 0, 0, 3, 6}},
  };
  for (const Case& c : cases) {
    Records p0 = Profile(5);
    Records p1 = Profile(5);
    ComboGroup slot2 = kOther;
    ComboGroup slot4 = kOther;
    ApplySwitchModes(c.modes, p0, p1, slot2, slot4);
    EXPECT_EQ(slot2, c.slot2) << c.what;
    EXPECT_EQ(slot4, c.slot4) << c.what;
    std::vector<uint8_t> expected = c.flags;
    expected[0] = 5;  // the left button takes no part
    EXPECT_EQ(Flags(p0), expected) << c.what;
    EXPECT_EQ(Flags(p1), expected) << c.what;
  }
}

// Each record is changed by its own class: a gun record in profile 1 of another class keeps its
// byte 3; the lists are walked as far as each goes; only changed records are reported.
TEST(T530SwitchModes, OnlyRecordsOfTheirOwnClassChangeAndChangesAreReported) {
  Records p0 = {R(1, 0x04, 0, 0), R(0x0B, 0x06, 0, 1), R(1, 0x08, 2, 2)};
  Records p1 = {R(1, 0x04, 8, 0), R(2, 0x01, 6, 1)};  // Ctrl+C where profile 0 has the gun
  ComboGroup slot2 = kNone;
  ComboGroup slot4 = kNone;
  SwitchModes m;
  m.middle = true;
  const auto changed = ApplySwitchModes(m, p0, p1, slot2, slot4);
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(Flags(p0), (std::vector<uint8_t>{8, 8, 0}));
  EXPECT_EQ(Flags(p1), (std::vector<uint8_t>{8, 6}));
}

TEST(T530SwitchModes, RecordsAndGroupsShowTheirOptions) {
  struct Case {
    const char* what;
    Records p0, p1;
    ComboGroup slot2, slot4;
    SwitchModes shown;
  };
  auto shown = [](auto setter) {
    SwitchModes m;
    setter(m);
    return m;
  };
  const Case cases[] = {
      {"back lighting", {R(1, 0x08, 2, 0)}, {}, kLight, kNone, shown([](SwitchModes& m) { m.backLighting = true; })},
      {"back mode from profile 1 with flag 8", {R(1, 0x08, 8, 0)}, {}, kMode, kNone, shown([](SwitchModes& m) {
         m.backMode = true;
       })},
      {"profile 2 needs flag 2 for back mode", {}, {R(1, 0x08, 8, 0)}, kMode, kNone, SwitchModes{}},
      {"profile 2 back mode with flag 2", {}, {R(1, 0x08, 2, 0)}, kMode, kNone, shown([](SwitchModes& m) {
         m.backMode = true;
       })},
      {"forward mode", {R(1, 0x10, 8, 0)}, {}, kMode, kNone, shown([](SwitchModes& m) { m.forwardMode = true; })},
      {"middle", {}, {R(1, 0x04, 8, 0)}, kNone, kMode, shown([](SwitchModes& m) { m.middle = true; })},
      {"the DPI buttons by byte 1",
       {R(9, 0x00, 8, 0), R(9, 0x02, 8, 1), R(9, 0x01, 2, 2)},
       {},
       kNone,
       kMode,
       shown([](SwitchModes& m) {
         m.dpi = true;
         m.dpiDown = true;
       })},
      {"gun with either group a mode switch", {R(0x0B, 0x06, 2, 0)}, {}, kMode, kNone, shown([](SwitchModes& m) {
         m.gun = true;
       })},
      {"a mode switch needs (byte 1 & 0x87) == 0x81",
       {R(1, 0x04, 8, 0), R(0x0B, 6, 8, 1)},
       {},
       kNone,
       ComboGroup{0x07, 0x51, 0, 0},
       SwitchModes{}},
      {"groups that are not a mode switch show no mode option",
       {R(1, 0x04, 8, 0), R(1, 0x08, 8, 1), R(1, 0x10, 8, 2), R(9, 0, 8, 3), R(0x0B, 6, 8, 4)},
       {R(1, 0x08, 2, 0)},
       kOther,
       kOther,
       SwitchModes{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownSwitchModes(c.p0, c.p1, c.slot2, c.slot4), c.shown) << c.what;
  }
  EXPECT_TRUE(pages::t530::IsModeSwitch({0x07, 0xD1, 0x00, 0x00}));
  EXPECT_TRUE(pages::t530::IsModeSwitch({0x07, 0x81, 0x00, 0x00}));
  EXPECT_FALSE(pages::t530::IsModeSwitch({0x07, 0x80, 0x00, 0x00}));
  EXPECT_FALSE(pages::t530::IsModeSwitch({0x0E, 0xD1, 0xF0, 0x18}));
}

TEST(T530DpiValues, ValuesEndedByACommaThenZeroesUpToTheSliderRange) {
  using pages::t530::BuildDpiValueTable;
  EXPECT_EQ(BuildDpiValueTable(u"400,800,1600,", 10),
            (std::vector<std::u16string>{u"400", u"800", u"1600", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}));
  EXPECT_EQ(BuildDpiValueTable(u"400,800,1600", 2), (std::vector<std::u16string>{u"400", u"800"}));
  EXPECT_EQ(BuildDpiValueTable(u"400,800,1600,", 2), (std::vector<std::u16string>{u"400", u"800", u"1600"}));
  EXPECT_EQ(BuildDpiValueTable(u"", 0), std::vector<std::u16string>{});
}

// The page: each change of an option writes the records it changed into both profiles and then
// the two groups, as one write of kind 12; a redraw shows what the mouse holds without a write.
TEST_F(T530PageTest, SwitchModeOptionsReachTheMouse) {
  OpenConnected([](sim::t402::Memory& m) { SetKey(m, 0, 10, {0x0B, 0x06, 0x00, 0x00}); });  // profile 1's gun
  // Profile 2 keeps Ctrl+C {2, 1, 0, 6} where profile 1 has the gun.
  const std::array<uint8_t, 4> ctrlC = Record(1, 10);
  ASSERT_EQ(ctrlC, (std::array<uint8_t, 4>{2, 0x01, 0x00, 0x06}));

  // Middle: slot 2 none, slot 4 mode switch, middle and gun records flag 8.
  Select("result_middle_key_switch_mode_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{12});
  RunWrites();
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "Devcie_Set_Macro_Key_T530(1, 3, 1, 4, 0, 8) = 0",
                         "Devcie_Set_Macro_Key_T530(2, 3, 1, 4, 0, 8) = 0",
                         "Devcie_Set_Macro_Key_T530(1, 11, 11, 6, 0, 8) = 0",
                         "Devcie_Set_Combo_Key_T530(2, 0, 0, 0, 0) = 0",
                         "Devcie_Set_Combo_Key_T530(4, 7, 209, 240, 24) = 0",
                     }));
  EXPECT_EQ(Record(1, 10), ctrlC);
  EXPECT_EQ(Bytes(kComboSlot4, 4), (std::vector<uint8_t>{0x07, 0xD1, 0xF0, 0x18}));
  EXPECT_TRUE(PanelEnabled());

  // A check box acts when cleared too: the flags go back to 0, the groups stay.
  sim::ClearCalls();
  Select("result_middle_key_switch_mode_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{12});
  RunWrites();
  EXPECT_EQ(Record(0, 2), (std::array<uint8_t, 4>{1, 0x04, 0x00, 0x00}));
  EXPECT_EQ(Record(0, 10), (std::array<uint8_t, 4>{0x0B, 0x06, 0x00, 0x00}));
  EXPECT_EQ(Calls("Devcie_Set_Macro_Key_T530").size(), 3u);

  // Back lighting: slot 2 lighting switch, the back buttons (4 in profile 1, 5 in profile 2) flag 2.
  sim::ClearCalls();
  Select("result_back_key_switch_led_T530");
  RunWrites();
  EXPECT_EQ(Record(0, 3), (std::array<uint8_t, 4>{1, 0x08, 0x00, 0x02}));
  EXPECT_EQ(Record(1, 4), (std::array<uint8_t, 4>{1, 0x08, 0x00, 0x02}));
  EXPECT_EQ(Bytes(kComboSlot2, 8), (std::vector<uint8_t>{0x0E, 0, 0, 0, 0x07, 0xD1, 0xF0, 0x18}));

  // Back mode clears back lighting; only the gun record changes (the back records keep flag 2).
  sim::ClearCalls();
  Select("result_back_key_switch_mode_T530");
  EXPECT_FALSE(Selected("result_back_key_switch_led_T530"));
  EXPECT_EQ(window_->writes, std::vector<int>{12});
  RunWrites();
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "Devcie_Set_Macro_Key_T530(1, 11, 11, 6, 0, 2) = 0",
                         "Devcie_Set_Combo_Key_T530(2, 7, 209, 240, 24) = 0",
                         "Devcie_Set_Combo_Key_T530(4, 0, 0, 0, 0) = 0",
                     }));

  // Read again: the options show what the mouse holds (a back record of profile 2 with flag 2 and
  // a mode-switch slot 2), silently.
  window_->writes.clear();
  Find<uikit::COptionUI>("result_back_key_switch_mode_T530")->Selected(false, false);
  Find<uikit::COptionUI>("result_middle_key_switch_mode_T530")->Selected(true, false);
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_TRUE(Selected("result_back_key_switch_mode_T530"));
  EXPECT_TRUE(Selected("result_gun_key_switch_mode_T530"));
  EXPECT_FALSE(Selected("result_middle_key_switch_mode_T530"));
  EXPECT_FALSE(Selected("result_back_key_switch_led_T530"));
  EXPECT_FALSE(Selected("result_forward_key_switch_mode_T530"));
  EXPECT_TRUE(window_->writes.empty());
}

// Two options chosen one after the other, for every ordered pair: the boxes the page shows after
// the writes are the ones a fresh read of the mouse shows. The back lighting, the middle and DPI
// mode options and the back and forward mode options each need the combo-key groups their own
// way, so choosing one of these clears the options of the other two; within one kind both stay,
// each DPI option flagging its own button only.
TEST_F(T530PageTest, SwitchModeBoxesAfterEachPairOfChoicesAreWhatTheMouseHolds) {
  // A DPI- button in both profiles (volume up in factory memory), so each DPI option has a button.
  OpenConnected([](sim::t402::Memory& m) {
    SetKey(m, 0, 8, {9, 0x02, 0x00, 0x00});
    SetKey(m, 1, 8, {9, 0x02, 0x00, 0x00});
  });
  const sim::t402::Memory start = mouse_->MemoryImage();
  struct Option {
    const char* name;
    int kind;  // 0 lighting, 1 middle or DPI mode, 2 back or forward mode
  };
  const Option options[] = {
      {"result_back_key_switch_led_T530", 0},     {"result_middle_key_switch_mode_T530", 1},
      {"result_cpi_key_switch_mode_T530", 1},     {"result_cpi+_key_switch_mode_T530", 1},
      {"result_cpi-_key_switch_mode_T530", 1},    {"result_back_key_switch_mode_T530", 2},
      {"result_forward_key_switch_mode_T530", 2},
  };
  auto boxes = [&] {
    std::string ticked;
    for (const Option& o : options) {
      if (Selected(o.name)) ticked += std::string(o.name) + " ";
    }
    for (const char* gun : {"result_gun_key_switch_mode_T530"}) {
      if (Selected(gun)) ticked += gun;
    }
    return ticked;
  };
  for (const Option& first : options) {
    for (const Option& second : options) {
      if (&first == &second) continue;
      const std::string what = std::string(first.name) + " then " + second.name;
      mouse_->SetMemory(start);
      ASSERT_TRUE(ReadOnJobThread()) << what;
      ASSERT_EQ(boxes(), "") << what;
      window_->writes.clear();

      Select(first.name);
      RunWrites();
      Select(second.name);
      RunWrites();
      EXPECT_TRUE(Selected(second.name)) << what;
      EXPECT_EQ(Selected(first.name), first.kind == second.kind) << what;
      const std::string shown = boxes();
      ASSERT_TRUE(ReadOnJobThread()) << what;
      EXPECT_EQ(boxes(), shown) << what;
    }
  }
}

// The lighting switch then the middle button: slot 2 goes from the lighting switch to none in
// the second write, and the back records lose their flag in both profiles.
TEST_F(T530PageTest, MiddleModeAfterBackLightingClearsTheLightingOnTheMouse) {
  OpenConnected();
  Select("result_back_key_switch_led_T530");
  RunWrites();
  ASSERT_EQ(Bytes(kComboSlot2, 4), (std::vector<uint8_t>{0x0E, 0, 0, 0}));
  sim::ClearCalls();
  Select("result_middle_key_switch_mode_T530");
  EXPECT_FALSE(Selected("result_back_key_switch_led_T530"));
  EXPECT_EQ(window_->writes, std::vector<int>{12});
  RunWrites();
  EXPECT_EQ(Calls("Devcie_Set_Combo_Key_T530"), (std::vector<std::string>{
                                                    "Devcie_Set_Combo_Key_T530(2, 0, 0, 0, 0) = 0",
                                                    "Devcie_Set_Combo_Key_T530(4, 7, 209, 240, 24) = 0",
                                                }));
  EXPECT_EQ(Record(0, 3), (std::array<uint8_t, 4>{1, 0x08, 0x00, 0x00}));
  EXPECT_EQ(Record(1, 4), (std::array<uint8_t, 4>{1, 0x08, 0x00, 0x00}));
}

// Options edited while a write waits are all written by the one write that runs.
TEST_F(T530PageTest, SwitchModeEditsMadeWhileAWriteWaitsAreAllWritten) {
  OpenConnected();
  Select("result_middle_key_switch_mode_T530");
  Select("result_cpi_key_switch_mode_T530");
  Select("result_cpi+_key_switch_mode_T530");
  EXPECT_EQ(window_->writes, (std::vector<int>{12, 12, 12}));
  window_->writes = {12};
  RunWrites();
  EXPECT_EQ(Record(0, 2), (std::array<uint8_t, 4>{1, 0x04, 0x00, 0x08}));
  EXPECT_EQ(Record(0, 5), (std::array<uint8_t, 4>{9, 0x00, 0x00, 0x08}));
  EXPECT_EQ(Record(1, 6), (std::array<uint8_t, 4>{9, 0x01, 0x00, 0x08}));
  // Nothing is left over for a later write of the kind.
  sim::ClearCalls();
  WriteOnJobThread(12);
  EXPECT_TRUE(Calls("Devcie_Set_Macro_Key_T530").empty());
}

}  // namespace
}  // namespace t530test
