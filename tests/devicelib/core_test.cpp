// The memory map's checksum rule, image validation, layout choice and the macro area parser.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "devicelib/macro_area.h"
#include "devicelib/memory_map.h"

namespace t402 {
namespace {

// These tests pin down the pure functions that work on byte buffers, with no mouse involved: the
// region checksum, whole-image validation, the choice of memory layout, the rotation codes and the
// macro area format. Most are tables of inputs and expected results. ValidImage supplies an image
// whose checksums hold, which the validation test then spoils. The macro tests build on each
// other: step lengths decide where a macro ends, and that decides where the next record starts.
TEST(T402Checksum, SumOfBytesXor5A) {
  const std::vector<std::pair<std::vector<uint8_t>, uint8_t>> cases = {
      {{}, 0x5A},     {{0x00, 0x00}, 0x5A}, {{0x01}, 0x5B}, {{0xFF, 0x02}, 0x01 ^ 0x5A},  // carries are dropped
      {{0x5A}, 0x00},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(Checksum(bytes.data(), bytes.size()), expected);
  std::array<uint8_t, 4> region = {1, 2, 3, 0};
  EXPECT_FALSE(ChecksumMatches(region.data(), region.size()));
  RefreshChecksum(region.data(), region.size());
  // The last byte of a region holds the checksum of the bytes before it: 1 + 2 + 3 = 6, and 6 ^
  // 0x5A = 0x5C.
  EXPECT_EQ(region[3], 6 ^ 0x5A);
  EXPECT_TRUE(ChecksumMatches(region.data(), region.size()));
}

// Fills the memory with a varied pattern, then seals each region the layout checks. Key table 3
// stays unsealed on the new layout, so validation must not look at it there.
std::array<uint8_t, kMemorySize> ValidImage(bool newLayout) {
  std::array<uint8_t, kMemorySize> m{};
  for (int i = 0; i < kMemorySize; ++i) m[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
  auto seal = [&m](Region r) { RefreshChecksum(m.data() + r.address, static_cast<size_t>(r.length)); };
  seal(kBlockA);
  seal(kBlockB);
  seal(kKeyTable[0]);
  seal(kKeyTable[1]);
  if (!newLayout) seal(kKeyTable[2]);
  return m;
}

TEST(T402Validation, StopsAtTheFirstDamagedRegionInOrder) {
  struct Case {
    bool newLayout;
    std::vector<int> spoiled;
    std::optional<Damage> expected;
  };
  const Case cases[] = {
      {true, {}, std::nullopt},         {false, {}, std::nullopt},
      {true, {163}, Damage::BlockA},    {true, {170, 10}, Damage::BlockA},
      {true, {191}, Damage::BlockB},    {true, {289, 240}, Damage::KeyTable1},
      {true, {289}, Damage::KeyTable2}, {false, {300}, Damage::KeyTable3},
      {true, {300, 338}, std::nullopt},  // fire macros on the new layout
      {false, {1500}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto m = ValidImage(c.newLayout);
    // Flipping one bit moves the 8-bit sum by 64, or changes the checksum byte itself, so one
    // spoiled byte is enough to break its region.
    for (int at : c.spoiled) m[static_cast<size_t>(at)] ^= 0x40;
    // The answer follows the order of the regions, not of the spoiled list: with 170 (block B) and
    // 10 (block A) damaged, block A is reported.
    EXPECT_EQ(ValidateImage(m.data(), c.newLayout), c.expected);
  }
}

TEST(T402Identify, ReplyBytesChooseTheLayout) {
  struct Case {
    uint8_t b0, b1;
    std::optional<bool> layout;
  };
  // The second byte must be 0x3A. The first then decides: 0x60 and 0xFF give the new layout, 0x3F
  // to 0x5F the old one, and 0x3E none.
  const Case cases[] = {{0x60, 0x3A, true},  {0xFF, 0x3A, true},         {0x5F, 0x3A, false},       {0x3F, 0x3A, false},
                        {0x50, 0x3A, false}, {0x3E, 0x3A, std::nullopt}, {0x60, 0x3B, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(LayoutFromIdentify(c.b0, c.b1), c.layout) << int(c.b0);
}

TEST(T402Rotation, CodesAndDegrees) {
  const std::pair<int, int> codes[] = {{0, 270}, {1, 180}, {2, 90}, {3, 0}};
  for (auto [code, degrees] : codes) {
    EXPECT_EQ(RotationFromCode(code), degrees);
    EXPECT_EQ(RotationCode(degrees), code);
  }
  // An angle without a code falls back to 0, the code of 270 degrees.
  EXPECT_EQ(RotationCode(45), 0);
}

TEST(T402MacroSteps, LengthsAndEnds) {
  const std::pair<uint8_t, int> lengths[] = {{0x01, 2}, {0x02, 2}, {0x81, 2}, {0x82, 2}, {0xFD, 2}, {0x04, 3},
                                             {0xFE, 3}, {0x21, 1}, {0xA1, 1}, {0xB0, 1}, {0xFC, 1}, {0x77, 1}};
  for (auto [code, length] : lengths) EXPECT_EQ(StepLength(code), length) << int(code);

  struct EndCase {
    std::vector<uint8_t> data;
    int end;
  };
  // A zero ends a macro only where a step would start. In the last row 0x81 takes bytes 0 and 1
  // and 0x21 takes byte 2, so the end is at 3, not at the zero operand at 1.
  const EndCase ends[] = {
      {{0x00}, 0},
      {{0xFE, 0x00, 0x00, 0x00}, 3},
      {{0x04, 0x00, 0x00}, -1},  // operands only, no end
      {{0xFE, 0x01}, -1},        // step cut off by the end
      {{0x81, 0x00, 0x21, 0x00, 0x00}, 3},
  };
  for (const auto& c : ends) EXPECT_EQ(FindMacroEnd(c.data.data(), static_cast<int>(c.data.size())), c.end);
}

TEST(T402MacroArea, ParseAndLayOutGiveTheSameBytes) {
  std::vector<uint8_t> area(64, 0);
  const uint8_t bytes[] = {0,    'A',  0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD, 0x02, 0xA1, 0x21,
                           0xFC, 0x00, 0, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0x00};
  std::copy(std::begin(bytes), std::end(bytes), area.begin());
  auto records = ParseMacroArea(area.data(), static_cast<int>(area.size()), 1000);
  ASSERT_EQ(records.size(), 2u);
  // Addresses point at a record's data, past its 16-byte header: the first is 1000 + 16. Its 6
  // bytes end at offset 22, where the second header starts.
  EXPECT_EQ(records[0].address, 1016);
  EXPECT_EQ(records[0].data.size(), 6u);
  EXPECT_EQ(records[1].address, 1000 + 22 + 16);
  EXPECT_EQ(records[1].data, std::vector<uint8_t>{0x00});
  EXPECT_EQ(UsedBytes(records), 22 + 17);

  // The 0xEE filling shows that laying out also clears the bytes behind the last record.
  std::vector<uint8_t> again(64, 0xEE);
  EXPECT_TRUE(LayOutMacroArea(records, again.data(), 64, 1000));
  EXPECT_EQ(again, area);
  // A record that would not fit is left out and reported.
  EXPECT_FALSE(LayOutMacroArea(records, again.data(), 30, 1000));
}

TEST(T402MacroArea, HeaderCutByTheEndOfTheAreaEndsTheList) {
  std::vector<uint8_t> area(30, 0);
  area[1] = 'A';
  area[16] = 0x21;
  area[17] = 0x00;
  area[18] = 0x00;
  area[19] = 'B';  // a header with only 12 of its 16 bytes inside
  auto records = ParseMacroArea(area.data(), 30, 0);
  EXPECT_EQ(records.size(), 1u);
}

}  // namespace
}  // namespace t402
