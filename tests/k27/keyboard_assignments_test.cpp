// What the keyboard page shows for a key against what the simulated keyboard plays for it, through
// the page's reads, writes, image import and reset: FN-layer combinations and macros that a read
// leaves as they were keep their own entries, the FN layer follows the keyboard after an import or
// the reset, and a key given a combination, a media key or a macro survives a reset, an import and
// a re-read showing and playing the same thing.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>

#include "app/keys/key_codes.h"
#include "app/stores/language_text.h"
#include "app/stores/string_constants.h"
#include "k27_fixture.h"
#include "platform/inputhook.h"
#include "sim/k27/k27_layout.h"
#include "tests/common/file_bytes.h"
#include "uikit/combo.h"
#include "uikit/list.h"

namespace k27test {
namespace {

namespace layout = sim::k27;
namespace in = platform::input;

constexpr size_t kFn1 = layout::kFnKeyOffset;  // FN_1's code in a profile table

using testfiles::ReadFile;

// The name of the keyboard's device macro `slot` (kept big-endian).
std::u16string SlotName(const std::vector<uint8_t>& memory, int slot) {
  std::u16string name;
  const size_t at = layout::MacroAddress(slot);
  for (size_t i = 0; i < layout::kMacroNameSize; i += 2) {
    const char16_t unit = static_cast<char16_t>(memory[at + i] << 8 | memory[at + i + 1]);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

std::vector<uint8_t> SlotData(const std::vector<uint8_t>& memory, int slot) {
  const auto from = memory.begin() + static_cast<long>(layout::MacroAddress(slot) + layout::kMacroNameSize);
  return std::vector<uint8_t>(from, from + static_cast<long>(layout::kMacroDataSize));
}

// A macro's data field as hex, without the zero padding after its last byte.
std::string StepsText(std::vector<uint8_t> data) {
  data.resize(layout::kMacroDataSize, 0);
  while (!data.empty() && data.back() == 0) data.pop_back();
  std::string text;
  for (uint8_t b : data) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    text += hex;
  }
  return text;
}

// The text the key dialog shows ("current_value") for what the keyboard plays at byte `at` of
// profile `profile`'s table, and for a macro its steps.
std::string Plays(const std::vector<uint8_t>& memory, int profile, size_t at) {
  const std::span<const uint8_t> table(memory.data() + layout::ProfileTableAddress(profile), layout::kProfileTableSize);
  const int code = table[at];
  std::u16string text = GetKeyName(code);
  if (text.empty()) text = GetComboKeyText(code, table);
  if (text.empty() && code >= 192 && code < 192 + layout::kMacroCount) {
    return A(LanguageText(u"*825") + u" " + LanguageText(u"*826") + u"--" + SlotName(memory, code - 192)) +
           StepsText(SlotData(memory, code - 192));
  }
  if (text.empty()) text = GetMediaKeyName(code);
  return A(LanguageText(u"*825") + u" " + text);
}

// What the page shows for a key: the key dialog's current value, and for a macro its steps.
std::string Shows(const KeyData& key) {
  std::string text = A(keyedit::KeyEdit::CurrentValueText(key));
  if (pages::k27::IsMacroKey(key)) text += StepsText(key.macro->data);
  return text;
}

class KeyboardAssignmentTest : public KeyboardPageTest {
 protected:
  // Every key of both profiles, FN layer included, whose shown assignment differs from what the
  // keyboard plays, as "profile key: shows ..., plays ...". The key grid's images of the shown
  // profile must agree with the keyboard's codes too.
  std::vector<std::string> Mismatches() {
    const std::vector<uint8_t> memory = keyboard_->Memory();
    std::vector<std::string> out;
    auto check = [&](int profile, bool fn, const std::u16string& name, size_t at) {
      const KeyData key = Key(profile, A(name), fn);
      const std::string shows = Shows(key);
      const std::string plays = Plays(memory, profile, at);
      if (shows != plays) {
        out.push_back(std::to_string(profile) + " " + A(name) + ": shows \"" + shows + "\", plays \"" + plays + "\"");
      }
    };
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < layout::kDefaultKeyCount; ++i) check(p, false, KeyboardKeyName(i), static_cast<size_t>(i));
      for (int j = 0; j < layout::kFnKeyCount; ++j) {
        check(p, true, std::u16string(FnKeyNames[static_cast<size_t>(j)]), kFn1 + static_cast<size_t>(j));
      }
    }
    const int shown = page_->ShownProfile();
    for (int i = 0; i < layout::kDefaultKeyCount; ++i) {
      const uint8_t code = memory[layout::ProfileTableAddress(shown) + static_cast<size_t>(i)];
      const bool changed = code != layout::kDefaultKeyCodes[i];
      const std::string expected = code == 0x2C
                                       ? (changed ? "Image\\key_change_Spacebar.png" : "Image\\key_normal_Spacebar.png")
                                       : (changed ? "Image\\key_change.png" : "Image\\key_normal.png");
      if (Image(i) != expected) out.push_back("image of " + A(KeyboardKeyName(i)) + ": " + Image(i));
    }
    return out;
  }

  // Runs the key dialog of a key of the shown profile (a main key, or FN key `fn` from 1 to 12
  // through the FN button) with `script`.
  void Assign(const std::string& key, const std::function<void(keyedit::KeyEdit&)>& script) {
    dialogScript_ = script;
    Click(key);
    dialogScript_ = nullptr;
  }
  void AssignFn(int fn, const std::function<void(keyedit::KeyEdit&)>& script) {
    dialogScript_ = [&](keyedit::KeyEdit& d) {
      dynamic_cast<uikit::CComboUI*>(d.GetPaintManager().FindControl(u"FN_key_setting"))->SelectItem(fn - 1, true);
      script(d);
    };
    Click("FN_Setting");
    dialogScript_ = nullptr;
  }
  // Dialog scripts: a key with the Ctrl box, two keys, a captured key, a macro of the list.
  std::function<void(keyedit::KeyEdit&)> CtrlKey(uint32_t vk) {
    return [this, vk](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      ClickIn(d, "ctrl_check");
      Press(vk);
      ClickIn(d, "btn_ok");
    };
  }
  std::function<void(keyedit::KeyEdit&)> TwoKeys(uint32_t first, uint32_t second) {
    return [this, first, second](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      Press(first, 100);
      Press(second, 600);
      ClickIn(d, "btn_ok");
    };
  }
  std::function<void(keyedit::KeyEdit&)> Captured(uint32_t vk) {
    return [this, vk](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      Press(vk, 600);
      ClickIn(d, "btn_ok");
    };
  }
  std::function<void(keyedit::KeyEdit&)> Macro(int index) {
    return [this, index](keyedit::KeyEdit& d) {
      ClickIn(d, "marco_setting");
      dynamic_cast<uikit::CListUI*>(d.GetPaintManager().FindControl(u"result_marco_value"))->SelectItem(index);
      ClickIn(d, "btn_ok");
    };
  }
  void Reset() {
    Click("reset_data_K27");
    ASSERT_EQ(RunTasks(), 1);
  }
  void Import(const fs::path& file) {
    fileAnswer_ = U(file.string());
    Click("import_data_K27");
    ASSERT_EQ(RunTasks(), 1);
  }
  void Export(const fs::path& file) {
    fileAnswer_ = U(file.string());
    Click("save_data_K27");
    ASSERT_EQ(RunTasks(), 1);
  }
};

// A read leaves an FN key that the keyboard reports at its default code as it was. Its
// combination keeps its own entry: the keyboard's entry at the old slot is another key's now.
TEST_F(KeyboardAssignmentTest, AnFnCombinationTheReadKeepsPlaysWhatThePageShows) {
  OpenConnected();
  AssignFn(1, CtrlKey('A'));
  ASSERT_TRUE(WriteOnJobThread());
  const size_t table0 = layout::ProfileTableAddress(0);
  ASSERT_EQ(keyboard_->Byte(table0 + kFn1), 224);
  ASSERT_EQ(keyboard_->Byte(table0 + layout::kComboOffset), 0x81);

  // Another program puts FN_1 back to its default and gives KB_05 Alt+B in entry 0.
  keyboard_->SetByte(table0 + kFn1, layout::kFirstFnDefaultCode);
  keyboard_->SetByte(table0 + 5, 224);
  keyboard_->SetByte(table0 + layout::kComboOffset, 0x84);
  keyboard_->SetByte(table0 + layout::kComboOffset + 1, 0x05);
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Key(0, "FN_1", true).text, u"Ctrl+A");
  EXPECT_EQ(Key(0, "KB_05").text, u"Alt+B");
  EXPECT_EQ(Combinations(), (std::vector<pages::k27::CombinationEntry>{{u"Alt+B", 0x8405}, {u"Ctrl+A", 0x8104}}));

  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  EXPECT_EQ(keyboard_->Byte(table0 + kFn1), 225);
  EXPECT_EQ(keyboard_->Byte(table0 + layout::kComboOffset + 2), 0x81);
  EXPECT_EQ(keyboard_->Byte(table0 + layout::kComboOffset + 3), 0x04);
}

// The same for a macro: the slot the FN key's code names holds another macro after the read, so
// the slots are given out again and the FN key plays its own macro.
TEST_F(KeyboardAssignmentTest, AnFnMacroTheReadKeepsPlaysItsOwnMacro) {
  OpenConnected();
  KeyboardMacroList.Set({MakeMacroItem(u"Burst", {0x05, 0x00, 0x81, 0x04, 0x01, 0x04, 0x06})});
  AssignFn(1, Macro(0));
  ASSERT_TRUE(WriteOnJobThread());
  const size_t table0 = layout::ProfileTableAddress(0);
  ASSERT_EQ(keyboard_->Byte(table0 + kFn1), 192);

  // Another program puts FN_1 back to its default and gives KB_05 its macro "Other" in slot 0.
  keyboard_->SetByte(table0 + kFn1, layout::kFirstFnDefaultCode);
  keyboard_->SetByte(table0 + 5, 192);
  const std::u16string other = u"Other";
  for (size_t i = 0; i < layout::kMacroStride; ++i) keyboard_->SetByte(layout::MacroAddress(0) + i, 0);
  for (size_t i = 0; i < other.size(); ++i) keyboard_->SetByte(layout::MacroAddress(0) + 2 * i + 1, other[i] & 0xFF);
  const std::vector<uint8_t> steps = {0x05, 0x01, 0x81, 0x05, 0x01, 0x05, 0x06};
  for (size_t i = 0; i < steps.size(); ++i) keyboard_->SetByte(layout::MacroAddress(0) + 32 + i, steps[i]);
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Key(0, "KB_05").text, u"Other");
  EXPECT_EQ(Key(0, "FN_1", true).macro->name, u"Burst");

  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  EXPECT_EQ(SlotName(keyboard_->Memory(), 0), u"Other");
  EXPECT_EQ(SlotName(keyboard_->Memory(), 1), u"Burst");
  EXPECT_EQ(keyboard_->Byte(table0 + kFn1), 193);
}

// After the reset or an image import the store follows the keyboard for every key: an FN key the
// keyboard reports at its default takes its default, and the next write does not send the old
// assignment back.
TEST_F(KeyboardAssignmentTest, AfterAResetOrAnImportTheFnLayerFollowsTheKeyboard) {
  for (const char* how : {"reset", "import"}) {
    SCOPED_TRACE(how);
    TearDown();
    SetUp();
    // The image imported: the keyboard's defaults, but F1 of profile 1 gives A.
    const fs::path image = testDir_ / "image.bin";
    {
      std::vector<uint8_t> bytes = sim::K27Device::DefaultImage();
      bytes[layout::ProfileTableAddress(1) + 1] = 0x04;
      std::ofstream out(image, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    OpenConnected();
    KeyboardMacroList.Set({MakeMacroItem(u"Burst", {0x05, 0x00, 0x81, 0x04, 0x01, 0x04, 0x06})});
    AssignFn(1, CtrlKey('A'));
    AssignFn(2, Captured(in::VK_VOLUME_MUTE));
    AssignFn(3, Macro(0));
    Select("profile1");
    AssignFn(4, TwoKeys('A', 'B'));
    ASSERT_TRUE(WriteOnJobThread());
    const size_t table0 = layout::ProfileTableAddress(0);
    const size_t table1 = layout::ProfileTableAddress(1);
    // The newest combination takes slot 0.
    ASSERT_EQ(keyboard_->Byte(table1 + kFn1 + 3), 224);
    ASSERT_EQ(keyboard_->Byte(table0 + kFn1), 225);
    ASSERT_EQ(keyboard_->Byte(table0 + kFn1 + 1), 164);
    ASSERT_EQ(keyboard_->Byte(table0 + kFn1 + 2), 192);
    EXPECT_EQ(Mismatches(), std::vector<std::string>{});

    if (std::string(how) == "reset") {
      Reset();
    } else {
      Import(image);
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Mismatches(), std::vector<std::string>{});
    for (int p = 0; p < 2; ++p) {
      for (int j = 0; j < layout::kFnKeyCount; ++j) {
        const KeyData fn = Key(p, A(std::u16string(FnKeyNames[static_cast<size_t>(j)])), true);
        EXPECT_EQ(fn.currentCode, layout::kFirstFnDefaultCode + j) << p << " " << j;
        EXPECT_EQ(fn.type, kKeyTypeKey) << p << " " << j;
        EXPECT_EQ(fn.macro, nullptr) << p << " " << j;
      }
    }
    EXPECT_TRUE(Combinations().empty());

    // The next write sends the keyboard's own FN layer and no combination entry.
    ASSERT_TRUE(WriteOnJobThread());
    const std::vector<uint8_t> memory = keyboard_->Memory();
    for (int p = 0; p < 2; ++p) {
      const size_t table = layout::ProfileTableAddress(p);
      for (int j = 0; j < layout::kFnKeyCount; ++j) {
        EXPECT_EQ(memory[table + kFn1 + static_cast<size_t>(j)], layout::kFirstFnDefaultCode + j) << p << " " << j;
      }
      for (size_t b = 0; b < 32; ++b) EXPECT_EQ(memory[table + layout::kComboOffset + b], 0) << p << " " << b;
    }
    EXPECT_EQ(memory[table1 + 1], std::string(how) == "reset" ? layout::kDefaultKeyCodes[1] : 0x04);
    EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  }
}

// The whole way: keys given a combination, a two-key code, a media key and a macro, in the main
// keys and the FN layer of both profiles, written, exported, reset, imported and read again. After
// every step each key shows what the keyboard plays, and the write after the re-read puts back
// the configuration that was exported.
TEST_F(KeyboardAssignmentTest, AssignmentsShowWhatTheKeyboardPlaysThroughResetImportAndReRead) {
  OpenConnected();
  KeyboardMacroList.Set({MakeMacroItem(u"Burst", {0x05, 0x02, 0x81, 0x04, 0x04, 0x00, 0x64, 0x01, 0x04, 0x06}),
                         MakeMacroItem(u"Hold", {0x07, 0x05, 0xFF, 0x81, 0x05, 0x01, 0x05, 0x06})});
  AssignFn(1, TwoKeys('A', 'B'));
  AssignFn(2, Captured(in::VK_VOLUME_MUTE));
  AssignFn(3, Macro(1));
  Assign("KB_05", CtrlKey('A'));
  Assign("KB_06", Captured(in::VK_VOLUME_MUTE));
  Assign("KB_07", Macro(0));
  Select("profile1");
  Assign("KB_08", Captured(in::VK_VOLUME_UP));
  Assign("KB_09", CtrlKey('C'));
  Assign("KB_0A", Macro(1));
  AssignFn(5, CtrlKey('A'));
  EXPECT_TRUE(warnings_.empty());

  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  const size_t table0 = layout::ProfileTableAddress(0);
  const size_t table1 = layout::ProfileTableAddress(1);
  EXPECT_EQ(keyboard_->Byte(table0 + 6), 164);  // Mute, not device macro 4 (196)
  EXPECT_EQ(keyboard_->Byte(table1 + 8), 167);  // Volume Increment
  const fs::path exported = testDir_ / "assigned.bin";
  Export(exported);
  const std::vector<uint8_t> assigned = ReadFile(exported);
  ASSERT_EQ(assigned, keyboard_->Memory());

  Reset();
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  EXPECT_EQ(Key(0, "KB_05").text, u"F5");
  // The dialog of the former macro key shows the key it plays.
  std::string current;
  Select("profile0");
  Assign("KB_07", [&](keyedit::KeyEdit& d) {
    current = A(d.GetPaintManager().FindControl(u"current_value")->GetText());
    ClickIn(d, "btn_cancel");
  });
  EXPECT_EQ(current, "Current: F7");
  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});

  Import(exported);
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  EXPECT_EQ(Key(0, "KB_05").text, u"Ctrl+A");
  EXPECT_EQ(Key(0, "KB_06").text, u"Mute");
  EXPECT_EQ(Key(0, "KB_07").macro->name, u"Burst");
  EXPECT_EQ(Key(0, "FN_1", true).text, u"A+B");
  EXPECT_EQ(Key(0, "FN_3", true).macro->name, u"Hold");
  EXPECT_EQ(Key(1, "KB_08").text, u"Volume Increment");
  EXPECT_EQ(Key(1, "FN_5", true).text, u"Ctrl+A");

  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  // The keyboard holds what was exported: tables, lighting, macros.
  EXPECT_EQ(keyboard_->Memory(), assigned);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace k27test
