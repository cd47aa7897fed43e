// Whole images and the raw reads.
#include "t402_fixture.h"

namespace t402test {
namespace {

// These tests drive the library's exported functions against a simulated mouse and check both the
// results and the traffic. The usual path is PlugMouse, then OpenAndRead, which leaves the log
// empty, then the call under test. The log and the memory image then show what reached the mouse,
// and an empty log proves that a call was refused before anything was sent.
class T402ImageTest : public T402Test {};

TEST_F(T402ImageTest, SaveGivesTheWholeMemory) {
  PlugMouse();
  OpenAndRead();
  std::vector<unsigned char> image(2048, 0xEE);
  ASSERT_EQ(api().EEPROM_Save_Configuration_T402(image.data()), 0);
  Memory m = mouse_->MemoryImage();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), m.begin()));
  // One read command and 293 replies of up to 7 bytes: 2048 = 292 * 7 + 4.
  EXPECT_EQ(mouse_->LogSize(), 294u);
}

TEST_F(T402ImageTest, WriteValidatesUnlessTheLowByteOfSkipCheckIsSet) {
  PlugMouse();
  OpenAndRead();
  Memory bad = sim::t402::DefaultImage(Layout::New);
  bad[250] ^= 1;  // key table 2
  EXPECT_EQ(api().EEPROM_Write_Configuration_T402(bad.data(), 0), -1);
  // 0x100 is not zero as an int, but its low byte is, so the check still runs.
  EXPECT_EQ(api().EEPROM_Write_Configuration_T402(bad.data(), 0x100), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);

  ASSERT_EQ(api().EEPROM_Write_Configuration_T402(bad.data(), 1), 0);
  auto sent = SetReports();
  auto writes = BlockWrites(sent);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].command, BlockWriteCommand(0, 2048));
  EXPECT_EQ(writes[0].chunks.size(), 293u);
  EXPECT_EQ(sent.back(), Command(0x0E));
  // The damaged image arrives unchanged: skipping the check does not repair the checksum.
  EXPECT_EQ(mouse_->MemoryImage(), bad);
  EXPECT_EQ(mouse_->RestartCount(), 1);
  ExpectNoProtocolErrors();
}

TEST_F(T402ImageTest, OldLayoutImagesAlsoCheckKeyTableThree) {
  PlugMouse(Layout::Old);
  OpenAndRead();
  Memory bad = sim::t402::DefaultImage(Layout::Old);
  bad[300] ^= 1;
  EXPECT_EQ(api().EEPROM_Write_Configuration_T402(bad.data(), 0), -1);
  Memory good = sim::t402::DefaultImage(Layout::Old);
  // The untouched image passes, so the refusal above is due to byte 300 alone.
  EXPECT_EQ(api().EEPROM_Write_Configuration_T402(good.data(), 0), 0);
}

// The shipped factory profiles: a set per memory layout, each file an image that a mouse of its
// layout takes with the library's check, and one of the other layout refuses.
TEST_F(T402ImageTest, FactoryProfileFilesAreValidImagesOfTheirLayout) {
  for (Layout layout : {Layout::New, Layout::Old}) {
    for (int n = 1; n <= 3; ++n) {
      std::string path = std::string(HALBERD_TEST_BIN_DIR) + "/" + sim::t402::FactoryProfileFileName(n, layout);
      FILE* f = std::fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr) << path;
      Memory image{};
      size_t got = std::fread(image.data(), 1, image.size(), f);
      // The read stops at 2048 bytes, so only this shows that the file is not longer; the count
      // below catches a shorter one.
      EXPECT_EQ(std::fgetc(f), EOF);
      std::fclose(f);
      ASSERT_EQ(got, 2048u);
      EXPECT_EQ(image, sim::t402::FactoryProfileImage(n, layout)) << path;
      PlugMouse(layout);
      OpenAndRead();
      EXPECT_EQ(api().EEPROM_Write_Configuration_T402(image.data(), 0), 0) << path;
      // The mouse must go before the next one is plugged in, so that the library opens the one
      // with the intended layout.
      platform::simbus::UnplugAll();
      // Only this direction is tried, since the new layout does not check key table 3 and has
      // nothing extra to refuse an old image by.
      if (layout == Layout::New) {
        // Key table 3 of the old layout lies where the new layout keeps its rapid-fire scripts.
        PlugMouse(Layout::Old);
        OpenAndRead();
        EXPECT_EQ(api().EEPROM_Write_Configuration_T402(image.data(), 0), -1) << path;
        platform::simbus::UnplugAll();
      }
    }
  }
}

TEST_F(T402ImageTest, DataByAddressReadsSixBytes) {
  PlugMouse();
  OpenAndRead();
  int value = -1;
  ASSERT_EQ(api().Device_Get_Data_By_Addr_T402(&value, 1000), 0);
  EXPECT_EQ(value, mouse_->Byte(1000));
  EXPECT_EQ(Sent().front(), BlockReadCommand(1000, 6));
  EXPECT_EQ(mouse_->LogSize(), 2u);  // a 6-byte read is one reply
  // Six bytes from the last address would run past the end of the memory, yet the call must still
  // return the right byte.
  ASSERT_EQ(api().Device_Get_Data_By_Addr_T402(&value, 2047), 0);
  EXPECT_EQ(value, mouse_->Byte(2047));
  mouse_->ClearLog();
  EXPECT_EQ(api().Device_Get_Data_By_Addr_T402(&value, 2048), -1);
  EXPECT_EQ(api().Device_Get_Data_By_Addr_T402(&value, -1), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
  ExpectNoProtocolErrors();
}

TEST_F(T402ImageTest, ChangeDataReadsOneInputReport) {
  PlugMouse();
  ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);  // no full read: no watcher takes it
  mouse_->SendRawInput({0x42, 0x07, 0x08, 0x09, 0x0A});
  int data = 0;
  ASSERT_EQ(api().Device_Get_Change_Data_T402(&data), 0);
  uint8_t bytes[4];
  std::memcpy(bytes, &data, 4);
  // The first four bytes of the report fill the int in memory order; the fifth, 0x0A, is dropped.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x42, 0x07, 0x08, 0x09}));
  platform::simbus::UnplugAll();
  EXPECT_EQ(api().Device_Get_Change_Data_T402(&data), -1);
}

TEST_F(T402ImageTest, ConfigurationImportAlwaysFails) {
  PlugMouse();
  OpenAndRead();
  // The image is an undamaged default, so the failure does not depend on its contents.
  Memory image = sim::t402::DefaultImage(Layout::New);
  EXPECT_EQ(api().Devcie_Import_Configuration_T402(image.data()), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

}  // namespace
}  // namespace t402test
