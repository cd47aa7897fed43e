// The K27 keyboard library CorvaneTek_K27.so against the simulated keyboard, through its exports.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "productline/device_ids.h"
#include "sim/k27/CorvaneTek_K27.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"
#include "sim_test_fixture.h"
#include "standin_library.h"

namespace {

using namespace standin_test;
namespace k27 = sim::k27;

// Drives the library's exported C functions on one side and inspects the simulated keyboard's
// 2048-byte memory on the other, so a test can tell a value that really reached the device from
// one the library merely remembers. The exports are bound once for the whole process, while the
// keyboard is made anew for each fixture test. A test plugs the keyboard in and opens it by its
// ids before other calls can succeed; unplugging ends that opening. Results are 0 for success and,
// for refused or failed calls on an opened keyboard, -1.
constexpr int kK27Pid = productline::kKeyboardProductId;

struct K27Exports {
  // Has to stay the first member: members are initialised in declaration order, so bindings that
  // look names up in the library need it loaded before them.
  Library lib{"CorvaneTek_K27.so"};
  STANDIN_BIND(InitMCUDevice);
  STANDIN_BIND(Device_GetProFileData);
  STANDIN_BIND(Device_GetMarcoData);
  STANDIN_BIND(Device_GetProFileIndex);
  STANDIN_BIND(Device_WriteProFileData);
  STANDIN_BIND(Device_WriteMarcoData);
  STANDIN_BIND(Device_WriteProFileIndex);
  STANDIN_BIND(Device_ReloadDevice);
  STANDIN_BIND(Device_WriteEEpromData);
  STANDIN_BIND(Device_ReadEEPromData);
  STANDIN_BIND(Device_GetLedData);
  STANDIN_BIND(Device_WriteLedData);
};

// The static keeps the library loaded until the process ends, so whatever state it holds outlives
// a single test.
const K27Exports& K27() {
  static K27Exports exports;
  return exports;
}

class K27StandinTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Fatal in SetUp, which makes GoogleTest skip the test body, so no test calls through an
    // unbound export.
    ASSERT_TRUE(K27().lib.Loaded());
    keyboard_ = sim::MakeK27Device();
  }
  // The order matters: the open finds only a keyboard that is already plugged in. A failed
  // assertion leaves just this helper, not the test that called it.
  void PlugAndOpen() {
    keyboard_->Plug();
    ASSERT_EQ(K27().InitMCUDevice(kVid, kK27Pid), 0);
  }
  std::vector<uint8_t> MemoryAt(size_t address, size_t length) {
    // Both iterators below must come from the same vector, hence one local copy. The range has to
    // lie inside the memory; it is not checked.
    std::vector<uint8_t> m = keyboard_->Memory();
    return {m.begin() + static_cast<std::ptrdiff_t>(address),
            m.begin() + static_cast<std::ptrdiff_t>(address + length)};
  }
  std::shared_ptr<sim::K27Device> keyboard_;
};

TEST_F(K27StandinTest, OpensOnlyAPluggedKeyboardWithItsIds) {
  const auto& k = K27();
  EXPECT_NE(k.InitMCUDevice(kVid, kK27Pid), 0);
  keyboard_->Plug();
  EXPECT_NE(k.InitMCUDevice(kVid, kK27Pid + 1), 0);
  // The low 16 bits equal the right vendor id (13908 + 65536 = 79444), so an open that cut the id
  // to 16 bits would wrongly succeed.
  EXPECT_NE(k.InitMCUDevice(kVid + 0x10000, kK27Pid), 0);
  EXPECT_EQ(k.InitMCUDevice(kVid, kK27Pid), 0);

  int profile = -1;
  EXPECT_EQ(k.Device_GetProFileIndex(&profile), 0);
  keyboard_->Unplug();
  EXPECT_EQ(k.Device_GetProFileIndex(&profile), -1);
  EXPECT_EQ(k.Device_ReloadDevice(), -1);

  // Plugged in again it sits at a new path: the old opening stays dead until the next open.
  keyboard_->Plug();
  EXPECT_EQ(k.Device_GetProFileIndex(&profile), -1);
  EXPECT_EQ(k.InitMCUDevice(kVid, kK27Pid), 0);
  EXPECT_EQ(k.Device_GetProFileIndex(&profile), 0);
}

TEST_F(K27StandinTest, ProfileTablesAreWrittenWhereTheImageKeepsThemAndReadBack) {
  PlugAndOpen();
  const auto& k = K27();
  for (int profile : {0, 1}) {
    SCOPED_TRACE(profile);
    unsigned char table[216];
    // Since 7 is odd, the 216 values are all different modulo 256, and adding the profile makes
    // the two tables differ in each byte. A shifted, truncated or swapped table therefore can't
    // pass.
    for (int i = 0; i < 216; ++i) table[i] = static_cast<unsigned char>(i * 7 + profile);
    ASSERT_EQ(k.Device_WriteProFileData(profile, table), 0);
    // Table 0 fills 0x50 to 0x127 and table 1 fills 0x130 to 0x207, which leaves 8 bytes between
    // them.
    EXPECT_EQ(MemoryAt(profile == 0 ? 0x50 : 0x130, 216), std::vector<uint8_t>(table, table + 216));
    unsigned char back[216] = {};
    ASSERT_EQ(k.Device_GetProFileData(profile, back), 0);
    EXPECT_EQ(std::memcmp(back, table, 216), 0);
  }
}

TEST_F(K27StandinTest, MacroNamesAreStoredBigEndianAndComeBackInHostOrder) {
  PlugAndOpen();
  const auto& k = K27();
  // "Ab" as the program sends it: each UTF-16 unit high byte first.
  unsigned char name[32] = {0x00, 'A', 0x00, 'b'};
  unsigned char data[144] = {0x81, 0x04, 0x01, 0x04};
  ASSERT_EQ(k.Device_WriteMarcoData(2, name, data), 0);
  // A slot is 32 bytes of name followed by 144 bytes of data, 176 in all, so slot 2 starts at
  // 0x220 + 352 = 0x380.
  std::vector<uint8_t> slot = MemoryAt(0x220 + 2 * 176, 176);
  EXPECT_EQ(std::vector<uint8_t>(slot.begin(), slot.begin() + 4), (std::vector<uint8_t>{0x00, 'A', 0x00, 'b'}));
  EXPECT_EQ(std::vector<uint8_t>(slot.begin() + 32, slot.begin() + 36), (std::vector<uint8_t>{0x81, 0x04, 0x01, 0x04}));

  unsigned char nameBack[32] = {};
  unsigned char dataBack[144] = {};
  ASSERT_EQ(k.Device_GetMarcoData(2, nameBack, dataBack), 0);
  char16_t text[16];
  // Copied into real UTF-16 units, since the name comes back in host order: on a little-endian
  // machine the stored 00 41 is returned as 41 00. The data bytes are not swapped.
  std::memcpy(text, nameBack, sizeof text);
  EXPECT_EQ(std::u16string(text, 2), u"Ab");
  EXPECT_EQ(text[2], u'\0');
  EXPECT_EQ(std::memcmp(dataBack, data, 144), 0);

  // Empty slots, and a slot emptied with a zero name, hold no macro.
  EXPECT_EQ(k.Device_GetMarcoData(3, nameBack, dataBack), -1);
  unsigned char zeros[32] = {};
  // The data passed are still the non-zero steps from above, so it is the name alone that marks a
  // slot as empty.
  ASSERT_EQ(k.Device_WriteMarcoData(2, zeros, data), 0);
  EXPECT_EQ(k.Device_GetMarcoData(2, nameBack, dataBack), -1);
}

TEST_F(K27StandinTest, LightingAndActiveProfileRoundTrip) {
  PlugAndOpen();
  const auto& k = K27();
  ASSERT_EQ(k.Device_WriteLedData(1, 3, 4, 5, 1), 0);
  // Profile 1's lighting block follows directly on its key table, which ends at 0x207, and keeps
  // the argument order: mode, speed, brightness, sync.
  EXPECT_EQ(MemoryAt(0x208, 4), (std::vector<uint8_t>{3, 4, 5, 1}));
  unsigned char mode = 0, speed = 0, brightness = 0, sync = 0;
  ASSERT_EQ(k.Device_GetLedData(1, &mode, &speed, &brightness, &sync), 0);
  EXPECT_EQ((std::vector<int>{mode, speed, brightness, sync}), (std::vector<int>{3, 4, 5, 1}));
  // Profile 0's block is untouched.
  ASSERT_EQ(k.Device_GetLedData(0, &mode, &speed, &brightness, &sync), 0);
  EXPECT_EQ((std::vector<int>{mode, speed, brightness, sync}), (std::vector<int>{0, 2, 4, 0}));

  ASSERT_EQ(k.Device_WriteProFileIndex(1), 0);
  int profile = -1;
  ASSERT_EQ(k.Device_GetProFileIndex(&profile), 0);
  EXPECT_EQ(profile, 1);
  // The keyboard's own profile key changes what the library reads.
  keyboard_->PressProfileButton();
  ASSERT_EQ(k.Device_GetProFileIndex(&profile), 0);
  EXPECT_EQ(profile, 0);
}

TEST_F(K27StandinTest, ImageExportsAndImportsWholeAndReloadIsCounted) {
  PlugAndOpen();
  const auto& k = K27();
  std::vector<uint8_t> image(2048);
  ASSERT_EQ(k.Device_ReadEEPromData(image.data()), 0);
  EXPECT_EQ(image, sim::K27Device::DefaultImage());

  // A pattern unlike the default image. It turns the active profile byte at 0x04 into 0xA1, which
  // is neither 0 nor 1, and the import still stores the bytes as given.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i ^ 0xA5);
  ASSERT_EQ(k.Device_WriteEEpromData(image.data()), 0);
  EXPECT_EQ(keyboard_->Memory(), image);
  unsigned char table[216];
  ASSERT_EQ(k.Device_GetProFileData(0, table), 0);
  EXPECT_EQ(std::vector<uint8_t>(table, table + 216),
            std::vector<uint8_t>(image.begin() + 0x50, image.begin() + 0x128));

  // Still zero after the import: writing a whole image does not reload the keyboard by itself.
  EXPECT_EQ(keyboard_->ReloadCount(), 0);
  EXPECT_EQ(k.Device_ReloadDevice(), 0);
  EXPECT_EQ(keyboard_->ReloadCount(), 1);
}

TEST_F(K27StandinTest, FailedTransfersAreReportedAndChangeNothing) {
  PlugAndOpen();
  const auto& k = K27();
  std::vector<uint8_t> before = keyboard_->Memory();
  keyboard_->FailTransfers(1);
  unsigned char table[216] = {1, 2, 3};
  EXPECT_EQ(k.Device_WriteProFileData(0, table), -1);
  // A failed write leaves no partial table behind, and the next call works without opening again,
  // so a failed transfer doesn't end the opening.
  EXPECT_EQ(keyboard_->Memory(), before);
  EXPECT_EQ(k.Device_WriteProFileData(0, table), 0);  // only one transfer was to fail

  keyboard_->FailTransfers();
  EXPECT_EQ(k.Device_ReloadDevice(), -1);
  EXPECT_EQ(keyboard_->ReloadCount(), 0);
  keyboard_->StopFailing();
  EXPECT_EQ(k.Device_ReloadDevice(), 0);
}

TEST_F(K27StandinTest, RefusesArgumentsOutOfRangeAndNullBuffers) {
  PlugAndOpen();
  const auto& k = K27();
  std::vector<uint8_t> before = keyboard_->Memory();
  unsigned char table[216] = {};
  // A non-empty name, so the slot number is the only thing wrong in the macro cases that use it.
  unsigned char name[32] = {0, 'x'};
  unsigned char data[144] = {};
  unsigned char b = 0;
  struct Case {
    const char* what;
    int result;
  };
  // The calls run in order while the array is being initialised; the loop below only judges their
  // results. The keyboard is open, so a -1 can't come from a missing device.
  const Case cases[] = {
      {"table of profile 2", k.Device_GetProFileData(2, table)},
      {"table of profile -1", k.Device_WriteProFileData(-1, table)},
      {"null table", k.Device_WriteProFileData(0, nullptr)},
      {"macro slot 6", k.Device_WriteMarcoData(6, name, data)},
      {"macro slot -1", k.Device_GetMarcoData(-1, name, data)},
      {"null macro name", k.Device_WriteMarcoData(0, nullptr, data)},
      {"active profile 2", k.Device_WriteProFileIndex(2)},
      {"null profile pointer", k.Device_GetProFileIndex(nullptr)},
      {"lighting of profile 2", k.Device_WriteLedData(2, 1, 1, 1, 1)},
      {"null lighting pointer", k.Device_GetLedData(0, &b, nullptr, &b, &b)},
      {"null image", k.Device_WriteEEpromData(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
  EXPECT_EQ(keyboard_->Memory(), before);
}

TEST_F(K27StandinTest, CallsAreLoggedInOrderWithTheirArguments) {
  PlugAndOpen();
  const auto& k = K27();
  unsigned char table[216] = {};
  k.Device_WriteProFileData(1, table);
  k.Device_WriteProFileIndex(5);
  std::vector<sim::Call> calls = sim::Calls("CorvaneTek_K27");
  // Counts the open made by PlugAndOpen too, so the log must be empty when the test begins. The
  // refused index 5 is logged like a successful call, with its result, and a buffer appears only
  // as its size.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Text(), "InitMCUDevice(13908, 9985) = 0");
  EXPECT_EQ(calls[1].Text(), "Device_WriteProFileData(1, [216 bytes]) = 0");
  EXPECT_EQ(calls[2].Text(), "Device_WriteProFileIndex(5) = -1");
}

TEST(K27DefaultImage, HoldsTheDefaultKeysOfBothProfilesWhereTheKeyMapsReadThem) {
  std::vector<uint8_t> image = sim::K27Device::DefaultImage();
  ASSERT_EQ(image.size(), 2048u);
  for (size_t table : {size_t{0x50}, size_t{0x130}}) {
    SCOPED_TRACE(table);
    // The expected values are USB HID keyboard usage codes; the offset in the table is the key's
    // number.
    EXPECT_EQ(image[table + 0], 0x29);     // KB_00: Esc
    EXPECT_EQ(image[table + 0x3A], 0x39);  // KB_3A: Caps Lock, first of its row
    EXPECT_EQ(image[table + 0x3B], 0x04);  // KB_3B: A
    EXPECT_EQ(image[table + 94], 0x2C);    // KB_5E: the space bar
    EXPECT_EQ(image[table + 103], 0x63);   // KB_67: keypad decimal point, the last key
    EXPECT_EQ(image[table + 104], 0x00);   // no key 104
    // Twelve consecutive bytes count up from 160 at offset 184 to 171 at offset 195, still inside
    // the 216-byte table.
    for (int j = 0; j < 12; ++j) EXPECT_EQ(image[table + 184 + j], 160 + j);
  }
  EXPECT_EQ(image[0x04], 0);  // profile 0 active
}

}  // namespace
