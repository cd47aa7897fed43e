// Rapid-fire scripts: where the operands are found, and patching within the script.

#include "keyedit/fire_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using keyedit::FireScriptInfo;
using keyedit::ParseFireScript;
using keyedit::PatchFireScript;

std::vector<uint8_t> Script(std::vector<uint8_t> steps, size_t length = 24) {
  steps.resize(length, 0x00);
  return steps;
}

TEST(FireScript, ParsesCountMoveAndTheShootTimeAfterTheMove) {
  struct Case {
    std::vector<uint8_t> steps;
    int count, x, y, time;
    int countPos, xPos, yPos, timePos;
  };
  const Case cases[] = {
      // The 0xFE inside the move is its X operand; the 0xFE after the move starts the shoot time.
      {{0xFD, 0x05, 0x04, 0xFE, 0x02, 0xFE, 0x00, 0x64}, 5, -2, 2, 100, 1, 3, 4, 6},
      // A shoot time before any move does not count.
      {{0xFD, 3, 0xA1, 0xFE, 0x00, 0x3C, 0x21, 0x04, 0x00, 2, 0xFE, 0x00, 0x28, 0xFC}, 3, 0, 2, 40, 1, 8, 9, 11},
      // Two moves: the second one counts.
      {{0x04, 1, 1, 0xFE, 0, 10, 0x04, 0x7F, 0x80, 0xFE, 0x03, 0xE8}, 0, 127, -128, 1000, -1, 7, 8, 10},
      // No operands at all.
      {{0xA1, 0x21, 0xFC}, 0, 0, 0, 0, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    const FireScriptInfo info = ParseFireScript(Script(c.steps));
    EXPECT_EQ(info.values.count, c.count);
    EXPECT_EQ(info.values.x, c.x);
    EXPECT_EQ(info.values.y, c.y);
    EXPECT_EQ(info.values.time, c.time);
    EXPECT_EQ(info.pos.count, c.countPos);
    EXPECT_EQ(info.pos.x, c.xPos);
    EXPECT_EQ(info.pos.y, c.yPos);
    EXPECT_EQ(info.pos.time, c.timePos);
  }
}

TEST(FireScript, OperandsBeyondTheEndAreNotRead) {
  // A move whose Y would be the 25th byte, and a count at the last byte.
  std::vector<uint8_t> s(24, 0x21);
  s[22] = 0x04;
  s[23] = 0x10;
  FireScriptInfo info = ParseFireScript(s);
  EXPECT_EQ(info.pos.x, -1);
  s.assign(24, 0x21);
  s[23] = 0xFD;
  info = ParseFireScript(s);
  EXPECT_EQ(info.pos.count, -1);
  // The T417's longer scripts are read to their own end.
  std::vector<uint8_t> longer(32, 0x21);
  longer[28] = 0xFD;
  longer[29] = 9;
  EXPECT_EQ(ParseFireScript(longer).values.count, 9);
}

TEST(FireScript, PatchWritesOnlyTheOperandsTheScriptHolds) {
  std::vector<uint8_t> s = Script({0xFD, 3, 0xA1, 0x04, 0x00, 0x02, 0xFE, 0x00, 0x28, 0xFC});
  const FireScriptInfo info = ParseFireScript(s);
  PatchFireScript(s, info.pos, {200, -5, 7, 1000});
  EXPECT_EQ(s, Script({0xFD, 200, 0xA1, 0x04, 0xFB, 0x07, 0xFE, 0x03, 0xE8, 0xFC}));

  // A script without a move keeps every byte but its count.
  std::vector<uint8_t> noMove = Script({0xFD, 3, 0xA1, 0x21, 0xFC});
  PatchFireScript(noMove, ParseFireScript(noMove).pos, {9, 50, 50, 500});
  EXPECT_EQ(noMove, Script({0xFD, 9, 0xA1, 0x21, 0xFC}));

  // Positions from elsewhere that fall outside this script are left alone.
  std::vector<uint8_t> shortScript = {0xFD, 1, 0xFC};
  PatchFireScript(shortScript, {1, 5, 6, 2}, {4, 1, 1, 300});
  EXPECT_EQ(shortScript, (std::vector<uint8_t>{0xFD, 4, 0xFC}));
}

TEST(FireScript, PatchClampsToTheFields) {
  std::vector<uint8_t> s = Script({0xFD, 3, 0x04, 0, 0, 0xFE, 0, 1});
  PatchFireScript(s, ParseFireScript(s).pos, {300, -200, 200, 70000});
  EXPECT_EQ(s, Script({0xFD, 255, 0x04, 0x80, 0x7F, 0xFE, 0xFF, 0xFF}));
}

TEST(FireScript, MoveAndAdjustmentRangesKeepTheSumInASignedByte) {
  EXPECT_EQ(keyedit::MoveRange(10).high, 117);
  EXPECT_EQ(keyedit::MoveRange(10).low, -128);
  EXPECT_EQ(keyedit::MoveRange(-28).low, -100);
  EXPECT_EQ(keyedit::MoveRange(-28).high, 127);
  EXPECT_EQ(keyedit::AdjustmentRange(127).high, 0);
  EXPECT_EQ(keyedit::kShootTimeRange.Clamp(0), 1);
  EXPECT_EQ(keyedit::kShootTimeRange.Clamp(70000), 65534);
  EXPECT_EQ(keyedit::kFireCountRange.Clamp(-3), 0);
}

}  // namespace
