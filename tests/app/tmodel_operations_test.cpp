// T-model device operations against fake library exports: call order and arguments, slots that
// keep their positions, the macro area's bounds and honest results.

#include <gtest/gtest.h>

#include <cstring>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "fake_calls.h"

namespace {

using apptest::Bytes;

// The reported size is held apart from the data so that a test can make the two disagree, as with
// a size of -5 and no data.
struct FakeMacro {
  std::vector<uint8_t> header;  // 16 bytes as the device holds them (big-endian units)
  std::vector<uint8_t> data;
  int address;
  int size;  // what the device reports
};
std::vector<FakeMacro> g_macros;
// Kept as bytes because the call log shows only the index, whether data was passed, and the
// length.
std::vector<uint8_t> g_sentHeader;

// Answers -1 past the last entry, which is how the reader learns that the list has ended. Calls
// are not logged.
int GetMacroData(int i, unsigned char* header, unsigned char* data, int* address, int* size) {
  if (i < 0 || static_cast<size_t>(i) >= g_macros.size()) return -1;
  const FakeMacro& m = g_macros[static_cast<size_t>(i)];
  std::memcpy(header, m.header.data(), 16);
  // Copies at most 512 bytes, even for the 600-byte macro, while the size below still says 600.
  // The reader has to limit the length itself.
  if (!m.data.empty()) std::memcpy(data, m.data.data(), std::min<size_t>(m.data.size(), 512));
  *address = m.address;
  *size = m.size;
  return 0;
}

int SetMacroData(int index, const unsigned char* header, const unsigned char* data, int length) {
  // Reads 16 bytes without a null check, so the code under test must supply a real header even
  // when its caller passes none.
  g_sentHeader.assign(header, header + 16);
  return fake::Record("Device_Set_Macro_Data", index, data == nullptr ? 0 : 1, length);
}

// T402 scripts are 24 bytes and T417 scripts 32, with otherwise the same call shape, so one
// template serves both.
template <size_t ScriptLen>
int GetFireMacro(int index, unsigned char* script, int* p1, int* p2, int* r, int* g, int* b) {
  // The call is recorded before index 1 is refused, so the log shows the attempt. A refused call
  // leaves the outputs unwritten.
  if (fake::Record("Device_Get_Fire_Macro_Data", index) != 0 || index == 1) return -1;
  std::memset(script, 0xA1, ScriptLen);
  *p1 = -2;
  *p2 = 3;
  *r = 10 + index;
  *g = 20;
  *b = 30;
  return 0;
}

// Table and key arrive counted from one and come back as the first two bytes, so a record shows
// which call produced it: table 2, key 5 gives 2, 5, 0, 4.
int GetMacroKey(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3) {
  // Key 6 fails before it is logged, which ends a read of twelve keys after five.
  if (key == 6) return -1;
  *b0 = static_cast<unsigned char>(table);
  *b1 = static_cast<unsigned char>(key);
  *b2 = 0;
  *b3 = 0x04;
  return fake::Record("Devcie_Get_Macro_Key", table, key);
}

// Writes the outputs before the result is known, so a call made to fail still leaves values in the
// caller's variables. Tests use this to check that they are not stored.
int GetFireKey(int which, int* value, int* number) {
  *value = which + 1;
  *number = 100 * (which + 1);
  return fake::Record("Device_Get_Fire_Key_Data", which);
}

int GetUartLed(int index, unsigned char* r, unsigned char* g, unsigned char* b) {
  *r = static_cast<unsigned char>(index);
  *g = 1;
  *b = 2;
  // Colour 3 always fails, though its outputs are already written; the reader must drop them and
  // still keep the slot.
  return fake::Record("Devcie_Get_Uart_Led_Data", index) != 0 || index == 3 ? -1 : 0;
}

// Builds a name as the device holds it: high byte first, at most eight units, the rest zero. The
// letter A becomes 00 41, and an eight-letter name has no terminator.
std::vector<uint8_t> Header(std::u16string_view name) {
  std::vector<uint8_t> header(16, 0);
  for (size_t i = 0; i < name.size() && i < 8; ++i) {
    header[2 * i] = static_cast<uint8_t>(name[i] >> 8);
    header[2 * i + 1] = static_cast<uint8_t>(name[i] & 0xFF);
  }
  return header;
}

// Binds fakes in place of the library's exports, so a test sets the store, calls one operation,
// then compares the call log and the store. An export left unbound makes its operation fail, so a
// test of a new operation needs its binding added here.
class TModelOperationsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fake::Reset();
    g_macros.clear();
    g_sentHeader.clear();
    // Exports of one model share that model's mutex, so the fakes are bound with the same locks
    // the manager hands out.
    std::recursive_mutex* t402 = &m_.LibraryMutex(DeviceModel::T402);
    std::recursive_mutex* t417 = &m_.LibraryMutex(DeviceModel::T417);
    std::recursive_mutex* t530 = &m_.LibraryMutex(DeviceModel::T530);
    m_.Device_Get_Macro_Data_T402.BindFunction(&GetMacroData, t402);
    m_.Device_Set_Macro_Data_T402.BindFunction(&SetMacroData, t402);
    m_.Device_Get_Fire_Macro_Data_T402.BindFunction(&GetFireMacro<24>, t402);
    m_.Device_Get_Fire_Macro_Data_T417.BindFunction(&GetFireMacro<32>, t417);
    m_.Device_Set_Fire_Macro_Data_T402.BindFunction(
        &fake::Logged<"Device_Set_Fire_Macro_Data", int, const unsigned char*, int, int, int, int, int>, t402);
    m_.Devcie_Get_Macro_Key_T402.BindFunction(&GetMacroKey, t402);
    m_.Devcie_Set_Macro_Key_T402.BindFunction(&fake::Logged<"Devcie_Set_Macro_Key", int, int, int, int, int, int>,
                                              t402);
    m_.Devcie_Set_Macro_Key_T530.BindFunction(&fake::Logged<"Devcie_Set_Macro_Key", int, int, int, int, int, int>,
                                              t530);
    m_.Device_Set_Current_CPI_Gear_T402.BindFunction(&fake::Logged<"Device_Set_Current_CPI_Gear", int>, t402);
    m_.Device_Set_Number_CPI_T402.BindFunction(&fake::Logged<"Device_Set_Number_CPI", int>, t402);
    m_.Device_Set_CPI_Value_T402.BindFunction(&fake::Logged<"Device_Set_CPI_Value", int, int>, t402);
    m_.Device_Set_CPI_Color_T402.BindFunction(&fake::Logged<"Device_Set_CPI_Color", int, int, int, int>, t402);
    m_.Device_Get_Fire_Key_Data_T402.BindFunction(&GetFireKey, t402);
    // The unary plus turns the lambda into a plain function pointer, which works only while it
    // captures nothing.
    m_.Device_Get_LED_Breath_Rate_T402.BindFunction(
        +[](int* rate, int* flag) {
          *rate = 5;
          *flag = 1;
          return fake::Record("Device_Get_LED_Breath_Rate");
        },
        t402);
    m_.Device_Get_LED_Breath_Mode_T402.BindFunction(
        +[](int* mode) {
          *mode = 3;
          return fake::Record("Device_Get_LED_Breath_Mode");
        },
        t402);
    m_.Devcie_Get_Uart_Led_Data_T402.BindFunction(&GetUartLed, t402);
    m_.Devcie_Get_LED_Power_T402.BindFunction(
        +[](int* off) {
          *off = 0;
          return fake::Record("Devcie_Get_LED_Power");
        },
        t402);
    m_.Device_Set_LED_Breath_Rate_T402.BindFunction(&fake::Logged<"Device_Set_LED_Breath_Rate", int, int>, t402);
    m_.Device_Set_LED_Breath_Mode_T402.BindFunction(&fake::Logged<"Device_Set_LED_Breath_Mode", int>, t402);
    // The T530 call takes a third argument; it is logged so that a test can see what the LED type
    // was turned into.
    m_.Device_Get_LED_Breath_Rate_T530.BindFunction(
        +[](int* rate, int* flag, int notRgb) {
          *rate = 1;
          *flag = 0;
          return fake::Record("Device_Get_LED_Breath_Rate", notRgb);
        },
        t530);
    m_.Device_Set_LED_Breath_Rate_T530.BindFunction(&fake::Logged<"Device_Set_LED_Breath_Rate", int, int, int>, t530);
    m_.Device_Get_LED_Breath_Mode_T530.BindFunction(&fake::Logged<"Device_Get_LED_Breath_Mode", int*>, t530);
    m_.Device_Set_LED_Breath_Mode_T530.BindFunction(&fake::Logged<"Device_Set_LED_Breath_Mode", int>, t530);
    m_.Devcie_Get_Key_Mode_T402.BindFunction(
        +[](int* mode) {
          *mode = 2;
          return fake::Record("Devcie_Get_Key_Mode");
        },
        t402);
  }

  // The folder does not exist, so no real library can be loaded and only the fakes bound in SetUp
  // answer.
  DLLFunctionManager m_{std::filesystem::path("/nonexistent")};
};

TEST_F(TModelOperationsTest, MacrosAreReadWithNamesAddressesAndBoundedData) {
  // No macros is a successful read: the first call already reports the end of the list.
  EXPECT_TRUE(m_.ReadMacros_T402());
  EXPECT_TRUE(DeviceMacroList_T402.Copy().empty());

  // Three edge cases: a name that fills all eight units, data longer than the 512-byte limit, and
  // a negative size. The last two must give 512 bytes and none, without failing the read.
  g_macros.push_back({Header(u"ABCDEFGH"), Bytes({0xFD, 0x01, 0xFC, 0x00}), 0x01D6, 4});
  g_macros.push_back({Header(u"Big"), std::vector<uint8_t>(600, 0x21), 0x0200, 600});
  g_macros.push_back({Header(u"Odd"), {}, 0x0300, -5});
  ASSERT_TRUE(m_.ReadMacros_T402());
  const MacroList list = DeviceMacroList_T402.Copy();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->name, u"ABCDEFGH");
  EXPECT_EQ(list[0]->address, 0x01D6);
  EXPECT_EQ(list[0]->data, Bytes({0xFD, 0x01, 0xFC, 0x00}));
  EXPECT_EQ(list[1]->data.size(), 512u);
  EXPECT_TRUE(list[2]->data.empty());
}

TEST_F(TModelOperationsTest, SetMacroDataSendsABigEndianCopyOfTheName) {
  std::vector<uint8_t> name(16, 0);
  const char16_t text[] = u"Reload";
  // Copies the six letters, 12 bytes, in the host's order. On a little-endian machine R is 52 00
  // here and must be sent as 00 52.
  std::memcpy(name.data(), text, 12);
  const std::vector<uint8_t> before = name;
  const auto data = Bytes({0x82, 0x04, 0xFC, 0x00});
  ASSERT_TRUE(m_.SetMacroData_T402(-1, name.data(), data.data(), 4));
  // The byte swap must happen in a copy; the caller's buffer stays as it was.
  EXPECT_EQ(name, before);
  EXPECT_EQ(g_sentHeader, Header(u"Reload"));
  EXPECT_EQ(fake::Log().back(), "Device_Set_Macro_Data(-1,1,4)");

  // Deleting: no name, no data.
  ASSERT_TRUE(m_.SetMacroData_T402(2, nullptr, nullptr, 0));
  // Without a name the library still gets a header of sixteen zero bytes, not a null pointer.
  EXPECT_EQ(g_sentHeader, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(fake::Log().back(), "Device_Set_Macro_Data(2,0,0)");
  fake::Failing().insert("Device_Set_Macro_Data");
  EXPECT_FALSE(m_.SetMacroData_T402(2, nullptr, nullptr, 0));
}

TEST_F(TModelOperationsTest, CpiWriteOfNoStageWritesOnlyTheCurrentStageAndTheCount) {
  {
    auto s = DeviceSettings_T402.Lock();
    s->CurrentCpiStage = 3;
    s->CpiStageCount = 5;
    // Two stages are stored although the count says 5, so the checks below show that the stage
    // limit follows the stored entries and not CpiStageCount.
    s->CpiStages = {{1, 2, 3, 400}, {4, 5, 6, 800}};
  }
  ASSERT_TRUE(m_.WriteCpiSettings_T402(-1));
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Set_Current_CPI_Gear(3)", "Device_Set_Number_CPI(5)"}));
  fake::Reset();
  // Stage 2 is entry 1, and the library gets that zero-based number: value 800, then colour 4, 5,
  // 6. The current stage goes out unchanged as 3.
  ASSERT_TRUE(m_.WriteCpiSettings_T402(2));
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Set_Current_CPI_Gear(3)", "Device_Set_Number_CPI(5)",
                                                   "Device_Set_CPI_Value(1,800)", "Device_Set_CPI_Color(1,4,5,6)"}));
  fake::Reset();
  // Only two stages are stored, so 3 is out of range, and 0 is no stage; just -1 means none. Both
  // are refused before the first call, as the empty log shows.
  EXPECT_FALSE(m_.WriteCpiSettings_T402(3));
  EXPECT_FALSE(m_.WriteCpiSettings_T402(0));
  EXPECT_TRUE(fake::Log().empty());
  // Every call is made even after a failure.
  fake::Failing().insert("Device_Set_Current_CPI_Gear");
  EXPECT_FALSE(m_.WriteCpiSettings_T402(1));
  EXPECT_EQ(fake::Log().size(), 4u);
}

TEST_F(TModelOperationsTest, KeyWritesUseOneBasedTablesAndKeys) {
  // Table 2, key 1 is sent as 3, 2. The fake holds 3, 2, 0, 4 there, which differs from 16, 1,
  // 214, 0, so the record goes out; the trailing key index does not.
  DeviceSettings_T402.Lock()->ProfileKeys2 = {{1, 1, 0, 0, 0}, {16, 0x01, 0xD6, 0, 1}};
  ASSERT_TRUE(m_.WriteProfileKey_T402(2, 1));
  // The library's copy is asked first: a record it holds already is not sent.
  EXPECT_EQ(fake::Log(),
            (std::vector<std::string>{"Devcie_Get_Macro_Key(3,2)", "Devcie_Set_Macro_Key(3,2,16,1,214,0)"}));
  fake::Reset();
  // Exactly what the fake returns for table 3, key 2, so the write succeeds after the query alone.
  DeviceSettings_T402.Lock()->ProfileKeys2[1] = {3, 2, 0, 4, 1};
  ASSERT_TRUE(m_.WriteProfileKey_T402(2, 1));
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Devcie_Get_Macro_Key(3,2)"});
  fake::Reset();
  // The store holds two records, so index 2 is past the end; tables run from 0 to 2.
  EXPECT_FALSE(m_.WriteProfileKey_T402(2, 2));
  EXPECT_FALSE(m_.WriteProfileKey_T402(3, 0));
  EXPECT_FALSE(m_.WriteProfileKey_T402(-1, 0));
  // The T530 has two profiles only.
  DeviceSettings_T530.Lock()->ProfileKeys1 = {{2, 0, 0, 4, 0}};
  EXPECT_FALSE(m_.WriteProfileKey_T530(2, 0));
  EXPECT_TRUE(fake::Log().empty());
  // The T530 write sends at once, with no query before it, again counting table and key from one.
  ASSERT_TRUE(m_.WriteProfileKey_T530(1, 0));
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Devcie_Set_Macro_Key(2,1,2,0,0,4)"});
}

TEST_F(TModelOperationsTest, KeyReadKeepsTheKeysReadBeforeAFailure) {
  // Key 6, index 5, fails, so the result is false but indexes 0 to 4 are stored.
  EXPECT_FALSE(m_.ReadProfileKeys_T402(1, 12));
  const auto keys = DeviceSettings_T402.Copy().ProfileKeys1;
  ASSERT_EQ(keys.size(), 5u);
  // Table 2, key 5, then the fixed 0 and 4; the last 4 is the zero-based index.
  EXPECT_EQ(keys[4], (ProfileKeyRecord_T402{2, 5, 0, 4, 4}));
  EXPECT_FALSE(m_.ReadProfileKeys_T402(3, 12));
  EXPECT_FALSE(m_.ReadProfileKeys_T530(2, 12));
}

TEST_F(TModelOperationsTest, AFailedFireRecordKeepsItsSlot) {
  // The results are ignored because record 1 is bound to fail. It must still take up its place, or
  // record 2 would slide into slot 1 and later be written to the wrong index.
  for (int i = 0; i < 3; ++i) m_.ReadFireMacro_T402(i);
  const auto records = DeviceSettings_T402.Copy().FireRecords;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].R, 0);
  EXPECT_EQ(records[1].Script, FireRecord_T402{}.Script);
  // The fake gives 10 plus the index as red, so 12 proves that this is record 2.
  EXPECT_EQ(records[2].R, 12);
  EXPECT_EQ(records[2].XAdjust, -2);
  EXPECT_EQ(records[2].YAdjust, 3);

  fake::Reset();
  ASSERT_TRUE(m_.WriteFireMacro_T402(2));
  // The log shows a pointer as buf; after it come both adjustments and the colour, as read from
  // record 2.
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Device_Set_Fire_Macro_Data(2,buf,-2,3,12,20,30)"});
  EXPECT_FALSE(m_.WriteFireMacro_T402(3));
}

TEST_F(TModelOperationsTest, T417FireRecordsCarryThirtyTwoByteScripts) {
  ASSERT_TRUE(m_.ReadFireMacro_T417(0));
  const auto record = DeviceSettings_T417.Copy().FireRecords.at(0);
  EXPECT_EQ(record.Script.size(), 32u);
  // The last byte shows that the full 32 bytes were copied, not just the 24 of a T402 script.
  EXPECT_EQ(record.Script[31], 0xA1);
}

TEST_F(TModelOperationsTest, FireKeysStopAtTheFirstFailure) {
  ASSERT_TRUE(m_.ReadFireKeys_T402());
  // The fake returns 100 times the index plus one, so index 2 gives 300.
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[2].Time, 300);
  DeviceSettings_T402.Set({});
  fake::Failing().insert("Device_Get_Fire_Key_Data");
  EXPECT_FALSE(m_.ReadFireKeys_T402());
  // Three calls from the good read and one from the failed read, which stops there.
  EXPECT_EQ(fake::Log().size(), 4u);
  EXPECT_EQ(DeviceSettings_T402.Copy().FireKeys[0].Count, 0);
}

TEST_F(TModelOperationsTest, LightingOfTheOldLayoutReadsNoStripColours) {
  // A marker value: the old layout must not ask for the LED power, so 7 has to survive.
  DeviceSettings_T402.Lock()->LedOn = 7;
  ASSERT_TRUE(m_.ReadLedSettings_T402());
  const auto s = DeviceSettings_T402.Copy();
  EXPECT_EQ(s.LedBreathRate, 5);
  EXPECT_EQ(s.LedBreathFlag, 1);
  EXPECT_EQ(s.LedBreathMode, 3);
  EXPECT_TRUE(s.UartLedColors.empty());
  EXPECT_EQ(s.LedOn, 7);
  // Just the rate and the mode are asked for.
  EXPECT_EQ(fake::Log().size(), 2u);
}

TEST_F(TModelOperationsTest, LightingOfTheNewLayoutKeepsEveryColourInItsPlace) {
  DeviceSettings_T402.Lock()->NewLayout = 1;
  // One lost colour makes the result false, yet the read carries on with the colours after it and
  // with the LED power.
  EXPECT_FALSE(m_.ReadLedSettings_T402());  // colour 3 cannot be read
  const auto s = DeviceSettings_T402.Copy();
  ASSERT_EQ(s.UartLedColors.size(), 32u);
  // The fake had already written 3 and 1 for this colour; zeros show that the failed values were
  // dropped.
  EXPECT_EQ(s.UartLedColors[3].R, 0);
  EXPECT_EQ(s.UartLedColors[3].G, 0);
  EXPECT_EQ(s.UartLedColors[4].R, 4);
  EXPECT_EQ(s.UartLedColors[31].Used, 1);
  // The library reports whether the LEDs are off, the store whether they are on, so 0 becomes 1.
  EXPECT_EQ(s.LedOn, 1);
}

TEST_F(TModelOperationsTest, ALightingReadReplacesTheStripColoursLeftInTheStore) {
  {
    auto s = DeviceSettings_T402.Lock();
    s->NewLayout = 1;
    // Starts from a full strip of 0xEE. If reads appended, two of them would leave 96 entries;
    // they must replace, leaving 32.
    s->UartLedColors.assign(32, UartLedEntry{1, 0xEE, 0xEE, 0xEE});  // a read that was not emptied
  }
  m_.ReadLedSettings_T402();
  m_.ReadLedSettings_T402();
  const auto s = DeviceSettings_T402.Copy();
  ASSERT_EQ(s.UartLedColors.size(), 32u);
  EXPECT_EQ(s.UartLedColors[0].R, 0);
  EXPECT_EQ(s.UartLedColors[4].R, 4);
}

TEST_F(TModelOperationsTest, AFailedLightingReadLeavesTheStore) {
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathRate = 9;
    s->LedBreathFlag = 9;
  }
  // Only the rate call fails. Rate and flag keep their 9s although the fake wrote 5 and 1 to its
  // outputs, while the mode is still read and stored as 3.
  fake::Failing().insert("Device_Get_LED_Breath_Rate");
  EXPECT_FALSE(m_.ReadLedSettings_T402());
  EXPECT_EQ(DeviceSettings_T402.Copy().LedBreathRate, 9);
  EXPECT_EQ(DeviceSettings_T402.Copy().LedBreathFlag, 9);
  EXPECT_EQ(DeviceSettings_T402.Copy().LedBreathMode, 3);
}

TEST_F(TModelOperationsTest, LightingWriteOfTheNewLayoutSendsOnlyTheMode) {
  {
    auto s = DeviceSettings_T402.Lock();
    s->NewLayout = 1;
    s->LedBreathMode = 4;
  }
  // In the new layout the rate is neither asked for nor sent. The mode goes out because 4 differs
  // from the 3 the fake reports.
  ASSERT_TRUE(m_.WriteLedBreath_T402());
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Get_LED_Breath_Mode()", "Device_Set_LED_Breath_Mode(4)"}));
  fake::Reset();
  DeviceSettings_T402.Lock()->NewLayout = 0;
  // The rate and flag in the store are 0, 0 against the fake's 5, 1, so both pairs of query and
  // write are made.
  ASSERT_TRUE(m_.WriteLedBreath_T402());
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Get_LED_Breath_Rate()", "Device_Set_LED_Breath_Rate(0,0)",
                                                   "Device_Get_LED_Breath_Mode()", "Device_Set_LED_Breath_Mode(4)"}));
  // What the library's copy holds (rate 5, all LEDs, mode 3) is not sent.
  fake::Reset();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathRate = 5;
    s->LedBreathFlag = 1;
    s->LedBreathMode = 3;
  }
  ASSERT_TRUE(m_.WriteLedBreath_T402());
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Get_LED_Breath_Rate()", "Device_Get_LED_Breath_Mode()"}));
}

TEST_F(TModelOperationsTest, T530LightingTellsTheLibraryWhetherTheLedIsRgb) {
  // The argument tells the library that the LED is not RGB, so RGB gives 0 and any other type,
  // here Mono, gives 1.
  ASSERT_TRUE(m_.ReadLedBreath_T530(u"RGB"));
  EXPECT_EQ(fake::Log()[0], "Device_Get_LED_Breath_Rate(0)");
  fake::Reset();
  ASSERT_TRUE(m_.ReadLedBreath_T530(u"Mono"));
  EXPECT_EQ(fake::Log()[0], "Device_Get_LED_Breath_Rate(1)");
  fake::Reset();
  // Set after the reads above, which would overwrite the rate with the fake's 1.
  DeviceSettings_T530.Lock()->LedBreathRate = 2;
  DeviceSettings_T530.Lock()->LedBreathMode = 1;
  ASSERT_TRUE(m_.WriteLedBreath_T530(u"rgb"));
  // Both calls, without asking the library's copy first.
  EXPECT_EQ(fake::Log(),
            (std::vector<std::string>{"Device_Set_LED_Breath_Rate(2,0,1)", "Device_Set_LED_Breath_Mode(1)"}));
}

TEST_F(TModelOperationsTest, KeyModeIsStoredOnlyFromASuccessfulRead) {
  ASSERT_TRUE(m_.ReadKeyMode_T402());
  EXPECT_EQ(DeviceSettings_T402.Copy().KeyMode, 2);
  fake::Failing().insert("Devcie_Get_Key_Mode");
  // The fake writes 2 before it reports the failure, so finding 1 afterwards shows that the value
  // was not stored.
  DeviceSettings_T402.Lock()->KeyMode = 1;
  EXPECT_FALSE(m_.ReadKeyMode_T402());
  EXPECT_EQ(DeviceSettings_T402.Copy().KeyMode, 1);
}

TEST_F(TModelOperationsTest, UnboundLibrariesFailWithoutTouchingTheStores) {
  // A second manager without any binding; the fakes belong to m_ alone.
  DLLFunctionManager none{std::filesystem::path("/nonexistent")};
  DeviceSettings_T417.Lock()->ReportRate = 2;
  EXPECT_FALSE(none.ReadReportRate_T417());
  EXPECT_EQ(DeviceSettings_T417.Copy().ReportRate, 2);
  EXPECT_FALSE(none.ReadCpiSettings_T530());
  EXPECT_FALSE(none.WriteKeyMode_T402());
  EXPECT_FALSE(none.ReadComboKeys_T530());
  EXPECT_FALSE(none.WriteDevice_R8X());
  EXPECT_FALSE(none.ReadProfileData_K27(0));
  // Init passes on a status number, not a bool, so an unbound library shows as -1.
  EXPECT_EQ(none.InitMCUDevice_T402(1, 2, 0), -1);
  // The exception: a failed fetch at index 0 looks the same as the end of the list, so an unbound
  // macro read succeeds with an empty list.
  EXPECT_TRUE(none.ReadMacros_T530());
  EXPECT_TRUE(DeviceMacroList_T530.Copy().empty());
}

}  // namespace
