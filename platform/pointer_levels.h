#pragma once
// The one table that turns the pointer panel's slider levels into the values every pointer system
// takes: the pointer speed (1..20) and double-click time the program writes for a level, and the
// acceleration units of the desktops it applies them to.
//
// GNOME, Cinnamon, KDE Plasma and the libinput driver of X11 all take the libinput acceleration
// speed, -1 (slowest) to 1 (fastest), 0 being the desktop's default. MATE keeps a "motion
// acceleration" of 1 to 10 and turns it into the libinput speed as (m - 1) * 2 / 9 - 1, with -1
// meaning "not set" (the default speed). The default level 6 sits on each desktop's default.

#include <array>

namespace platform::pointer_levels {

struct PointerLevel {
  int level;                // the slider position, 1..11
  int pointerSpeed;         // the pointer speed written for the level (1..20)
  int doubleClickMs;        // the double-click time written for the level
  double accelSpeed;        // libinput acceleration speed, -1..1
  double mateAcceleration;  // MATE motion acceleration, 1..10
};

inline constexpr int kDefaultLevel = 6;

inline constexpr std::array<PointerLevel, 11> kPointerLevels = {{
    {1, 1, 900, -1.0, 1.0},
    {2, 2, 830, -0.8, 1.9},
    {3, 4, 760, -0.6, 2.8},
    {4, 6, 690, -0.4, 3.7},
    {5, 8, 620, -0.2, 4.6},
    {6, 10, 550, 0.0, 5.5},
    {7, 12, 480, 0.2, 6.4},
    {8, 14, 410, 0.4, 7.3},
    {9, 16, 340, 0.6, 8.2},
    {10, 18, 270, 0.8, 9.1},
    {11, 20, 200, 1.0, 10.0},
}};

// The row of a level; nullptr outside 1..11.
const PointerLevel* Row(int level);
// The level a pointer speed is read back as: speed / 2 + 1, so 0 and 1 give 1, 20 gives 11.
// Speeds outside 0..20 are clamped.
int LevelForPointerSpeed(int speed);

// A pointer speed in a desktop's units, through its level's row.
double AccelSpeedForPointerSpeed(int speed);
double MateAccelerationForPointerSpeed(int speed);
// A desktop's value as the pointer speed of the nearest level's row (values outside the range
// clamp to its ends). MATE's -1 ("not set") is the default level.
int PointerSpeedForAccelSpeed(double accel);
int PointerSpeedForMateAcceleration(double acceleration);

}  // namespace platform::pointer_levels
