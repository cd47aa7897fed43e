#pragma once
// The pointer settings of an X11 session whose mice run on the libinput driver: the device
// properties "libinput Accel Speed" (one 32-bit float, -1..1) and "libinput Accel Profile Enabled"
// (8-bit flags in the order adaptive, flat[, custom]; adaptive is enhanced precision) of every
// mouse, changed through the XInput extension. X11 has no double-click or wheel setting of its own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pointer.h"

namespace platform {

// One device property as the server holds it: its type atom, its format (8, 16 or 32 bits per
// item) and its items (a float is kept as its 32-bit pattern).
struct XInputProperty {
  uint32_t type = 0;
  int format = 0;
  std::vector<uint32_t> items;
};

// The XInput requests the pointer settings need. Tests put a fake in its place.
class XInputLayer {
 public:
  virtual ~XInputLayer() = default;
  // The device ids of the enabled slave pointers.
  virtual std::vector<int> SlavePointers() = 0;
  // A property of a device; nullopt when the device does not have it.
  virtual std::optional<XInputProperty> GetProperty(int device, std::string_view name) = 0;
  // Replaces a property's items (type and format as given); false when the server refused it.
  virtual bool SetProperty(int device, std::string_view name, const XInputProperty& value) = 0;
};

// XInput 2 over its own connection to the display `display` (nullptr: $DISPLAY). nullptr when
// there is no display or it lacks XInput 2.
std::unique_ptr<XInputLayer> ConnectXInput(const char* display);

uint32_t FloatBits(float value);
float BitsFloat(uint32_t bits);

class XInputPointerSystem : public PointerSystem {
 public:
  explicit XInputPointerSystem(std::unique_ptr<XInputLayer> layer);

  // True when at least one mouse runs on libinput (a pointer with "libinput Accel Speed" that is not
  // a touchpad, which "libinput Tapping Enabled" marks).
  bool HasMice();

  std::string Desktop() const override { return "X11"; }
  unsigned Reaches() const override { return kPointerSpeedSetting | kPointerPrecisionSetting; }
  // The first mouse's values.
  std::optional<std::array<int, 3>> GetMouse() override;
  std::optional<int> GetMouseSpeed() override;
  std::optional<int> GetDoubleClickTime() override { return std::nullopt; }
  std::optional<int> GetWheelScrollLines() override { return std::nullopt; }
  // Every mouse gets the value; false when there is none or one of them refused it.
  bool SetMouseSpeed(int speed) override;
  bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) override;
  bool SetDoubleClickTime(int) override { return true; }
  bool SetWheelScrollLines(int) override { return true; }

 private:
  std::vector<int> Mice();
  // Sets a property to `value` and reads it back.
  bool Replace(int device, std::string_view name, const XInputProperty& value);

  std::unique_ptr<XInputLayer> layer_;
  std::mutex mutex_;
};

}  // namespace platform
