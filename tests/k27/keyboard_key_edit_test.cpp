// The keyboard's key dialog in scripted modal runs: key capture through the input hook chain, the
// modifier boxes, every kind of assignment, the combination and device macro slots, the FN variant,
// and the dialog's layout tables.

#include <set>

#include "app/keys/key_codes.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/language_text.h"
#include "app/stores/string_constants.h"
#include "k27_fixture.h"
#include "platform/inputhook.h"
#include "sim/k27/k27_layout.h"
#include "uikit/combo.h"
#include "uikit/list.h"

namespace k27test {
namespace {

namespace in = platform::input;
using pages::k27::CombinationEntry;
using pages::k27::KeyboardKeyRef;
using Combos = std::vector<CombinationEntry>;

const KeyboardKeyRef kF1Key{0, false, u"KB_01"};

class KeyEditTest : public KeyboardStoreTest {
 protected:
  uikit::CControlUI* In(keyedit::KeyEdit& dialog, const char* name) {
    return dialog.GetPaintManager().FindControl(U(name));
  }
  std::string Shown(keyedit::KeyEdit& dialog) { return A(In(dialog, "result_key_value")->GetText()); }
  // Sets key `name` of profile 0 to `text` / `code` as a combination in slot `slot`.
  void SetCombinationKey(const std::string& name, int slot, const std::u16string& text) {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    KeyData& key = *KeyMapProfile0.Lock()->at(U(name));
    key.type = kKeyTypeCombination;
    key.currentCode = 224 + slot;
    key.text = text;
  }
  // Runs the dialog on `key` choosing `macro` (an index into KeyboardMacroList).
  void ChooseMacro(const KeyboardKeyRef& key, int macro) {
    RunDialog(key, [&](keyedit::KeyEdit& d) {
      ClickIn(d, "marco_setting");
      dynamic_cast<uikit::CListUI*>(In(d, "result_marco_value"))->SelectItem(macro);
      ClickIn(d, "btn_ok");
    });
  }
  void ChooseKey(const KeyboardKeyRef& key, uint32_t vk) {
    RunDialog(key, [&](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      Press(vk);
      ClickIn(d, "btn_ok");
    });
  }
};

// ---- capture and confirmation of keys and combinations ----

struct CaptureCase {
  const char* what;
  std::function<void(KeyEditTest&, keyedit::KeyEdit&)> input;
  std::string shown;
  int pending;
  int type;
  int code;
  std::u16string text;
  Combos combos;
};

TEST_F(KeyEditTest, CapturedKeysAndModifiersBecomeTheKeysAssignment) {
  auto tick = [](const char* box) { return [box](KeyEditTest& t, keyedit::KeyEdit& d) { t.ClickIn(d, box); }; };
  using Input = std::function<void(KeyEditTest&, keyedit::KeyEdit&)>;
  auto then = [](std::vector<Input> steps) {
    return [steps](KeyEditTest& t, keyedit::KeyEdit& d) {
      for (const Input& s : steps) s(t, d);
    };
  };
  auto key = [](uint32_t vk, int gap = 50) {
    return [vk, gap](KeyEditTest& t, keyedit::KeyEdit&) { t.Press(vk, gap); };
  };
  const std::vector<CaptureCase> cases = {
      {"one key", key('A'), "A", 0, kKeyTypeKey, 0x04, u"A", {}},
      {"two keys within half a second",
       then({key('A', 100), key('B')}),
       "A+B",
       4,
       kKeyTypeCombination,
       224,
       u"A+B",
       {{u"A+B", 0x0405}}},
      {"two keys further apart", then({key('A', 600), key('B')}), "B", 0, kKeyTypeKey, 0x05, u"B", {}},
      {"a third key starts anew", then({key('A', 100), key('B', 100), key('C')}), "C", 0, kKeyTypeKey, 0x06, u"C", {}},
      {"modifier keys are not captured",
       then({key(in::VK_LSHIFT, 100), key(in::VK_RCONTROL, 100), key('A')}),
       "A",
       0,
       kKeyTypeKey,
       0x04,
       u"A",
       {}},
      {"Shift ticked",
       then({tick("shift_check"), key('A')}),
       "Shift+A",
       5,
       kKeyTypeCombination,
       224,
       u"Shift+A",
       {{u"Shift+A", 0x8204}}},
      // With Ctrl (Alt, Win) ticked the combination is stored too.
      {"Ctrl ticked",
       then({tick("ctrl_check"), key('A')}),
       "Ctrl+A",
       5,
       kKeyTypeCombination,
       224,
       u"Ctrl+A",
       {{u"Ctrl+A", 0x8104}}},
      {"Win ticked",
       then({tick("win_check"), key('A')}),
       "Win+A",
       5,
       kKeyTypeCombination,
       224,
       u"Win+A",
       {{u"Win+A", 0x8804}}},
      {"Alt and Shift ticked",
       then({tick("alt_check"), tick("shift_check"), key('A')}),
       "Shift+Alt+A",
       5,
       kKeyTypeCombination,
       224,
       u"Alt+Shift+A",
       {{u"Alt+Shift+A", 0x8604}}},
      {"Shift alone", tick("shift_check"), "Shift", 5, kKeyTypeCombination, 224, u"Shift", {{u"Shift", 0x8200}}},
      // A two-key code and a modifier: the modifier takes the second key.
      {"two keys, then Ctrl",
       then({key('A', 100), key('B'), tick("ctrl_check")}),
       "Ctrl+B",
       5,
       kKeyTypeCombination,
       224,
       u"Ctrl+B",
       {{u"Ctrl+B", 0x8105}}},
      {"Shift ticked, two keys",
       then({tick("shift_check"), key('A', 100), key('B')}),
       "Shift+B",
       5,
       kKeyTypeCombination,
       224,
       u"Shift+B",
       {{u"Shift+B", 0x8205}}},
      {"Ctrl ticked and cleared again",
       then({tick("ctrl_check"), key('A'), tick("ctrl_check")}),
       "A",
       5,
       kKeyTypeKey,
       0x04,
       u"A",
       {}},
      {"no key pressed", [](KeyEditTest&, keyedit::KeyEdit&) {}, "", 0, kKeyTypeKey, 0x3A, u"F1", {}},
      // A media key's code lies in the keyboard's macro slots: it takes the special function of
      // its name, never a plain key (Mute would be code 196, device macro 4).
      {"Mute", key(in::VK_VOLUME_MUTE), "Mute", 6, kKeyTypeSpecial, 164, u"Mute", {}},
      {"a key, then Mute within half a second",
       then({key('A', 100), key(in::VK_VOLUME_MUTE)}),
       "Mute",
       6,
       kKeyTypeSpecial,
       164,
       u"Mute",
       {}},
      {"Mute, then a key within half a second",
       then({key(in::VK_VOLUME_MUTE, 100), key('B')}),
       "B",
       0,
       kKeyTypeKey,
       0x05,
       u"B",
       {}},
      {"Mute while Ctrl is ticked is ignored",
       then({tick("ctrl_check"), key('A'), key(in::VK_VOLUME_MUTE)}),
       "Ctrl+A",
       5,
       kKeyTypeCombination,
       224,
       u"Ctrl+A",
       {{u"Ctrl+A", 0x8104}}},
      {"Mute, then Ctrl ticked",
       then({key(in::VK_VOLUME_MUTE), tick("ctrl_check")}),
       "Ctrl",
       5,
       kKeyTypeCombination,
       224,
       u"Ctrl",
       {{u"Ctrl", 0x8100}}},
      {"Mute, the macro category and back",
       then({key(in::VK_VOLUME_MUTE), tick("marco_setting"), tick("key_setting")}),
       "Mute",
       6,
       kKeyTypeSpecial,
       164,
       u"Mute",
       {}},
      // The generic Alt key's code (0xE2) lies in the combination slots and names no function.
      {"the generic Alt key is ignored", then({key('A'), key(in::VK_MENU)}), "A", 0, kKeyTypeKey, 0x04, u"A", {}},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::string shown;
    int pending = -2;
    EXPECT_TRUE(RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      c.input(*this, d);
      shown = Shown(d);
      pending = d.PendingKind();
      ClickIn(d, "btn_ok");
    }));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(pending, c.pending);
    const KeyData k = Key(0, "KB_01");
    EXPECT_EQ(k.type, c.type);
    EXPECT_EQ(k.currentCode, c.code);
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.macro, nullptr);
    EXPECT_EQ(Combinations(), c.combos);
    EXPECT_TRUE(warnings_.empty());
  }
}

// Every media and browser key the capture knows takes the special function of the same name
// that the dialog's special-function list offers.
TEST_F(KeyEditTest, EveryMediaKeyTakesTheSpecialFunctionOfItsName) {
  struct Media {
    uint32_t vk;
    int function;
    const char* name;
  };
  const Media cases[] = {
      {in::VK_MEDIA_NEXT_TRACK, 160, "Scan Next Track"},
      {in::VK_MEDIA_PREV_TRACK, 161, "Scan Previous Track"},
      {in::VK_MEDIA_STOP, 162, "Stop"},
      {in::VK_MEDIA_PLAY_PAUSE, 163, "Play/Pause "},
      {in::VK_VOLUME_MUTE, 164, "Mute"},
      {in::VK_VOLUME_UP, 167, "Volume Increment"},
      {in::VK_VOLUME_DOWN, 168, "Volume Decrement"},
      {in::VK_LAUNCH_MEDIA_SELECT, 173, "Media Select"},
      {in::VK_LAUNCH_MAIL, 174, "Mail"},
      {in::VK_BROWSER_SEARCH, 177, "WWW Search "},
      {in::VK_BROWSER_HOME, 178, "WWW Home"},
      {in::VK_BROWSER_BACK, 179, "WWW Back"},
      {in::VK_BROWSER_FORWARD, 180, "WWW Forward"},
      {in::VK_BROWSER_STOP, 181, "WWW Stop"},
      {in::VK_BROWSER_REFRESH, 182, "WWW Refresh"},
      {in::VK_BROWSER_FAVORITES, 183, "WWW Favorites"},
  };
  for (const Media& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(VirtualKeyToKeyCode(static_cast<int>(c.vk)), 192);  // as a plain key: a macro slot
    ChooseKey(kF1Key, c.vk);
    const KeyData k = Key(0, "KB_01");
    EXPECT_EQ(k.type, kKeyTypeSpecial);
    EXPECT_EQ(k.currentCode, c.function);
    EXPECT_EQ(A(k.text), c.name);
    EXPECT_EQ(A(GetMediaKeyName(c.function)), c.name);
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(KeyEditTest, TheHookListensOnlyWhileTheKeyCategoryIsChosen) {
  const int before = platform::inputhook::KeyboardHookCount();
  std::string shownAfterMacroCategory;
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    EXPECT_EQ(d.PendingKind(), -1);
    EXPECT_FALSE(In(d, "result_key_value")->IsVisible());
    ClickIn(d, "key_setting");
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), before + 1);
    EXPECT_TRUE(In(d, "result_key_value")->IsVisible());
    EXPECT_TRUE(In(d, "check_layout")->IsVisible());
    Press('A');
    ClickIn(d, "marco_setting");
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), before);
    EXPECT_FALSE(In(d, "check_layout")->IsVisible());
    EXPECT_TRUE(In(d, "result_marco_value")->IsVisible());
    Press('B');
    shownAfterMacroCategory = Shown(d);
    ClickIn(d, "key_setting");
    ClickIn(d, "btn_cancel");
  });
  EXPECT_EQ(shownAfterMacroCategory, "A");
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), before);
  // Cancelled: the key is as it was.
  EXPECT_EQ(Key(0, "KB_01").currentCode, 0x3A);
  // A key pressed after the dialog is gone reaches no dialog.
  Press('C');
}

TEST_F(KeyEditTest, OkWithoutACategoryChangesNothing) {
  SetCombinationKey("KB_03", 0, u"Ctrl+C");
  pages::k27::SetCombinations({{u"Ctrl+C", 0x8106}});
  EXPECT_TRUE(RunDialog(kF1Key, [&](keyedit::KeyEdit& d) { ClickIn(d, "btn_ok"); }));
  EXPECT_EQ(Key(0, "KB_01").currentCode, 0x3A);
  EXPECT_EQ(Key(0, "KB_03").currentCode, 224);
  EXPECT_EQ(Combinations(), (Combos{{u"Ctrl+C", 0x8106}}));
}

TEST_F(KeyEditTest, ANewCombinationTakesTheFirstSlotAndTheOthersFollowInMapOrder) {
  SetCombinationKey("KB_04", 0, u"Alt+D");
  SetCombinationKey("KB_03", 1, u"Ctrl+C");
  pages::k27::SetCombinations({{u"Alt+D", 0x8407}, {u"Ctrl+C", 0x8106}, {u"Unused", 0x8101}});
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "key_setting");
    ClickIn(d, "shift_check");
    Press('A');
    ClickIn(d, "btn_ok");
  });
  EXPECT_EQ(Key(0, "KB_01").currentCode, 224);
  EXPECT_EQ(Key(0, "KB_03").currentCode, 225);
  EXPECT_EQ(Key(0, "KB_04").currentCode, 226);
  EXPECT_EQ(Combinations(), (Combos{{u"Shift+A", 0x8204}, {u"Ctrl+C", 0x8106}, {u"Alt+D", 0x8407}}));

  // A plain key given to a combination key leaves the entries as they are until the next combination.
  ChooseKey({0, false, u"KB_03"}, 'Z');
  EXPECT_EQ(Key(0, "KB_03").currentCode, 0x1D);
  EXPECT_EQ(Key(0, "KB_04").currentCode, 226);
  EXPECT_EQ(Combinations().size(), 3u);
}

// A combination that finds no free slot is refused with "*080"; no key gets code 240.
TEST_F(KeyEditTest, ASeventeenthCombinationIsRefused) {
  Combos sixteen;
  for (int i = 0; i < 16; ++i) {
    const std::u16string text = u"Ctrl+" + GetKeyName(0x04 + i);
    SetCombinationKey(A(KeyboardKeyName(16 + i)), i, text);
    sixteen.push_back({text, 0x8100 | (0x04 + i)});
  }
  pages::k27::SetCombinations(sixteen);
  auto combine = [&](const KeyboardKeyRef& key, uint32_t vk) {
    RunDialog(key, [&](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      ClickIn(d, "alt_check");
      Press(vk);
      ClickIn(d, "btn_ok");
    });
  };
  combine(kF1Key, 'Z');
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*080"});
  EXPECT_EQ(Key(0, "KB_01").currentCode, 0x3A);
  EXPECT_EQ(Combinations(), sixteen);

  // A combination that one of the sixteen keys gives up for a new one fits.
  warnings_.clear();
  combine({0, false, u"KB_10"}, 'Z');
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(Key(0, "KB_10").text, u"Alt+Z");
  EXPECT_EQ(Key(0, "KB_10").currentCode, 224);
  std::set<int> codes;
  for (int i = 16; i < 32; ++i) codes.insert(Key(0, A(KeyboardKeyName(i))).currentCode);
  EXPECT_EQ(codes.size(), 16u);
  EXPECT_EQ(*codes.begin(), 224);
  EXPECT_EQ(*codes.rbegin(), 239);
}

// ---- macros, special functions, defaults ----

TEST_F(KeyEditTest, MacrosTakeDeviceSlotsThatFollowTheKeysUsingThem) {
  MacroList macros;
  for (int i = 0; i < 7; ++i) macros.push_back(MakeMacroItem(u"M" + GetKeyName(0x1E + i), {0x81, 0x04}));
  KeyboardMacroList.Set(macros);
  std::vector<std::string> listed;
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    auto* list = dynamic_cast<uikit::CListUI*>(In(d, "result_marco_value"));
    for (int i = 0; i < list->GetCount(); ++i) listed.push_back(A(list->GetItemAt(i)->GetText()));
    ClickIn(d, "btn_cancel");
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"M1", "M2", "M3", "M4", "M5", "M6", "M7"}));

  ChooseMacro({0, false, u"KB_01"}, 1);
  ChooseMacro({1, false, u"KB_02"}, 2);
  ChooseMacro({0, true, u"FN_1"}, 1);
  EXPECT_EQ(Key(0, "KB_01").type, kKeyTypeMacro);
  EXPECT_EQ(Key(0, "KB_01").currentCode, 192);
  EXPECT_EQ(Key(0, "KB_01").macro, macros[1]);
  EXPECT_EQ(Key(0, "KB_01").text, u"M2");
  EXPECT_EQ(Key(1, "KB_02").currentCode, 193);
  EXPECT_EQ(Key(0, "FN_1", true).currentCode, 192);
  EXPECT_EQ(KeyboardDeviceMacros.Copy(), (MacroList{macros[1], macros[2]}));

  // The slot of a macro no key holds any more is freed; the later macros move down.
  ChooseKey({0, false, u"KB_01"}, 'A');
  // FN_1 still holds M2, now after profile 1's M3 in map order.
  EXPECT_EQ(KeyboardDeviceMacros.Copy(), (MacroList{macros[2], macros[1]}));
  EXPECT_EQ(Key(1, "KB_02").currentCode, 192);
  EXPECT_EQ(Key(0, "FN_1", true).currentCode, 193);
  ChooseKey({0, true, u"FN_1"}, 'A');
  EXPECT_EQ(KeyboardDeviceMacros.Copy(), MacroList{macros[2]});
  EXPECT_EQ(Key(1, "KB_02").currentCode, 192);

  // Six macros in use: a seventh is refused, even for a key that holds one of the six.
  for (int i = 0; i < 6; ++i) ChooseMacro({0, false, KeyboardKeyName(10 + i)}, i);
  EXPECT_EQ(KeyboardDeviceMacros.Copy().size(), 6u);
  EXPECT_TRUE(warnings_.empty());
  const KeyData before = Key(0, "KB_0A");
  ChooseMacro({0, false, u"KB_0A"}, 6);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*080"});
  EXPECT_EQ(Key(0, "KB_0A").macro, before.macro);
  EXPECT_EQ(Key(0, "KB_0A").currentCode, before.currentCode);
  for (int i = 0; i < 104; ++i) EXPECT_LT(Key(0, A(KeyboardKeyName(i))).currentCode, 198);
}

TEST_F(KeyEditTest, SpecialFunctionsAndTheDefault) {
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "multimedia_setting");
    EXPECT_TRUE(In(d, "result_mulitmedia_value")->IsVisible());
    EXPECT_FALSE(In(d, "result_key_value")->IsVisible());
    dynamic_cast<uikit::CComboUI*>(In(d, "result_mulitmedia_value"))->SelectItem(3);
    ClickIn(d, "btn_ok");
  });
  EXPECT_EQ(Key(0, "KB_01").type, kKeyTypeSpecial);
  EXPECT_EQ(Key(0, "KB_01").currentCode, 163);
  EXPECT_EQ(Key(0, "KB_01").text, u"Play/Pause ");

  // Without a chosen function the key stays as it is.
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "multimedia_setting");
    ClickIn(d, "btn_ok");
  });
  EXPECT_EQ(Key(0, "KB_01").currentCode, 163);

  std::string current;
  EXPECT_TRUE(RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    current = A(In(d, "current_value")->GetText());
    ClickIn(d, "btn_reset");
  }));
  EXPECT_EQ(current, "Current: Play/Pause ");
  const KeyData k = Key(0, "KB_01");
  EXPECT_EQ(k.type, kKeyTypeKey);
  EXPECT_EQ(k.currentCode, 0x3A);
  EXPECT_EQ(k.text, u"F1");
}

TEST_F(KeyEditTest, TheCurrentValueNamesTheAssignment) {
  KeyData key;
  key.text = u"Burst";
  const std::pair<int, std::string> cases[] = {{kKeyTypeKey, "Current: Burst"},
                                               {kKeyTypeSpecial, "Current: Burst"},
                                               {kKeyTypeCombination, "Current: Burst"},
                                               {kKeyTypeMacro, "Current: Macro--Burst"},
                                               {3, ""}};
  key.currentCode = 192;
  key.macro = MakeMacroItem(u"Burst", {0x81, 0x04, 0x01, 0x04, 0x06});
  for (const auto& [type, text] : cases) {
    key.type = type;
    EXPECT_EQ(A(keyedit::KeyEdit::CurrentValueText(key)), text) << type;
  }
  // A macro key the keyboard reports with a plain key (after a reset) plays that key: it shows the
  // key, though the read kept its type.
  key.type = kKeyTypeMacro;
  key.currentCode = 0x08;
  key.text = u"E";
  EXPECT_EQ(A(keyedit::KeyEdit::CurrentValueText(key)), "Current: E");
}

// ---- the FN variant ----

TEST_F(KeyEditTest, TheFnVariantEditsTheChosenFnKeyOfTheShownProfile) {
  DeviceSettings_K27.Lock()->ProfileIndex = 1;
  std::vector<std::string> items;
  std::string first;
  std::string fourth;
  RunDialog({1, true, u"FN_1"}, [&](keyedit::KeyEdit& d) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(In(d, "FN_key_setting"));
    EXPECT_TRUE(combo->IsVisible());
    EXPECT_EQ(combo->GetCurSel(), 0);
    for (int i = 0; i < combo->GetCount(); ++i) items.push_back(A(combo->GetItemAt(i)->GetText()));
    first = A(In(d, "current_value")->GetText());
    combo->SelectItem(3, true);
    fourth = A(In(d, "current_value")->GetText());
    EXPECT_EQ(d.Key(), (KeyboardKeyRef{1, true, u"FN_4"}));
    ClickIn(d, "key_setting");
    Press(in::VK_F1);
    ClickIn(d, "btn_ok");
  });
  ASSERT_EQ(items.size(), FnKeyNames.size());
  EXPECT_EQ(items.front(), "Fn + F1");
  EXPECT_EQ(items.back(), "Fn + F12");
  // The FN keys' defaults are special functions, named as such.
  EXPECT_EQ(first, "Current: Scan Next Track");
  EXPECT_EQ(fourth, "Current: Play/Pause ");
  EXPECT_EQ(Key(1, "FN_4", true).currentCode, 0x3A);
  EXPECT_EQ(Key(0, "FN_4", true).currentCode, Key(0, "FN_4", true).defaultCode);
  EXPECT_EQ(Key(1, "FN_1", true).currentCode, Key(1, "FN_1", true).defaultCode);

  // The plain dialog shows no FN choice.
  bool shown = true;
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    shown = In(d, "FN_key_setting")->IsVisible();
    ClickIn(d, "btn_colse");
  });
  EXPECT_FALSE(shown);
}

// The dialog keeps the key's identity; a map that is filled again while it is open gets
// the assignment in its new record.
TEST_F(KeyEditTest, TheDialogFindsItsKeyAgainAfterTheMapsWereFilledAnew) {
  KeyDataPtr old;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    old = pages::k27::FindKey(kF1Key);
  }
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "key_setting");
    Press('Q');
    ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, sim::k27::kDefaultKeyCount));
    ClickIn(d, "btn_ok");
  });
  EXPECT_EQ(Key(0, "KB_01").currentCode, 0x14);
  EXPECT_EQ(old->currentCode, 0x3A);
  // A key that is gone from its map is not created by a confirmation.
  RunDialog({0, false, u"KB_FF"}, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "key_setting");
    Press('Q');
    ClickIn(d, "btn_ok");
  });
  EXPECT_EQ(KeyMapProfile0.Copy().count(u"KB_FF"), 0u);
}

// ---- the layout's tables ----

TEST_F(KeyEditTest, TheSpecialFunctionListIsTheWholeTableInCodeOrder) {
  std::vector<std::pair<std::u16string, std::u16string>> items;
  RunDialog(kF1Key, [&](keyedit::KeyEdit& d) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(In(d, "result_mulitmedia_value"));
    for (int i = 0; i < combo->GetCount(); ++i) {
      items.emplace_back(combo->GetItemAt(i)->GetText(), combo->GetItemAt(i)->GetUserData());
    }
    ClickIn(d, "btn_cancel");
  });
  ASSERT_EQ(items.size(), MediaKeyNames.size());
  for (size_t n = 0; n < MediaKeyNames.size(); ++n) {
    EXPECT_EQ(items[n].first, MediaKeyNames[n]) << n;
    EXPECT_EQ(items[n].second, U(std::to_string(160 + n))) << n;
  }
}

}  // namespace
}  // namespace k27test
