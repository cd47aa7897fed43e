/*
 * Moves pointer speed, precision, double-click and wheel settings between the shared
 * MouseSystemSettings record, the desktop and a settings file. Reading fills the record from the
 * desktop and, for double-click and wheel, falls back on the file. Applying sends the record the
 * other way: what Reaches does not report goes to the file, then the desktop is offered the values
 * too. A refused value makes applying end with a fresh read, and a reset is an apply of a default
 * record.
 */
#include "app/pointer/mouse_system_settings.h"

#include <array>
#include <optional>
#include <string>

#include "app/stores/shared_stores.h"
#include "platform/pointer.h"
#include "platform/pointer_desktop.h"
#include "platform/pointer_levels.h"
#include "platform/trace.h"

namespace {

namespace levels = platform::pointer_levels;

constexpr char kMouseKey[] = "Control Panel\\Mouse";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// Guards the two lookups below against a null row; they answer 0 for an unknown level.
bool ValidLevel(int level) { return levels::Row(level) != nullptr; }

// The decimal number at the start of a text (blanks and a sign allowed); 0 when there is none.
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Clamped after each digit, so with a 64-bit long neither the multiplication nor the final
    // cast overflows, however long the text is.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

int PointerSpeedForLevel(int level) { return ValidLevel(level) ? levels::Row(level)->pointerSpeed : 0; }

int DoubleClickTimeForLevel(int level) { return ValidLevel(level) ? levels::Row(level)->doubleClickMs : 0; }

// Integer division pairs the speeds: 0 and 1 give level 1, 10 gives 6, 20 gives 11.
int SpeedLevelForPointerSpeed(int speed) { return speed / 2 + 1; }

int DoubleClickLevelForTime(int milliseconds) {
  // The first row whose time is reached wins, so the result depends on the table's order; a time
  // that reaches no row below level 11 ends at 11.
  for (const levels::PointerLevel& row : levels::kPointerLevels) {
    if (row.level < 11 && milliseconds >= row.doubleClickMs) return row.level;
  }
  return 11;
}

void ReadMouseSystemSettings(platform::PointerSettings& settings) {
  const unsigned reaches = settings.system.Reaches();
  // Starting from a copy lets a value that no source answers keep what the record held.
  MouseSystemSettingsRecord r = MouseSystemSettings.Copy();
  if (auto mouse = settings.system.GetMouse()) {
    r.enhancePrecision = ((*mouse)[0] != 0 || (*mouse)[1] != 0 || (*mouse)[2] != 0) ? 1 : 0;
  }
  // The range check keeps the level within 1 to 11. Without a usable speed the earlier level
  // stays, unless it has no row.
  if (auto speed = settings.system.GetMouseSpeed(); speed && *speed >= 0 && *speed <= 20) {
    r.speedLevel = SpeedLevelForPointerSpeed(*speed);
  } else if (!ValidLevel(r.speedLevel)) {
    r.speedLevel = levels::kDefaultLevel;
  }
  r.doubleClickLevel = levels::kDefaultLevel;
  // Stays when neither the desktop nor the file gives a line count.
  r.wheelLines = 6;

  // The desktop's double-click time where it has one, else the one kept in the file.
  std::optional<int> time;
  if ((reaches & platform::kDoubleClickSetting) != 0) time = settings.system.GetDoubleClickTime();
  if (!time) {
    if (auto text = settings.values.Read(kMouseKey, "DoubleClickSpeed")) time = LeadingNumber(*text);
  }
  if (time) r.doubleClickLevel = DoubleClickLevelForTime(*time);

  // The wheel: a page per notch kept in the file when the desktop cannot hold it, else the desktop's
  // lines, else the file's.
  std::optional<int> fileLines;
  const bool fileReadable = settings.values.IsReadable();
  if (fileReadable) {
    if (auto text = settings.values.Read(kDesktopKey, "WheelScrollLines")) {
      fileLines = LeadingNumber(*text);
      // Zero, which LeadingNumber also returns for text without a number, counts as 3 lines.
      if (*fileLines == 0) fileLines = 3;
    }
  }
  std::optional<int> desktopLines;
  if ((reaches & platform::kWheelLinesSetting) != 0) desktopLines = settings.system.GetWheelScrollLines();
  // Here -1 means a page per notch. This test comes first because a desktop without page scrolling
  // would otherwise hide the file's choice behind its own line count.
  if (fileLines == -1 && (reaches & platform::kWheelPageSetting) == 0) {
    r.wheelLines = -1;
    r.wheelScrollsPage = 1;
  } else if (desktopLines && *desktopLines != 0) {
    r.wheelLines = *desktopLines;
    r.wheelScrollsPage = *desktopLines == -1 ? 1 : 0;
  } else if (fileReadable) {
    if (fileLines) r.wheelLines = *fileLines;
    r.wheelScrollsPage = r.wheelLines == -1 ? 1 : 0;
  }
  MouseSystemSettings.Set(r);
}

bool ApplyMouseSystemSettings(platform::PointerSettings& settings) {
  const MouseSystemSettingsRecord r = MouseSystemSettings.Copy();
  const unsigned reaches = settings.system.Reaches();
  const bool precision = r.enhancePrecision != 0;
  // The page flag outranks the line count: with the flag set and 3 lines, -1 is written.
  const int wheelLines = r.wheelScrollsPage ? -1 : r.wheelLines;
  // A failure only clears this flag; the remaining values are still tried.
  bool ok = true;

  // Halberd's file keeps what the desktop does not take.
  std::vector<std::pair<std::string, std::string>> mouse;
  if ((reaches & platform::kPointerPrecisionSetting) == 0) {
    mouse.emplace_back("MouseSpeed", precision ? "1" : "0");
    mouse.emplace_back("MouseThreshold1", precision ? "6" : "0");
    mouse.emplace_back("MouseThreshold2", precision ? "10" : "0");
  }
  // An unknown level is skipped, since its lookup would store a time of 0.
  if (ValidLevel(r.doubleClickLevel) && (reaches & platform::kDoubleClickSetting) == 0) {
    mouse.emplace_back("DoubleClickSpeed", std::to_string(DoubleClickTimeForLevel(r.doubleClickLevel)));
  }
  if (ValidLevel(r.speedLevel) && (reaches & platform::kPointerSpeedSetting) == 0) {
    mouse.emplace_back("MouseSensitivity", std::to_string(PointerSpeedForLevel(r.speedLevel)));
  }
  if (!mouse.empty() && !settings.values.Write(kMouseKey, mouse)) ok = false;
  const unsigned wheel = platform::kWheelLinesSetting | platform::kWheelPageSetting;
  // One missing bit is enough: a desktop that takes lines but not pages still gets its -1 kept in
  // the file, where the read looks for it.
  if ((reaches & wheel) != wheel &&
      !settings.values.Write(kDesktopKey, {{"WheelScrollLines", std::to_string(wheelLines)}})) {
    ok = false;
  }

  // The desktop.
  if (ValidLevel(r.speedLevel) && !settings.system.SetMouseSpeed(PointerSpeedForLevel(r.speedLevel))) ok = false;
  // Reading treats any nonzero number as precision on, so both triples read back as they were set.
  if (!settings.system.SetMouse(precision ? std::array<int, 3>{6, 10, 1} : std::array<int, 3>{0, 0, 0})) ok = false;
  if (ValidLevel(r.doubleClickLevel) &&
      !settings.system.SetDoubleClickTime(DoubleClickTimeForLevel(r.doubleClickLevel))) {
    ok = false;
  }
  if (!settings.system.SetWheelScrollLines(wheelLines)) ok = false;

  if (!ok) {
    // What was refused is not shown as applied: the record takes the values in force again.
    platform::Trace("pointer settings: not every value was taken; reading back the values in force");
    ReadMouseSystemSettings(settings);
  }
  return ok;
}

bool ResetMouseSystemSettings(platform::PointerSettings& settings) {
  // Must come before the apply, which takes its values from this record.
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  return ApplyMouseSystemSettings(settings);
}

void ReadMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  ReadMouseSystemSettings(settings);
}

bool ApplyMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  return ApplyMouseSystemSettings(settings);
}

bool ResetMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  return ResetMouseSystemSettings(settings);
}
