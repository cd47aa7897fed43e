#include "app/pointer/mouse_system_settings.h"

#include <array>
#include <string>

#include "app/stores/shared_stores.h"
#include "platform/pointer.h"

namespace {

constexpr char kMouseKey[] = "Control Panel\\Mouse";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

constexpr std::array<int, 11> kSpeeds = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
constexpr std::array<int, 11> kDoubleClickTimes = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};

bool ValidLevel(int level) { return level >= 1 && level <= 11; }

// The decimal number at the start of a text (blanks and a sign allowed); 0 when there is none.
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

int PointerSpeedForLevel(int level) { return ValidLevel(level) ? kSpeeds[static_cast<size_t>(level - 1)] : 0; }

int DoubleClickTimeForLevel(int level) {
  return ValidLevel(level) ? kDoubleClickTimes[static_cast<size_t>(level - 1)] : 0;
}

int SpeedLevelForPointerSpeed(int speed) { return speed / 2 + 1; }

int DoubleClickLevelForTime(int milliseconds) {
  for (size_t i = 0; i < kDoubleClickTimes.size() - 1; ++i) {
    if (milliseconds >= kDoubleClickTimes[i]) return static_cast<int>(i) + 1;
  }
  return 11;
}

void ReadMouseSystemSettings(platform::PointerSettings& settings) {
  MouseSystemSettingsRecord r = MouseSystemSettings.Copy();
  if (auto mouse = settings.system.GetMouse()) {
    r.enhancePrecision = ((*mouse)[0] != 0 || (*mouse)[1] != 0 || (*mouse)[2] != 0) ? 1 : 0;
  }
  if (auto speed = settings.system.GetMouseSpeed(); speed && *speed >= 0 && *speed <= 20) {
    r.speedLevel = SpeedLevelForPointerSpeed(*speed);
  }
  r.doubleClickLevel = 6;
  r.wheelLines = 6;
  if (auto time = settings.values.Read(kMouseKey, "DoubleClickSpeed")) {
    r.doubleClickLevel = DoubleClickLevelForTime(LeadingNumber(*time));
  }
  if (settings.values.IsReadable()) {
    if (auto lines = settings.values.Read(kDesktopKey, "WheelScrollLines")) {
      r.wheelLines = LeadingNumber(*lines);
      if (r.wheelLines == 0) r.wheelLines = 3;
    }
    r.wheelScrollsPage = r.wheelLines == -1 ? 1 : 0;
  }
  MouseSystemSettings.Set(r);
}

void ApplyMouseSystemSettings(platform::PointerSettings& settings) {
  const MouseSystemSettingsRecord r = MouseSystemSettings.Copy();
  const bool precision = r.enhancePrecision != 0;
  const int wheelLines = r.wheelScrollsPage ? -1 : r.wheelLines;

  std::vector<std::pair<std::string, std::string>> mouse = {
      {"MouseSpeed", precision ? "1" : "0"},
      {"MouseThreshold1", precision ? "6" : "0"},
      {"MouseThreshold2", precision ? "10" : "0"},
  };
  if (ValidLevel(r.doubleClickLevel)) {
    mouse.emplace_back("DoubleClickSpeed", std::to_string(DoubleClickTimeForLevel(r.doubleClickLevel)));
  }
  if (ValidLevel(r.speedLevel))
    mouse.emplace_back("MouseSensitivity", std::to_string(PointerSpeedForLevel(r.speedLevel)));
  settings.values.Write(kMouseKey, mouse);
  settings.values.Write(kDesktopKey, {{"WheelScrollLines", std::to_string(wheelLines)}});

  if (ValidLevel(r.speedLevel)) settings.system.SetMouseSpeed(PointerSpeedForLevel(r.speedLevel));
  settings.system.SetMouse(precision ? std::array<int, 3>{6, 10, 1} : std::array<int, 3>{0, 0, 0});
  if (ValidLevel(r.doubleClickLevel)) settings.system.SetDoubleClickTime(DoubleClickTimeForLevel(r.doubleClickLevel));
  settings.system.SetWheelScrollLines(wheelLines);
}

void ResetMouseSystemSettings(platform::PointerSettings& settings) {
  {
    auto r = MouseSystemSettings.Lock();
    r->enhancePrecision = 0;
    r->wheelScrollsPage = 0;
    r->speedLevel = 6;
    r->doubleClickLevel = 6;
    r->wheelLines = 6;
  }
  ApplyMouseSystemSettings(settings);
}

void ReadMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  ReadMouseSystemSettings(settings);
}

void ApplyMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  ApplyMouseSystemSettings(settings);
}

void ResetMouseSystemSettings() {
  platform::PointerSettings settings = platform::DefaultPointerSettings();
  ResetMouseSystemSettings(settings);
}
