// Lighting operations and the patch import.
#include "t402_fixture.h"

namespace t402test {
namespace {

// These tests call the lighting setters on a simulated mouse and follow each value through the
// reports sent, the bytes left in the mouse's memory and, where read back, the matching getter. A
// setting stored in a checksummed block is written as the whole block, and register writes follow.
// Block data travels in chunks of 7 bytes, which explains the report counts. The patch import is
// tested the same way, with Patch building its input.
class T402LightingTest : public T402Test {};

TEST_F(T402LightingTest, OldLayoutBreathModeIsOffsetBy0x81) {
  PlugMouse(Layout::Old);
  OpenAndRead();
  ASSERT_EQ(api().Device_Set_LED_Breath_Mode_T402(2), 0);
  // Mode 2 is stored as 2 + 0x81 = 0x83, and the getter must undo the offset.
  EXPECT_EQ(Sent(), std::vector<Report>{WriteByte(165, 0x83)});
  int mode = -1;
  api().Device_Get_LED_Breath_Mode_T402(&mode);
  EXPECT_EQ(mode, 2);
}

TEST_F(T402LightingTest, BreathRateWritesTheRecordAndBothRegisters) {
  Memory m = sim::t402::DefaultImage(Layout::Old);
  m[1017] = 0x05;  // LED record byte 9: flag clear, effect 9 - 5 = 4
  // Changing byte 1017 breaks the record's checksum, so it is sealed again before the mouse gets
  // the image.
  Seal(m, 1016, 7);
  PlugMouse(m, Layout::Old);
  OpenAndRead();
  ASSERT_EQ(api().Device_Set_LED_Breath_Rate_T402(3, 1), 0);
  auto sent = SetReports();
  auto writes = BlockWrites(sent);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].command, BlockWriteCommand(1008, 16));
  EXPECT_EQ(writes[0].chunks.size(), 3u);
  // The registers receive the same values as record bytes 8 and 9, and only after the block has
  // been written.
  EXPECT_EQ(sent[sent.size() - 2], Register(0x07C4, 4));
  EXPECT_EQ(sent.back(), Register(0x07C5, 0x85));
  auto record = mouse_->Bytes(1008, 16);
  EXPECT_EQ(record[8], 4);
  // The flag goes into the top bit and the low bits keep what was there: 0x05 becomes 0x85. Rate 3
  // is stored as 4 in the byte before.
  EXPECT_EQ(record[9], 0x85);
  EXPECT_EQ(record[15], Sum5A(record.data() + 8, 7));
  int rate = 0, flag = 0;
  api().Device_Get_LED_Breath_Rate_T402(&rate, &flag);
  EXPECT_EQ(rate, 3);
  EXPECT_EQ(flag, 1);
}

TEST_F(T402LightingTest, VoiceControlSetsByteEightAndRegisters) {
  PlugMouse();
  OpenAndRead();
  // Only the low bytes of the two flags count: 0x101 is on, while 0x100 is off although it is not
  // zero. Level 10 (0x0A) with the first flag's bit 0x40 gives 0x4A.
  ASSERT_EQ(api().Device_Set_Uart_Led_Voice_Control_T402(10, 0x100 | 1, 0x100), 0);
  auto sent = SetReports();
  EXPECT_EQ(sent[sent.size() - 2], Register(0x07C4, 0x4A));
  EXPECT_EQ(sent.back(), Register(0x079F, 0x00));
  EXPECT_EQ(mouse_->Byte(1016), 0x4A);
  unsigned char level, b6, b7;
  api().Device_Get_Uart_Led_Voice_Control_T402(&level, &b6, &b7);
  EXPECT_EQ(level, 10);
  // The getter returns the bit in its place, 0x40, not 1.
  EXPECT_EQ(b6, 0x40);
  EXPECT_EQ(b7, 0);
}

TEST_F(T402LightingTest, LedPowerGoesThroughBlockBAndRegisters) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(api().Devcie_Set_LED_Power_T402(0), 0);
  auto sent = SetReports();
  ASSERT_EQ(sent.size(), 1u + 4u + 2u);  // a 28-byte write is exactly 4 chunks
  EXPECT_EQ(sent[0], BlockWriteCommand(164, 28));
  // The command and the 4 chunks take indexes 0 to 4, so the registers start at 5.
  EXPECT_EQ(sent[5], Register(0x0692, 0x80));
  EXPECT_EQ(sent[6], Register(0x05DD, 0x84));
  EXPECT_EQ(mouse_->Byte(167) & 0x80, 0x80);
  Memory m = mouse_->MemoryImage();
  EXPECT_EQ(m[191], Sum5A(m.data() + 164, 27));
  int off = 0;
  api().Devcie_Get_LED_Power_T402(&off);
  // The getter has the opposite sense of the setter: it reports 1 after power was set to 0,
  // because the stored bit 0x80 means off.
  EXPECT_EQ(off, 1);
  mouse_->ClearLog();
  ASSERT_EQ(api().Devcie_Set_LED_Power_T402(1), 0);
  EXPECT_EQ(SetReports()[5], Register(0x0692, 0x00));
  EXPECT_EQ(mouse_->Byte(167) & 0x80, 0);
}

TEST_F(T402LightingTest, StripColoursAndModeBytesOnTheNewLayout) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(api().Devcie_Set_Uart_Led_Data_T402(31, 1, 2, 3), 0);
  auto sent = SetReports();
  // All 32 colours of 3 bytes are sent even when one changes: 96 bytes make 14 chunks, between the
  // command and a register write.
  ASSERT_EQ(sent.size(), 1u + 14u + 1u);
  EXPECT_EQ(sent[0], BlockWriteCommand(896, 96));
  EXPECT_EQ(sent.back(), Register(0x079F, 0));
  // Colour 31 is the last one, at offset 31 * 3 = 93.
  EXPECT_EQ(mouse_->Bytes(896 + 93, 3), (std::vector<uint8_t>{1, 2, 3}));

  mouse_->ClearLog();
  const unsigned char mode[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  ASSERT_EQ(api().Devcie_Set_Led_Mode_Data_T402(mode), 0);
  sent = SetReports();
  ASSERT_EQ(sent.size(), 1u + 2u + 1u);
  EXPECT_EQ(sent[0], BlockWriteCommand(1000, 8));
  EXPECT_EQ(mouse_->Bytes(1000, 8), std::vector<uint8_t>(mode, mode + 8));

  mouse_->ClearLog();
  unsigned char r, g, b;
  EXPECT_EQ(api().Devcie_Set_Uart_Led_Data_T402(32, 1, 2, 3), -1);
  EXPECT_EQ(api().Devcie_Set_Uart_Led_Data_T402(-1, 1, 2, 3), -1);
  EXPECT_EQ(api().Devcie_Get_Uart_Led_Data_T402(32, &r, &g, &b), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

// On the old layout the strip's and mode bytes' addresses lie inside the macro area.
TEST_F(T402LightingTest, StripWritesOnTheOldLayoutAreRefused) {
  PlugMouse(Layout::Old);
  OpenAndRead();
  const unsigned char mode[8] = {};
  EXPECT_EQ(api().Devcie_Set_Uart_Led_Data_T402(0, 1, 2, 3), -1);
  EXPECT_EQ(api().Devcie_Set_Led_Mode_Data_T402(mode), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

// Builds a patch: a 16-byte descriptor with the body length in bytes 2 and 3, high byte first, and
// then a body counting up from 1. The other descriptor bytes are 0xE0 plus their index, so a test
// can tell which of them the library replaced.
std::vector<unsigned char> Patch(int length) {
  std::vector<unsigned char> patch(16 + static_cast<size_t>(std::max(length, 0)), 0);
  patch[2] = static_cast<unsigned char>(length >> 8);
  patch[3] = static_cast<unsigned char>(length);
  for (int i = 0; i < 16; ++i)
    patch[static_cast<size_t>(i)] |= static_cast<unsigned char>(i == 2 || i == 3 ? 0 : 0xE0 + i);
  for (int i = 0; i < length; ++i) patch[16 + static_cast<size_t>(i)] = static_cast<unsigned char>(i + 1);
  return patch;
}

TEST_F(T402LightingTest, PatchImportWritesTheDescriptorAndBodyThenRestarts) {
  PlugMouse();
  OpenAndRead();
  auto patch = Patch(10);
  ASSERT_EQ(api().Devcie_Import_Patch_Code_T402(patch.data()), 0);
  auto writes = BlockWrites(SetReports());
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].command, BlockWriteCommand(1008, 16));
  EXPECT_EQ(writes[1].command, BlockWriteCommand(1024, 10));
  EXPECT_EQ(SetReports().back(), Command(0x0E));
  auto record = mouse_->Bytes(1008, 16);
  // The library rewrites the first eight bytes: 0x0400 is the body's address 1024 and 0x000A its
  // length 10. Byte 7 matches the checksum of the first three body bytes, 6 ^ 0x5A = 0x5C; the
  // whole body would sum to 55.
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 8),
            (std::vector<uint8_t>{0x04, 0x00, 0x00, 0x0A, 0x00, 0x1A, 0x00, (1 + 2 + 3) ^ 0x5A}));
  EXPECT_EQ(record[8], 0xE8);  // the rest of the descriptor as given
  EXPECT_EQ(mouse_->Bytes(1024, 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(T402LightingTest, PatchLengthOutsideItsRangeSendsNothing) {
  PlugMouse();
  OpenAndRead();
  for (int length : {0, 2, 1025, 0xFFFF}) {
    // The buffer is capped at 1100 body bytes while the length field claims up to 0xFFFF, so the
    // library must refuse on the field alone, before reading the body.
    auto patch = Patch(std::min(length, 1100));
    patch[2] = static_cast<unsigned char>(length >> 8);
    patch[3] = static_cast<unsigned char>(length);
    EXPECT_EQ(api().Devcie_Import_Patch_Code_T402(patch.data()), -1) << length;
  }
  EXPECT_EQ(mouse_->LogSize(), 0u);
  // The largest patch ends at the last address.
  auto patch = Patch(1024);
  EXPECT_EQ(api().Devcie_Import_Patch_Code_T402(patch.data()), 0);
  ExpectNoProtocolErrors();
}

}  // namespace
}  // namespace t402test
