#pragma once
// The desktop pointer settings that the mouse pages show and change: pointer speed, enhanced
// precision, double-click speed and wheel scrolling. Kept in one shared record (MouseSystemSettings,
// see shared_stores.h), read from and applied to the platform pointer settings store.

#include <cstdint>

namespace platform {
class PointerSettings;
}

struct MouseSystemSettingsRecord {
  uint8_t enhancePrecision = 0;  // enhanced pointer precision on
  uint8_t wheelScrollsPage = 0;  // the wheel scrolls one page at a time
  int32_t doubleClickLevel = 0;  // 1 (slowest, 900 ms) to 11 (fastest, 200 ms)
  int32_t speedLevel = 0;        // 1 to 11
  int32_t wheelLines = 0;        // lines per wheel notch; -1 when the wheel scrolls a page
};

// Level tables: the pointer speed (1..20) and the double-click time (ms) written for levels 1..11.
// 0 for a level outside 1..11.
int PointerSpeedForLevel(int level);
int DoubleClickTimeForLevel(int level);
// The levels read back: speed s (0..20) gives s / 2 + 1; a double-click time gives its band's level.
int SpeedLevelForPointerSpeed(int speed);
int DoubleClickLevelForTime(int milliseconds);

// Fill MouseSystemSettings from the pointer settings; write it to them and apply it; set the
// program's defaults and apply them. The forms without argument use the per-user settings.
void ReadMouseSystemSettings(platform::PointerSettings& settings);
void ApplyMouseSystemSettings(platform::PointerSettings& settings);
void ResetMouseSystemSettings(platform::PointerSettings& settings);
void ReadMouseSystemSettings();
void ApplyMouseSystemSettings();
void ResetMouseSystemSettings();
