// The T402 button dialog in scripted modal runs against the simulated T402 mouse: each category's
// record, the primary-button rule, key capture through the input hook, and the macros that an
// assignment puts into and takes out of the mouse's macro memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "dialog_helpers.h"
#include "keyedit/key_edit.h"
#include "keyedit_fixture.h"
#include "platform/clock.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"

namespace keyedittest {
namespace {

using keyedit::KeyEdit_T402;
namespace in = platform::input;

class KeyEditT402 : public T402Test {
 protected:
  // Opens the dialog for key `key` of profile `profile`, chooses `option` and, when given, item
  // `item` of `list`, and confirms.
  bool Choose(int profile, int key, const std::u16string& option, const std::u16string& list, int item) {
    DeviceSettings_T402.Lock()->KeyMode = profile;
    return RunDialog<KeyEdit_T402>(host_, profile, key, [&](DialogDriver& d) {
      d.Click(option);
      if (!list.empty()) d.Select(list, item);
      d.Click(u"btn_ok_T402");
    });
  }
  // Puts a macro on the mouse and reads the mouse's macros again; its address.
  int AddDeviceMacro(const std::u16string& name, std::vector<uint8_t> steps) {
    const auto header = keyedit::DeviceMacroBook::NameHeader(name);
    steps.push_back(0xFC);
    steps.push_back(0x00);
    EXPECT_TRUE(Dll().SetMacroData_T402(-1, header.data(), steps.data(), static_cast<int>(steps.size())));
    EXPECT_TRUE(Dll().ReadMacros_T402());
    return DeviceMacroList_T402.Copy().back()->address;
  }
  static std::array<int, 4> MacroKey(int address) { return {16, address >> 8, address & 0xFF, 0}; }
  std::vector<std::u16string> DeviceMacroNames() {
    Dll().ReadMacros_T402();
    std::vector<std::u16string> names;
    for (const auto& m : DeviceMacroList_T402.Copy()) names.push_back(m->name);
    return names;
  }
};

TEST_F(KeyEditT402, EachCategoryComposesItsRecord) {
  PlugAndRead();
  {
    auto s = DeviceSettings_T402.Lock();
    s->FireContinue = {0, 1, 0};
    s->SpecialFunctionValue = 7;
    s->FirePanelCheck = 1;
  }
  struct Case {
    const char16_t* option;
    const char16_t* list;
    int item;
    std::array<int, 4> record;
  };
  const Case cases[] = {
      {u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 1, {1, 0x02, 0, 0}},
      {u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 3, {1, 0x10, 0, 0}},
      {u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 4, {1, 0x08, 0, 0}},
      {u"special_keys_setting_T402", u"result_special_keys_value_T402", 2, {9, 1, 0, 0}},
      {u"special_keys_setting_T402", u"result_special_keys_value_T402", 14, {2, 8, 7, 0}},
      // Fire keys of the factory memory: {Count 3, Time 100}, {5, 200}, {10, 300}; key 2 continues.
      {u"special_keys_setting_T402", u"result_special_keys_value_T402", 18, {6, 0x13, 0x00, 0x64}},
      {u"special_keys_setting_T402", u"result_special_keys_value_T402", 19, {6, 0x95, 0x00, 0xC8}},
      {u"special_keys_setting_T402", u"result_special_keys_value_T402", 20, {6, 0x1A, 0x01, 0x2C}},
      {u"multimedia_setting_T402", u"result_multimedia_value_T402", 0, {3, 0, 0xB5, 0}},
      {u"web_setting_T402", u"result_web_value_T402", 2, {3, 2, 0x24, 0}},
      {u"pc_setting_T402", u"result_pc_value_T402", 1, {3, 1, 0x92, 0}},
      // Rapid-fire slots with keep-left: one record per slot on the new layout.
      {u"fire_macro_setting_T402", u"result_fire_macro_value_T402", 0, {11, 0x10, 1, 7}},
      {u"fire_macro_setting_T402", u"result_fire_macro_value_T402", 6, {11, 0x16, 1, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Choose(1, 5, c.option, c.list, c.item));
    EXPECT_EQ(StoreKey(1, 5), c.record) << platform::ToUtf8(c.option) << " item " << c.item;
  }
  EXPECT_TRUE(warnings_.empty());

  // The page writes the record; the mouse then holds it.
  ASSERT_TRUE(Dll().WriteProfileKey_T402(1, 5));
  EXPECT_EQ(MouseKey(1, 5), (std::array<int, 4>{11, 0x16, 1, 7}));
}

TEST_F(KeyEditT402, RapidFireSlotsOfTheOldLayoutChainRecords) {
  PlugAndRead(Layout::Old);
  struct Case {
    int slot;
    uint8_t keepLeft;
    int sevenSlots;
    std::array<int, 4> record;
  };
  const Case cases[] = {
      {4, 0, 0, {11, 0x04, 1, 0}},
      {5, 0, 0, {11, 0x05, 2, 0}},
      {6, 1, 0, {11, 0x16, 3, 0}},
      {6, 1, 1, {11, 0x16, 1, 0}},
  };
  for (const Case& c : cases) {
    {
      auto s = DeviceSettings_T402.Lock();
      s->FirePanelCheck = c.keepLeft;
      s->SevenFireSlots = c.sevenSlots;
    }
    EXPECT_TRUE(Choose(2, 6, u"fire_macro_setting_T402", u"result_fire_macro_value_T402", c.slot));
    EXPECT_EQ(StoreKey(2, 6), c.record) << "slot " << c.slot;
  }
}

TEST_F(KeyEditT402, ListCategoryWithoutASelectionKeepsTheRecord) {
  PlugAndRead();
  const auto before = StoreKey(0, 8);
  EXPECT_TRUE(Choose(0, 8, u"multimedia_setting_T402", u"", 0));
  EXPECT_EQ(StoreKey(0, 8), before);
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 8, [](DialogDriver& d) {
                d.Click(u"standard_mouse_keys_setting_T402");
                d.Select(u"result_standard_mouse_keys_value_T402", 2);
                d.Click(u"btn_cancel_T402");
              }) == false);
  EXPECT_EQ(StoreKey(0, 8), before);
}

TEST_F(KeyEditT402, TheProfileKeepsAPrimaryButton) {
  PlugAndRead();
  // Key 0 holds the only left button of profile 0.
  EXPECT_TRUE(Choose(0, 0, u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 1));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*183"});
  EXPECT_EQ(StoreKey(0, 0), (std::array<int, 4>{1, 1, 0, 0}));
  // The first mouse item (left button) is always allowed.
  warnings_.clear();
  EXPECT_TRUE(Choose(0, 0, u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 0));
  EXPECT_TRUE(warnings_.empty());
  // With another left button in the profile the change goes through.
  SetKey(0, 7, {1, 1, 0, 0});
  EXPECT_TRUE(Choose(0, 0, u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 1));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(StoreKey(0, 0), (std::array<int, 4>{1, 2, 0, 0}));
}

TEST_F(KeyEditT402, TheBuiltinMacroCountsAsPrimaryInTheSecondProfile) {
  PlugAndRead();
  // Choosing the built-in macro for the only left button of profile 1 is allowed.
  EXPECT_TRUE(Choose(1, 0, u"special_keys_setting_T402", u"result_special_keys_value_T402", 21));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(StoreKey(1, 0), (std::array<int, 4>{0x10, 0x01, 0x22, 0xFF}));
  // Now it holds the primary function of profile 1: another key may become anything.
  SetKey(1, 0, {0x10, 0x01, 0x22, 0xFF});
  SetKey(1, 1, {1, 1, 0, 0});
  EXPECT_TRUE(Choose(1, 1, u"special_keys_setting_T402", u"result_special_keys_value_T402", 0));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(StoreKey(1, 1), (std::array<int, 4>{0, 0, 0, 0}));
  // In profile 0 the built-in macro does not count.
  SetKey(0, 5, {0x10, 0x01, 0x22, 0xFF});
  EXPECT_TRUE(Choose(0, 0, u"special_keys_setting_T402", u"result_special_keys_value_T402", 0));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*183"});
}

TEST_F(KeyEditT402, KeyCaptureThroughTheInputHook) {
  PlugAndRead();
  const int hooksBefore = platform::inputhook::KeyboardHookCount();
  std::u16string shown;
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 9, [&](DialogDriver& d) {
    d.Click(u"user_defined_setting_T402");
    EXPECT_TRUE(d.Visible(u"result_key_value_T402"));
    EXPECT_TRUE(d.Visible(u"check_layout_T402"));
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), hooksBefore + 1);
    // Shift alone is not a key; holding it does not add a modifier either.
    platform::inputhook::FeedKey(in::WM_KEYDOWN, in::VK_LSHIFT);
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'A');
    platform::inputhook::FeedKey(in::WM_KEYUP, 'A');
    host_.AdvanceMs(300);
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'B');
    platform::inputhook::FeedKey(in::WM_KEYUP, 'B');
    EXPECT_EQ(d.Text(u"result_key_value_T402"), u"A+B");
    d.Click(u"ctrl_check_T402");
    d.Click(u"alt_check_T402");
    EXPECT_EQ(d.Text(u"result_key_value_T402"), u"Alt+Ctrl+A+B");
    d.Click(u"alt_check_T402");
    shown = d.Text(u"result_key_value_T402");
    d.Click(u"btn_ok_T402");
  }));
  EXPECT_EQ(shown, u"Ctrl+A+B");
  EXPECT_EQ(StoreKey(0, 9), (std::array<int, 4>{2, 0x01, 0x04, 0x05}));
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), hooksBefore);
}

TEST_F(KeyEditT402, KeyHookLivesOnlyWithTheKeyCategory) {
  PlugAndRead();
  const int hooksBefore = platform::inputhook::KeyboardHookCount();
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 9, [&](DialogDriver& d) {
    d.Click(u"user_defined_setting_T402");
    d.Click(u"win_check_T402");
    platform::inputhook::FeedKey(in::WM_KEYDOWN, in::VK_F1);
    EXPECT_EQ(d.Text(u"result_key_value_T402"), u"Win+F1");
    d.Click(u"web_setting_T402");
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), hooksBefore);
    EXPECT_FALSE(d.Visible(u"result_key_value_T402"));
    EXPECT_TRUE(d.Visible(u"result_web_value_T402"));
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'Q');
    d.Click(u"user_defined_setting_T402");
    d.Click(u"btn_reset_T402");  // applies like OK
  }));
  EXPECT_EQ(StoreKey(0, 9), (std::array<int, 4>{2, 0x08, 0x00, 0x3A}));
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), hooksBefore);
}

TEST_F(KeyEditT402, CurrentValueAndProfileOnlyOptions) {
  PlugAndRead();
  DeviceSettings_T402.Lock()->FireTabVisible = 0;
  for (int profile : {0, 1}) {
    DeviceSettings_T402.Lock()->KeyMode = profile;
    RunDialog<KeyEdit_T402>(host_, profile, 8, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(u"current_value"), u"*024");
      EXPECT_EQ(d.Visible(u"key_game_mode_element"), profile == 1);
      // The page's rapid-fire tab is hidden: profile 1 hides the option, profile 0 keeps the layout's.
      EXPECT_EQ(d.Visible(u"fire_macro_setting_T402"), profile == 0);
      d.Click(u"led_switch_setting_T402");
      EXPECT_FALSE(d.Visible(u"result_standard_mouse_keys_value_T402"));
      d.Click(u"btn_cancel_T402");
    });
  }
}

// The dialog opens on the button's current function: its category, its row, its panel; the LED
// switch shows its own panel with the effect each mode plays on the mouse now.
TEST_F(KeyEditT402, TheCurrentFunctionIsPreselected) {
  PlugAndRead();
  auto selected = [](DialogDriver& d, const std::u16string& name) {
    auto* option = dynamic_cast<uikit::COptionUI*>(d.Find(name));
    return option != nullptr && option->IsSelected();
  };
  SetKey(0, 5, {1, 0x10, 0, 0});  // a mouse button: row 3 of the standard list
  RunDialog<KeyEdit_T402>(host_, 0, 5, [&](DialogDriver& d) {
    EXPECT_TRUE(selected(d, u"standard_mouse_keys_setting_T402"));
    EXPECT_TRUE(d.Visible(u"result_standard_mouse_keys_value_T402"));
    EXPECT_EQ(dynamic_cast<uikit::CListUI*>(d.Find(u"result_standard_mouse_keys_value_T402"))->GetCurSel(), 3);
    EXPECT_FALSE(d.Visible(u"led_switch_modes_T402"));
    d.Click(u"btn_ok_T402");
  });
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 4>{1, 0x10, 0, 0}));  // OK keeps it

  SetKey(0, 5, {10, 1, 0, 0});  // the LED switch
  RunDialog<KeyEdit_T402>(host_, 0, 5, [&](DialogDriver& d) {
    EXPECT_TRUE(selected(d, u"led_switch_setting_T402"));
    EXPECT_TRUE(d.Visible(u"led_switch_modes_T402"));
    EXPECT_FALSE(d.Visible(u"result_standard_mouse_keys_value_T402"));
    // The factory modes {1, 5, 3, 0, 0x20, 0, 0, 0}: 0x20 is no effect of the list.
    const int expected[] = {1, 5, 3, 0, -1, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) {
      auto* combo = dynamic_cast<uikit::CComboUI*>(d.Find(u"result_led_switch_T402_" + std::u16string(1, u'0' + i)));
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->GetCurSel(), expected[i - 1]) << "mode " << i;
    }
    // Another category hides the LED panel again.
    d.Click(u"special_keys_setting_T402");
    EXPECT_FALSE(d.Visible(u"led_switch_modes_T402"));
    EXPECT_TRUE(d.Visible(u"result_special_keys_value_T402"));
    d.Click(u"btn_cancel_T402");
  });
}

TEST_F(KeyEditT402, LedSwitchWritesTheModeBytesAtOnce) {
  PlugAndRead();
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 11, [](DialogDriver& d) {
    d.Click(u"led_switch_setting_T402");
    for (int i = 1; i <= 8; ++i) {
      auto* combo = dynamic_cast<uikit::CComboUI*>(d.Find(u"result_led_switch_T402_" + std::u16string(1, u'0' + i)));
      ASSERT_NE(combo, nullptr);
      combo->SelectItem(i == 8 ? -1 : i, false);
    }
    d.Click(u"btn_ok_T402");
  }));
  EXPECT_EQ(StoreKey(0, 11), (std::array<int, 4>{10, 1, 0, 0}));
  EXPECT_EQ(mouse_->Bytes(1000, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0xFF}));
}

// ---- macros ----

TEST_F(KeyEditT402, MacroOnAnEmptyMouseGoesToTheStartOfTheMacroArea) {
  PlugAndRead();
  ASSERT_TRUE(DeviceMacroList_T402.Copy().empty());
  MacroFileList_T402.Set({Macro(u"Reload", {0x82, 0x15, 0x02, 0x15})});
  EXPECT_TRUE(Choose(0, 5, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 4>{0x10, 0x01, 0xE6, 0x00}));
  // Header (big-endian name) at 470, steps at 486.
  const std::vector<uint8_t> header = {0, 'R', 0, 'e', 0, 'l', 0, 'o', 0, 'a', 0, 'd', 0, 0, 0, 0};
  EXPECT_EQ(mouse_->Bytes(470, 16), header);
  EXPECT_EQ(mouse_->Bytes(486, 7), (std::vector<uint8_t>{0x82, 0x15, 0x02, 0x15, 0xFC, 0x00, 0x00}));
  ASSERT_TRUE(Dll().WriteProfileKey_T402(0, 5));
  EXPECT_EQ(MouseKey(0, 5), (std::array<int, 4>{0x10, 0x01, 0xE6, 0x00}));
}

TEST_F(KeyEditT402, FolderStyleMacroAndFileNodes) {
  PlugAndRead();
  MacroFolderPageFlag_T402 = 1;
  MacroFolderStore_T402.Set({{u"Guns.hex", {Macro(u"Spray", {0x04, 1, 1}), Macro(u"Burst", {0x04, 2, 2})}},
                             {u"Apps.hex", {Macro(u"Copy", {0x81, 0x01, 0x82, 0x06})}}});
  DeviceSettings_T402.Lock()->KeyMode = 0;
  // A file node chosen: nothing changes.
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 6, [](DialogDriver& d) {
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value_T402"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetCount(), 5);
    EXPECT_EQ(tree->GetNodeAt(0)->GetItemText(), u"Apps");
    EXPECT_EQ(tree->GetNodeAt(2)->GetItemText(), u"Guns");
    EXPECT_FALSE(tree->GetNodeAt(0)->IsExpanded());
    d.Click(u"base_macro_setting_T402");
    EXPECT_TRUE(d.Visible(u"result_marco_folder_value_T402"));
    tree->SelectItem(2);
    d.Click(u"btn_ok_T402");
  }));
  EXPECT_EQ(StoreKey(0, 6), (std::array<int, 4>{9, 1, 0, 0}));
  EXPECT_TRUE(DeviceMacroNames().empty());
  // The second macro under "Guns".
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 6, [](DialogDriver& d) {
    d.Click(u"base_macro_setting_T402");
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value_T402"));
    tree->SetItemExpand(true, tree->GetNodeAt(2));
    tree->SelectItem(4);
    d.Click(u"btn_ok_T402");
  }));
  EXPECT_EQ(DeviceMacroNames(), std::vector<std::u16string>{u"Burst"});
  EXPECT_EQ(StoreKey(0, 6), MacroKey(486));
}

// A file node shows its name without its last ".hex" in any letter case; the macro chosen comes
// from the file under whose node it stands, also when two files show alike.
TEST_F(KeyEditT402, AFolderMacroIsFoundInItsOwnFileWhateverItsNameShows) {
  PlugAndRead();
  MacroFolderPageFlag_T402 = 1;
  DeviceSettings_T402.Lock()->KeyMode = 0;
  struct Case {
    const char* what;
    MacroFolderStore files;
    int row;  // the macro's row with every file expanded
    std::u16string expected;
  };
  const Case cases[] = {
      {"\".HEX\" in capitals",
       {{u"Apps.hex", {Macro(u"Copy", {0x81, 0x01, 0x82, 0x06})}},
        {u"Guns.HEX", {Macro(u"Spray", {0x04, 1, 1}), Macro(u"Burst", {0x04, 2, 2})}}},
       4,
       u"Burst"},
      {"\"a.HEX\" beside \"a.hex\"",
       {{u"a.HEX", {Macro(u"Upper", {0x04, 1, 1})}}, {u"a.hex", {Macro(u"Lower", {0x04, 2, 2})}}},
       1,
       u"Upper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroFolderStore_T402.Set(c.files);
    EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 6, [&](DialogDriver& d) {
      d.Click(u"base_macro_setting_T402");
      auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value_T402"));
      ASSERT_NE(tree, nullptr);
      for (int i = 0; i < tree->GetCount(); ++i) {
        if (tree->GetNodeAt(i)->GetParentNode() == nullptr) tree->SetItemExpand(true, tree->GetNodeAt(i));
      }
      tree->SelectItem(c.row);
      d.Click(u"btn_ok_T402");
    }));
    EXPECT_EQ(DeviceMacroNames(), std::vector<std::u16string>{c.expected});
  }
}

TEST_F(KeyEditT402, ReleasingAMacroRepointsTheOtherMacroKeys) {
  PlugAndRead();
  const int a = AddDeviceMacro(u"A", {0x82, 0x04, 0x02, 0x04});  // 486, 22 bytes with its header
  const int b = AddDeviceMacro(u"B", {0x82, 0x05, 0x02, 0x05});
  const int c = AddDeviceMacro(u"C", {0x82, 0x06, 0x02, 0x06});
  SetKey(0, 3, MacroKey(a));
  SetKey(0, 4, MacroKey(b));
  SetKey(1, 9, MacroKey(c));
  mouse_->ClearLog();
  // Key 3 held A alone: A goes, B and C move down, their keys follow.
  EXPECT_TRUE(Choose(0, 3, u"standard_mouse_keys_setting_T402", u"result_standard_mouse_keys_value_T402", 2));
  EXPECT_EQ(StoreKey(0, 3), (std::array<int, 4>{1, 4, 0, 0}));
  EXPECT_EQ(DeviceMacroNames(), (std::vector<std::u16string>{u"B", u"C"}));
  EXPECT_EQ(StoreKey(0, 4), MacroKey(a));
  EXPECT_EQ(MouseKey(0, 4), MacroKey(a));
  EXPECT_EQ(StoreKey(1, 9), MacroKey(b));
  EXPECT_EQ(MouseKey(1, 9), MacroKey(b));
}

TEST_F(KeyEditT402, AMacroHeldByAnotherProfileStays) {
  PlugAndRead(Layout::Old);
  const int a = AddDeviceMacro(u"A", {0x82, 0x04});
  SetKey(0, 3, MacroKey(a));
  SetKey(2, 3, MacroKey(a));
  EXPECT_TRUE(Choose(0, 3, u"special_keys_setting_T402", u"result_special_keys_value_T402", 1));
  EXPECT_EQ(DeviceMacroNames(), std::vector<std::u16string>{u"A"});
  EXPECT_EQ(StoreKey(2, 3), MacroKey(a));
}

TEST_F(KeyEditT402, ReplacingAMacroPlacesTheNewOneBeforeTheOldOneGoes) {
  PlugAndRead();
  const int a = AddDeviceMacro(u"A", {0x82, 0x04, 0x02, 0x04});
  const int b = AddDeviceMacro(u"B", {0x82, 0x05, 0x02, 0x05});
  SetKey(0, 3, MacroKey(a));
  SetKey(0, 4, MacroKey(b));
  MacroFileList_T402.Set({Macro(u"C", {0x82, 0x06})});
  EXPECT_TRUE(Choose(0, 3, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  // C appended after B, then A deleted: B and C moved down by A's 22 bytes.
  EXPECT_EQ(DeviceMacroNames(), (std::vector<std::u16string>{u"B", u"C"}));
  const auto macros = DeviceMacroList_T402.Copy();
  EXPECT_EQ(StoreKey(0, 4), MacroKey(macros[0]->address));
  EXPECT_EQ(MouseKey(0, 4), MacroKey(macros[0]->address));
  EXPECT_EQ(StoreKey(0, 3), MacroKey(macros[1]->address));
  EXPECT_EQ(macros[1]->address, b);
}

TEST_F(KeyEditT402, AMacroThatDoesNotFitChangesNothing) {
  PlugAndRead();
  // 424 bytes of macro area: a macro of 380 steps leaves room for 28 more bytes (16 of header).
  std::vector<uint8_t> big;
  while (big.size() < 378) {
    big.push_back(0x82);
    big.push_back(0x04);
  }
  const int a = AddDeviceMacro(u"Big", big);
  SetKey(0, 3, MacroKey(a));
  const auto imageBefore = mouse_->MemoryImage();
  MacroFileList_T402.Set({Macro(u"Long", std::vector<uint8_t>(20, 0xA1))});
  EXPECT_TRUE(Choose(0, 3, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*080"});
  EXPECT_EQ(StoreKey(0, 3), MacroKey(a));
  EXPECT_EQ(DeviceMacroNames(), std::vector<std::u16string>{u"Big"});
  EXPECT_EQ(mouse_->MemoryImage(), imageBefore);
}

TEST_F(KeyEditT402, AMacroOnTheMouseIsReusedOnlyWithTheSameNameAndSteps) {
  PlugAndRead();
  const std::vector<uint8_t> steps = {0x82, 0x04, 0x02, 0x04};
  const int a = AddDeviceMacro(u"LongName", steps);
  SetKey(0, 4, MacroKey(a));
  // A ten-character name is kept as its first eight characters: the macro is found, not appended.
  MacroFileList_T402.Set({Macro(u"LongNameXY", steps)});
  EXPECT_TRUE(Choose(0, 3, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  EXPECT_EQ(DeviceMacroNames(), std::vector<std::u16string>{u"LongName"});
  EXPECT_EQ(StoreKey(0, 3), MacroKey(a));
  // The same name with edited steps replaces it, for every key that held it.
  MacroFileList_T402.Set({Macro(u"longname", {0x82, 0x07, 0x02, 0x07, 0x82, 0x08})});
  EXPECT_TRUE(Choose(0, 5, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  Dll().ReadMacros_T402();
  const auto macros = DeviceMacroList_T402.Copy();
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(macros[0]->name, u"longname");
  EXPECT_EQ(macros[0]->data, (std::vector<uint8_t>{0x82, 0x07, 0x02, 0x07, 0x82, 0x08, 0xFC, 0x00}));
  for (int key : {3, 4, 5}) {
    EXPECT_EQ(StoreKey(0, key), MacroKey(macros[0]->address)) << key;
  }
  EXPECT_EQ(MouseKey(0, 4), MacroKey(macros[0]->address));
}

TEST_F(KeyEditT402, ChoosingTheSameMacroAgainKeepsItInPlace) {
  PlugAndRead();
  const int a = AddDeviceMacro(u"A", {0x82, 0x04});
  AddDeviceMacro(u"B", {0x82, 0x05});
  SetKey(0, 3, MacroKey(a));
  MacroFileList_T402.Set({Macro(u"A", {0x82, 0x04})});
  const auto imageBefore = mouse_->MemoryImage();
  EXPECT_TRUE(Choose(0, 3, u"base_macro_setting_T402", u"result_marco_file_value_T402", 0));
  EXPECT_EQ(StoreKey(0, 3), MacroKey(a));
  EXPECT_EQ(mouse_->MemoryImage(), imageBefore);
}

TEST_F(KeyEditT402, AReadWhileTheDialogIsOpenDoesNotLoseTheEdit) {
  PlugAndRead();
  DeviceSettings_T402.Lock()->KeyMode = 0;
  EXPECT_TRUE(RunDialog<KeyEdit_T402>(host_, 0, 7, [&](DialogDriver& d) {
    d.Click(u"standard_mouse_keys_setting_T402");
    d.Select(u"result_standard_mouse_keys_value_T402", 2);
    // The page reads the mouse again: the store's lists are replaced.
    ReadAll(1);
    d.Click(u"btn_ok_T402");
  }));
  EXPECT_EQ(StoreKey(0, 7), (std::array<int, 4>{1, 4, 0, 0}));
}

// ---- macro placement against a library that loses the mouse while reading ----

// A T402 library stand-in whose macro list lives here: the header as the library gets it
// (big-endian), addresses packed from the start of the macro area. `cutReadAfterDelete`: after a
// deletion, the next reads stop after the first macro, as when the mouse goes away mid-read.
struct FakeMacroMemory {
  struct Entry {
    std::array<uint8_t, 16> header{};
    std::vector<uint8_t> data;
  };
  std::vector<Entry> macros;
  bool cutReadAfterDelete = false;
  // After an append, the next reads stop before the appended macro.
  bool cutReadAfterAppend = false;
  size_t readable = SIZE_MAX;

  static int Address(size_t index) {
    int at = 470;
    for (size_t i = 0; i < index; ++i) at += 16 + static_cast<int>(memory.macros[i].data.size());
    return at + 16;
  }
  static int Get(int i, unsigned char* header, unsigned char* data, int* address, int* size) {
    if (i < 0 || static_cast<size_t>(i) >= memory.macros.size() || static_cast<size_t>(i) >= memory.readable) {
      return -1;
    }
    const Entry& e = memory.macros[static_cast<size_t>(i)];
    std::copy(e.header.begin(), e.header.end(), header);
    std::copy(e.data.begin(), e.data.end(), data);
    *address = Address(static_cast<size_t>(i));
    *size = static_cast<int>(e.data.size());
    return 0;
  }
  static int Set(int i, const unsigned char* header, const unsigned char* data, int length) {
    if (i == -1) {
      Entry e;
      std::copy(header, header + 16, e.header.begin());
      e.data.assign(data, data + length);
      if (memory.cutReadAfterAppend) memory.readable = memory.macros.size();
      memory.macros.push_back(std::move(e));
      return 0;
    }
    if (i < 0 || static_cast<size_t>(i) >= memory.macros.size()) return -1;
    memory.macros.erase(memory.macros.begin() + i);
    if (memory.cutReadAfterDelete) memory.readable = 1;
    return 0;
  }
  static std::array<uint8_t, 16> BigEndianHeader(std::u16string_view name) {
    std::array<uint8_t, 16> h{};
    for (size_t k = 0; k < name.size() && k < 8; ++k) {
      h[2 * k] = static_cast<uint8_t>(name[k] >> 8);
      h[2 * k + 1] = static_cast<uint8_t>(name[k]);
    }
    return h;
  }

  static FakeMacroMemory memory;
};
FakeMacroMemory FakeMacroMemory::memory;

class MacroBookWithFakeLibrary : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FakeMacroMemory::memory = FakeMacroMemory{};
    std::recursive_mutex* mutex = &Dll().LibraryMutex(DeviceModel::T402);
    Dll().Device_Get_Macro_Data_T402.BindFunction(&FakeMacroMemory::Get, mutex);
    Dll().Device_Set_Macro_Data_T402.BindFunction(&FakeMacroMemory::Set, mutex);
  }
  void TearDown() override {
    Dll().ResolveFunctions_T402();
    UiTest::TearDown();
  }
};

TEST_F(MacroBookWithFakeLibrary, ReplacingASameNamedMacroWhoseListIsCutShortPointsTheKeyNowhere) {
  struct Case {
    bool cutRead;
    bool placed;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.cutRead);
    ResetStores();
    FakeMacroMemory::memory = FakeMacroMemory{};
    FakeMacroMemory::memory.macros = {{FakeMacroMemory::BigEndianHeader(u"A"), {0x82, 0x04, 0xFC, 0x00}},
                                      {FakeMacroMemory::BigEndianHeader(u"B"), {0x82, 0x05, 0xFC, 0x00}}};
    ASSERT_TRUE(Dll().ReadMacros_T402());
    ASSERT_EQ(DeviceMacroList_T402.Copy().size(), 2u);
    std::vector<keyedit::KeyRecord> keys;
    for (int k = 0; k < 12; ++k) keys.push_back(keyedit::KeyRecord{1, 4, 0, 0, k});
    {
      auto s = DeviceSettings_T402.Lock();
      s->NewLayout = 1;
      s->ProfileKeys0 = keys;
      s->ProfileKeys1 = keys;
    }
    FakeMacroMemory::memory.cutReadAfterDelete = c.cutRead;

    // "a" with other steps than the mouse's "A": appended as the third macro, then "A" deleted.
    keyedit::DeviceMacroBook book(DeviceModel::T402, keyedit::KeySlot{0, 3}, keys[3]);
    keyedit::KeyRecord placed;
    const auto result = book.PlaceMacro(*Macro(u"a", {0x82, 0x07}), &placed);
    ASSERT_EQ(result == keyedit::DeviceMacroBook::Placement::Placed, c.placed);
    if (c.placed) {
      // B moved to the start of the area, the new macro follows it.
      EXPECT_EQ(Bytes(placed), (std::array<int, 4>{16, 0x01, 0xFA, 0}));
    } else {
      EXPECT_EQ(result, keyedit::DeviceMacroBook::Placement::DeviceError);
    }
  }
}

// The mouse takes a macro, but its list read back stops before it: the macro is on the mouse with
// nothing pointing at it. It is taken off again, the button keeps its function, and the user hears
// of a device error, not that the macro does not fit.
TEST_F(MacroBookWithFakeLibrary, AnAppendedMacroTheListDoesNotShowIsTakenOffAndReportedAsADeviceError) {
  FakeMacroMemory::memory.macros = {{FakeMacroMemory::BigEndianHeader(u"A"), {0x82, 0x04, 0xFC, 0x00}}};
  ASSERT_TRUE(Dll().ReadMacros_T402());
  std::vector<keyedit::KeyRecord> keys;
  for (int k = 0; k < 12; ++k) keys.push_back(keyedit::KeyRecord{1, 4, 0, 0, k});
  keys[0] = keyedit::KeyRecord{1, 1, 0, 0, 0};  // the primary button
  {
    auto s = DeviceSettings_T402.Lock();
    s->NewLayout = 1;
    s->KeyMode = 0;
    s->ProfileKeys0 = keys;
    s->ProfileKeys1 = keys;
  }
  MacroFileList_T402.Set({Macro(u"new", {0x82, 0x09})});
  FakeMacroMemory::memory.cutReadAfterAppend = true;
  bool appliedOk = true;
  keyedit::KeyEdit_T402 dialog(nullptr, 0, 4);
  host_.SetModalHandler([&](uikit::CWindowWnd& w) {
    DialogDriver d(host_, dynamic_cast<keyedit::TModelKeyEdit&>(w));
    d.Click(u"base_macro_setting_T402");
    d.Select(u"result_marco_file_value_T402", 0);
    d.Click(u"btn_ok_T402");
  });
  EXPECT_TRUE(dialog.ShowKeyDialog([&](bool ok) { appliedOk = ok; }));
  host_.SetModalHandler(nullptr);
  EXPECT_FALSE(appliedOk);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*083"});
  ASSERT_EQ(FakeMacroMemory::memory.macros.size(), 1u);  // the orphan is gone
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T402, 0, 4)), (std::array<int, 4>{1, 4, 0, 0}));
  EXPECT_EQ(DeviceMacroList_T402.Copy().size(), 1u);
}

}  // namespace
}  // namespace keyedittest
