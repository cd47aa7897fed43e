// Opening the mouse (search and identification) and the full read.
#include "t402_fixture.h"

namespace t402test {
namespace {

// Covers the way from search to filled getters: opening finds the interface by its ids, sends an
// identify command and takes the memory layout from the reply; the full read then fetches the
// memory, verifies its checksums and fills the copy that the getters answer from. Opening must
// succeed before a read can. Tests that care about one step call the exports directly, others use
// the fixture's OpenAndRead. The read's result tells damaged data, a failed transfer and a missing
// handle apart.
class T402OpenTest : public T402Test {};

struct IdentifyCase {
  uint8_t byte0, byte1;
  int initResult;
  int newLayout;  // as ReadDeviceData_T402 reports it; -1: not read
};

TEST_F(T402OpenTest, IdentificationReplyChoosesTheLayout) {
  // The rows sit on the borders: with 0x3A as second byte, 0x60 is new, 0x5F down to 0x3F is old
  // and 0x3E is refused. Another second byte is refused even with a good first one.
  const IdentifyCase cases[] = {
      {0x60, 0x3A, 0, 1},   {0x7F, 0x3A, 0, 1},   {0x5F, 0x3A, 0, 0},   {0x3F, 0x3A, 0, 0},
      {0x3E, 0x3A, -1, -1}, {0x60, 0x3B, -1, -1}, {0x00, 0x00, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byte0) << " " << int(c.byte1));
    MouseConfig config;
    config.layout = c.newLayout == 0 ? Layout::Old : Layout::New;
    config.identify = std::array<uint8_t, 2>{c.byte0, c.byte1};
    PlugMouse(config);
    EXPECT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), c.initResult);
    auto log = Sent();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], Command(0x0D));
    EXPECT_FALSE(mouse_->Log()[1].set);
    // Rows that failed to open have no layout to read, so they stop at the open result.
    if (c.newLayout >= 0) {
      int layout = -1;
      EXPECT_EQ(api().ReadDeviceData_T402(&layout), 0);
      EXPECT_EQ(layout, c.newLayout);
    }
    platform::simbus::UnplugAll();
  }
}

TEST_F(T402OpenTest, SearchSkipsOtherInterfacesAndIdsAndUsesLow16Bits) {
  auto pointer = std::make_shared<sim::t402::T402PointerInterface>();
  platform::simbus::Plug(pointer);  // same ids, enumerated first, no 8-byte feature report
  MouseConfig other;
  other.productId = 0x4021;
  auto otherMouse = std::make_shared<T402Mouse>(other);
  platform::simbus::Plug(otherMouse);
  PlugMouse();

  // The bits above the low 16 are set in both ids and must be ignored.
  EXPECT_EQ(api().InitMCUDevice_T402(kVid | 0x70000, kPid | 0x10000, 0), 0);
  EXPECT_EQ(mouse_->LogSize(), 2u);  // identify and its reply
  // The other mouse is passed over on its product id alone, before any report reaches it.
  EXPECT_EQ(otherMouse->LogSize(), 0u);

  // Each of these two calls has one matching id, which is not enough.
  EXPECT_EQ(api().InitMCUDevice_T402(kVid, 0x4022, 0), -1);
  EXPECT_EQ(api().InitMCUDevice_T402(0x1234, kPid, 0), -1);
}

TEST_F(T402OpenTest, FullReadIsOneCommandAndAllRepliesAndFillsTheGetters) {
  PlugMouse();
  ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);
  mouse_->ClearLog();
  int layout = -1;
  ASSERT_EQ(api().ReadDeviceData_T402(&layout), 0);
  EXPECT_EQ(layout, 1);
  auto log = mouse_->Log();
  // One command and 293 replies: at seven data bytes each, 292 replies carry 2044 of the 2048
  // bytes and the last one brings the remaining 4.
  ASSERT_EQ(log.size(), 294u);
  EXPECT_EQ(log[0].bytes, BlockReadCommand(0, 2048));
  for (size_t i = 1; i < log.size(); ++i) EXPECT_FALSE(log[i].set);
  ExpectNoProtocolErrors();

  Memory m = mouse_->MemoryImage();
  int v = 0;
  api().Device_Get_VID_T402(&v);
  EXPECT_EQ(v, kVid);
  api().Device_Get_PID_T402(&v);
  EXPECT_EQ(v, kPid);
  api().Device_Get_Number_CPI_T402(&v);
  // The count is stored less one, as is the current stage at 166, while both getters count from 1.
  EXPECT_EQ(v, m[43] + 1);
  api().Device_Get_Current_CPI_Gear_T402(&v);
  EXPECT_EQ(v, m[166] + 1);
  for (int s = 0; s < 8; ++s) {
    api().Device_Get_CPI_Value_T402(s, &v);
    // Two stages share a byte, the even one in the low four bits and the odd one in the high four.
    // Stage 3 is the high half of byte 45.
    EXPECT_EQ(v, s % 2 ? m[44 + s / 2] >> 4 : m[44 + s / 2] & 0x0F);
    unsigned char r, g, b;
    ASSERT_EQ(api().Device_Get_CPI_Color_T402(s, &r, &g, &b), 0);
    EXPECT_EQ(r, m[87 + 3 * s]);
    EXPECT_EQ(b, m[89 + 3 * s]);
  }
  // A stage past the last sets the output to 0 instead of leaving the previous value in it.
  api().Device_Get_CPI_Value_T402(8, &v);
  EXPECT_EQ(v, 0);
  char text[17];
  api().Devcie_Get_USB_Product_String_T402(text);
  EXPECT_STREQ(text, "T402 Game Mouse");
  api().Devcie_Get_Report_Rate_T402(&v);
  EXPECT_EQ(v, 1);
  api().Devcie_Get_Sensor_Rotation_T402(&v);
  EXPECT_EQ(v, 0);
  api().Devcie_Get_Key_Mode_T402(&v);
  EXPECT_EQ(v, 0);
  unsigned char k[4];
  ASSERT_EQ(api().Devcie_Get_Macro_Key_T402(2, 4, &k[0], &k[1], &k[2], &k[3]), 0);
  // Table 2 starts at 192 + 49 = 241. Keys count from 1 and take four bytes, so key 4 is at offset
  // 12.
  EXPECT_EQ((std::vector<uint8_t>{k[0], k[1], k[2], k[3]}), mouse_->Bytes(241 + 12, 4));
  int value = 0, number = 0;
  api().Device_Get_Fire_Key_Data_T402(2, &value, &number);
  EXPECT_EQ(value, m[458 + 6]);
  // Each fire key record is three bytes, a value and then a number with its high byte first, so
  // record 2 starts at 458 + 6.
  EXPECT_EQ(number, m[458 + 7] * 256 + m[458 + 8]);
}

TEST_F(T402OpenTest, RotationCodesReadAsDegrees) {
  // The top two bits hold the code, and each step up takes 90 degrees off 270.
  const std::pair<uint8_t, int> cases[] = {{0x00, 270}, {0x40, 180}, {0x80, 90}, {0xC0, 0}};
  for (auto [byte, degrees] : cases) {
    Memory m = sim::t402::DefaultImage(Layout::New);
    // The low bits are set too, to show that they do not disturb the rotation.
    m[6] = static_cast<uint8_t>(byte | 0x05);
    // Byte 6 lies under block A's checksum at 163; without renewing it the read would return the
    // damaged code.
    Seal(m, 0, 163);
    PlugMouse(m);
    OpenAndRead();
    int v = -1;
    api().Devcie_Get_Sensor_Rotation_T402(&v);
    EXPECT_EQ(v, degrees);
    platform::simbus::UnplugAll();
  }
}

// A stored checksum that does not match gives exactly 0x8000FFFF, and the layout is reported.
TEST_F(T402OpenTest, DamagedRegionsReturnTheDamagedCode) {
  struct Case {
    const char* name;
    Layout layout;
    int corrupt;  // address whose byte is changed
    bool damaged;
  };
  // Address 300 falls in key table 3 (290 to 338) on the old layout, where a checksum guards it,
  // but in the fire macros on the new one. The same changed byte therefore gives opposite results.
  const Case cases[] = {
      {"block A", Layout::New, 50, true},
      {"block A checksum", Layout::New, 163, true},
      {"block B", Layout::New, 170, true},
      {"key table 1", Layout::New, 200, true},
      {"key table 2 checksum", Layout::New, 289, true},
      {"key table 3 old", Layout::Old, 300, true},
      {"table 3 bytes on new layout are fire macros", Layout::New, 300, false},
      {"macro area is not checked", Layout::Old, 600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m = sim::t402::DefaultImage(c.layout);
    // XOR with a non-zero value changes the byte whatever it held, zero included.
    m[static_cast<size_t>(c.corrupt)] ^= 0x11;
    PlugMouse(m, c.layout);
    ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);
    int layout = -1;
    int r = api().ReadDeviceData_T402(&layout);
    EXPECT_EQ(static_cast<uint32_t>(r), c.damaged ? kDamaged : 0u);
    EXPECT_EQ(layout, c.layout == Layout::New ? 1 : 0);
    platform::simbus::UnplugAll();
  }
}

TEST_F(T402OpenTest, AllZeroBlockAIsDamaged) {
  Memory m = sim::t402::DefaultImage(Layout::New);
  // Clears the checksum byte at 163 as well, so blank memory does not pass as a valid block.
  std::fill(m.begin(), m.begin() + 164, 0);
  PlugMouse(m);
  ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);
  EXPECT_EQ(static_cast<uint32_t>(api().ReadDeviceData_T402(nullptr)), kDamaged);
  m[163] = 0x5A;  // the checksum of zeros
  mouse_->SetMemory(m);
  EXPECT_EQ(api().ReadDeviceData_T402(nullptr), 0);
}

// A transfer error during the read is reported as such, and the copy keeps the last good read;
// it must not read as damaged data (the program would then overwrite the mouse).
TEST_F(T402OpenTest, FailedReadReturnsItsCodeAndKeepsTheCopy) {
  PlugMouse();
  OpenAndRead();
  int countBefore = 0;
  api().Device_Get_Number_CPI_T402(&countBefore);

  Memory changed = mouse_->MemoryImage();
  changed[43] = 2;
  // The new content is valid, so only the failed transfer can keep it out of the copy.
  Seal(changed, 0, 163);
  mouse_->SetMemory(changed);
  mouse_->FailReports(100, 1);  // the 100th reply
  int layout = -1;
  EXPECT_EQ(static_cast<uint32_t>(api().ReadDeviceData_T402(&layout)), kHidFailure);
  EXPECT_EQ(layout, 1);
  int count = 0;
  api().Device_Get_Number_CPI_T402(&count);
  EXPECT_EQ(count, countBefore);
  // Every reply was still asked for, so the mouse is not left with a transfer half done.
  EXPECT_EQ(mouse_->LogSize(), 294u);
  ExpectNoProtocolErrors();

  EXPECT_EQ(api().ReadDeviceData_T402(&layout), 0);
  api().Device_Get_Number_CPI_T402(&count);
  // The failure does not stick: the next read takes the changed memory, where a stored 2 means a
  // count of 3.
  EXPECT_EQ(count, 3);
}

TEST_F(T402OpenTest, ReadWithoutAnOpenDeviceReturnsNoHandle) {
  PlugMouse();
  OpenAndRead();
  platform::simbus::UnplugAll();
  // A failed open also drops the handle of the earlier one, so the read below reports no handle
  // rather than a transfer failure.
  EXPECT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), -1);
  EXPECT_EQ(static_cast<uint32_t>(api().ReadDeviceData_T402(nullptr)), kNoHandle);
}

TEST_F(T402OpenTest, OldLayoutReadLeavesNewLayoutRegionsOfTheCopy) {
  PlugMouse(Layout::New);
  OpenAndRead();
  unsigned char r, g, b;
  ASSERT_EQ(api().Devcie_Get_Uart_Led_Data_T402(5, &r, &g, &b), 0);
  unsigned char mode[8];
  api().Devcie_Get_Led_Mode_Data_T402(mode);
  platform::simbus::UnplugAll();

  Memory old = sim::t402::DefaultImage(Layout::Old);
  // If the old layout's read copied these addresses into the LED data, the getters would return
  // 0x21 instead of the values saved above.
  std::fill(old.begin() + 896, old.begin() + 1008, 0x21);  // inside the old macro area
  PlugMouse(old, Layout::Old);
  int layout = -1;
  ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);
  ASSERT_EQ(api().ReadDeviceData_T402(&layout), 0);
  EXPECT_EQ(layout, 0);
  unsigned char r2, g2, b2, mode2[8];
  api().Devcie_Get_Uart_Led_Data_T402(5, &r2, &g2, &b2);
  api().Devcie_Get_Led_Mode_Data_T402(mode2);
  EXPECT_EQ(std::vector<uint8_t>({r, g, b}), std::vector<uint8_t>({r2, g2, b2}));
  EXPECT_EQ(0, std::memcmp(mode, mode2, 8));
  int v = -1;
  api().Device_Get_LED_Breath_Mode_T402(&v);
  EXPECT_EQ(v, 1);  // 0x82 on the old layout
  int rate = -1, flag = -1;
  api().Device_Get_LED_Breath_Rate_T402(&rate, &flag);
  EXPECT_EQ(rate, 3);
  EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace t402test
