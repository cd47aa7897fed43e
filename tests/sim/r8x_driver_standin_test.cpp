// The R8X_Driver mouse library CorvaneTek_R8x_Driver.so against the simulated R8X_Driver.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "productline/device_ids.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/r8x_driver/CorvaneTek_R8x_Driver.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "sim_test_fixture.h"
#include "standin_library.h"

namespace {

using namespace standin_test;
namespace r8x = sim::r8x;

// Follows settings on their way between the library's working copy and the simulated mouse's
// memory. Opening sends four start-up bytes straight to the mouse, reading fills the copy, the
// setters change only that copy, and the write commits it together with a fresh checksum.
// Importing a whole image bypasses that path: it goes to the mouse at once and restarts it, after
// which the mouse has to be opened and read again. The library's state is shared by the whole
// process, so the fixture closes it before and after a test.
struct DriverExports {
  // Declared before the bindings because members are initialised in declaration order, and a name
  // can only be looked up in a library that is loaded.
  Library lib{"CorvaneTek_R8x_Driver.so"};
  STANDIN_BIND(InitMCUDevice_R8X_Driver);
  STANDIN_BIND(CloseMCUDevice_R8X_Driver);
  STANDIN_BIND(ReadMCUDevice_R8X_Driver);
  STANDIN_BIND(WriteMCUDevice_R8X_Driver);
  STANDIN_BIND(Device_Get_Key_Mode_R8X_Driver);
  STANDIN_BIND(Device_Set_Key_Mode_R8X_Driver);
  STANDIN_BIND(Device_Get_Current_CPI_R8X_Driver);
  STANDIN_BIND(Device_Set_Current_CPI_R8X_Driver);
  STANDIN_BIND(Device_Get_CPI_Step_R8X_Driver);
  STANDIN_BIND(Device_Set_CPI_Value_R8X_Driver);
  STANDIN_BIND(Device_Get_CPI_RGB_R8X_Driver);
  STANDIN_BIND(Device_Set_Fire_Time_R8X_Driver);
  STANDIN_BIND(Device_Get_Pro_File_Data_R8X_Driver);
  STANDIN_BIND(Device_Set_Pro_File_Data_R8X_Driver);
  STANDIN_BIND(Device_Get_Marco_Buffer_R8X_Driver);
  STANDIN_BIND(Device_Set_Marco_Buffer_R8X_Driver);
  STANDIN_BIND(Device_WriteLedCPIData_R8X_Driver);
  STANDIN_BIND(Device_Get_Device_Data_R8X_Driver);
  STANDIN_BIND(Device_Set_Device_Data_R8X_Driver);
  STANDIN_BIND(Device_Set_Led_LCPI_R8X_Driver);
  STANDIN_BIND(Device_Get_Led_LCPI_R8X_Driver);
  STANDIN_BIND(Device_Set_Led_B4CPI_R8X_Driver);
  STANDIN_BIND(Device_Get_Led_B4CPI_R8X_Driver);
};

const DriverExports& Driver() {
  static DriverExports exports;
  return exports;
}

class R8xDriverStandinTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(Driver().lib.Loaded());
    // An opening or a working copy left by an earlier test would let getters answer without a
    // mouse, so the library is closed before the new one is made.
    Driver().CloseMCUDevice_R8X_Driver();
    mouse_ = sim::MakeR8xDriverDevice();
  }
  // Undoes SetUp in reverse: the library lets go of the mouse while the base fixture's simulation
  // is still in place.
  void TearDown() override {
    Driver().CloseMCUDevice_R8X_Driver();
    SimTest::TearDown();
  }
  // Afterwards the start-up bytes in the mouse are 1, 2, 0xFF, 4, which the tests rely on, and the
  // library's copy matches the mouse.
  void PlugOpenAndRead() {
    mouse_->Plug();
    ASSERT_EQ(Driver().InitMCUDevice_R8X_Driver(kVid, kR8xPid, 1, 2, 0xFF, 4), 0);
    ASSERT_EQ(Driver().ReadMCUDevice_R8X_Driver(), 0);
  }
  // The four bytes at 160 to 163, read from the mouse itself and not from the library's copy.
  std::vector<uint8_t> Startup() {
    std::vector<uint8_t> m = mouse_->Memory();
    return {m.begin() + 160, m.begin() + 164};
  }
  std::shared_ptr<sim::R8xFamilyDevice> mouse_;
};

TEST_F(R8xDriverStandinTest, OpensOnlyTheDriverModelAndHandsItTheStartupBytes) {
  const auto& l = Driver();
  auto r8x = sim::MakeR8xDevice();
  r8x->Plug();
  EXPECT_NE(l.InitMCUDevice_R8X_Driver(kVid, kR8xPid, 1, 2, 3, 4), 0);
  EXPECT_EQ(r8x->Byte(160), 0x01);  // the other model's memory is left alone

  // The other model stays plugged in, so this open has to pick the right mouse out of two.
  mouse_->Plug();
  ASSERT_EQ(l.InitMCUDevice_R8X_Driver(kVid, kR8xPid, 0x12, 0x0A, 0xFF, 0x05), 0);
  EXPECT_EQ(Startup(), (std::vector<uint8_t>{0x12, 0x0A, 0xFF, 0x05}));
  ASSERT_EQ(l.ReadMCUDevice_R8X_Driver(), 0);
  int stage = -1;
  ASSERT_EQ(l.Device_Get_Current_CPI_R8X_Driver(&stage), 0);
  EXPECT_EQ(stage, 0x12);  // the whole start-up byte 0

  // A mouse that fails to take the bytes does not open.
  mouse_->FailTransfers(1);
  EXPECT_EQ(l.InitMCUDevice_R8X_Driver(kVid, kR8xPid, 3, 3, 3, 3), -1);
  // The failed open also ended the earlier one: the same getter succeeded a few lines above.
  EXPECT_EQ(l.Device_Get_Current_CPI_R8X_Driver(&stage), -1);
}

TEST_F(R8xDriverStandinTest, TheWriteCommitsTheCopyWithTheStartupBytes) {
  PlugOpenAndRead();
  const auto& l = Driver();
  ASSERT_EQ(l.Device_WriteLedCPIData_R8X_Driver(0x02, 0x0C, 0xFF, 0x07), 0);
  // Overrides the first start-up byte set one line earlier, so the write sends 0x31 and not 0x02,
  // followed by the other three bytes as given.
  ASSERT_EQ(l.Device_Set_Current_CPI_R8X_Driver(0x31), 0);
  ASSERT_EQ(l.Device_Set_CPI_Value_R8X_Driver(11, 6), 0);
  // Entries are three bytes long, so entry 2 of the table at 64 starts at 64 + 2 * 3 = 70 and
  // receives 6, 0x01, 0x20.
  ASSERT_EQ(l.Device_Set_Pro_File_Data_R8X_Driver(0, 2, 6, 0x01, 0x20), 0);
  ASSERT_EQ(l.Device_Set_Led_LCPI_R8X_Driver(0), 0);
  ASSERT_EQ(l.Device_Set_Fire_Time_R8X_Driver(77), 0);
  EXPECT_EQ(Startup(), (std::vector<uint8_t>{1, 2, 0xFF, 4}));  // not before the write

  ASSERT_EQ(l.WriteMCUDevice_R8X_Driver(), 0);
  std::vector<uint8_t> m = mouse_->Memory();
  EXPECT_EQ(Startup(), (std::vector<uint8_t>{0x31, 0x0C, 0xFF, 0x07}));
  EXPECT_EQ(m[r8x::kCpiValueAddress + 6], 11);
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 64 + 6, m.begin() + 64 + 9), (std::vector<uint8_t>{6, 1, 0x20}));
  EXPECT_EQ(m[r8x::kLCpiAddress], 0);
  EXPECT_EQ(m[r8x::kFireTimeAddress], 77);
  // The test sets no checksum, so a match with the changed settings means the write computed it
  // anew.
  EXPECT_EQ(m[r8x::kChecksumAddress], r8x::SettingsChecksum(m.data()));
  int on = -1;
  // The neighbouring flag keeps its value, so clearing the one above touched nothing but its own
  // byte.
  ASSERT_EQ(l.Device_Get_Led_B4CPI_R8X_Driver(&on), 0);
  EXPECT_EQ(on, 1);
}

TEST_F(R8xDriverStandinTest, MacroBuffersCarryASixteenBitLengthInTheWholeField) {
  PlugOpenAndRead();
  const auto& l = Driver();
  // 300 steps: loop flag, length 0x012D (301 bytes follow), steps, checksum.
  std::vector<uint8_t> macro(304, 0x55);
  macro[0] = 1;
  macro[1] = 0x01;
  macro[2] = 0x2D;
  // The filler 0xEE marks the part of the field behind the macro; any of it reaching the mouse
  // would show up at 592, which is 288 + 304.
  std::vector<uint8_t> data(2016, 0xEE);
  std::memcpy(data.data(), macro.data(), macro.size());
  unsigned char name[32] = {0x00, 'D'};
  ASSERT_EQ(l.Device_Set_Marco_Buffer_R8X_Driver(288, name, data.data()), 0);
  ASSERT_EQ(l.WriteMCUDevice_R8X_Driver(), 0);
  std::vector<uint8_t> m = mouse_->Memory();
  EXPECT_EQ(m[256 + 1], 'D');                                                // name 32 bytes before the address
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 288, m.begin() + 592), macro);  // data at the address
  EXPECT_EQ(m[592], 0);                                                      // the rest of the field was not stored

  // Filled with 0xEE beforehand, so the 1712 zeros expected behind the macro must have been
  // written by the getter; it clears the rest of the field instead of leaving the caller's bytes.
  std::vector<uint8_t> back(2016, 0xEE);
  unsigned char nameBack[34];
  ASSERT_EQ(l.Device_Get_Marco_Buffer_R8X_Driver(288, nameBack, back.data()), 0);
  EXPECT_EQ(nameBack[1], 'D');
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 304), macro);
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 304, back.end()), std::vector<uint8_t>(2016 - 304, 0));

  // The macro memory ends at 40704: a macro of the whole 2016-byte field fits at address 38688 and
  // no later.
  data.assign(2016, 0);
  // The setter takes no size, so the length has to come from bytes 1 and 2, high byte first:
  // 0x07DD is 2013, plus the three leading bytes makes 2016. At 38689 the same macro would end at
  // 40705, one byte too far.
  data[1] = 0x07;
  data[2] = 0xDD;  // 2013 bytes follow: 2016 in all
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X_Driver(38688, name, data.data()), 0);
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X_Driver(38689, name, data.data()), -1);
  data[2] = 0xDE;  // 2017 bytes: beyond the field
  EXPECT_EQ(l.Device_Set_Marco_Buffer_R8X_Driver(288, name, data.data()), -1);
}

TEST_F(R8xDriverStandinTest, ImageExportIsWholeAndImportRestartsTheMouse) {
  PlugOpenAndRead();
  const auto& l = Driver();
  std::vector<uint8_t> image(40960, 0);
  ASSERT_EQ(l.Device_Get_Device_Data_R8X_Driver(image.data(), 40960), 0);
  EXPECT_EQ(image, mouse_->Memory());

  std::vector<uint8_t> factory = sim::R8xFamilyDevice::DefaultImage(r8x::kR8xDriver, 2);
  factory[161] = 0x0B;  // start-up bytes outside the checksum: a valid user's file still
  // Has to be set before the import, which starts the restart.
  mouse_->SetRestartDurationMs(1500);
  uint64_t start = platform::TickMs();
  ASSERT_EQ(l.Device_Set_Device_Data_R8X_Driver(factory.data(), 40960, 0), 0);
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_FALSE(mouse_->IsPlugged());
  int mode = -1;
  // The restart has cut the opening, so even a getter that would answer from the copy now fails.
  EXPECT_EQ(l.Device_Get_Key_Mode_R8X_Driver(&mode), -1);

  // Away until the clock has moved on by the restart's duration, as the page's retries see it.
  clock_.clock().Advance(1499);
  EXPECT_NE(l.InitMCUDevice_R8X_Driver(kVid, kR8xPid, 1, 0x0B, 0xFF, 4), 0);
  clock_.clock().Advance(1);
  EXPECT_EQ(platform::TickMs() - start, 1500u);
  // Opening overwrites bytes 160 to 163, so the image's own values are passed; with others the
  // final comparison with the imported image would fail.
  ASSERT_EQ(l.InitMCUDevice_R8X_Driver(kVid, kR8xPid, factory[160], factory[161], factory[162], factory[163]), 0);
  ASSERT_EQ(l.ReadMCUDevice_R8X_Driver(), 0);
  EXPECT_EQ(mouse_->Memory(), factory);
}

TEST_F(R8xDriverStandinTest, ImportTakesShorterImagesAndRefusesBadOnes) {
  PlugOpenAndRead();
  const auto& l = Driver();
  std::vector<uint8_t> before = mouse_->Memory();
  std::vector<uint8_t> shortImage = sim::R8xFamilyDevice::DefaultImage(r8x::kR8xDriver, 1);
  shortImage.resize(2048);
  std::vector<uint8_t> damaged = shortImage;
  // Flipping all eight bits is certain to change the byte, whatever the checksum was.
  damaged[r8x::kChecksumAddress] ^= 0xFF;
  EXPECT_EQ(l.Device_Set_Device_Data_R8X_Driver(damaged.data(), 2048, 0), -1);
  EXPECT_EQ(l.Device_Set_Device_Data_R8X_Driver(shortImage.data(), 255, 1), -1);
  // The buffer holds only 2048 bytes, so a length of 40961, one more than the memory, has to be
  // refused before any data are read.
  EXPECT_EQ(l.Device_Set_Device_Data_R8X_Driver(shortImage.data(), 40961, 1), -1);
  EXPECT_EQ(mouse_->Memory(), before);
  EXPECT_EQ(mouse_->RestartCount(), 0);

  ASSERT_EQ(l.Device_Set_Device_Data_R8X_Driver(shortImage.data(), 2048, 0), 0);
  std::vector<uint8_t> m = mouse_->Memory();
  EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 2048), shortImage);
  // A 2048-byte import replaces just the front of the memory; the bytes behind it keep what they
  // held.
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 2048, m.end()), std::vector<uint8_t>(before.begin() + 2048, before.end()));
}

TEST_F(R8xDriverStandinTest, TheDpiButtonStepsTheStartupStageAndKeepsItsUpperBits) {
  mouse_->Plug();
  // 0x34 carries the stage, 4, in its low four bits and 3 in the upper ones. No read is needed,
  // since the button works inside the mouse and the checks look at its memory directly.
  ASSERT_EQ(Driver().InitMCUDevice_R8X_Driver(kVid, kR8xPid, 0x34, 2, 0xFF, 4), 0);
  mouse_->PressDpiButton();  // stage 4 of 5 in use -> 0
  EXPECT_EQ(mouse_->Byte(160), 0x30);
  // The fourth start-up byte follows the stage: it was 4 from the open and now holds the first
  // entry of the CPI values, the one for stage 0.
  EXPECT_EQ(mouse_->Byte(163), mouse_->Byte(r8x::kCpiValueAddress));
  EXPECT_EQ(mouse_->CurrentStage(), 0);
}

}  // namespace
