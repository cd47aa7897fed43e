#pragma once
// The pointer settings of the GSettings desktops: GNOME and Budgie
// ("org.gnome.desktop.peripherals.mouse"), Cinnamon ("org.cinnamon.desktop.peripherals.mouse", the
// same keys) and MATE ("org.mate.peripherals-mouse"). Each takes the pointer speed, the
// acceleration profile (enhanced precision: "adaptive" on, "flat" off) and the double-click time;
// none of them has a wheel setting.

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/pointer.h"

namespace platform {

enum class GSettingsDesktop { kGnome, kCinnamon, kMate };

// The schema id a desktop keeps its mouse settings under.
const char* MouseSchemaId(GSettingsDesktop desktop);

class GSettingsPointerSystem : public PointerSystem {
 public:
  // The mouse settings of `desktop`, with the schemas of `schemas` (nullptr: the installed ones) over
  // `backend` (nullptr: the session's own). nullptr when the schema is not there, lacks the speed or
  // double-click key, or when the session's backend is GLib's stand-in that keeps values in memory
  // only. A schema without "accel-profile" (older MATE) leaves enhanced precision to the caller.
  static std::unique_ptr<GSettingsPointerSystem> Create(GSettingsDesktop desktop, GSettingsSchemaSource* schemas,
                                                        GSettingsBackend* backend);
  ~GSettingsPointerSystem() override;
  GSettingsPointerSystem(const GSettingsPointerSystem&) = delete;
  GSettingsPointerSystem& operator=(const GSettingsPointerSystem&) = delete;

  std::string Desktop() const override;
  unsigned Reaches() const override;
  std::optional<std::array<int, 3>> GetMouse() override;
  std::optional<int> GetMouseSpeed() override;
  std::optional<int> GetDoubleClickTime() override;
  std::optional<int> GetWheelScrollLines() override { return std::nullopt; }
  bool SetMouseSpeed(int speed) override;
  bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) override;
  bool SetDoubleClickTime(int milliseconds) override;
  bool SetWheelScrollLines(int) override { return true; }

 private:
  GSettingsPointerSystem(GSettingsDesktop desktop, GSettings* settings, bool hasProfile);
  // Each writes one key when it is writable and reads it back; false when refused.
  bool WriteDouble(const char* key, double value);
  bool WriteInt(const char* key, int value);
  bool WriteString(const char* key, const char* value);

  const GSettingsDesktop desktop_;
  GSettings* const settings_;
  const bool hasProfile_;
  std::mutex mutex_;
};

}  // namespace platform
