// What the T417 and T530 dialogs do differently from the T402 one: their built-in macro
// assignment, their rapid-fire slot codes, and the key table each profile uses. Non-macro
// functions touch only the stores, so these runs need no mouse.

#include <gtest/gtest.h>

#include "app/stores/language_text.h"
#include "dialog_helpers.h"
#include "keyedit/key_edit.h"
#include "keyedit_fixture.h"

namespace keyedittest {
namespace {

using keyedit::KeyRecord;

std::vector<KeyRecord> Table(std::array<int, 4> first) {
  std::vector<KeyRecord> keys;
  for (int k = 0; k < 12; ++k) keys.push_back(KeyRecord{0, 0, 0, 0, k});
  keys[0] = KeyRecord{static_cast<uint8_t>(first[0]), static_cast<uint8_t>(first[1]), static_cast<uint8_t>(first[2]),
                      static_cast<uint8_t>(first[3]), 0};
  return keys;
}

template <class Dialog>
bool Choose(uikit::HeadlessHost& host, int profile, int key, const std::u16string& option, const std::u16string& list,
            int item) {
  return RunDialog<Dialog>(host, profile, key, [&](DialogDriver& d) {
    d.Click(option);
    d.Select(list, item);
    d.Click(d.Find(u"btn_ok_T417") != nullptr ? u"btn_ok_T417" : u"btn_ok_T530");
  });
}

class KeyEditModels : public UiTest {};

TEST_F(KeyEditModels, T417BuiltinMacroAndGroupedFireSlots) {
  {
    auto s = DeviceSettings_T417.Lock();
    s->KeyMode = 1;
    s->ProfileKeys0 = Table({1, 1, 0, 0});
    s->ProfileKeys1 = Table({1, 1, 0, 0});
    s->ProfileKeys2 = Table({1, 1, 0, 0});
    s->SpecialFunctionValue = 3;
    s->FireTabVisible = 1;
  }
  // The only left button of profile 1 may take the built-in macro.
  EXPECT_TRUE(
      Choose<keyedit::KeyEdit_T417>(host_, 1, 0, u"special_keys_setting_T417", u"result_special_keys_value_T417", 21));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T417, 1, 0)), (std::array<int, 4>{0x10, 0x06, 0xA0, 0xFF}));

  struct Case {
    int slot;
    int seven;
    std::array<int, 4> record;
  };
  for (const Case& c : {Case{5, 0, {11, 0x15, 2, 3}}, Case{6, 0, {11, 0x16, 3, 3}}, Case{6, 1, {11, 0x16, 1, 3}}}) {
    DeviceSettings_T417.Lock()->SevenFireSlots = c.seven;
    EXPECT_TRUE(Choose<keyedit::KeyEdit_T417>(host_, 1, 4, u"fire_macro_setting_T417", u"result_fire_macro_value_T417",
                                              c.slot));
    EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T417, 1, 4)), c.record) << c.slot;
    // The dialog opened again on that button names its function: slot 6 is the 7.62 mm preset.
    std::u16string current;
    RunDialog<keyedit::KeyEdit_T417>(host_, 1, 4, [&](DialogDriver& d) {
      current = d.Text(u"current_value");
      d.Click(u"btn_cancel_T417");
    });
    EXPECT_FALSE(current.empty()) << c.slot;
    EXPECT_EQ(current, LanguageText(c.slot == 6 ? u"*106" : u"*105")) << c.slot;
  }
}

TEST_F(KeyEditModels, T530BuiltinMacroAndItsTwoTables) {
  {
    auto s = DeviceSettings_T530.Lock();
    s->KeyMode = 2;  // every profile but the first uses the second table
    s->ProfileKeys0 = Table({1, 1, 0, 0});
    s->ProfileKeys1 = Table({1, 2, 0, 0});
    s->FirePanelCheck = 0;
  }
  // Profile 2 edits table 1, which has no left button: only the first mouse item is allowed.
  EXPECT_TRUE(
      Choose<keyedit::KeyEdit_T530>(host_, 2, 5, u"fire_macro_setting_T530", u"result_fire_macro_value_T530", 6));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*183"});
  EXPECT_TRUE(Choose<keyedit::KeyEdit_T530>(host_, 2, 0, u"standard_mouse_keys_setting_T530",
                                            u"result_standard_mouse_keys_value_T530", 0));
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T530, 1, 0)), (std::array<int, 4>{1, 1, 0, 0}));
  EXPECT_TRUE(
      Choose<keyedit::KeyEdit_T530>(host_, 2, 5, u"fire_macro_setting_T530", u"result_fire_macro_value_T530", 6));
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T530, 1, 5)), (std::array<int, 4>{11, 6, 1, 0}));

  DeviceSettings_T530.Lock()->KeyMode = 1;
  DeviceSettings_T530.Lock()->ProfileKeys1 = Table({1, 2, 0, 0});
  EXPECT_TRUE(
      Choose<keyedit::KeyEdit_T530>(host_, 1, 0, u"special_keys_setting_T530", u"result_special_keys_value_T530", 21));
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T530, 1, 0)), (std::array<int, 4>{0x10, 0x01, 0x30, 0xFF}));
}

TEST_F(KeyEditModels, RunKeyDialogFillsThePagesCopy) {
  {
    auto s = DeviceSettings_T417.Lock();
    s->KeyMode = 0;
    s->ProfileKeys0 = Table({1, 1, 0, 0});
    s->ProfileKeys1 = Table({1, 1, 0, 0});
    s->ProfileKeys2 = Table({1, 1, 0, 0});
  }
  const ProfileKeyRecord_T402 copy{1, 1, 0, 0, 3};
  host_.SetModalHandler([&](uikit::CWindowWnd& w) {
    DialogDriver d(host_, dynamic_cast<keyedit::TModelKeyEdit&>(w));
    d.Click(u"multimedia_setting_T417");
    d.Select(u"result_multimedia_value_T417", 3);
    d.Click(u"btn_ok_T417");
  });
  // The button of profile 2, although the mouse shows profile 0.
  std::vector<ProfileKeyRecord_T402> results;
  EXPECT_TRUE(keyedit::RunKeyDialog(DeviceModel::T417, nullptr, 2, copy,
                                    [&](const ProfileKeyRecord_T402& r) { results.push_back(r); }));
  host_.SetModalHandler(nullptr);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Bytes(results[0]), (std::array<int, 4>{3, 0, 0xCD, 0}));
  EXPECT_EQ(results[0].KeyIndex, 3);
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T417, 2, 3)), (std::array<int, 4>{3, 0, 0xCD, 0}));
  EXPECT_EQ(Bytes(*keyedit::LoadKeyRecord(DeviceModel::T417, 0, 3)), (std::array<int, 4>{0, 0, 0, 0}));

  // A cancelled dialog reports nothing.
  host_.SetModalHandler([&](uikit::CWindowWnd& w) {
    DialogDriver d(host_, dynamic_cast<keyedit::TModelKeyEdit&>(w));
    d.Click(u"btn_cancel_T417");
  });
  EXPECT_FALSE(keyedit::RunKeyDialog(DeviceModel::T417, nullptr, 2, copy,
                                     [&](const ProfileKeyRecord_T402& r) { results.push_back(r); }));
  host_.SetModalHandler(nullptr);
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace keyedittest
