// The R8X mouse library CorvaneTek_R8x.so against the simulated R8X, through its exports.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "productline/device_ids.h"
#include "sim/r8x/CorvaneTek_R8x.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "sim_test_fixture.h"
#include "standin_library.h"

namespace {

using namespace standin_test;
namespace r8x = sim::r8x;

// Checks every result from two sides: the return codes and getters of the loaded library, and the
// memory of the simulated mouse behind it. The usual path is plug, open, read, change the
// library's copy of the settings, write, then compare the mouse's memory byte by byte. The exports
// are bound once and shared by the tests, so an open device or a registered callback would outlive
// a test if the fixture did not close and clear both around each one. A refused or failed call
// returns -1, and a read of damaged settings returns its own code.
struct R8xExports {
  // Members are initialised in declaration order, so the library has to stay first: it is loaded
  // before the bindings below it are set up.
  Library lib{"CorvaneTek_R8x.so"};
  STANDIN_BIND(InitMCUDevice_R8X);
  STANDIN_BIND(CloseMCUDevice_R8X);
  STANDIN_BIND(ReadMCUDevice_R8X);
  STANDIN_BIND(WriteMCUDevice_R8X);
  STANDIN_BIND(WriteFireData_R8X);
  STANDIN_BIND(Device_Get_Key_Mode_R8X);
  STANDIN_BIND(Device_Set_Key_Mode_R8X);
  STANDIN_BIND(Device_Get_CPI_Step_R8X);
  STANDIN_BIND(Device_Set_CPI_Step_R8X);
  STANDIN_BIND(Device_Get_Current_CPI_R8X);
  STANDIN_BIND(Device_Set_Current_CPI_R8X);
  STANDIN_BIND(Device_Get_CPI_Value_R8X);
  STANDIN_BIND(Device_Set_CPI_Value_R8X);
  STANDIN_BIND(Device_Get_CPI_RGB_R8X);
  STANDIN_BIND(Device_Set_CPI_RGB_R8X);
  STANDIN_BIND(Device_Get_Led_On_Off_R8X);
  STANDIN_BIND(Device_Set_Led_On_Off_R8X);
  STANDIN_BIND(Device_Set_MCULED_Current_Mode_R8X);
  STANDIN_BIND(Device_Get_LedSpecialKeys_R8X);
  STANDIN_BIND(Device_Set_LedSpecialKeys_R8X);
  STANDIN_BIND(Device_Get_Led_B4CPI_On_Off_R8X);
  STANDIN_BIND(Device_Set_Fire_Count_R8X);
  STANDIN_BIND(Device_Get_Fire_Count_R8X);
  STANDIN_BIND(Device_Set_Sensor_Ori_R8X);
  STANDIN_BIND(Device_Set_DeviceVID_R8X);
  STANDIN_BIND(Device_Get_Pro_File_Data_R8X);
  STANDIN_BIND(Device_Set_Pro_File_Data_R8X);
  STANDIN_BIND(Device_Get_Fire_Macro_Data_R8X);
  STANDIN_BIND(Device_Get_Fire_YAxis_R8X);
  STANDIN_BIND(Device_Set_Fire_YAxis_R8X);
  STANDIN_BIND(Device_Get_Fire_RGB_R8X);
  STANDIN_BIND(Device_Set_Fire_RGB_R8X);
  STANDIN_BIND(Device_Get_Fire_Buffer_R8X);
  STANDIN_BIND(Device_Set_Fire_Buffer_R8X);
  STANDIN_BIND(Device_Get_Marco_Buffer_R8X);
  STANDIN_BIND(Device_Set_Marco_Buffer_R8X);
  STANDIN_BIND(Device_Get_Data_By_Addr_R8X);
  STANDIN_BIND(Device_Get_Device_Data_R8X);
  STANDIN_BIND(Device_Set_Device_Data_R8X);
  STANDIN_BIND(Device_Get_Change_Data_R8X);
  STANDIN_BIND(Device_SetCallBack_R8X);
};

// The function-local static loads the library on the first call and keeps it for the rest of the
// process, so the library's own state carries over from one test to the next.
const R8xExports& R8x() {
  static R8xExports exports;
  return exports;
}

// The change callback: records every call and the thread it came on.
struct CallbackRecord {
  // Guards calls, threads and user, which the library's thread writes while the test thread reads
  // them.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int, int>> calls;
  std::vector<std::thread::id> threads;
  void* user = nullptr;

  // A static member fits a plain function pointer; the record comes back through user. Profile and
  // stage are copied out during the call, so the record does not depend on the library's pointers
  // afterwards.
  static void OnChange(int* profile, int* stage, void* user) {
    auto* self = static_cast<CallbackRecord*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->calls.emplace_back(*profile, *stage);
    self->threads.push_back(std::this_thread::get_id());
    self->user = user;
    self->cv.notify_all();
  }
  // Waits for the n-th call; the bound only keeps a broken library from hanging the test.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // n is the total since the record was made, not the number of further calls. Calls that came
    // before the wait count too, so none is missed; a timeout gives false.
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= n; });
  }
};

// A valid R8X macro of `dataLength` bytes: loop flag, length byte, steps, checksum.
std::vector<uint8_t> Macro(size_t dataLength, uint8_t fill) {
  // dataLength counts all the bytes including flag, length and checksum, so it must be at least 3.
  // For Macro(50, 0x11) the length byte is 48, the sum is 48 + 47 * 17 = 847 (0x34F), and 0x34F ^
  // 0x5A = 0x315 leaves 0x15 in the last byte.
  std::vector<uint8_t> m(dataLength, fill);
  m[0] = 0;
  m[1] = static_cast<uint8_t>(dataLength - 2);
  unsigned sum = 0;
  // The sum starts at the length byte, so the loop flag is not covered, and it stops before the
  // checksum's own place.
  for (size_t i = 1; i + 1 < dataLength; ++i) sum += m[i];
  m[dataLength - 1] = static_cast<uint8_t>(sum ^ 0x5A);
  return m;
}

class R8xStandinTest : public SimTest {
 protected:
  // The base class empties the bus first. The load is asserted before the first call through a
  // binding, and the close and the null callback then drop what an earlier test left in the shared
  // library. The new mouse is not plugged in yet, so a test can still prepare it.
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(R8x().lib.Loaded());
    R8x().CloseMCUDevice_R8X();
    R8x().Device_SetCallBack_R8X(nullptr, nullptr);
    mouse_ = sim::MakeR8xDevice();
  }
  // Undoes things in reverse: the library lets go of the mouse and the callback before the base
  // class clears the bus.
  void TearDown() override {
    R8x().CloseMCUDevice_R8X();
    R8x().Device_SetCallBack_R8X(nullptr, nullptr);
    SimTest::TearDown();
  }
  // The order matters: an open finds only a plugged mouse, and a read needs an open one.
  // Afterwards the library's copy matches the mouse's memory.
  void PlugOpenAndRead() {
    mouse_->Plug();
    ASSERT_EQ(R8x().InitMCUDevice_R8X(kVid, kR8xPid), 0);
    ASSERT_EQ(R8x().ReadMCUDevice_R8X(), 0);
  }
  // The test keeps its own reference, so memory and counters can be inspected whether or not the
  // mouse is plugged in.
  std::shared_ptr<sim::R8xFamilyDevice> mouse_;
};

// The ids alone cannot tell the two models apart, so the open has to look at the model as well.
// The bus is filled step by step: empty, driver model only, then both.
TEST_F(R8xStandinTest, OpensOnlyAPluggedR8xNotTheDriverModelWithTheSameIds) {
  const auto& l = R8x();
  EXPECT_NE(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  auto driver = sim::MakeR8xDriverDevice();
  driver->Plug();
  EXPECT_NE(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  mouse_->Plug();
  // Both devices are on the bus here, so only the wrong product id can make this open fail.
  EXPECT_NE(l.InitMCUDevice_R8X(kVid, kR8xPid + 1), 0);
  EXPECT_EQ(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  EXPECT_EQ(l.ReadMCUDevice_R8X(), 0);

  mouse_->Unplug();
  int mode = -1;
  EXPECT_EQ(l.ReadMCUDevice_R8X(), -1);
  // The earlier successful read does not help: once the mouse is gone, the getter fails like the
  // transfers do.
  EXPECT_EQ(l.Device_Get_Key_Mode_R8X(&mode), -1);
  EXPECT_EQ(l.WriteMCUDevice_R8X(), -1);
}

TEST_F(R8xStandinTest, GettersNeedAReadAndCloseForgetsTheCopy) {
  const auto& l = R8x();
  mouse_->Plug();
  ASSERT_EQ(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  int count = -1;
  // An open alone loads nothing, so getter and setter are both refused until the first read.
  EXPECT_EQ(l.Device_Get_CPI_Step_R8X(&count), -1);
  EXPECT_EQ(l.Device_Set_CPI_Step_R8X(3), -1);
  ASSERT_EQ(l.ReadMCUDevice_R8X(), 0);
  EXPECT_EQ(l.Device_Get_CPI_Step_R8X(&count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(l.CloseMCUDevice_R8X(), 0);
  // The same getter worked just before the close, so the values are dropped with the connection
  // and not kept for the next open.
  EXPECT_EQ(l.Device_Get_CPI_Step_R8X(&count), -1);
}

TEST_F(R8xStandinTest, SettersChangeTheCopyAndTheWriteCommitsItWithAFreshChecksum) {
  PlugOpenAndRead();
  const auto& l = R8x();
  std::vector<uint8_t> before = mouse_->Memory();
  // Here the value comes first and the stage counts from 0 to 6, while the colour call below
  // counts its stages from 1 to 7.
  ASSERT_EQ(l.Device_Set_CPI_Value_R8X(9, 3), 0);
  ASSERT_EQ(l.Device_Set_CPI_RGB_R8X(10, 20, 30, 7), 0);
  ASSERT_EQ(l.Device_Set_Key_Mode_R8X(1), 0);
  ASSERT_EQ(l.Device_Set_LedSpecialKeys_R8X(0, 1, 1, 0), 0);
  ASSERT_EQ(l.Device_Set_Pro_File_Data_R8X(1, 8, 2, 0x05, 0x04), 0);
  // Nothing reaches the mouse before the write; the getters already see the new values.
  EXPECT_EQ(mouse_->Memory(), before);
  int value = 0, red = 0, green = 0, blue = 0;
  ASSERT_EQ(l.Device_Get_CPI_Value_R8X(&value, 3), 0);
  EXPECT_EQ(value, 9);
  ASSERT_EQ(l.Device_Get_CPI_RGB_R8X(&red, &green, &blue, 7), 0);
  EXPECT_EQ((std::vector<int>{red, green, blue}), (std::vector<int>{10, 20, 30}));

  ASSERT_EQ(l.WriteMCUDevice_R8X(), 0);
  std::vector<uint8_t> m = mouse_->Memory();
  EXPECT_EQ(m[r8x::kCpiValueAddress + 3], 9);
  // Colours start at 14 with three bytes a stage, and stage 7 is the seventh entry: 14 + (7 - 1) *
  // 3 = 32, so red, green and blue lie at 32 to 34.
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 14 + 18, m.begin() + 14 + 21), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(m[r8x::kKeyModeAddress], 1);
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 43, m.begin() + 47), (std::vector<uint8_t>{0, 1, 1, 0}));
  // Profile 1's buttons start at 112 with three bytes each, so button 8 is at 112 + 8 * 3 = 136.
  // The three values are stored in the order they were passed.
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 112 + 24, m.begin() + 112 + 27), (std::vector<uint8_t>{2, 5, 4}));
  // No setter was asked for a checksum; the write has to bring it in line with the changed
  // settings, or a later read would report damage.
  EXPECT_EQ(m[r8x::kChecksumAddress], r8x::SettingsChecksum(m.data()));
  EXPECT_EQ(mouse_->ActiveProfile(), 1);
  // A later read sees the committed values.
  ASSERT_EQ(l.ReadMCUDevice_R8X(), 0);
  ASSERT_EQ(l.Device_Get_CPI_Value_R8X(&value, 3), 0);
  EXPECT_EQ(value, 9);
}

TEST_F(R8xStandinTest, TheFireWriteCommitsOnlyTheRapidFireRecords) {
  PlugOpenAndRead();
  const auto& l = R8x();
  // The values not listed are zero, and the comparisons below cover all 24 bytes, so the zeros
  // must arrive too.
  const unsigned char script[24] = {1, 0xFD, 9, 0, 0, 0xA1, 0xFE, 12, 0x21};
  ASSERT_EQ(l.Device_Set_Fire_Buffer_R8X(4, script, 24), 0);
  // The record number comes last here, but first in the script and Y axis calls around it.
  ASSERT_EQ(l.Device_Set_Fire_RGB_R8X(1, 2, 3, 4), 0);
  ASSERT_EQ(l.Device_Set_Fire_YAxis_R8X(4, -5), 0);
  ASSERT_EQ(l.Device_Set_Fire_Count_R8X(200), 0);  // a setting, not a fire record
  ASSERT_EQ(l.WriteFireData_R8X(), 0);

  std::vector<uint8_t> m = mouse_->Memory();
  // Records are 32 bytes each from 1280 on, so record 4 starts at 1408: Y axis at +3, colour at +4
  // to +6, script from +7 to +30.
  size_t record = 1280 + 32 * 4;
  // The axis is one signed byte, so -5 is stored as 256 - 5 = 251. The getter below has to extend
  // the sign again, or it would return 251.
  EXPECT_EQ(m[record + 3], 0xFB);  // Y axis -5
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + record + 4, m.begin() + record + 7), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::memcmp(m.data() + record + 7, script, 24), 0);
  EXPECT_EQ(m[r8x::kFireCountAddress], 2);  // still the mouse's own value

  unsigned char back[24] = {};
  int y = 0, red = 0, green = 0, blue = 0;
  unsigned char a = 0, b = 0, c = 0;
  ASSERT_EQ(l.Device_Get_Fire_Buffer_R8X(4, back, 24), 0);
  EXPECT_EQ(std::memcmp(back, script, 24), 0);
  ASSERT_EQ(l.Device_Get_Fire_YAxis_R8X(4, &y), 0);
  EXPECT_EQ(y, -5);
  ASSERT_EQ(l.Device_Get_Fire_RGB_R8X(&red, &green, &blue, 4), 0);
  EXPECT_EQ((std::vector<int>{red, green, blue}), (std::vector<int>{1, 2, 3}));
  // Record 9 was not changed, so its default content must have survived the write of the records.
  ASSERT_EQ(l.Device_Get_Fire_Macro_Data_R8X(9, &a, &b, &c), 0);
  EXPECT_EQ(a, 9);  // the default records carry their index as first parameter
}

TEST_F(R8xStandinTest, MacroBuffersLieOneAfterAnotherAtTheAddressesTheButtonsHold) {
  PlugOpenAndRead();
  const auto& l = R8x();
  // Three macros of 50, 80 and 20 data bytes laid out from position 256: addresses 289, 371, 483.
  struct Placed {
    int address;
    std::vector<uint8_t> data;
    char16_t letter;
  };
  // A macro takes 32 name bytes plus its data, and its address is its start + 33. From 256 the
  // next start is 256 + 32 + 50 = 338, address 371; then 338 + 32 + 80 = 450, address 483.
  const Placed placed[] = {{289, Macro(50, 0x11), u'A'}, {371, Macro(80, 0x22), u'B'}, {483, Macro(20, 0x33), u'C'}};
  for (const Placed& p : placed) {
    // Each character takes two bytes, high byte first, so a plain letter follows a zero byte.
    unsigned char name[32] = {0x00, static_cast<unsigned char>(p.letter)};
    unsigned char data[224] = {};
    std::memcpy(data, p.data.data(), p.data.size());
    ASSERT_EQ(l.Device_Set_Marco_Buffer_R8X(p.address, name, data), 0) << p.address;
  }
  ASSERT_EQ(l.WriteMCUDevice_R8X(), 0);
  std::vector<uint8_t> m = mouse_->Memory();
  // The name sits 33 bytes before the address, the data's length byte at the address.
  EXPECT_EQ(m[256 + 1], 'A');
  EXPECT_EQ(m[288], 0);   // loop flag of the first macro
  EXPECT_EQ(m[289], 48);  // its length byte
  EXPECT_EQ(m[338 + 1], 'B');
  EXPECT_EQ(m[450 + 1], 'C');

  for (const Placed& p : placed) {
    SCOPED_TRACE(p.address);
    // The getter writes 34 name bytes, two more than the setter takes, to end the name with a zero
    // character. The 0xEE fill makes sure those zeros come from the library.
    unsigned char name[34];
    unsigned char data[256];
    std::memset(name, 0xEE, sizeof name);
    std::memset(data, 0xEE, sizeof data);
    ASSERT_EQ(l.Device_Get_Marco_Buffer_R8X(p.address, name, data), 0);
    EXPECT_EQ(name[1], p.letter);
    EXPECT_EQ(name[32], 0);
    EXPECT_EQ(name[33], 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + p.data.size()), p.data);
    EXPECT_EQ(data[p.data.size()], 0);  // the rest of the field is zeros
  }
  unsigned char name[34];
  unsigned char data[256];
  EXPECT_EQ(l.Device_Get_Marco_Buffer_R8X(600, name, data), -1);  // nothing stored there
}

TEST_F(R8xStandinTest, MacroBuffersOutsideTheMacroMemoryAreRefused) {
  PlugOpenAndRead();
  const auto& l = R8x();
  unsigned char name[32] = {0, 'M'};
  unsigned char data[224] = {};
  std::vector<uint8_t> m48 = Macro(48, 1);
  std::memcpy(data, m48.data(), m48.size());
  // The program places a macro whose name starts at position p when p + its data length <= 1248:
  // at 1200, 48 data bytes fit and 49 do not.
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X(1233, name, data), 0);
  std::vector<uint8_t> m49 = Macro(49, 1);
  std::memcpy(data, m49.data(), m49.size());
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X(1233, name, data), -1);
  std::vector<uint8_t> m16 = Macro(16, 1);
  // The shorter macro would otherwise leave the tail of the 49-byte one behind it.
  std::memset(data, 0, sizeof data);
  std::memcpy(data, m16.data(), m16.size());
  // 288 - 33 = 255, one byte below the macro memory.
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X(288, name, data), -1);  // name would start before 256
  data[1] = 240;                                                  // 242 bytes: beyond the 224-byte field
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X(289, name, data), -1);
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X(289, nullptr, data), -1);
}

TEST_F(R8xStandinTest, ADamagedConfigurationReadsAsSuchUntilAnImageIsWritten) {
  // Done before the open, so the very first read meets the damage.
  mouse_->CorruptStoredConfiguration();
  mouse_->Plug();
  const auto& l = R8x();
  ASSERT_EQ(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  // The transfer itself works, so the result differs from the -1 of a failed one. The damaged data
  // does not become a usable copy, as the getter below shows.
  EXPECT_EQ(l.ReadMCUDevice_R8X(), kDamaged);
  int mode = -1;
  EXPECT_EQ(l.Device_Get_Key_Mode_R8X(&mode), -1);

  // A user's file must carry a valid checksum; a factory profile is written as it is.
  std::vector<uint8_t> bad = mouse_->Memory();
  // The last argument picks the rule: 0 is a user's file, whose checksum is checked, and 1 is a
  // factory profile.
  EXPECT_EQ(l.Device_Set_Device_Data_R8X(bad.data(), 2048, 0), -1);
  std::vector<uint8_t> factory = sim::R8xFamilyDevice::DefaultImage(r8x::kR8x, 1);
  ASSERT_EQ(l.Device_Set_Device_Data_R8X(factory.data(), 2048, 1), 0);
  EXPECT_EQ(mouse_->Memory(), factory);
  EXPECT_EQ(mouse_->RestartCount(), 0);
  // The copy holds the image at once: a commit does not undo the import.
  ASSERT_EQ(l.Device_Get_Key_Mode_R8X(&mode), 0);
  ASSERT_EQ(l.WriteMCUDevice_R8X(), 0);
  EXPECT_EQ(mouse_->Memory(), factory);
  EXPECT_EQ(l.ReadMCUDevice_R8X(), 0);
}

TEST_F(R8xStandinTest, ImageExportIsTheMouseMemoryAndImportNeedsAValidUserFile) {
  PlugOpenAndRead();
  const auto& l = R8x();
  std::vector<uint8_t> image(2048, 0);
  ASSERT_EQ(l.Device_Get_Device_Data_R8X(image.data(), 2048), 0);
  EXPECT_EQ(image, mouse_->Memory());

  image[r8x::kCpiValueAddress] = 15;  // changed without a new checksum
  EXPECT_EQ(l.Device_Set_Device_Data_R8X(image.data(), 2048, 0), -1);
  // The refusal comes before anything is sent, so the mouse keeps its old value.
  EXPECT_NE(mouse_->Byte(r8x::kCpiValueAddress), 15);
  // The same image passes once its checksum fits the changed value, so the checksum was the only
  // obstacle.
  image[r8x::kChecksumAddress] = r8x::SettingsChecksum(image.data());
  ASSERT_EQ(l.Device_Set_Device_Data_R8X(image.data(), 2048, 0), 0);
  EXPECT_EQ(mouse_->Memory(), image);

  struct Case {
    int size;
    int flag;
  };
  // The sizes 2049, 255 and 0 are refused with an otherwise valid flag, and flag 2 with a valid
  // size. The image itself was accepted just before, so it is not the cause.
  for (Case c : {Case{2049, 0}, Case{255, 1}, Case{0, 1}, Case{2048, 2}}) {
    EXPECT_EQ(l.Device_Set_Device_Data_R8X(image.data(), c.size, c.flag), -1) << c.size << " " << c.flag;
  }
  EXPECT_EQ(l.Device_Get_Device_Data_R8X(image.data(), 2049), -1);
  int byte = -1;
  ASSERT_EQ(l.Device_Get_Data_By_Addr_R8X(&byte, r8x::kCpiValueAddress), 0);
  EXPECT_EQ(byte, 15);
  // Addresses run from 0 to 2047, so 2048 is the first one outside.
  EXPECT_EQ(l.Device_Get_Data_By_Addr_R8X(&byte, 2048), -1);
}

TEST_F(R8xStandinTest, ButtonsOnTheMouseAreReportedThroughTheCallbackOnTheLibrarysThread) {
  PlugOpenAndRead();
  const auto& l = R8x();
  CallbackRecord record;
  ASSERT_EQ(l.Device_SetCallBack_R8X(&CallbackRecord::OnChange, &record), 0);

  mouse_->PressDpiButton();  // stage 1 -> 2
  // Waiting between the presses fixes the order and the content of the calls. Each call carries
  // both values, so the second pair repeats stage 2 next to the new profile.
  ASSERT_TRUE(record.WaitFor(1));
  mouse_->PressProfileButton();  // profile 0 -> 1
  ASSERT_TRUE(record.WaitFor(2));
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(record.calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    // The callback runs off the caller's thread, so a callback that shares data with the program
    // needs a lock, as the record has.
    EXPECT_NE(record.threads[0], std::this_thread::get_id());
    EXPECT_EQ(record.user, &record);
  }
  // The copy follows the mouse, so a later commit keeps the mouse's profile and stage.
  int mode = -1, stage = -1, change = 0;
  ASSERT_EQ(l.Device_Get_Key_Mode_R8X(&mode), 0);
  ASSERT_EQ(l.Device_Get_Current_CPI_R8X(&stage), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(stage, 2);
  // The change is packed into one int from the low byte up. The last press was the profile button,
  // so the low 16 bits are 0x0104.
  ASSERT_EQ(l.Device_Get_Change_Data_R8X(&change), 0);
  EXPECT_EQ(change & 0xFF, 0x04);    // report id
  EXPECT_EQ(change >> 8 & 0xFF, 1);  // profile changed

  // After the mouse was pulled out and plugged in again, a new open watches it again.
  mouse_->Unplug();
  mouse_->Plug();
  // The callback is not set again: the registration outlasts the unplugging and the new open. The
  // record goes on counting, so the next call is the third.
  ASSERT_EQ(l.InitMCUDevice_R8X(kVid, kR8xPid), 0);
  mouse_->PressDpiButton();
  ASSERT_TRUE(record.WaitFor(3));
}

TEST_F(R8xStandinTest, RefusesArgumentsOutOfRange) {
  PlugOpenAndRead();
  const auto& l = R8x();
  std::vector<uint8_t> before = mouse_->Memory();
  int v = 0;
  unsigned char b = 0;
  unsigned char script[24] = {};
  struct Case {
    const char* what;
    int result;
  };
  // The calls run in order while the array is being filled; the loop below only compares results.
  // Most entries sit just past a limit, so 8 stages are refused while 7 is the highest count.
  const Case cases[] = {
      {"profile 2", l.Device_Set_Key_Mode_R8X(2)},
      {"stage count 0", l.Device_Set_CPI_Step_R8X(0)},
      {"stage count 8", l.Device_Set_CPI_Step_R8X(8)},
      {"current stage 7", l.Device_Set_Current_CPI_R8X(7)},
      {"value of stage 7", l.Device_Set_CPI_Value_R8X(1, 7)},
      {"value 256", l.Device_Set_CPI_Value_R8X(256, 0)},
      {"colour of stage 0", l.Device_Set_CPI_RGB_R8X(1, 1, 1, 0)},
      {"colour 256", l.Device_Set_CPI_RGB_R8X(256, 1, 1, 1)},
      {"LED switch 2", l.Device_Set_Led_On_Off_R8X(2)},
      {"LED effect 0", l.Device_Set_MCULED_Current_Mode_R8X(0)},
      {"LED effect 8", l.Device_Set_MCULED_Current_Mode_R8X(8)},
      {"special key 2", l.Device_Set_LedSpecialKeys_R8X(0, 2, 0, 0)},
      {"fire count -1", l.Device_Set_Fire_Count_R8X(-1)},
      {"sensor orientation 4", l.Device_Set_Sensor_Ori_R8X(4)},
      {"vendor id 0x10000", l.Device_Set_DeviceVID_R8X(0x10000)},
      {"button 16", l.Device_Set_Pro_File_Data_R8X(0, 16, 1, 1, 0)},
      {"profile 2 button", l.Device_Get_Pro_File_Data_R8X(2, 0, &b, &b, &b)},
      {"fire record 10", l.Device_Set_Fire_RGB_R8X(1, 1, 1, 10)},
      {"Y axis 128", l.Device_Set_Fire_YAxis_R8X(0, 128)},
      {"script of 25 bytes", l.Device_Set_Fire_Buffer_R8X(0, script, 25)},
      {"null getter pointer", l.Device_Get_Fire_Count_R8X(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
  ASSERT_EQ(l.WriteMCUDevice_R8X(), 0);
  // A refused setter must leave the copy alone too. Committing the copy would otherwise bring a
  // half-applied value to the mouse.
  EXPECT_EQ(mouse_->Memory(), before);
  ASSERT_EQ(l.Device_Get_Led_B4CPI_On_Off_R8X(&v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(R8xStandinTest, FailedTransfersFailTheReadAndTheCommit) {
  PlugOpenAndRead();
  const auto& l = R8x();
  ASSERT_EQ(l.Device_Set_Key_Mode_R8X(1), 0);
  // Only the next transfer fails, so the second write below works without further setup.
  mouse_->FailTransfers(1);
  EXPECT_EQ(l.WriteMCUDevice_R8X(), -1);
  EXPECT_EQ(mouse_->ActiveProfile(), 0);
  // The failed write keeps the changed copy, so a plain retry delivers profile 1 without setting
  // it again.
  EXPECT_EQ(l.WriteMCUDevice_R8X(), 0);
  EXPECT_EQ(mouse_->ActiveProfile(), 1);
  mouse_->FailTransfers(1);
  EXPECT_EQ(l.ReadMCUDevice_R8X(), -1);
}

}  // namespace
