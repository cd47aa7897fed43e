// Keyboard device operations against fake library exports: the profile table's exact bytes both
// ways, the device macro slots, the lighting blocks and honest results.

#include <gtest/gtest.h>

#include <cstring>

#include "app/binding/dll_function_manager.h"
#include "app/keys/key_data.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app_test_support.h"
#include "fake_calls.h"

namespace {

using apptest::Bytes;

// The keyboard the fakes answer for.
struct FakeKeyboard {
  // The profile table as the device hands it over: key codes in bytes 0 to 151, sixteen two-byte
  // combinations from 152, and the FN keys from 184.
  std::array<uint8_t, 216> table{};
  // Indexed directly by GetMacro, so a test may ask only for slots 0 to 5.
  std::array<std::u16string, 6> macroNames;
  std::array<uint8_t, 4> led{};
};
// A global because the exports are bound as plain function pointers and carry no context. SetUp
// resets it, so no test sees another's keyboard.
FakeKeyboard g_kb;

int GetProfile(int profile, unsigned char* table) {
  // The call is logged even when it fails, and a failing call returns before it touches the table.
  if (fake::Record("Device_GetProFileData", profile, table) != 0) return -1;
  std::memcpy(table, g_kb.table.data(), 216);
  return 0;
}

int GetMacro(int index, unsigned char* name, unsigned char* data) {
  if (fake::Record("Device_GetMarcoData", index, name, data) != 0) return -1;
  const std::u16string& text = g_kb.macroNames[static_cast<size_t>(index)];
  // Copies at most 16 UTF-16 units, or 32 bytes, and adds no terminator. The rest of the name
  // buffer keeps what the caller put there.
  std::memcpy(name, text.data(), std::min<size_t>(text.size(), 16) * 2);  // host order
  // Marks the data with its slot, so slot 3 gives 0x83 and a test can tell which macro it
  // received.
  data[0] = static_cast<unsigned char>(0x80 + index);
  return 0;
}

std::vector<std::vector<uint8_t>> g_writtenNames;
std::vector<std::vector<uint8_t>> g_writtenData;
// Captures the buffers before the answer is chosen, so a write told to fail is recorded as well.
// The caller must pass 32 name bytes and 144 data bytes, since the full lengths are copied.
int WriteMacro(int index, const unsigned char* name, const unsigned char* data) {
  g_writtenNames.emplace_back(name, name + 32);
  g_writtenData.emplace_back(data, data + 144);
  return fake::Record("Device_WriteMarcoData", index, name, data);
}

std::vector<uint8_t> g_writtenTable;
// Keeps only the last table written; the copy is needed because the pointer need not stay valid
// after the call.
int WriteProfile(int profile, const unsigned char* table) {
  g_writtenTable.assign(table, table + 216);
  return fake::Record("Device_WriteProFileData", profile, table);
}

int GetLed(int profile, unsigned char* a, unsigned char* b, unsigned char* c, unsigned char* d) {
  // Scribbles over the outputs before failing, as a broken transfer might.
  *a = *b = *c = *d = 0xEE;
  // The 0xEE bytes are already in the outputs here, so a caller that stores them without checking
  // the answer is caught.
  if (fake::Record("Device_GetLedData", profile, a, b, c, d) != 0) return -1;
  *a = g_kb.led[0];
  *b = g_kb.led[1];
  *c = g_kb.led[2];
  *d = g_kb.led[3];
  return 0;
}

// Binds the fakes to a manager of its own and empties the logs and captures before each test. The
// tests then call the manager and compare the shared stores with what the fakes received.
class K27OperationsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fake::Reset();
    g_kb = {};
    g_writtenNames.clear();
    g_writtenData.clear();
    g_writtenTable.clear();
    // All these exports are bound with the one mutex of the K27 library, the lock that belongs to
    // that model.
    std::recursive_mutex* mutex = &m_.LibraryMutex(DeviceModel::K27);
    m_.Device_GetProFileData.BindFunction(&GetProfile, mutex);
    m_.Device_GetMarcoData.BindFunction(&GetMacro, mutex);
    m_.Device_WriteMarcoData.BindFunction(&WriteMacro, mutex);
    m_.Device_WriteProFileData.BindFunction(&WriteProfile, mutex);
    m_.Device_GetLedData.BindFunction(&GetLed, mutex);
    // The argument types are spelled out because only a concrete instance of the template has an
    // address to bind.
    m_.Device_WriteLedData.BindFunction(
        &fake::Logged<"Device_WriteLedData", int, unsigned char, unsigned char, unsigned char, unsigned char>, mutex);
  }

  // Makes a new record for each call with the current code equal to the default one. Tests that
  // need a remapped key change currentCode afterwards.
  static KeyDataPtr Key(int code, int type = 0, std::u16string text = u"") {
    auto key = std::make_shared<KeyData>();
    key->defaultCode = code;
    key->currentCode = code;
    key->type = type;
    key->text = std::move(text);
    return key;
  }

  // The folder does not exist and no library is loaded, so only the exports bound in SetUp can
  // answer.
  DLLFunctionManager m_{std::filesystem::path("/nonexistent")};
};

TEST_F(K27OperationsTest, EncodedTableHoldsKeysCombinationsAndFnKeysAndZerosElsewhere) {
  {
    // The inner block ends both locks before WriteProfileData_K27, which reads the same maps.
    auto keys = KeyMapProfile1.Lock();
    (*keys)[u"KB_00"] = Key(0x29);
    (*keys)[u"KB_01"] = Key(0x04);
    (*keys)[u"KB_02"] = Key(0x05);
    (*keys)[u"KB_01"]->currentCode = 224;
    auto fn = FnKeyMapProfile1.Lock();
    (*fn)[u"FN_1"] = Key(0x3A);
    (*fn)[u"FN_12"] = Key(0x45);
    (*fn)[u"FN_12"]->currentCode = 0xA3;
  }
  // Each value is one combination, high byte first: 0x8504 becomes 0x85 at 152 and 0x04 at 153.
  KeyComboList.Set({0x8504, 0x0405});
  ASSERT_TRUE(m_.WriteProfileData_K27(1));
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Device_WriteProFileData(1,buf)"});
  std::vector<uint8_t> expected(216, 0);
  expected[0] = 0x29;
  // The table takes currentCode, so the remapped KB_01 gives 224 and not its default 0x04.
  expected[1] = 224;
  expected[2] = 0x05;
  expected[152] = 0x85;
  expected[153] = 0x04;
  expected[154] = 0x04;
  expected[155] = 0x05;
  // Only the FN keys the map holds, by their position in the FN names; FN_12 is not reached
  // because the map holds only two entries.
  expected[184] = 0x3A;
  EXPECT_EQ(g_writtenTable, expected);
}

TEST_F(K27OperationsTest, EncodingClampsToTheTableAreas) {
  {
    auto keys = KeyMapProfile0.Lock();
    // More entries than fit: 200 keys for 152 bytes, and below 20 combinations for 16 places. The
    // surplus must be dropped and not run into the next area.
    for (int i = 0; i < 200; ++i) (*keys)[KeyboardKeyName(i)] = Key(0x2C);
    auto fn = FnKeyMapProfile0.Lock();
    for (auto name : FnKeyNames) (*fn)[std::u16string(name)] = Key(0x3B);
  }
  KeyComboList.Set(std::vector<int>(20, 0x8104));
  const auto table = DLLFunctionManager::EncodeProfileData_K27(0);
  for (size_t i = 0; i < 152; ++i) EXPECT_EQ(table[i], 0x2C) << i;
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(table[152 + 2 * k], 0x81);
    EXPECT_EQ(table[153 + 2 * k], 0x04);
  }
  // The twelve FN names fill 184 to 195, and the 20 bytes after them stay zero.
  for (size_t j = 184; j < 196; ++j) EXPECT_EQ(table[j], 0x3B) << j;
  for (size_t z = 196; z < 216; ++z) EXPECT_EQ(table[z], 0) << z;
}

TEST_F(K27OperationsTest, DecodingClassifiesEveryKindOfCode) {
  // The code's range decides its kind, and macro and combination codes carry an index: 195 - 192
  // is slot 3 and 224 - 224 is entry 0.
  g_kb.table[0] = 0x04;  // plain key
  g_kb.table[1] = 224;   // combination entry 0
  g_kb.table[2] = 195;   // device macro slot 3
  g_kb.table[3] = 165;   // special function 5
  g_kb.table[4] = 0x32;  // a code nothing names
  g_kb.table[5] = 195;   // the same macro again
  g_kb.table[152] = 0x81;
  g_kb.table[153] = 0x05;
  g_kb.table[184] = 0x3A;  // FN_1 at its default
  g_kb.table[185] = 0x04;  // FN_2 changed
  g_kb.macroNames[3] = u"Combo";
  {
    auto keys = KeyMapProfile0.Lock();
    // Type 4 and the text "before" are given in advance, so that a field the decoder leaves alone
    // can be told from one it sets.
    for (int i = 0; i < 6; ++i) (*keys)[KeyboardKeyName(i)] = Key(0x29, 4, u"before");
    auto fn = FnKeyMapProfile0.Lock();
    (*fn)[u"FN_1"] = Key(0x3A, 0, u"F1 kept");
    (*fn)[u"FN_2"] = Key(0x3B, 0, u"F2");
  }
  ASSERT_TRUE(m_.ReadProfileData_K27(0));
  const KeyMap keys = KeyMapProfile0.Copy();
  struct Expect {
    int code;
    int type;
    std::u16string text;
  };
  // Only macro and special codes change the type, to 1 and 2. The combination bytes 0x81 0x05 read
  // as Ctrl+B, and a code without a name keeps the old text.
  const Expect expect[] = {
      {0x04, 4, u"A"},  // a plain key keeps the type it had
      {224, 4, u"Ctrl+B"}, {195, 1, u"Combo"}, {165, 2, u"Bass Boost"}, {0x32, 4, u"before"}, {195, 1, u"Combo"},
  };
  for (int i = 0; i < 6; ++i) {
    const KeyData& k = *keys.at(KeyboardKeyName(i));
    EXPECT_EQ(k.currentCode, expect[i].code) << i;
    EXPECT_EQ(k.type, expect[i].type) << i;
    EXPECT_EQ(k.text, expect[i].text) << i;
  }
  // Both keys point at the one item kept in slot 3.
  const MacroList slots = KeyboardDeviceMacros.Copy();
  // The list grows just far enough to hold slot 3, and the slots before it stay null.
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_FALSE(slots[0]);
  ASSERT_TRUE(slots[3]);
  EXPECT_EQ(slots[3]->name, u"Combo");
  EXPECT_EQ(slots[3]->data.size(), 144u);
  EXPECT_EQ(slots[3]->data[0], 0x83);
  // Compares pointers, not contents: the two keys must share the stored item and not own copies.
  EXPECT_EQ(keys.at(u"KB_02")->macro, slots[3]);
  EXPECT_EQ(keys.at(u"KB_05")->macro, slots[3]);
  const KeyMap fn = FnKeyMapProfile0.Copy();
  // FN_1 is at its default code, so its earlier text survives; FN_2 differs and takes the name of
  // its new code.
  EXPECT_EQ(fn.at(u"FN_1")->text, u"F1 kept");
  EXPECT_EQ(fn.at(u"FN_2")->currentCode, 0x04);
  EXPECT_EQ(fn.at(u"FN_2")->text, u"A");
}

TEST_F(K27OperationsTest, AFailedTableReadLeavesTheKeysAlone) {
  KeyMapProfile0.Lock()->emplace(u"KB_00", Key(0x29, 0, u"Esc"));
  fake::Failing().insert("Device_GetProFileData");
  EXPECT_FALSE(m_.ReadProfileData_K27(0));
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_00")->currentCode, 0x29);
}

TEST_F(K27OperationsTest, MacroWriteSendsBigEndianNamesAndStopsAtAFailure) {
  // Having no macros to send is a success and makes no library call.
  EXPECT_TRUE(m_.WriteMacros_K27());
  EXPECT_TRUE(fake::Log().empty());

  // The null entry is skipped but the numbering stays, so the third item goes to slot 2.
  KeyboardDeviceMacros.Set({MakeMacroItem(u"Ab", Bytes({1, 2, 3})), nullptr, MakeMacroItem(u"C", Bytes({9}))});
  ASSERT_TRUE(m_.WriteMacros_K27());
  EXPECT_EQ(fake::Log(),
            (std::vector<std::string>{"Device_WriteMarcoData(0,buf,buf)", "Device_WriteMarcoData(2,buf,buf)"}));
  // Each character is sent high byte first, so 'A' (0x0041) puts 0 at byte 0 and 0x41 at byte 1.
  // Unused name and data bytes are zero.
  std::vector<uint8_t> name(32, 0);
  name[1] = 'A';
  name[3] = 'b';
  EXPECT_EQ(g_writtenNames[0], name);
  std::vector<uint8_t> data(144, 0);
  data[0] = 1;
  data[1] = 2;
  data[2] = 3;
  EXPECT_EQ(g_writtenData[0], data);

  // The same slots again are sent again: the keyboard may have changed since.
  fake::Reset();
  ASSERT_TRUE(m_.WriteMacros_K27());
  EXPECT_EQ(fake::Log(),
            (std::vector<std::string>{"Device_WriteMarcoData(0,buf,buf)", "Device_WriteMarcoData(2,buf,buf)"}));

  fake::Reset();
  fake::Failing().insert("Device_WriteMarcoData");
  // Two slots are filled but only one call is logged, because the first failure ends the loop.
  EXPECT_FALSE(m_.WriteMacros_K27());
  EXPECT_EQ(fake::Log().size(), 1u);
}

TEST_F(K27OperationsTest, LightingBlocksAreStoredOnlyFromASuccessfulRead) {
  g_kb.led = {3, 2, 1, 1};
  ASSERT_TRUE(m_.ReadLedData_K27(1));
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1, (std::array<uint8_t, 4>{3, 2, 1, 1}));
  fake::Failing().insert("Device_GetLedData");
  EXPECT_FALSE(m_.ReadLedData_K27(1));
  // The failed call left 0xEE in its outputs, yet the block still holds the values of the earlier
  // read. Block 0 belongs to the other profile and is unchanged.
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1, (std::array<uint8_t, 4>{3, 2, 1, 1}));
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock0, (std::array<uint8_t, 4>{}));

  DeviceSettings_K27.Lock()->LedBlock0 = {4, 5, 6, 0};
  ASSERT_TRUE(m_.WriteLedData_K27(0));
  EXPECT_EQ(fake::Log().back(), "Device_WriteLedData(0,4,5,6,0)");
  // The same block again is sent again; a failure is told.
  fake::Reset();
  ASSERT_TRUE(m_.WriteLedData_K27(0));
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_WriteLedData(0,4,5,6,0)"}));
  fake::Failing().insert("Device_WriteLedData");
  EXPECT_FALSE(m_.WriteLedData_K27(0));
}

TEST_F(K27OperationsTest, KeyboardMacroNameReadsOnlyMacroCodesAndKeepsTheSlot) {
  // GetKeyboardMacroName takes no manager and uses the process-wide one, so its binding is saved
  // here and put back at the end for later tests.
  auto& get = DLLFunctionManager::GetInstance()->Device_GetMarcoData;
  const auto saved = get.BoundFunction();
  std::recursive_mutex* savedMutex = get.BoundMutex();
  get.BindFunction(&GetMacro, nullptr);
  g_kb.macroNames[1] = u"Slot one";
  KeyData key;
  // 198 and 191 lie just outside the macro codes 192 to 197. They give an empty name without a
  // device call.
  EXPECT_EQ(GetKeyboardMacroName(198, key), u"");
  EXPECT_EQ(GetKeyboardMacroName(191, key), u"");
  EXPECT_TRUE(fake::Log().empty());
  EXPECT_FALSE(key.macro);
  EXPECT_EQ(GetKeyboardMacroName(193, key), u"Slot one");
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Device_GetMarcoData(1,buf,buf)"});
  // Code 193 is slot 1, so the list now has two entries, and the key points at the stored item.
  ASSERT_EQ(KeyboardDeviceMacros.Copy().size(), 2u);
  EXPECT_EQ(KeyboardDeviceMacros.Copy()[1], key.macro);
  // A failed read gives no name and leaves the key's macro as it was.
  fake::Failing().insert("Device_GetMarcoData");
  EXPECT_EQ(GetKeyboardMacroName(193, key), u"");
  EXPECT_EQ(KeyboardDeviceMacros.Copy()[1], key.macro);
  get.BindFunction(saved, savedMutex);
}

TEST(KeyboardKeyNames, TwoUpperCaseHexDigits) {
  EXPECT_EQ(KeyboardKeyName(0), u"KB_00");
  EXPECT_EQ(KeyboardKeyName(10), u"KB_0A");
  EXPECT_EQ(KeyboardKeyName(0x67), u"KB_67");
}

}  // namespace
