// The one table from the pointer panel's levels to every desktop's units, whole, and the way back.

#include "platform/pointer_levels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace levels = platform::pointer_levels;

TEST(PointerLevelTable, HoldsEveryLevelsValues) {
  struct Row {
    int pointerSpeed, doubleClickMs;
    double accel, mate;
  };
  const Row expected[] = {
      {1, 900, -1.0, 1.0}, {2, 830, -0.8, 1.9}, {4, 760, -0.6, 2.8},  {6, 690, -0.4, 3.7},
      {8, 620, -0.2, 4.6}, {10, 550, 0.0, 5.5}, {12, 480, 0.2, 6.4},  {14, 410, 0.4, 7.3},
      {16, 340, 0.6, 8.2}, {18, 270, 0.8, 9.1}, {20, 200, 1.0, 10.0},
  };
  ASSERT_EQ(levels::kPointerLevels.size(), std::size(expected));
  for (int level = 1; level <= 11; ++level) {
    const levels::PointerLevel* row = levels::Row(level);
    ASSERT_NE(row, nullptr);
    const Row& want = expected[level - 1];
    EXPECT_EQ(row->level, level);
    EXPECT_EQ(row->pointerSpeed, want.pointerSpeed) << level;
    EXPECT_EQ(row->doubleClickMs, want.doubleClickMs) << level;
    EXPECT_DOUBLE_EQ(row->accelSpeed, want.accel) << level;
    EXPECT_DOUBLE_EQ(row->mateAcceleration, want.mate) << level;
    // MATE's settings daemon turns its acceleration into the libinput speed as (m - 1) * 2 / 9 - 1.
    EXPECT_NEAR((row->mateAcceleration - 1.0) * 2.0 / 9.0 - 1.0, row->accelSpeed, 1e-9) << level;
  }
  EXPECT_EQ(levels::Row(0), nullptr);
  EXPECT_EQ(levels::Row(12), nullptr);
}

TEST(PointerLevelTable, EveryLevelRoundTripsThroughEveryDesktopsUnits) {
  for (const levels::PointerLevel& row : levels::kPointerLevels) {
    EXPECT_EQ(levels::LevelForPointerSpeed(row.pointerSpeed), row.level);
    const double accel = levels::AccelSpeedForPointerSpeed(row.pointerSpeed);
    EXPECT_EQ(accel, row.accelSpeed);
    EXPECT_EQ(levels::PointerSpeedForAccelSpeed(accel), row.pointerSpeed);
    // The X11 property holds a 32-bit float.
    EXPECT_EQ(levels::PointerSpeedForAccelSpeed(static_cast<float>(accel)), row.pointerSpeed);
    const double mate = levels::MateAccelerationForPointerSpeed(row.pointerSpeed);
    EXPECT_EQ(mate, row.mateAcceleration);
    EXPECT_EQ(levels::PointerSpeedForMateAcceleration(mate), row.pointerSpeed);
  }
}

TEST(PointerLevelTable, ValuesSetElsewhereReadAsTheNearestLevel) {
  struct Case {
    double value;
    int pointerSpeed;
  };
  // Values a desktop's own settings may hold, and values outside the range.
  for (Case c : {Case{-0.65, 4}, Case{0.09, 10}, Case{0.11, 12}, Case{-3.0, 1}, Case{2.0, 20}, Case{NAN, 10}}) {
    EXPECT_EQ(levels::PointerSpeedForAccelSpeed(c.value), c.pointerSpeed) << c.value;
  }
  // MATE: -1 is "not set", the default speed.
  for (Case c : {Case{-1.0, 10}, Case{0.5, 1}, Case{5.0, 8}, Case{9.5, 18}, Case{12.0, 20}}) {
    EXPECT_EQ(levels::PointerSpeedForMateAcceleration(c.value), c.pointerSpeed) << c.value;
  }
  // Pointer speeds that no level writes go through their level's row.
  EXPECT_EQ(levels::AccelSpeedForPointerSpeed(3), -0.8);
  EXPECT_EQ(levels::AccelSpeedForPointerSpeed(0), -1.0);
  EXPECT_EQ(levels::AccelSpeedForPointerSpeed(25), 1.0);
}

}  // namespace
