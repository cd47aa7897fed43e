#pragma once
// The desktop pointer settings: the named values the program keeps per user (registry-style
// "key" and "value name" pairs holding decimal texts, such as "Control Panel\Mouse" /
// "DoubleClickSpeed" = "550") and the live pointer parameters of the running desktop.
//
// The live parameters go to the desktop through one PointerSystem per desktop family (see
// pointer_desktop.h). Where no desktop interface is found, StoredPointerSystem keeps them in the
// same per-user file (under the key "System") and applies nothing: the values round-trip between
// runs and the program shows what it last applied.

#include <array>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A text that is one whole number (int or double, as std::from_chars reads it) as that number;
// nullopt when there is no text or anything else stands in it.
template <class Number>
std::optional<Number> ParseWholeNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Number value{};
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Writes `text` as the whole file `file`, atomically, creating its folder (0700) when missing. A new
// file gets `newFileMode` less the umask; a file already there keeps its permission bits.
bool WriteTextFileAtomically(const std::filesystem::path& file, const std::string& text, unsigned newFileMode = 0666);

// The largest pointer settings file read: the program writes a few hundred bytes, so anything
// longer is not its file.
inline constexpr size_t kMaxPointerSettingsBytes = 64 * 1024;

// A small per-user file of "key\tname\tvalue" lines, rewritten atomically on every change and
// created readable by the user alone (0600). Only a regular file of at most
// kMaxPointerSettingsBytes is read, without ever blocking (a FIFO or a device in its place would
// otherwise stall the device job that reads it before the devices); anything else counts as no
// file and is traced once, and a save replaces it with a regular file.
class PointerValueStore {
 public:
  explicit PointerValueStore(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }
  // True when the file exists as a regular file within the bound and can be read.
  bool IsReadable() const;
  // The text of one value; nullopt when the file or the value is missing.
  std::optional<std::string> Read(std::string_view key, std::string_view name) const;
  // Sets the values of one key (others stay) and rewrites the file, creating its folder (0700)
  // when missing. False when the file could not be written, or when a file is there that could
  // not be read (it is never replaced by the new values alone); it then keeps its old content.
  bool Write(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);

 private:
  using Values = std::map<std::pair<std::string, std::string>, std::string>;
  // The values of the file; nullopt when there is no file to read. `unreadable`, when given, is
  // set when a regular file is there but could not be read.
  std::optional<Values> Load(bool* unreadable = nullptr) const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable std::string lastProblem_;  // the last reason traced, so a problem is traced once, not per value
};

// The settings a pointer system can hand to the desktop, as bits of PointerSystem::Reaches.
enum PointerSetting : unsigned {
  kPointerSpeedSetting = 1u << 0,      // pointer speed
  kPointerPrecisionSetting = 1u << 1,  // enhanced pointer precision (the acceleration profile)
  kDoubleClickSetting = 1u << 2,       // double-click time
  kWheelLinesSetting = 1u << 3,        // lines per wheel notch
  kWheelPageSetting = 1u << 4,         // the wheel scrolls a page at a time
};
inline constexpr unsigned kAllPointerSettings = 0x1F;

// The live pointer parameters of the desktop, in the units the program's tables use: pointer speed
// 1..20, the acceleration thresholds and acceleration (non-zero: enhanced precision), the
// double-click time in milliseconds and the wheel lines (-1: a page per notch). Every call may come
// from any thread.
class PointerSystem {
 public:
  virtual ~PointerSystem() = default;
  // The desktop the values go to ("GNOME", "KDE Plasma", "X11"...); empty when they stay with Halberd.
  virtual std::string Desktop() const = 0;
  // The PointerSetting bits the desktop takes and keeps. A desktop system answers nullopt for a
  // setting outside them and takes its Set as done without doing anything: the caller keeps such a
  // setting in its own file. StoredPointerSystem reaches nothing and keeps everything itself.
  virtual unsigned Reaches() const = 0;
  // Acceleration thresholds 1 and 2 and the acceleration; nullopt when unknown.
  virtual std::optional<std::array<int, 3>> GetMouse() = 0;
  // Pointer speed 1..20; nullopt when unknown.
  virtual std::optional<int> GetMouseSpeed() = 0;
  // Double-click time (ms) and wheel lines per notch (-1: a page); nullopt when unknown.
  virtual std::optional<int> GetDoubleClickTime() = 0;
  virtual std::optional<int> GetWheelScrollLines() = 0;
  // Each Set is true when the desktop took the value (read back where it can be read); false when
  // it refused it or could not be reached.
  virtual bool SetMouseSpeed(int speed) = 0;
  virtual bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) = 0;
  virtual bool SetDoubleClickTime(int milliseconds) = 0;
  virtual bool SetWheelScrollLines(int lines) = 0;
};

// Keeps the live parameters in a value store under the key "System".
class StoredPointerSystem : public PointerSystem {
 public:
  explicit StoredPointerSystem(PointerValueStore& store) : store_(store) {}
  std::string Desktop() const override { return {}; }
  unsigned Reaches() const override { return 0; }
  std::optional<std::array<int, 3>> GetMouse() override;
  std::optional<int> GetMouseSpeed() override;
  std::optional<int> GetDoubleClickTime() override;
  std::optional<int> GetWheelScrollLines() override;
  bool SetMouseSpeed(int speed) override;
  bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) override;
  bool SetDoubleClickTime(int milliseconds) override;
  bool SetWheelScrollLines(int lines) override;

 private:
  PointerValueStore& store_;
};

// The two halves together.
struct PointerSettings {
  PointerValueStore& values;
  PointerSystem& system;
};

// The per-user file: $XDG_CONFIG_HOME/halberd/pointer-settings when XDG_CONFIG_HOME is absolute,
// else $HOME/.config/halberd/pointer-settings (empty path when neither is known).
std::filesystem::path DefaultPointerSettingsFile(const char* xdgConfigHome, const char* home);

}  // namespace platform
