#pragma once
// The desktop pointer settings that the mouse pages show and change: pointer speed, enhanced
// precision, double-click speed and wheel scrolling. Kept in one shared record (MouseSystemSettings,
// see shared_stores.h), read from and applied to the desktop (platform/pointer_desktop.h); what the
// desktop has no setting for is kept in Halberd's own settings file.

#include <cstdint>

namespace platform {
struct PointerSettings;
}

// A record nothing has been read into holds the program's defaults, as a reset sets them.
struct MouseSystemSettingsRecord {
  uint8_t enhancePrecision = 0;  // enhanced pointer precision on
  uint8_t wheelScrollsPage = 0;  // the wheel scrolls one page at a time
  int32_t doubleClickLevel = 6;  // 1 (slowest, 900 ms) to 11 (fastest, 200 ms)
  int32_t speedLevel = 6;        // 1 to 11
  int32_t wheelLines = 6;        // lines per wheel notch; -1 when the wheel scrolls a page
};

// Level tables: the pointer speed (1..20) and the double-click time (ms) written for levels 1..11.
// 0 for a level outside 1..11.
int PointerSpeedForLevel(int level);
int DoubleClickTimeForLevel(int level);
// The levels read back: speed s (0..20) gives s / 2 + 1; a double-click time gives its band's level.
int SpeedLevelForPointerSpeed(int speed);
int DoubleClickLevelForTime(int milliseconds);

// Fills MouseSystemSettings from the desktop and the settings file. A pointer speed that nothing
// holds leaves the speed level as it was, or the default level when it was none.
void ReadMouseSystemSettings(platform::PointerSettings& settings);
// Writes MouseSystemSettings to the desktop and keeps in the settings file what the desktop has no
// setting for. True when every value was taken; when one was refused or could not be written,
// MouseSystemSettings is read again, so that it holds the values in force, and the result is false.
bool ApplyMouseSystemSettings(platform::PointerSettings& settings);
// Sets the program's defaults and applies them (as ApplyMouseSystemSettings).
bool ResetMouseSystemSettings(platform::PointerSettings& settings);
// The same on the program's pointer settings (platform::DefaultPointerSettings).
void ReadMouseSystemSettings();
bool ApplyMouseSystemSettings();
bool ResetMouseSystemSettings();
