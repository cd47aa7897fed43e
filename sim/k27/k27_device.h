#pragma once
// The simulated K27 keyboard: its 2048-byte configuration memory with the default key tables, a
// profile button, and the reload that makes it take what was written.

#include <atomic>
#include <memory>
#include <vector>

#include "sim/common/sim_device.h"

namespace sim {

class K27Device : public SimDevice {
 public:
  K27Device();
  ~K27Device() override;

  // The memory of a new keyboard; also the keyboard defaults file "DefaultData_1.bin".
  static std::vector<uint8_t> DefaultImage();

  // The keyboard's own profile key: switches to the other profile.
  void PressProfileButton();
  int ActiveProfile() const;

  // The reload command of the library: a transfer like the others (fails as they do).
  bool Reload();
  int ReloadCount() const;

 private:
  std::atomic<int> reloads_{0};
};

// A new keyboard, not plugged in.
std::shared_ptr<K27Device> MakeK27Device();

}  // namespace sim
