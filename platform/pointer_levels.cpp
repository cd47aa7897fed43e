/*
 * Converts pointer speeds to and from desktop acceleration units by picking rows of one constant
 * table, without interpolating. A speed is first reduced to its level and then read from that row;
 * a desktop's value goes the other way, to the row whose entry in that column lies closest. The
 * static checks stop the build if an edit to the table would break these lookups.
 */
#include "platform/pointer_levels.h"

#include <algorithm>
#include <cmath>

namespace platform::pointer_levels {
namespace {

// Static checks of the table: levels in order, the default level on every desktop's default.
constexpr bool TableIsOrdered() {
  for (size_t i = 0; i < kPointerLevels.size(); ++i) {
    if (kPointerLevels[i].level != static_cast<int>(i) + 1) return false;
    // Double-click times must fall while the other columns rise.
    if (i > 0 && !(kPointerLevels[i].pointerSpeed > kPointerLevels[i - 1].pointerSpeed &&
                   kPointerLevels[i].doubleClickMs < kPointerLevels[i - 1].doubleClickMs &&
                   kPointerLevels[i].accelSpeed > kPointerLevels[i - 1].accelSpeed &&
                   kPointerLevels[i].mateAcceleration > kPointerLevels[i - 1].mateAcceleration)) {
      return false;
    }
  }
  return true;
}
static_assert(TableIsOrdered());
static_assert(kPointerLevels[kDefaultLevel - 1].accelSpeed == 0.0);
static_assert(kPointerLevels.front().accelSpeed == -1.0 && kPointerLevels.back().accelSpeed == 1.0);
static_assert(kPointerLevels.front().mateAcceleration == 1.0 && kPointerLevels.back().mateAcceleration == 10.0);

// `member` selects the column to compare. An accelSpeed of 0.25 is 0.05 from level 7 and 0.15 from
// level 8, so it gives speed 12. On an exact tie the lower level stays.
template <class Member>
int NearestPointerSpeed(double value, Member member) {
  const PointerLevel* best = &kPointerLevels.front();
  for (const PointerLevel& row : kPointerLevels) {
    if (std::fabs(row.*member - value) < std::fabs(best->*member - value)) best = &row;
  }
  return best->pointerSpeed;
}

// Row cannot give nullptr here, as the clamped speed yields a level of 1 to 11.
const PointerLevel& RowForPointerSpeed(int speed) { return *Row(LevelForPointerSpeed(speed)); }

}  // namespace

const PointerLevel* Row(int level) {
  if (level < 1 || level > static_cast<int>(kPointerLevels.size())) return nullptr;
  return &kPointerLevels[static_cast<size_t>(level - 1)];
}

int LevelForPointerSpeed(int speed) { return std::clamp(speed, 0, 20) / 2 + 1; }

double AccelSpeedForPointerSpeed(int speed) { return RowForPointerSpeed(speed).accelSpeed; }

double MateAccelerationForPointerSpeed(int speed) { return RowForPointerSpeed(speed).mateAcceleration; }

int PointerSpeedForAccelSpeed(double accel) {
  // Comparisons with NaN are false, so the search would stay on its first row, the slowest.
  if (std::isnan(accel)) return Row(kDefaultLevel)->pointerSpeed;
  return NearestPointerSpeed(accel, &PointerLevel::accelSpeed);
}

int PointerSpeedForMateAcceleration(double acceleration) {
  // Tested before the search, which would take -1 as closest to 1.0, level 1.
  if (acceleration == -1.0 || std::isnan(acceleration)) return Row(kDefaultLevel)->pointerSpeed;
  return NearestPointerSpeed(acceleration, &PointerLevel::mateAcceleration);
}

}  // namespace platform::pointer_levels
