#pragma once
// The desktop pointer settings: the named values the program keeps per user (registry-style
// "key" and "value name" pairs holding decimal texts, such as "Control Panel\Mouse" /
// "DoubleClickSpeed" = "550") and the live pointer parameters of the running desktop.
//
// On Linux no desktop-independent interface to the pointer parameters exists, so the default
// implementation keeps the live parameters in the same per-user file (under the key "System")
// and applies nothing to the desktop: the values round-trip between runs and the program shows
// what it last applied.

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A small per-user file of "key\tname\tvalue" lines, rewritten atomically on every change.
class PointerValueStore {
 public:
  explicit PointerValueStore(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }
  // True when the file exists and can be read.
  bool IsReadable() const;
  // The text of one value; nullopt when the file or the value is missing.
  std::optional<std::string> Read(std::string_view key, std::string_view name) const;
  // Sets the values of one key (others stay) and rewrites the file, creating its folder (0700)
  // when missing. False when the file could not be written; it then keeps its old content.
  bool Write(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);

 private:
  using Values = std::map<std::pair<std::string, std::string>, std::string>;
  std::optional<Values> Load() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
};

// The live pointer parameters of the desktop.
class PointerSystem {
 public:
  virtual ~PointerSystem() = default;
  // Acceleration thresholds 1 and 2 and the acceleration; nullopt when unknown.
  virtual std::optional<std::array<int, 3>> GetMouse() = 0;
  // Pointer speed 1..20; nullopt when unknown.
  virtual std::optional<int> GetMouseSpeed() = 0;
  virtual bool SetMouseSpeed(int speed) = 0;
  virtual bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) = 0;
  virtual bool SetDoubleClickTime(int milliseconds) = 0;
  virtual bool SetWheelScrollLines(int lines) = 0;
};

// Keeps the live parameters in a value store under the key "System".
class StoredPointerSystem : public PointerSystem {
 public:
  explicit StoredPointerSystem(PointerValueStore& store) : store_(store) {}
  std::optional<std::array<int, 3>> GetMouse() override;
  std::optional<int> GetMouseSpeed() override;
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

// The program's pointer settings over the per-user file; created on first use.
PointerSettings DefaultPointerSettings();

}  // namespace platform
