// Button assignment texts of every class of both record forms, and what the T-model texts note in
// the model's settings.

#include "app/keys/assignment_texts.h"

#include <gtest/gtest.h>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"

namespace {

class AssignmentTextsTest : public apptest::AppTest {};

// One row: the class and the three bytes of a record that go with it, and the text expected; empty
// means no text.
struct TCase {
  int cls, flags, code, value;
  std::u16string text;
};

TEST_F(AssignmentTextsTest, T402Classes) {
  // The ids are found again from two bytes, flags high and code low: 0x01 and 0xD6 make 0x01D6,
  // Reload.
  DeviceMacroList_T402.Set({MakeMacroItem(u"Reload", {}, 0x01D6), MakeMacroItem(u"Other", {}, 0x0200)});
  // In class 2 the flags are modifier bits, 1 Ctrl, 2 Shift, 4 Alt and 8 Win, so 5 gives Ctrl+Alt;
  // code and value are key codes, 4 for A and 5 for B, and zero adds no key. Class 16 uses the
  // value to choose: with 0xFF the rows give a fixed text, with 0 they look up a macro by id.
  const TCase cases[] = {
      {0, 0, 0, 0, u"[*095]"},
      {1, 1, 0, 0, u"[*054]"},
      {1, 8, 3, 9, u"[*079]"},
      {1, 16, 0, 0, u"[*078]"},
      {1, 3, 0, 0, u""},
      {2, 0x05, 0x04, 0x05, u"Ctrl+Alt+A+B"},
      {2, 0x01, 0x00, 0x00, u"Ctrl"},
      {2, 0x03, 0x00, 0x04, u"Ctrl+Shift+A"},
      {2, 0x00, 0x04, 0x05, u"A+B"},
      {2, 0x00, 0x00, 0x04, u"A"},
      {2, 0x00, 0x00, 0x00, u""},
      {2, 8, 7, 0, u"[*099]"},
      {2, 8, 7, 4, u"Win+D+A"},
      {3, 0x00, 0xCD, 0, u"[*022]"},
      {3, 0x01, 0x8A, 0, u"[*027]"},
      {3, 0x02, 0x2A, 0, u"[*036]"},
      {3, 0x02, 0x22, 0, u""},
      {4, 2, 0, 0, u"[*120]"},
      {4, 4, 0, 0, u""},
      {5, 9, 9, 9, u"[*093]"},
      {7, 0x80, 0, 0, u"[*115]"},
      {7, 0x81 | 0x40, 0, 0, u"[*116]"},
      {7, 0x82, 0, 0, u"[*127]"},
      {7, 0x83, 0, 0, u""},
      {8, 1, 0, 0, u"[*129]"},
      {9, 2, 0, 0, u"[*091]"},
      {10, 0, 0, 0, u"[*125]"},
      {11, 0x16, 3, 0, u"[*106]"},
      {11, 0x17, 1, 0, u"[*106]"},
      {11, 0x08, 1, 0, u""},
      {12, 0, 0, 0, u"[*128]"},
      {13, 0, 0, 0, u""},
      {14, 0, 0, 0, u"[*094]"},
      {15, 0, 0, 0, u""},
      {16, 7, 0x10, 0xFF, u"[*130]"},
      {16, 1, 0x22, 0xFF, u"[*130]"},
      {16, 0x01, 0xD6, 0, u"Reload"},
      {16, 0x02, 0x00, 0, u"Other"},
      {16, 0x03, 0x00, 0, u""},
      {17, 0, 0, 0, u""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GetMacroKeyText_T402(c.cls, c.flags, c.code, c.value), c.text)
        << c.cls << " " << c.flags << " " << c.code << " " << c.value;
  }
}

TEST_F(AssignmentTextsTest, ModelDifferencesOfT417AndT530) {
  // Both lists hold id 0x0123 under different names, so the last two checks show that each model
  // searches its own list.
  DeviceMacroList_T417.Set({MakeMacroItem(u"m417", {}, 0x0123)});
  DeviceMacroList_T530.Set({MakeMacroItem(u"m530", {}, 0x0123)});
  // The 7.62 mm preset: both flag pairs on the T417.
  EXPECT_EQ(GetMacroKeyText_T417(11, 0x06, 1, 0), u"[*106]");
  EXPECT_EQ(GetMacroKeyText_T417(11, 0x16, 3, 0), u"[*106]");
  EXPECT_EQ(GetMacroKeyText_T417(11, 0x17, 1, 0), u"[*106]");
  EXPECT_EQ(GetMacroKeyText_T530(11, 0x07, 1, 0), u"");
  EXPECT_EQ(GetMacroKeyText_T530(11, 0x16, 1, 0), u"[*106]");
  EXPECT_EQ(GetMacroKeyText_T530(11, 0x8F, 1, 0), u"[*131]");
  EXPECT_EQ(GetMacroKeyText_T402(11, 0x8F, 1, 0), u"");
  EXPECT_EQ(GetMacroKeyText_T417(16, 6, 0xA0, 0xFF), u"[*130]");
  EXPECT_EQ(GetMacroKeyText_T417(16, 7, 0x10, 0xFF), u"");
  EXPECT_EQ(GetMacroKeyText_T530(16, 1, 0x30, 0xFF), u"[*130]");
  EXPECT_EQ(GetMacroKeyText_T417(16, 0x01, 0x23, 0), u"m417");
  EXPECT_EQ(GetMacroKeyText_T530(16, 0x01, 0x23, 0), u"m530");
}

TEST_F(AssignmentTextsTest, ClassElevenRemembersItsValueByte) {
  // The call is made for its side effect: the value byte goes into the model's settings, whatever
  // text comes back.
  GetMacroKeyText_T402(11, 0x12, 1, 0x37);
  EXPECT_EQ(DeviceSettings_T402.Copy().SpecialFunctionValue, 0x37);
  GetMacroKeyText_T417(11, 0x55, 1, 0x09);  // no text, the value is kept all the same
  EXPECT_EQ(DeviceSettings_T417.Copy().SpecialFunctionValue, 0x09);
  EXPECT_EQ(DeviceSettings_T530.Copy().SpecialFunctionValue, 0);
}

// The low four flag bits are matched with an entry's Count, and the code and value bytes form the
// time: 0x01 and 0x2C give 256 + 44 = 300. High digit 2 sets Continue, 1 clears it. The text
// follows the entry's index, *122 for entry 0.
TEST_F(AssignmentTextsTest, FireKeyT402SetsTimeAndContinue) {
  DeviceSettings_T402.Lock()->FireKeys[0].Count = 2;
  EXPECT_EQ(GetMacroKeyText_T402(6, 0x22, 0x00, 0x05), u"[*122]");
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[0].Time, 5);
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[0].Continue, 1);
  EXPECT_EQ(GetMacroKeyText_T402(6, 0x12, 0x01, 0x2C), u"[*122]");
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[0].Time, 300);
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[0].Continue, 0);
}

TEST_F(AssignmentTextsTest, FireKeyWithZeroTimeGoesOnToTheNextEntry) {
  {
    // The block ends the lock before the text calls below use the same store.
    auto s = DeviceSettings_T402.Lock();
    s->FireKeys[0].Count = 3;
    s->FireKeys[2].Count = 3;
  }
  // Entry 0 matches but gets time 0, entry 2 matches too and gets time 0 as well: no text.
  EXPECT_EQ(GetMacroKeyText_T402(6, 0x13, 0, 0), u"");
  // No entry of that count.
  EXPECT_EQ(GetMacroKeyText_T402(6, 0x14, 0, 5), u"");
  // With a time above zero the search stops at the first match, so entry 0 gives its text though
  // entry 2 has the same Count.
  EXPECT_EQ(GetMacroKeyText_T402(6, 0x13, 0, 7), u"[*122]");
}

// 0x91 has bit seven set; 0x21 does not, so Continue goes to 0 here although the same high digit
// sets it on the T402. Entry 1 gives *123.
TEST_F(AssignmentTextsTest, FireKeyT417TakesContinueFromBitSeven) {
  DeviceSettings_T417.Lock()->FireKeys[1].Count = 1;
  EXPECT_EQ(GetMacroKeyText_T417(6, 0x91, 0x00, 0x10), u"[*123]");
  EXPECT_EQ(DeviceSettings_T417.Copy().FireKeys[1].Continue, 1);
  EXPECT_EQ(GetMacroKeyText_T417(6, 0x21, 0x00, 0x10), u"[*123]");
  EXPECT_EQ(DeviceSettings_T417.Copy().FireKeys[1].Continue, 0);
}

// Unlike the other two, the T530 does not store the record's time: an entry must already hold it
// to match, so the first call finds nothing and leaves Time at 0. Continue is still taken from the
// flags.
TEST_F(AssignmentTextsTest, FireKeyT530MatchesOnlyItsOwnTime) {
  DeviceSettings_T530.Lock()->FireKeys[0].Count = 2;
  EXPECT_EQ(GetMacroKeyText_T530(6, 0x22, 0x00, 0x05), u"");
  EXPECT_EQ(DeviceSettings_T530.Copy().FireKeys[0].Time, 0);
  DeviceSettings_T530.Lock()->FireKeys[0].Time = 5;
  EXPECT_EQ(GetMacroKeyText_T530(6, 0x22, 0x00, 0x05), u"[*122]");
  EXPECT_EQ(DeviceSettings_T530.Copy().FireKeys[0].Continue, 1);
}

// The R8X-family macro classes name the macro from the buffer store that the mouse's read filled;
// a text never reads the device.
int g_bufferReads = 0;
int FakeGetMarcoBuffer(int index, unsigned char* name, unsigned char* data) {
  ++g_bufferReads;
  if (index != 0x0105) return -1;
  const char16_t text[] = u"Spray";
  // The name goes out as UTF-16 with the high byte first, ten bytes for five letters.
  for (int i = 0; i < 5; ++i) {
    name[2 * i] = 0;
    name[2 * i + 1] = static_cast<unsigned char>(text[i]);
  }
  data[0] = 1;
  data[1] = 2;
  return 0;
}

class R8xAssignmentTextsTest : public AssignmentTextsTest {
 protected:
  void SetUp() override {
    // The base resets the stores, so it has to run before the buffer store is filled below.
    AssignmentTextsTest::SetUp();
    auto& get = DLLFunctionManager::GetInstance()->Device_Get_Marco_Buffer_R8X;
    // The manager is shared by the whole test program; TearDown puts this binding back.
    saved_ = get.BoundFunction();
    savedMutex_ = get.BoundMutex();
    get.BindFunction(&FakeGetMarcoBuffer, nullptr);
    g_bufferReads = 0;
    DeviceMacroBuffers_R8X.Set({{0x0105, MakeMacroItem(u"Spray", {1, 0, 1})}});
  }
  void TearDown() override {
    DLLFunctionManager::GetInstance()->Device_Get_Marco_Buffer_R8X.BindFunction(saved_, savedMutex_);
    AssignmentTextsTest::TearDown();
  }
  BoundExport<int(int, unsigned char*, unsigned char*)>::Function saved_ = nullptr;
  std::recursive_mutex* savedMutex_ = nullptr;
};

TEST_F(R8xAssignmentTextsTest, Classes) {
  struct RCase {
    int cls, flags, value;
    std::u16string text;
  };
  // Classes 6 and 14 form the index from flags and value: 0x01 and 0x05 give 0x0105, Spray, while
  // 0x0106 is not in the store. Flags 0 with 0xF0 gives a fixed text.
  const RCase cases[] = {
      {0, 0, 0, u"[*095]"},     {1, 8, 0, u"[*079]"},
      {2, 0, 0x04, u"A"},       {2, 0x05, 0x04, u"Ctrl+Alt+A"},
      {2, 0x02, 0, u"Shift"},   {2, 0, 0, u""},
      {2, 8, 7, u"[*099]"},     {3, 0x02, 0x27, u"[*035]"},
      {3, 0x00, 0x01, u""},     {4, 0, 0, u""},
      {5, 0, 0, u"[*089]"},     {6, 0, 0xF0, u"[*097]"},
      {14, 0, 0xF0, u"[*097]"}, {6, 0x01, 0x05, u"Spray"},
      {14, 0x01, 0x06, u""},    {7, 0, 0, u"[*090]"},
      {8, 0, 0, u"[*091]"},     {9, 0, 0, u"[*092]"},
      {10, 0, 0, u"[*093]"},    {11, 0, 0, u""},
      {12, 1, 0, u"[*100]"},    {12, 7, 0, u"[*105]"},
      {12, 10, 0, u"[*106]"},   {12, 11, 0, u""},
      {13, 0, 0, u"[*098]"},    {15, 0, 0, u"[*096]"},
      {16, 0, 0, u"[*094]"},    {17, 0, 0, u""},
  };
  for (const RCase& c : cases) {
    EXPECT_EQ(GetMacroKeyText_R8X(c.cls, c.flags, c.value), c.text) << c.cls << " " << c.flags << " " << c.value;
  }
}

TEST_F(R8xAssignmentTextsTest, TextsReadNoDevice) {
  EXPECT_EQ(GetMacroKeyText_R8X(6, 0, 0xF0), u"[*097]");
  EXPECT_EQ(GetMacroKeyText_R8X(14, 0x01, 0x05), u"Spray");
  // A macro the store does not hold has no name; the device is not asked.
  EXPECT_EQ(GetMacroKeyText_R8X(14, 0x01, 0x06), u"");
  // The fake would give the same name, so only the count shows that the store answered.
  EXPECT_EQ(g_bufferReads, 0);
  // The R8X_Driver has its own store: empty here, so no name.
  EXPECT_EQ(GetMacroKeyText_R8X_Driver(6, 0x01, 0x05), u"");
  EXPECT_EQ(GetMacroKeyText_R8X_Driver(12, 6, 0), u"[*105]");
}

}  // namespace
