/*
 * Reads and rewrites Plasma's settings files as text, changing single entries and leaving the
 * other lines in place. The kconfig functions work on strings alone; KdePointerSystem adds the
 * file access, the reload signal and, when it was given one, a live X11 system. A setter holds the
 * mutex, has Write load, edit and save a file and then call the reload function. Getters go
 * through Read under the same mutex and fall back to defaults where no usable value is found.
 */
#include "platform/pointer_kde.h"

#include <gio/gio.h>

#include <charconv>
#include <vector>

#include "platform/files.h"
#include "platform/pointer_levels.h"
#include "platform/trace.h"

namespace platform {
namespace kconfig {
namespace {

// KConfig's mark for an immutable file, group or entry.
constexpr std::string_view kLocked = "[$i]";

// Strips "\r" too, so files with CRLF line ends parse the same way. The result is a view into the
// argument, empty when there is nothing but blanks.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b". WithValue relies on this
// when it ends each line with a newline again, or a file would grow with every write.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

enum class LineKind { kOther, kHeader, kEntry };

// The views point into the text given to Parse, so a Line must not outlive that text or be used
// after it changes.
struct Line {
  LineKind kind = LineKind::kOther;
  std::string_view header;  // a header without its lock mark
  bool locked = false;      // header or entry marked [$i]
  std::string_view key;     // an entry's key with its options ("key[de]", "key[$i]")
  std::string_view value;
};

Line Parse(std::string_view raw) {
  Line line;
  const std::string_view text = Trim(raw);
  if (text.empty() || text.front() == '#') return line;
  if (text.front() == '[') {
    line.kind = LineKind::kHeader;
    line.header = text;
    // "[Mouse][$i]" becomes header "[Mouse]" with locked set. A bare "[$i]" leaves an empty
    // header, which is how WithValue knows a lock on the whole file.
    if (text.size() >= kLocked.size() && text.substr(text.size() - kLocked.size()) == kLocked) {
      line.locked = true;
      line.header = text.substr(0, text.size() - kLocked.size());
    }
    return line;
  }
  // Only the first "=" splits, so "key=a=b" has the value "a=b". A line without one stays kOther,
  // which keeps it out of every lookup but not out of the rewritten text.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return line;
  line.kind = LineKind::kEntry;
  line.key = Trim(text.substr(0, equals));
  line.value = Trim(text.substr(equals + 1));
  return line;
}

// Whether an entry's key (with options) is `key`: plainly, or with options; localised keys are not.
bool IsKey(std::string_view entryKey, std::string_view key, bool* locked) {
  *locked = false;
  if (entryKey == key) return true;
  // The length test comes first, so that the character after the key exists when it is read. That
  // character must be "[", or a longer name that merely starts with the key would match.
  if (entryKey.size() <= key.size() || entryKey.substr(0, key.size()) != key || entryKey[key.size()] != '[') {
    return false;
  }
  const std::string_view options = entryKey.substr(key.size());
  if (options.find('$') == std::string_view::npos) return false;  // a locale
  *locked = options.find("$i") != std::string_view::npos;
  return true;
}

}  // namespace

// A group may occur in several sections and a key more than once; the last entry wins. "key="
// gives an empty string, while a missing key gives nullopt.
std::optional<std::string> Value(std::string_view text, std::string_view header, std::string_view key) {
  std::optional<std::string> value;
  bool inGroup = false;
  for (const std::string& raw : Lines(text)) {
    const Line line = Parse(raw);
    if (line.kind == LineKind::kHeader) {
      inGroup = line.header == header;
    } else if (line.kind == LineKind::kEntry && inGroup) {
      bool locked = false;
      if (IsKey(line.key, key, &locked)) value = std::string(line.value);
    }
  }
  return value;
}

// Makes one pass to find where the entry belongs and whether it is locked, then changes at most
// that place. The lines stay untouched during the pass because each parsed Line points into them.
// nullopt means locked; a missing group or key is added instead.
std::optional<std::string> WithValue(std::string_view text, std::string_view header, std::string_view key,
                                     std::string_view value) {
  std::vector<std::string> lines = Lines(text);
  bool seenHeader = false;
  bool inGroup = false;
  bool groupLocked = false;
  std::optional<size_t> entry;  // the key's last line in the group
  bool entryLocked = false;
  std::optional<size_t> groupEnd;  // after the last entry or header of the group's last section
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line line = Parse(lines[i]);
    if (line.kind == LineKind::kHeader) {
      // The mark counts for the file only while no other header has come before it.
      if (!seenHeader && line.header.empty() && line.locked) return std::nullopt;  // the whole file is locked
      seenHeader = true;
      inGroup = line.header == header;
      if (inGroup) {
        // Once set it stays set, so a lock on one section of the group covers the group's other
        // sections too.
        groupLocked = groupLocked || line.locked;
        groupEnd = i + 1;
      }
    } else if (line.kind == LineKind::kEntry && inGroup) {
      // Blank lines and comments do not move the end. With "[KDE]", "A=1", "" and "[X]" it stays
      // at 2, so a new entry lands right below "A=1" and above the blank line.
      groupEnd = i + 1;
      bool locked = false;
      if (IsKey(line.key, key, &locked)) {
        // Later matches overwrite earlier ones, because Value also takes the last; changing an
        // earlier line would have no visible effect.
        entry = i;
        entryLocked = locked;
      }
    }
  }
  if (groupLocked || entryLocked) return std::nullopt;
  const std::string newLine = std::string(key) + "=" + std::string(value);
  if (entry) {
    // The whole line is replaced, so options that stood on the old key are not carried over.
    lines[*entry] = newLine;
  } else if (groupEnd) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*groupEnd), newLine);
  } else {
    // Separates the new group from what precedes it, but adds nothing to an empty file or after a
    // line that is already blank.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.emplace_back(header);
    lines.push_back(newLine);
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

}  // namespace kconfig

namespace {

constexpr char kInputFile[] = "kcminputrc";
constexpr char kGlobalsFile[] = "kdeglobals";
// These group names are compared with whole header lines and also written as new ones, so the
// brackets belong to them.
constexpr std::string_view kX11Group = "[Mouse]";
constexpr std::string_view kWaylandGroup = "[Libinput][Defaults][Pointer]";
constexpr std::string_view kGlobalsGroup = "[KDE]";
// libinput's profile numbers, as KWin keeps them.
constexpr int kFlatProfile = 1;
constexpr int kAdaptiveProfile = 2;

std::string DoubleText(double value) {
  char buffer[32];
  // std::to_chars ignores the locale, so a quarter is "0.25" even where the decimal sign is a
  // comma. It writes the shortest text that reads back as the same double, which fits in the
  // buffer.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

// True means that the signal reached the bus, not that a Plasma session acted on it.
bool SendKdeMouseSettingsChanged() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  // KGlobalSettings: change type 3 "settings changed", category 0 "mouse".
  bool ok = g_dbus_connection_emit_signal(bus, nullptr, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange",
                                          g_variant_new("(ii)", 3, 0), &error) != FALSE;
  // Emitting only queues the message; without the flush it might still be unsent when the function
  // returns.
  if (ok) ok = g_dbus_connection_flush_sync(bus, nullptr, &error) != FALSE;
  g_clear_error(&error);
  g_object_unref(bus);
  return ok;
}

KdePointerSystem::KdePointerSystem(std::filesystem::path configFolder, KdeReloadSignal reload,
                                   std::unique_ptr<XInputPointerSystem> live)
    : folder_(std::move(configFolder)), reload_(std::move(reload)), live_(std::move(live)) {}

unsigned KdePointerSystem::Reaches() const {
  return kPointerSpeedSetting | kPointerPrecisionSetting | kDoubleClickSetting | kWheelLinesSetting;
}

namespace {

// The largest Plasma settings file read. kcminputrc and kdeglobals hold a few kilobytes even with a
// colour scheme in them; a longer file is not one the program can rewrite whole.
constexpr size_t kMaxKdeFileBytes = 1024 * 1024;

// Reads a Plasma settings file into `text`: only a regular file within the bound, never waiting
// (a FIFO in its place would stall the device job that reads the pointer settings). NotFound with
// an empty text when it is missing; any other status but Ok is traced.
files::ReadStatus ReadKdeFile(const std::filesystem::path& path, std::string& text) {
  text.clear();
  std::vector<uint8_t> bytes;
  const files::ReadResult read = files::ReadFileUpTo(path.string(), kMaxKdeFileBytes, bytes);
  switch (read.status) {
    case files::ReadStatus::Ok:
      text.assign(bytes.begin(), bytes.end());
      break;
    case files::ReadStatus::NotFound:
      break;
    case files::ReadStatus::Truncated:
      Trace("pointer settings: " + path.string() + " is longer than " + std::to_string(kMaxKdeFileBytes) +
            " bytes; it is neither read nor written");
      break;
    case files::ReadStatus::NotRegularFile:
      Trace("pointer settings: " + path.string() + " is not a regular file; it is neither read nor written");
      break;
    case files::ReadStatus::Failed:
      Trace("pointer settings: " + path.string() + " cannot be read; it is neither read nor written");
      break;
  }
  return read.status;
}

}  // namespace

// The caller must hold mutex_. A missing file, an unreadable one and an absent key all give
// nullopt, so the getters treat them alike.
std::optional<std::string> KdePointerSystem::Read(const char* file, std::string_view header, std::string_view key) {
  std::string text;
  if (ReadKdeFile(folder_ / file, text) != files::ReadStatus::Ok) return std::nullopt;
  return kconfig::Value(text, header, key);
}

// The caller must hold mutex_, which spans reading and replacing the file so that two setters
// cannot undo each other's change. Each entry holds a header, a key and a value.
bool KdePointerSystem::Write(const char* file, const std::vector<std::array<std::string, 3>>& entries) {
  const std::filesystem::path path = folder_ / file;
  std::string text;
  // Only a file read whole, or none at all, is rewritten: what could not be read is never replaced.
  const files::ReadStatus read = ReadKdeFile(path, text);
  if (read != files::ReadStatus::Ok && read != files::ReadStatus::NotFound) return false;
  // Entries are applied one after another to the text in memory. If the second is locked, the
  // first is dropped with it and the file stays as it was.
  for (const auto& [header, key, value] : entries) {
    std::optional<std::string> changed = kconfig::WithValue(text, header, key, value);
    if (!changed) {
      Trace("pointer settings: Plasma keeps " + key + " locked");
      return false;
    }
    text = std::move(*changed);
  }
  if (!WriteTextFileAtomically(path, text)) {
    Trace("pointer settings: " + path.string() + " could not be written");
    return false;
  }
  // By now the file holds the new values, so false from here does not mean that they were not
  // saved.
  if (reload_ && !reload_()) {
    Trace("pointer settings: the Plasma session could not be told to read its settings again");
    return false;
  }
  return true;
}

std::optional<std::array<int, 3>> KdePointerSystem::GetMouse() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool flat = false;
  // The Wayland entry is asked first; the X11 one counts only when that gives no number. With
  // neither, flat stays false and the result is {6, 10, 1}.
  if (auto profile = ParseWholeNumber<int>(Read(kInputFile, kWaylandGroup, "PointerAccelerationProfile"))) {
    flat = *profile == kFlatProfile;
  } else if (auto x11 = Read(kInputFile, kX11Group, "X11LibInputXAccelProfileFlat")) {
    flat = *x11 == "true";
  }
  return flat ? std::array<int, 3>{0, 0, 0} : std::array<int, 3>{6, 10, 1};
}

std::optional<int> KdePointerSystem::GetMouseSpeed() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<double> accel = ParseWholeNumber<double>(Read(kInputFile, kWaylandGroup, "PointerAcceleration"));
  if (!accel) accel = ParseWholeNumber<double>(Read(kInputFile, kX11Group, "XLbInptPointerAcceleration"));
  // Without a usable number in either group the speed is the one that belongs to acceleration 0.0.
  return pointer_levels::PointerSpeedForAccelSpeed(accel.value_or(0.0));
}

std::optional<int> KdePointerSystem::GetDoubleClickTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  // 400 also stands in when the file cannot be read or the entry is not a number, so this getter
  // does not return nullopt.
  return ParseWholeNumber<int>(Read(kGlobalsFile, kGlobalsGroup, "DoubleClickInterval")).value_or(400);
}

std::optional<int> KdePointerSystem::GetWheelScrollLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ParseWholeNumber<int>(Read(kGlobalsFile, kGlobalsGroup, "WheelScrollLines")).value_or(3);
}

bool KdePointerSystem::SetMouseSpeed(int speed) {
  const std::string accel = DoubleText(pointer_levels::AccelSpeedForPointerSpeed(speed));
  std::lock_guard<std::mutex> lock(mutex_);
  // Both groups go into one call, so the file is replaced once and a single reload signal covers
  // the two entries.
  bool ok = Write(kInputFile, {{std::string(kX11Group), "XLbInptPointerAcceleration", accel},
                               {std::string(kWaylandGroup), "PointerAcceleration", accel}});
  // The live mice are set even when the file could not be written, so the change can take effect
  // while the result is still false.
  if (live_ && !live_->SetMouseSpeed(speed)) ok = false;
  return ok;
}

bool KdePointerSystem::SetMouse(const std::array<int, 3>& values) {
  const bool precision = values[0] != 0 || values[1] != 0 || values[2] != 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // The X11 key asks for flat, so it is the reverse of precision: {0, 0, 0} writes "true" and
  // profile 1, {6, 10, 1} writes "false" and profile 2.
  bool ok = Write(kInputFile, {{std::string(kX11Group), "X11LibInputXAccelProfileFlat", precision ? "false" : "true"},
                               {std::string(kWaylandGroup), "PointerAccelerationProfile",
                                std::to_string(precision ? kAdaptiveProfile : kFlatProfile)}});
  if (live_ && !live_->SetMouse(values)) ok = false;
  return ok;
}

bool KdePointerSystem::SetDoubleClickTime(int milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Goes through the file and the reload signal alone; live_ has no part in it.
  return Write(kGlobalsFile, {{std::string(kGlobalsGroup), "DoubleClickInterval", std::to_string(milliseconds)}});
}

bool KdePointerSystem::SetWheelScrollLines(int lines) {
  // Counts below 1 are accepted but not written, so Plasma keeps the number of lines it had.
  if (lines < 1) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return Write(kGlobalsFile, {{std::string(kGlobalsGroup), "WheelScrollLines", std::to_string(lines)}});
}

}  // namespace platform
