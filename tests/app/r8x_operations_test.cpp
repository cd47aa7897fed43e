// R8X-family device operations against fake library exports: call order and arguments, the macro
// buffers' bounds, the rapid-fire records and honest results.

#include <gtest/gtest.h>

#include <cstring>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "fake_calls.h"

namespace {

using apptest::Bytes;

// These are globals because the fakes are bound as plain function pointers and have no object to
// keep state in. SetUp clears them before each test.
std::vector<uint8_t> g_macroName;  // the name field the fake device returns
std::vector<uint8_t> g_macroData;  // the data the fake device returns (copied up to the buffer)
std::vector<uint8_t> g_sentName;
std::vector<uint8_t> g_sentData;

// DataLen is the room the caller must provide, and the copy is capped at it. The name is capped at
// 34 bytes, or 17 UTF-16 units.
template <size_t DataLen>
int GetMacroBuffer(int index, unsigned char* name, unsigned char* data) {
  // Record logs the call and gives a non-zero result for names put into Failing; the buffers then
  // stay untouched.
  if (fake::Record("Device_Get_Marco_Buffer", index) != 0) return -1;
  std::memcpy(name, g_macroName.data(), std::min<size_t>(g_macroName.size(), 34));
  std::memcpy(data, g_macroData.data(), std::min(g_macroData.size(), DataLen));
  return 0;
}

// Reads 32 name bytes and DataLen data bytes whatever the macro's length, so the caller must pass
// full, padded fields.
template <size_t DataLen>
int SetMacroBuffer(int index, const unsigned char* name, const unsigned char* data) {
  g_sentName.assign(name, name + 32);
  g_sentData.assign(data, data + DataLen);
  return fake::Record("Device_Set_Marco_Buffer", index);
}

int GetCpiValue(int* value, int stage) {
  *value = 400 * (stage + 1);
  return fake::Record("Device_Get_CPI_Value", stage);
}

// Red repeats the stage number that was asked for, so a test can see which colour stage a stored
// record came from.
int GetCpiRgb(int* r, int* g, int* b, int stage) {
  *r = stage;
  *g = 0x80;
  *b = 0xFF;
  return fake::Record("Device_Get_CPI_RGB", stage);
}

// The bytes encode the arguments: profile 1 and button 2 give 2, 1, 6. A record stored under the
// wrong profile or button is thus visible.
int GetProfileKey(int profile, int button, unsigned char* b0, unsigned char* b1, unsigned char* b2) {
  *b0 = 2;
  *b1 = static_cast<unsigned char>(profile);
  *b2 = static_cast<unsigned char>(4 + button);
  return fake::Record("Device_Get_Pro_File_Data", profile, button);
}

int GetCount(int* v) {
  *v = 7;
  return fake::Record("Device_Get_Fire_Count");
}
int GetTime(int* v) {
  *v = 9;
  return fake::Record("Device_Get_Fire_Time");
}

// Marks the first and the last byte of the range it is given, so a test can check that the length
// matches the whole script.
int GetFireBuffer(int index, unsigned char* script, int length) {
  script[0] = 1;
  script[length - 1] = 0xFC;
  return fake::Record("Device_Get_Fire_Buffer", index, length);
}

class R8xOperationsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Clears the call log and the set of failing names, which are shared by all tests in the
    // program.
    fake::Reset();
    g_macroName.clear();
    g_macroData.clear();
    g_sentName.clear();
    g_sentData.clear();
    // Each export is bound together with the mutex of its own library, so R8X and R8X_Driver
    // functions get different ones.
    std::recursive_mutex* r8x = &m_.LibraryMutex(DeviceModel::R8X);
    std::recursive_mutex* drv = &m_.LibraryMutex(DeviceModel::R8X_Driver);
    // The plain getter may fill 256 bytes, more than the 224 that the setter takes, so reading
    // needs a larger buffer than the data that is kept.
    m_.Device_Get_Marco_Buffer_R8X.BindFunction(&GetMacroBuffer<256>, r8x);
    m_.Device_Set_Marco_Buffer_R8X.BindFunction(&SetMacroBuffer<224>, r8x);
    m_.Device_Get_Marco_Buffer_R8X_Driver.BindFunction(&GetMacroBuffer<2016>, drv);
    m_.Device_Set_Marco_Buffer_R8X_Driver.BindFunction(&SetMacroBuffer<2016>, drv);
    // The plus sign turns the lambda into a plain function pointer, the same kind of argument as
    // the named fakes.
    m_.Device_Get_CPI_Step_R8X.BindFunction(
        +[](int* v) {
          *v = 4;
          return fake::Record("Device_Get_CPI_Step");
        },
        r8x);
    m_.Device_Get_Current_CPI_R8X.BindFunction(
        +[](int* v) {
          *v = 2;
          return fake::Record("Device_Get_Current_CPI");
        },
        r8x);
    m_.Device_Get_CPI_Value_R8X.BindFunction(&GetCpiValue, r8x);
    m_.Device_Get_CPI_RGB_R8X.BindFunction(&GetCpiRgb, r8x);
    m_.Device_Set_CPI_Step_R8X.BindFunction(&fake::Logged<"Device_Set_CPI_Step", int>, r8x);
    m_.Device_Set_Current_CPI_R8X.BindFunction(&fake::Logged<"Device_Set_Current_CPI", int>, r8x);
    m_.Device_Set_CPI_Value_R8X.BindFunction(&fake::Logged<"Device_Set_CPI_Value", int, int>, r8x);
    m_.Device_Set_CPI_RGB_R8X.BindFunction(&fake::Logged<"Device_Set_CPI_RGB", int, int, int, int>, r8x);
    m_.Device_Set_Current_CPI_R8X_Driver.BindFunction(&fake::Logged<"Device_Set_Current_CPI", int>, drv);
    m_.Device_Set_CPI_Step_R8X_Driver.BindFunction(&fake::Logged<"Device_Set_CPI_Step", int>, drv);
    m_.Device_Set_CPI_Value_R8X_Driver.BindFunction(&fake::Logged<"Device_Set_CPI_Value", int, int>, drv);
    m_.Device_Set_CPI_RGB_R8X_Driver.BindFunction(&fake::Logged<"Device_Set_CPI_RGB", int, int, int, int>, drv);
    m_.Device_Get_Pro_File_Data_R8X.BindFunction(&GetProfileKey, r8x);
    m_.Device_Set_Pro_File_Data_R8X.BindFunction(
        &fake::Logged<"Device_Set_Pro_File_Data", int, int, unsigned char, unsigned char, unsigned char>, r8x);
    m_.Device_Get_Fire_Count_R8X.BindFunction(&GetCount, r8x);
    m_.Device_Get_Fire_Time_R8X.BindFunction(&GetTime, r8x);
    m_.Device_Get_Fire_Buffer_R8X.BindFunction(&GetFireBuffer, r8x);
    m_.Device_Set_Fire_RGB_R8X.BindFunction(&fake::Logged<"Device_Set_Fire_RGB", int, int, int, int>, r8x);
    m_.Device_Set_Fire_Buffer_R8X.BindFunction(&fake::Logged<"Device_Set_Fire_Buffer", int, const unsigned char*, int>,
                                               r8x);
    m_.Device_Set_Fire_YAxis_R8X.BindFunction(&fake::Logged<"Device_Set_Fire_YAxis", int, int>, r8x);
    m_.Device_WriteLedCPIData_R8X_Driver.BindFunction(
        &fake::Logged<"Device_WriteLedCPIData", unsigned char, unsigned char, unsigned char, unsigned char>, drv);
  }

  // Puts each character into the odd byte of its pair and leaves the high byte zero. This holds
  // for characters below 256 and names of at most half fieldLen.
  static std::vector<uint8_t> BigEndianName(std::u16string_view name, size_t fieldLen) {
    std::vector<uint8_t> field(fieldLen, 0);
    for (size_t i = 0; i < name.size(); ++i) field[2 * i + 1] = static_cast<uint8_t>(name[i]);
    return field;
  }

  DLLFunctionManager m_{std::filesystem::path("/nonexistent")};
};

TEST_F(R8xOperationsTest, MacroBufferKeepsTheMacrosOwnBytesWithinTheField) {
  struct Case {
    int lengthByte;
    size_t kept;
  };
  // The kept size is the length byte plus two, up to 224: 10 gives 12 and 222 gives exactly 224,
  // while 255 would give 257 and is cut.
  for (Case c : {Case{10, 12}, Case{0, 2}, Case{222, 224}, Case{255, 224}}) {
    // A buffer already in the store is not read again, so without clearing it the later cases
    // would see the first one's data.
    DeviceMacroBuffers_R8X.Set({});
    g_macroName = BigEndianName(u"Spray", 34);
    g_macroData.assign(256, 0x33);
    g_macroData[1] = static_cast<uint8_t>(c.lengthByte);
    ASSERT_TRUE(m_.ReadMacroBuffer_R8X(4));
    auto item = DeviceMacroBuffers_R8X.Copy().at(4);
    EXPECT_EQ(item->name, u"Spray");
    EXPECT_EQ(item->data.size(), c.kept) << c.lengthByte;
  }
}

TEST_F(R8xOperationsTest, MacroBufferNameTakesTheWholeSeventeenUnitField) {
  // Seventeen letters fill all 34 bytes and leave no zero unit, so the name has to end with the
  // field.
  g_macroName = BigEndianName(u"ABCDEFGHIJKLMNOPQ", 34);
  g_macroData = Bytes({0, 2, 0xFC, 0x00});
  ASSERT_TRUE(m_.ReadMacroBuffer_R8X(0));
  EXPECT_EQ(DeviceMacroBuffers_R8X.Copy().at(0)->name, u"ABCDEFGHIJKLMNOPQ");
}

TEST_F(R8xOperationsTest, MacroBufferAlreadyLoadedMakesNoCall) {
  // The store acts as a cache: an index already present counts as success without asking the
  // device.
  DeviceMacroBuffers_R8X.Lock()->emplace(3, MakeMacroItem(u"known", {}));
  EXPECT_TRUE(m_.ReadMacroBuffer_R8X(3));
  EXPECT_TRUE(fake::Log().empty());
  fake::Failing().insert("Device_Get_Marco_Buffer");
  EXPECT_FALSE(m_.ReadMacroBuffer_R8X(5));
  // A failed read leaves no entry behind. An empty one would look loaded and stop later attempts
  // from reaching the device.
  EXPECT_EQ(DeviceMacroBuffers_R8X.Copy().count(5), 0u);
}

TEST_F(R8xOperationsTest, DriverMacroBufferKeepsAll2016Bytes) {
  g_macroName = BigEndianName(u"D", 34);
  // The second byte is 0x21, so the plain R8X rule would keep 33 + 2 = 35 bytes; the driver
  // variant does not trim by it.
  g_macroData.assign(2016, 0x21);
  ASSERT_TRUE(m_.ReadMacroBuffer_R8X_Driver(1));
  EXPECT_EQ(DeviceMacroBuffers_R8X_Driver.Copy().at(1)->data.size(), 2016u);
  // The two variants have separate stores, and a read through one must not show up in the other.
  EXPECT_TRUE(DeviceMacroBuffers_R8X.Copy().empty());
}

TEST_F(R8xOperationsTest, MacroBufferWriteSendsBigEndianNameAndPaddedData) {
  // With no macro stored under the index there is nothing to send, so the write fails before any
  // call.
  EXPECT_FALSE(m_.WriteMacroBuffer_R8X(2));
  EXPECT_TRUE(fake::Log().empty());
  // The name has 19 letters. Writing sends 16 of them in 32 bytes with no terminator, one fewer
  // than reading accepts.
  DeviceMacroBuffers_R8X.Lock()->emplace(2, MakeMacroItem(u"ABCDEFGHIJKLMNOPQRS", Bytes({1, 2, 0xFC, 0x5B})));
  ASSERT_TRUE(m_.WriteMacroBuffer_R8X(2));
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Device_Set_Marco_Buffer(2)"});
  EXPECT_EQ(g_sentName, BigEndianName(u"ABCDEFGHIJKLMNOP", 32));
  auto data = Bytes({1, 2, 0xFC, 0x5B});
  data.resize(224, 0);
  EXPECT_EQ(g_sentData, data);

  // 3000 bytes are cut to the 2016 of the driver's field; the fake copies exactly that many.
  DeviceMacroBuffers_R8X_Driver.Lock()->emplace(0, MakeMacroItem(u"x", std::vector<uint8_t>(3000, 7)));
  ASSERT_TRUE(m_.WriteMacroBuffer_R8X_Driver(0));
  EXPECT_EQ(g_sentData, std::vector<uint8_t>(2016, 7));
}

TEST_F(R8xOperationsTest, ProfileKeysAreWrittenProfileByProfileForEachButton) {
  {
    // The inner block gives the lock on the settings back before the write starts.
    auto s = DeviceSettings_R8X.Lock();
    for (int b = 0; b < 9; ++b) {
      s->ProfileKeys0.push_back({1, 1, static_cast<uint8_t>(b), b});
      s->ProfileKeys1.push_back({2, 0, static_cast<uint8_t>(b), b});
    }
  }
  ASSERT_TRUE(m_.WriteProfileKeys_R8X(9));
  ASSERT_EQ(fake::Log().size(), 18u);
  // The arguments are profile, button and the record's three bytes. Both profiles of a button are
  // written before the next button, so 9 buttons make 18 calls.
  EXPECT_EQ(fake::Log()[0], "Device_Set_Pro_File_Data(0,0,1,1,0)");
  EXPECT_EQ(fake::Log()[1], "Device_Set_Pro_File_Data(1,0,2,0,0)");
  EXPECT_EQ(fake::Log()[17], "Device_Set_Pro_File_Data(1,8,2,0,8)");

  fake::Reset();
  // Profile 1 now has records for buttons 0 to 2. Those give 3 * 2 = 6 calls, and button 3 is not
  // sent even for profile 0, which still has its record.
  DeviceSettings_R8X.Lock()->ProfileKeys1.resize(3);
  EXPECT_FALSE(m_.WriteProfileKeys_R8X(9));
  EXPECT_EQ(fake::Log().size(), 6u);
}

TEST_F(R8xOperationsTest, ProfileKeysReadKeepsWhatWasReadBeforeAFailure) {
  ASSERT_TRUE(m_.ReadProfileKeys_R8X(1, 3));
  // The fourth field is the button index, added by the reader; the first three are the bytes from
  // the device.
  EXPECT_EQ(DeviceSettings_R8X.Copy().ProfileKeys1,
            (std::vector<ProfileKeyRecord_R8X>{{2, 1, 4, 0}, {2, 1, 5, 1}, {2, 1, 6, 2}}));
  fake::Failing().insert("Device_Get_Pro_File_Data");
  EXPECT_FALSE(m_.ReadProfileKeys_R8X(0, 3));
  // A failed read leaves its own profile's list empty and does not touch the list of the other
  // profile.
  EXPECT_TRUE(DeviceSettings_R8X.Copy().ProfileKeys0.empty());
  EXPECT_EQ(DeviceSettings_R8X.Copy().ProfileKeys1.size(), 3u);
}

// Reading the key records loads the macro buffers they run, once each, so that the buttons' texts
// come from the buffer store.
TEST_F(R8xOperationsTest, ProfileKeysReadLoadsTheMacrosTheyRun) {
  m_.Device_Get_Pro_File_Data_R8X.BindFunction(
      +[](int profile, int button, unsigned char* b0, unsigned char* b1, unsigned char* b2) {
        // Buttons 0 and 2 both refer to buffer 0x0105, which is 1 * 256 + 5 = 261 in the log.
        // Buttons 1 and 3 must not load a buffer.
        const unsigned char records[4][3] = {{6, 0x01, 0x05}, {14, 0x00, 0xF0}, {14, 0x01, 0x05}, {2, 0, 4}};
        *b0 = records[button][0];
        *b1 = records[button][1];
        *b2 = records[button][2];
        return fake::Record("Device_Get_Pro_File_Data", profile, button);
      },
      &m_.LibraryMutex(DeviceModel::R8X));
  g_macroName = BigEndianName(u"Spray", 34);
  g_macroData = {0, 3, 0x10, 0x20, 0x30};
  DeviceMacroBuffers_R8X.Set({});
  ASSERT_TRUE(m_.ReadProfileKeys_R8X(0, 4));
  int bufferReads = 0;
  for (const std::string& call : fake::Log()) bufferReads += call == "Device_Get_Marco_Buffer(261)" ? 1 : 0;
  // The second reference finds the macro in the store, so the device is asked once for two
  // buttons.
  EXPECT_EQ(bufferReads, 1);
  const auto buffers = DeviceMacroBuffers_R8X.Copy();
  ASSERT_EQ(buffers.size(), 1u);
  ASSERT_EQ(buffers.count(0x0105), 1u);
  EXPECT_EQ(buffers.at(0x0105)->name, u"Spray");
}

TEST_F(R8xOperationsTest, CpiStagesTravelAsRedGreenBlueWithOneBasedColourStages) {
  ASSERT_TRUE(m_.ReadCpiSettings_R8X());
  const auto s = DeviceSettings_R8X.Copy();
  EXPECT_EQ(s.CpiStageCount, 4);
  EXPECT_EQ(s.CurrentCpiStage, 2);
  // All seven stages are read although the device reports a step count of 4.
  ASSERT_EQ(s.CpiStages.size(), 7u);
  EXPECT_EQ(s.CpiStages[0].Value, 400);
  EXPECT_EQ(s.CpiStages[0].Red, 1);  // the colour of value stage 0 is colour stage 1
  EXPECT_EQ(s.CpiStages[6].Blue, 0xFF);
  EXPECT_EQ(s.CpiStages[6].Green, 0x80);

  fake::Reset();
  ASSERT_TRUE(m_.WriteCpiSettings_R8X());
  // Two calls for the step count and the current stage, then value and colour for each of seven
  // stages: 2 + 7 * 2 = 16. The value stage in the log starts at 0 and the colour stage at 1.
  ASSERT_EQ(fake::Log().size(), 16u);
  EXPECT_EQ(fake::Log()[0], "Device_Set_CPI_Step(4)");
  EXPECT_EQ(fake::Log()[1], "Device_Set_Current_CPI(2)");
  EXPECT_EQ(fake::Log()[2], "Device_Set_CPI_Value(400,0)");
  EXPECT_EQ(fake::Log()[3], "Device_Set_CPI_RGB(1,128,255,1)");
  EXPECT_EQ(fake::Log()[15], "Device_Set_CPI_RGB(7,128,255,7)");
}

TEST_F(R8xOperationsTest, CpiReadStopsAtTheFirstFailedStage) {
  fake::Failing().insert("Device_Get_CPI_RGB");
  EXPECT_FALSE(m_.ReadCpiSettings_R8X());
  EXPECT_TRUE(DeviceSettings_R8X.Copy().CpiStages.empty());
  // The calls are step count, current stage, the first value and the colour that fails. The value
  // already read is dropped, because a stage is stored once both parts are known.
  EXPECT_EQ(fake::Log().size(), 4u);
}

TEST_F(R8xOperationsTest, DriverWritesTheStartupStageAsCurrentStage) {
  // The first field is the startup stage. It differs from the CurrentCpiStage of 1 set below, so
  // the log shows which of the two is sent.
  DriverTempData.Set({5, 0x22, 0xFF, 0x01});
  DeviceSettings_R8X_Driver.Lock()->CpiStages.resize(7);
  DeviceSettings_R8X_Driver.Lock()->CurrentCpiStage = 1;
  ASSERT_TRUE(m_.WriteCpiSettings_R8X_Driver());
  EXPECT_EQ(fake::Log()[1], "Device_Set_Current_CPI(5)");
  fake::Reset();
  ASSERT_TRUE(m_.WriteLedCpiData_R8X_Driver());
  EXPECT_EQ(fake::Log(), std::vector<std::string>{"Device_WriteLedCPIData(5,34,255,1)"});
  // Too few stage records: false after the stages that exist.
  fake::Reset();
  DeviceSettings_R8X_Driver.Lock()->CpiStages.resize(2);
  EXPECT_FALSE(m_.WriteCpiSettings_R8X_Driver());
  // Two calls up front and two for each of the two existing stages make 6; the missing third stage
  // then ends the write.
  EXPECT_EQ(fake::Log().size(), 6u);
}

TEST_F(R8xOperationsTest, FireCountAndTimeAreStoredEachOnItsOwnSuccess) {
  DeviceSettings_R8X.Lock()->FireCount = 1;
  fake::Failing().insert("Device_Get_Fire_Count");
  EXPECT_FALSE(m_.ReadFireCountAndTime_R8X());
  // Both getters are called even though the first fails. The old count of 1 stays, the time is
  // stored, and the result is still false.
  EXPECT_EQ(fake::Log().size(), 2u);
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireCount, 1);
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireTime, 9);
}

TEST_F(R8xOperationsTest, FireRecordsKeepTheirSlotsAndCarryTheYAxis) {
  // Unbound getters (the mouse answers nothing) still append a record per index.
  EXPECT_FALSE(m_.ReadFireMacro_R8X(0));
  EXPECT_FALSE(m_.ReadFireMacro_R8X(1));
  const auto records = DeviceSettings_R8X.Copy().FireRecords;
  ASSERT_EQ(records.size(), 2u);
  // The buffer getter is bound, so the script arrives although the read as a whole reports
  // failure. The marks at bytes 0 and 23 show that all 24 bytes were requested.
  EXPECT_EQ(records[1].Script[0], 1);
  EXPECT_EQ(records[1].Script[23], 0xFC);

  fake::Reset();
  {
    auto s = DeviceSettings_R8X.Lock();
    s->FireRecords[1].R = 10;
    s->FireRecords[1].G = 20;
    s->FireRecords[1].B = 30;
    s->FireRecords[1].YAxis = -3;
  }
  ASSERT_TRUE(m_.WriteFireMacro_R8X(1));
  // The record index comes last in the colour call but first in the other two, which is easy to
  // mix up because all of these are plain integers.
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"Device_Set_Fire_RGB(10,20,30,1)",
                                                   "Device_Set_Fire_Buffer(1,buf,24)", "Device_Set_Fire_YAxis(1,-3)"}));
  fake::Reset();
  // An index without a record fails before any call, so no partly filled macro reaches the mouse.
  EXPECT_FALSE(m_.WriteFireMacro_R8X(2));
  EXPECT_TRUE(fake::Log().empty());
}

// SetUp binds no export for press types, and unbound exports make other operations here fail, so
// the true result shows that this one does not depend on the device.
TEST_F(R8xOperationsTest, DriverPressTypesStayInThePage) { EXPECT_TRUE(m_.WriteKeyPressTypes_R8X_Driver()); }

}  // namespace
