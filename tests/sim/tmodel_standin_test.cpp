// The T417 and T530 mouse libraries (CorvaneTek_T417.so, CorvaneTek_T530.so) against the simulated
// T417 and T530 mice, through their exports.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "devicelib/memory_map.h"
#include "platform/devicewatch.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"
#include "sim/t417/CorvaneTek_T417.h"
#include "sim/t417/t417_mouse.h"
#include "sim/t530/CorvaneTek_T530.h"
#include "sim/t530/t530_mouse.h"
#include "sim_test_fixture.h"
#include "standin_library.h"

namespace {

using namespace standin_test;

// lib must stay the first member: members are initialised in declaration order, and each
// STANDIN_BIND initialiser calls lib.Get. An export that does not resolve records a test failure
// and leaves its pointer null.
struct T417Exports {
  Library lib{"CorvaneTek_T417.so"};
  STANDIN_BIND(InitMCUDevice_T417);
  STANDIN_BIND(ReadDeviceData_T417);
  STANDIN_BIND(Devcie_Get_Key_Mode_T417);
  STANDIN_BIND(Devcie_Set_Key_Mode_T417);
  STANDIN_BIND(Devcie_Get_Macro_Key_T417);
  STANDIN_BIND(Devcie_Set_Macro_Key_T417);
  STANDIN_BIND(Device_Get_CPI_Color_T417);
  STANDIN_BIND(Device_Set_CPI_Color_T417);
  STANDIN_BIND(Device_Set_CPI_Value_T417);
  STANDIN_BIND(Device_Set_Number_CPI_T417);
  STANDIN_BIND(Device_Get_Current_CPI_Gear_T417);
  STANDIN_BIND(Device_Get_Fire_Macro_Data_T417);
  STANDIN_BIND(Device_Set_Fire_Macro_Data_T417);
  STANDIN_BIND(Device_Set_Fire_Key_Data_T417);
  STANDIN_BIND(Device_Get_Macro_Data_T417);
  STANDIN_BIND(Device_Set_Macro_Data_T417);
  STANDIN_BIND(Device_Get_LED_Breath_Rate_T417);
  STANDIN_BIND(Device_Set_LED_Breath_Rate_T417);
  STANDIN_BIND(Device_Set_LED_Breath_Mode_T417);
  STANDIN_BIND(Devcie_Set_Report_Rate_T417);
  STANDIN_BIND(Devcie_Get_Report_Rate_T417);
  STANDIN_BIND(Devcie_Set_Sensor_Rotation_T417);
  STANDIN_BIND(EEPROM_Save_Configuration_T417);
  STANDIN_BIND(EEPROM_Write_Configuration_T417);
  STANDIN_BIND(Device_SetCallBack_T417);
};

// As above, lib comes first. The macro looks up exactly the name it is given, so the two
// Increased_Random_Time exports are bound without the _T530 ending that the others carry.
struct T530Exports {
  Library lib{"CorvaneTek_T530.so"};
  STANDIN_BIND(InitMCUDevice_T530);
  STANDIN_BIND(ReadDeviceData_T530);
  STANDIN_BIND(Devcie_Set_Key_Mode_T530);
  STANDIN_BIND(Devcie_Get_Macro_Key_T530);
  STANDIN_BIND(Devcie_Set_Macro_Key_T530);
  STANDIN_BIND(Device_Get_Macro_Data_T530);
  STANDIN_BIND(Device_Set_Macro_Data_T530);
  STANDIN_BIND(Device_Get_Fire_Macro_Data_T530);
  STANDIN_BIND(Device_Set_Fire_Macro_Data_T530);
  STANDIN_BIND(Devcie_Get_Combo_Key_T530);
  STANDIN_BIND(Devcie_Set_Combo_Key_T530);
  STANDIN_BIND(Device_Get_Increased_Random_Time);
  STANDIN_BIND(Device_Set_Increased_Random_Time);
  STANDIN_BIND(Device_Get_LED_Breath_Rate_T530);
  STANDIN_BIND(Device_Set_LED_Breath_Rate_T530);
  STANDIN_BIND(Devcie_Get_Device_Data_T530);
  STANDIN_BIND(EEPROM_Write_Configuration_T530);
  STANDIN_BIND(Devcie_Import_Base_Macro_T530);
  STANDIN_BIND(Device_SetCallBack_T530);
};

// The library is loaded and bound on the first call, so a load failure is recorded in whichever
// test makes that call. Later tests in the same process share this one instance and the state the
// library holds, which is why the fixtures reset the callback.
const T417Exports& T417() {
  static T417Exports exports;
  return exports;
}

const T530Exports& T530() {
  static T530Exports exports;
  return exports;
}

// The change callback: every call, and whether it came on the caller's thread.
struct Changes {
  // Guards calls and onCallerThread, which the library's thread writes while the test waits or
  // reads.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int, int>> calls;
  bool onCallerThread = false;
  // Taken when the object is built, so a Changes must be created on the thread that presses the
  // buttons and makes the library calls.
  std::thread::id caller = std::this_thread::get_id();

  // Static, so that it can be passed as a plain function pointer; the object travels in the user
  // argument. Both numbers are copied out of their pointers during the call.
  static void OnChange(int* profile, int* stage, void* user) {
    auto* self = static_cast<Changes*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->calls.emplace_back(*profile, *stage);
    // Once true it stays true, so a single call on the test's thread is still seen after later
    // calls from another one.
    self->onCallerThread = self->onCallerThread || std::this_thread::get_id() == self->caller;
    self->cv.notify_all();
  }
  // The bound only keeps a broken library from hanging the test.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked before waiting, so calls that came before WaitFor count too. It
    // returns false on timeout. The caller must not hold the mutex, since it is locked here and is
    // not recursive.
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= n; });
  }
};

// A macro as the program sends it: a name header, the steps, the end step 0xFC 0x00.
std::vector<uint8_t> MacroSteps(size_t length) {
  std::vector<uint8_t> steps;
  // The result is exactly length bytes, end step included; length must be at least 2 because the
  // subtraction below is unsigned. For 20 the loop adds six delay steps, 18 bytes, and the end
  // step brings it to 20. For 488 it adds 162 of them, 486 bytes.
  while (steps.size() + 2 < length) {
    steps.push_back(0xFE);  // a delay step
    steps.push_back(0x00);
    steps.push_back(0x10);
  }
  steps.resize(length - 2, 0x21);  // one-byte steps fill what is left
  steps.push_back(0xFC);
  steps.push_back(0x00);
  return steps;
}

// Looks straight into the simulated mouse's memory, past the library, so a test can tell what was
// really stored from what a getter reports. It takes the T402 type so that it serves both the T417
// and the T530 mouse.
std::vector<uint8_t> Bytes(const sim::t402::T402Mouse& mouse, int address, int length) {
  return mouse.Bytes(address, length);
}

// Each test gets a new mouse that is not yet on the bus. The test plugs it in itself, so it can
// alter the memory first or try to open with no mouse there.
class T417StandinTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(T417().lib.Loaded());
    // The library outlives each test, so a callback left by an earlier one would still be set.
    T417().Device_SetCallBack_T417(nullptr, nullptr);
    mouse_ = sim::MakeT417Mouse();
  }
  void TearDown() override {
    // Drops the library's pointer to a Changes object that was local to the test, before the base
    // class takes its part down.
    T417().Device_SetCallBack_T417(nullptr, nullptr);
    SimTest::TearDown();
  }
  // The order matters: opening finds only a mouse that is already plugged in, and the read needs
  // an open one.
  void PlugOpenAndRead() {
    platform::simbus::Plug(mouse_);
    ASSERT_EQ(T417().InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), 0);
    ASSERT_EQ(T417().ReadDeviceData_T417(), 0);
  }
  std::shared_ptr<sim::T417Mouse> mouse_;
};

TEST_F(T417StandinTest, OpensOnlyAMouseWithTheT417sIds) {
  const auto& l = T417();
  EXPECT_EQ(l.InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), -1);
  // Two mice of other models are on the bus now, so the next -1 shows that the ids are compared
  // and not just that a mouse is present.
  platform::simbus::Plug(std::make_shared<sim::t402::T402Mouse>());
  platform::simbus::Plug(sim::MakeT530Mouse());
  EXPECT_EQ(l.InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), -1);
  platform::simbus::Plug(mouse_);
  // The low 16 bits equal kVid, so a library that cut the id down to 16 bits would open the mouse
  // here.
  EXPECT_EQ(l.InitMCUDevice_T417(kVid + 0x10000, productline::kT417ProductId, 1), -1);
  EXPECT_EQ(l.InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), 0);
  EXPECT_EQ(l.ReadDeviceData_T417(), 0);

  platform::simbus::Unplug(mouse_->BusPath());
  EXPECT_EQ(l.Device_Set_CPI_Color_T417(0, 1, 2, 3), -1);
  // The read has its own failure code, not the -1 of the setters. The constant is too large for a
  // signed int, and the cast turns it into the negative number -2147467259 that the export
  // returns.
  EXPECT_EQ(l.ReadDeviceData_T417(), static_cast<int>(0x80004005u));
}

TEST_F(T417StandinTest, ThreeProfilesAndTheirKeyTablesReachTheMouse) {
  PlugOpenAndRead();
  const auto& l = T417();
  // Modes count from 0, so 2 is the third and last profile; mode 3 is refused in
  // RefusesArgumentsOutOfRange.
  ASSERT_EQ(l.Devcie_Set_Key_Mode_T417(2), 0);
  int mode = -1;
  ASSERT_EQ(l.Devcie_Get_Key_Mode_T417(&mode), 0);
  EXPECT_EQ(mode, 2);
  // Only the low four bits of the byte are compared with the mode.
  EXPECT_EQ(mouse_->Byte(164) & 0x0F, 2);

  ASSERT_EQ(l.Devcie_Set_Macro_Key_T417(3, 12, 2, 0x01, 0x00, 0x06), 0);
  // Tables and keys count from 1 and a key takes four bytes: key 12 lies (12 - 1) * 4 = 44 bytes
  // into table 3, which starts at 290.
  EXPECT_EQ(Bytes(*mouse_, 290 + 44, 4), (std::vector<uint8_t>{2, 0x01, 0x00, 0x06}));
  std::vector<uint8_t> table3 = Bytes(*mouse_, 290, 49);
  // Twelve keys of four bytes fill 48 bytes and the checksum is the 49th. Setting a key must
  // therefore also renew the table's checksum.
  EXPECT_EQ(table3[48], ::t402::Checksum(table3.data(), 48));
  unsigned char b[4] = {};
  ASSERT_EQ(l.Devcie_Get_Macro_Key_T417(3, 12, &b[0], &b[1], &b[2], &b[3]), 0);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{2, 0x01, 0x00, 0x06}));
}

TEST_F(T417StandinTest, RapidFireScriptsAreThirtyTwoBytesAtTheT417sAddress) {
  PlugOpenAndRead();
  const auto& l = T417();
  unsigned char script[32];
  // The bytes run from 0x40 to 0x5F without a repeat, so a shifted or shortened copy cannot
  // compare equal.
  for (int i = 0; i < 32; ++i) script[i] = static_cast<unsigned char>(0x40 + i);
  ASSERT_EQ(l.Device_Set_Fire_Macro_Data_T417(9, script, 4, 5, 10, 20, 30), 0);
  // Slots count from 0. Slot 9 starts at 1728 + 288 = 2016 and its 32 bytes end at 2048, the very
  // end of the memory image.
  EXPECT_EQ(Bytes(*mouse_, 1728 + 32 * 9, 32), std::vector<uint8_t>(script, script + 32));
  // The two parameters lie in separate arrays with one byte for each slot, at 171 and 181. The
  // colours lie together, three bytes a slot, so slot 9 starts at 57 + 27 = 84.
  EXPECT_EQ(mouse_->Byte(171 + 9), 4);
  EXPECT_EQ(mouse_->Byte(181 + 9), 5);
  EXPECT_EQ(Bytes(*mouse_, 57 + 27, 3), (std::vector<uint8_t>{10, 20, 30}));
  // Slot 8's script, just before, is the mouse's own.
  EXPECT_EQ(mouse_->Byte(1728 + 32 * 8), 0xFD);

  unsigned char back[32] = {};
  int p1 = 0, p2 = 0, r = 0, g = 0, b = 0;
  ASSERT_EQ(l.Device_Get_Fire_Macro_Data_T417(9, back, &p1, &p2, &r, &g, &b), 0);
  EXPECT_EQ(std::memcmp(back, script, 32), 0);
  EXPECT_EQ((std::vector<int>{p1, p2, r, g, b}), (std::vector<int>{4, 5, 10, 20, 30}));
  // Slot 10 is the first one past the end.
  EXPECT_EQ(l.Device_Get_Fire_Macro_Data_T417(10, back, &p1, &p2, &r, &g, &b), -1);
}

TEST_F(T417StandinTest, MacrosAreAppendedWithTheirDeviceAddressUpToTheProgramsBuffer) {
  PlugOpenAndRead();
  const auto& l = T417();
  unsigned char header[16] = {0x00, 'M', 0x00, '1'};
  std::vector<uint8_t> steps = MacroSteps(20);
  // Index -1 appends the macro; on the emptied list it becomes macro 0, which is read back below.
  ASSERT_EQ(l.Device_Set_Macro_Data_T417(-1, header, steps.data(), static_cast<int>(steps.size())), 0);
  unsigned char headerBack[16];
  std::vector<uint8_t> data(256);
  int address = 0, size = 0;
  ASSERT_EQ(l.Device_Get_Macro_Data_T417(0, headerBack, data.data(), &address, &size), 0);
  // The reported address is that of the steps, not of the macro: the area starts at 496 and the
  // 16-byte name header comes first, which gives 512.
  EXPECT_EQ(address, 496 + 16);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 20), steps);
  EXPECT_EQ(Bytes(*mouse_, 496, 4), (std::vector<uint8_t>{0x00, 'M', 0x00, '1'}));
  EXPECT_EQ(l.Device_Get_Macro_Data_T417(1, headerBack, data.data(), &address, &size), -1);

  // One byte more than the 256-byte buffer that the getter is given above.
  std::vector<uint8_t> tooLong = MacroSteps(257);
  EXPECT_EQ(l.Device_Set_Macro_Data_T417(-1, header, tooLong.data(), 257), -1);
  ASSERT_EQ(l.Device_Set_Macro_Data_T417(0, nullptr, nullptr, 0), 0);  // deletes macro 0
  EXPECT_EQ(l.Device_Get_Macro_Data_T417(0, headerBack, data.data(), &address, &size), -1);
}

TEST_F(T417StandinTest, TheLightingRateTakesOneArgumentAndKeepsTheFlag) {
  PlugOpenAndRead();
  const auto& l = T417();
  // The flag is the top bit of the byte after the rate. The setter has no argument for it, so the
  // old value must survive the write.
  uint8_t flagBefore = mouse_->Byte(1008 + 9) & 0x80;
  ASSERT_EQ(l.Device_Set_LED_Breath_Rate_T417(5), 0);
  // The mouse stores the rate reversed, as 7 minus the rate: 5 is stored as 2, and the getter
  // turns 2 back into 5.
  EXPECT_EQ(mouse_->Byte(1008 + 8), 7 - 5);
  EXPECT_EQ(mouse_->Byte(1008 + 9) & 0x80, flagBefore);
  int rate = -1;
  ASSERT_EQ(l.Device_Get_LED_Breath_Rate_T417(&rate), 0);
  EXPECT_EQ(rate, 5);
  ASSERT_EQ(l.Device_Set_LED_Breath_Mode_T417(3), 0);
  EXPECT_EQ(mouse_->Byte(165), 0x81 + 3);  // the old layout keeps 0x81 + mode
}

TEST_F(T417StandinTest, ADamagedMemoryReadsAsSuch) {
  auto memory = sim::T417Mouse::DefaultImage();
  // Flipping every bit of the checksum byte makes it wrong whatever its value was. The image is
  // set before the mouse is plugged in, so the library's first read meets the damage.
  memory[191] ^= 0xFF;  // block B's checksum
  mouse_->SetMemory(memory);
  platform::simbus::Plug(mouse_);
  // Opening still succeeds; it is the full read that reports the damage.
  ASSERT_EQ(T417().InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), 0);
  EXPECT_EQ(T417().ReadDeviceData_T417(), kDamaged);
}

TEST_F(T417StandinTest, AnImageWriteRestartsTheMouseWhichComesBackOnThePlatformClock) {
  PlugOpenAndRead();
  const auto& l = T417();
  std::vector<uint8_t> image(2048);
  ASSERT_EQ(l.EEPROM_Save_Configuration_T417(image.data()), 0);
  auto memory = mouse_->MemoryImage();
  EXPECT_EQ(image, std::vector<uint8_t>(memory.begin(), memory.end()));

  std::vector<uint8_t> bad = image;
  // The same damaged image is tried with three values of the last argument: 0 and 2 refuse it,
  // while 1 further down writes it unchanged.
  bad[100] ^= 0xFF;  // block A no longer matches its checksum
  EXPECT_EQ(l.EEPROM_Write_Configuration_T417(bad.data(), 0), -1);
  // A refused image must not restart the mouse.
  EXPECT_EQ(mouse_->RestartCount(), 0);
  EXPECT_EQ(l.EEPROM_Write_Configuration_T417(bad.data(), 2), -1);

  std::mutex eventsMutex;
  std::vector<std::string> events;
  int id = platform::devicewatch::Subscribe([&](const platform::devicewatch::Event& e) {
    // The lock makes the list correct whichever thread the watch reports on.
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.push_back(e.change == platform::devicewatch::Change::Arrived ? "arrived" : "removed");
  });
  // Must be set before the write, because the write starts the restart.
  mouse_->SetRestartDelayMs(3000);
  ASSERT_EQ(l.EEPROM_Write_Configuration_T417(bad.data(), 1), 0);  // a factory profile: as it is
  EXPECT_EQ(mouse_->RestartCount(), 1);
  // The flipped byte arrived as it was, so the library neither repaired nor refused the image.
  EXPECT_EQ(mouse_->Bytes(100, 1)[0], bad[100]);
  // While it restarts the mouse is off the bus: it has no path and cannot be opened.
  EXPECT_EQ(mouse_->BusPath(), "");
  EXPECT_EQ(l.InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), -1);
  // The restart runs on the test's clock, so moving it by the full 3000 ms brings the mouse back
  // without real waiting.
  clock_.clock().Advance(3000);
  EXPECT_EQ(l.InitMCUDevice_T417(kVid, productline::kT417ProductId, 1), 0);
  // The handler captures the local list and mutex by reference, so it must be gone before they
  // are.
  platform::devicewatch::Unsubscribe(id);
  std::lock_guard<std::mutex> lock(eventsMutex);
  EXPECT_EQ(events, (std::vector<std::string>{"removed", "arrived"}));
}

TEST_F(T417StandinTest, TheReportRateRestartsTheMouseToo) {
  PlugOpenAndRead();
  const auto& l = T417();
  ASSERT_EQ(l.Devcie_Set_Report_Rate_T417(3), 0);
  EXPECT_EQ(mouse_->RestartCount(), 1);
  // The rate sits in bits 4 and 5: 3 shifted left by 4 is 0x30. Two bits hold 0 to 3, and 4 is
  // refused below.
  EXPECT_EQ(mouse_->Byte(4) & 0x30, 0x30);
  EXPECT_EQ(l.Devcie_Set_Report_Rate_T417(4), -1);
}

TEST_F(T417StandinTest, ButtonsOnTheMouseCallTheCallbackOnTheLibrarysThread) {
  PlugOpenAndRead();
  Changes changes;
  ASSERT_EQ(T417().Device_SetCallBack_T417(&Changes::OnChange, &changes), 0);
  mouse_->PressProfileButton();
  // Waiting for each call before the next press ties one call to one press and fixes their order
  // in the list.
  ASSERT_TRUE(changes.WaitFor(1));
  mouse_->PressProfileButton();
  ASSERT_TRUE(changes.WaitFor(2));
  mouse_->PressDpiButton();
  ASSERT_TRUE(changes.WaitFor(3));
  std::lock_guard<std::mutex> lock(changes.mutex);
  // Profile 0-based (three of them); stage 1-based: the mouse's stage 1 (0-based) is stage 2, then 3.
  EXPECT_EQ(changes.calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {2, 3}}));
  EXPECT_FALSE(changes.onCallerThread);
}

TEST_F(T417StandinTest, RefusesArgumentsOutOfRange) {
  PlugOpenAndRead();
  const auto& l = T417();
  // Must be taken before the array below, because its initialisers already make the library calls.
  auto before = mouse_->MemoryImage();
  unsigned char script[32] = {};
  struct Case {
    const char* what;
    int result;
  };
  // The calls run in the order written while the array is being built, and the loop only looks at
  // the results. Most values lie just one past the accepted range, such as key 13 of 12 or a
  // colour of 256.
  const Case cases[] = {
      {"key mode 3", l.Devcie_Set_Key_Mode_T417(3)},
      {"key table 4", l.Devcie_Set_Macro_Key_T417(4, 1, 1, 1, 0, 0)},
      {"key 13", l.Devcie_Set_Macro_Key_T417(1, 13, 1, 1, 0, 0)},
      {"key byte 256", l.Devcie_Set_Macro_Key_T417(1, 1, 256, 1, 0, 0)},
      {"colour of stage 8", l.Device_Set_CPI_Color_T417(8, 1, 1, 1)},
      {"colour 256", l.Device_Set_CPI_Color_T417(0, 256, 1, 1)},
      {"CPI value 16", l.Device_Set_CPI_Value_T417(0, 16)},
      {"stage count 9", l.Device_Set_Number_CPI_T417(9)},
      {"stage count 0", l.Device_Set_Number_CPI_T417(0)},
      {"fire slot 10", l.Device_Set_Fire_Macro_Data_T417(10, script, 1, 1, 1, 1, 1)},
      {"fire colour 256", l.Device_Set_Fire_Macro_Data_T417(0, script, 1, 1, 256, 1, 1)},
      {"fire key 3", l.Device_Set_Fire_Key_Data_T417(3, 1, 1)},
      {"fire key number 0x10000", l.Device_Set_Fire_Key_Data_T417(0, 1, 0x10000)},
      {"lighting rate 8", l.Device_Set_LED_Breath_Rate_T417(8)},
      {"lighting mode 15", l.Device_Set_LED_Breath_Mode_T417(15)},
      {"rotation 45", l.Devcie_Set_Sensor_Rotation_T417(45)},
      {"null image", l.EEPROM_Write_Configuration_T417(nullptr, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
  // A refusal must come before any write: not one byte may differ after all these calls.
  EXPECT_EQ(mouse_->MemoryImage(), before);
}

// Same pattern as the T417 fixture, with the T530's library and mouse: a new mouse for each test,
// and the callback cleared before and after.
class T530StandinTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(T530().lib.Loaded());
    T530().Device_SetCallBack_T530(nullptr, nullptr);
    mouse_ = sim::MakeT530Mouse();
  }
  void TearDown() override {
    T530().Device_SetCallBack_T530(nullptr, nullptr);
    SimTest::TearDown();
  }
  void PlugOpenAndRead() {
    platform::simbus::Plug(mouse_);
    ASSERT_EQ(T530().InitMCUDevice_T530(kVid, productline::kT530ProductId, 1), 0);
    ASSERT_EQ(T530().ReadDeviceData_T530(), 0);
  }
  std::shared_ptr<sim::T530Mouse> mouse_;
};

TEST_F(T530StandinTest, TwoProfilesOnly) {
  PlugOpenAndRead();
  const auto& l = T530();
  EXPECT_EQ(l.Devcie_Set_Key_Mode_T530(1), 0);
  EXPECT_EQ(l.Devcie_Set_Key_Mode_T530(2), -1);
  EXPECT_EQ(l.Devcie_Set_Macro_Key_T530(2, 1, 1, 2, 0, 0), 0);
  // Table 2 starts at 241 and key 1 is its first entry. One 49-byte table further on is 290, where
  // the T417 has its third table and the T530 its rapid-fire scripts.
  EXPECT_EQ(Bytes(*mouse_, 241, 4), (std::vector<uint8_t>{1, 2, 0, 0}));
  unsigned char b = 0;
  // One variable can serve for all four outputs because the call is expected to fail and the value
  // is not looked at.
  EXPECT_EQ(l.Devcie_Get_Macro_Key_T530(3, 1, &b, &b, &b, &b), -1);
  EXPECT_EQ(l.Devcie_Set_Macro_Key_T530(3, 1, 1, 2, 0, 0), -1);
}

TEST_F(T530StandinTest, AMacroOf488BytesFitsAndOneMoreDoesNot) {
  PlugOpenAndRead();
  const auto& l = T530();
  unsigned char header[16] = {0x00, 'L'};
  std::vector<uint8_t> longest = MacroSteps(488);
  ASSERT_EQ(l.Device_Set_Macro_Data_T530(-1, header, longest.data(), 488), 0);
  std::vector<uint8_t> data(488);
  unsigned char headerBack[16];
  int address = 0, size = 0;
  ASSERT_EQ(l.Device_Get_Macro_Data_T530(0, headerBack, data.data(), &address, &size), 0);
  // The macro area starts at 470 here; with the 16-byte header the steps start at 486, and 488 of
  // them end at 974.
  EXPECT_EQ(address, 470 + 16);
  EXPECT_EQ(size, 488);
  EXPECT_EQ(data, longest);
  EXPECT_EQ(Bytes(*mouse_, 486, 488), longest);

  // The area is emptied first, so the refusal that follows comes from the length and not from a
  // lack of room beside the first macro.
  ASSERT_EQ(l.Device_Set_Macro_Data_T530(0, nullptr, nullptr, 0), 0);
  std::vector<uint8_t> tooLong = MacroSteps(489);
  EXPECT_EQ(l.Device_Set_Macro_Data_T530(-1, header, tooLong.data(), 489), -1);
  std::vector<uint8_t> area(512);
  EXPECT_EQ(l.Devcie_Import_Base_Macro_T530(area.data()), -1);  // an area of the old layout only
}

TEST_F(T530StandinTest, ComboKeysAndTheRandomDelayAreStoredWhereTheMouseKeepsThem) {
  PlugOpenAndRead();
  const auto& l = T530();
  ASSERT_EQ(l.Devcie_Set_Combo_Key_T530(2, 0x0E, 0x00, 0x00, 0x00), 0);
  ASSERT_EQ(l.Devcie_Set_Combo_Key_T530(4, 0x07, 0xD1, 0xF0, 0x18), 0);
  // Only combos 2 and 4 exist, four bytes each: 2 at 992 and 4 at 996. Numbers 3 and 0 are refused
  // below.
  EXPECT_EQ(Bytes(*mouse_, 992, 8), (std::vector<uint8_t>{0x0E, 0, 0, 0, 0x07, 0xD1, 0xF0, 0x18}));
  unsigned char b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  ASSERT_EQ(l.Devcie_Get_Combo_Key_T530(4, &b0, &b1, &b2, &b3), 0);
  EXPECT_EQ((std::vector<int>{b0, b1, b2, b3}), (std::vector<int>{0x07, 0xD1, 0xF0, 0x18}));
  EXPECT_EQ(l.Devcie_Set_Combo_Key_T530(3, 1, 1, 1, 1), -1);
  EXPECT_EQ(l.Devcie_Get_Combo_Key_T530(0, &b0, &b1, &b2, &b3), -1);
  EXPECT_EQ(l.Devcie_Set_Combo_Key_T530(2, 256, 0, 0, 0), -1);

  int value = -1;
  ASSERT_EQ(l.Device_Get_Increased_Random_Time(&value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(l.Device_Set_Increased_Random_Time(10), 0);
  // One byte directly after the combo keys, which is why 256 and -1 are refused.
  EXPECT_EQ(mouse_->Byte(1000), 10);
  ASSERT_EQ(l.Device_Get_Increased_Random_Time(&value), 0);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(l.Device_Set_Increased_Random_Time(256), -1);
  EXPECT_EQ(l.Device_Set_Increased_Random_Time(-1), -1);

  // A full read of the memory finds the macro area untouched by these bytes.
  ASSERT_EQ(T530().ReadDeviceData_T530(), 0);
  int address = 0, size = 0;
  unsigned char header[16];
  std::vector<uint8_t> data(488);
  EXPECT_EQ(l.Device_Get_Macro_Data_T530(0, header, data.data(), &address, &size), -1);
}

TEST_F(T530StandinTest, TheLightingRateTakesItsFlagAndTheLedType) {
  PlugOpenAndRead();
  const auto& l = T530();
  // The arguments are the rate, the flag and the LED type. Each of the two refusals at the end
  // puts a 2 in just one of the last two.
  ASSERT_EQ(l.Device_Set_LED_Breath_Rate_T530(3, 0, 1), 0);
  EXPECT_EQ(mouse_->Byte(1008 + 8), 7 - 3);
  EXPECT_EQ(mouse_->Byte(1008 + 9) & 0x80, 0);
  int rate = -1, flag = -1;
  ASSERT_EQ(l.Device_Get_LED_Breath_Rate_T530(&rate, &flag, 0), 0);
  EXPECT_EQ(rate, 3);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(l.Device_Set_LED_Breath_Rate_T530(3, 2, 1), -1);
  EXPECT_EQ(l.Device_Set_LED_Breath_Rate_T530(3, 1, 2), -1);
}

TEST_F(T530StandinTest, DeviceDataIsTheMouseMemoryAndFireScriptsAreTwentyFourBytes) {
  PlugOpenAndRead();
  const auto& l = T530();
  std::vector<uint8_t> image(2048);
  ASSERT_EQ(l.Devcie_Get_Device_Data_T530(image.data(), 2048), 0);
  auto memory = mouse_->MemoryImage();
  EXPECT_EQ(image, std::vector<uint8_t>(memory.begin(), memory.end()));
  // One byte more than the memory holds. The buffer has only 2048 bytes, so the length has to be
  // refused before anything is copied.
  EXPECT_EQ(l.Devcie_Get_Device_Data_T530(image.data(), 2049), -1);

  unsigned char script[24];
  for (int i = 0; i < 24; ++i) script[i] = static_cast<unsigned char>(i + 1);
  ASSERT_EQ(l.Device_Set_Fire_Macro_Data_T530(6, script, 1, 2, 3, 4, 5), 0);
  // Slot 6 starts at 290 + 144 = 434 and ends at 458. A slot 7 would run to 482, into the macro
  // area that starts at 470, and is refused below.
  EXPECT_EQ(Bytes(*mouse_, 290 + 24 * 6, 24), std::vector<uint8_t>(script, script + 24));
  int p1, p2, r, g, b;
  EXPECT_EQ(l.Device_Get_Fire_Macro_Data_T530(7, script, &p1, &p2, &r, &g, &b), -1);
}

TEST_F(T530StandinTest, AnImageWriteRestartsTheMouseAndTheCallbackReportsButtons) {
  PlugOpenAndRead();
  const auto& l = T530();
  Changes changes;
  ASSERT_EQ(l.Device_SetCallBack_T530(&Changes::OnChange, &changes), 0);
  mouse_->PressProfileButton();
  ASSERT_TRUE(changes.WaitFor(1));
  mouse_->PressProfileButton();  // two profiles: back to 0
  ASSERT_TRUE(changes.WaitFor(2));
  {
    // The inner scope gives the mutex back before the image write, so that a callback during the
    // restart would not be held up by the test.
    std::lock_guard<std::mutex> lock(changes.mutex);
    EXPECT_EQ(changes.calls, (std::vector<std::pair<int, int>>{{1, 2}, {0, 2}}));
  }

  auto factory = sim::T530Mouse::DefaultImage(2);
  // With 0 as the last argument the image is checked, so unlike the damaged one in the T417 test
  // this must carry correct checksums.
  ASSERT_EQ(l.EEPROM_Write_Configuration_T530(factory.data(), 0), 0);  // valid checksums
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(mouse_->MemoryImage(), factory);
  // Back after the mouse's restart time (1500 ms) from the restart command, which the library sends
  // 500 ms after the write.
  EXPECT_EQ(l.InitMCUDevice_T530(kVid, productline::kT530ProductId, 1), -1);
  clock_.clock().Advance(2000);
  // The restart ended the earlier connection, so the mouse is opened again before it is read.
  ASSERT_EQ(l.InitMCUDevice_T530(kVid, productline::kT530ProductId, 1), 0);
  EXPECT_EQ(l.ReadDeviceData_T530(), 0);
}

}  // namespace
