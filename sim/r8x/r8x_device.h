#pragma once
// The simulated mice of the R8X family (R8X and R8X_Driver): the configuration memory of
// sim/r8x/r8x_layout.h, a profile button and a DPI button. Both models show the same USB ids; on the
// simulated bus their model names ("R8X", "R8X_Driver") tell them apart, and each stand-in library
// opens only its own model.

#include <memory>
#include <vector>

#include "sim/common/sim_device.h"
#include "sim/r8x/r8x_layout.h"

namespace sim {

class R8xFamilyDevice : public SimDevice {
 public:
  explicit R8xFamilyDevice(const r8x::FamilyTraits& traits);
  ~R8xFamilyDevice() override;

  // The memory of a new mouse of the model (variant 0), and the three factory profiles (variants 0
  // to 2: the new mouse's settings, then two others).
  static std::vector<uint8_t> DefaultImage(const r8x::FamilyTraits& traits, int variant = 0);

  const r8x::FamilyTraits& Traits() const { return traits_; }

  // The mouse's own buttons: the profile button switches to the other profile, the DPI button to
  // the next stage in use. Each change is reported to the host as an input report.
  void PressProfileButton();
  void PressDpiButton();
  int ActiveProfile() const;
  int CurrentStage() const;  // 0-based

  // Breaks the settings checksum (byte 255).
  void CorruptStoredConfiguration() override;

 private:
  const r8x::FamilyTraits traits_;
};

// A new R8X, not plugged in.
std::shared_ptr<R8xFamilyDevice> MakeR8xDevice();

}  // namespace sim
