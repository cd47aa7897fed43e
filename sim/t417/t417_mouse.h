#pragma once
// The simulated T417 mouse: the simulated T402 mouse's firmware (feature-report protocol, memory,
// buttons, restart, fault injection; sim/t402/mouse.h) with the T417's product id, the old memory
// layout, three profiles and the T417's memory map (sim/t417/t417_layout.h). Its model name on the
// bus is "T417".

#include <memory>

#include "sim/t402/mouse.h"

namespace sim {

class T417Mouse : public t402::T402Mouse {
 public:
  T417Mouse();
  std::string Model() const override { return "T417"; }

  // The memory of a new mouse (variant 0) and of the three factory profiles (variants 0 to 2).
  static t402::Memory DefaultImage(int variant = 0);
};

// A new T417, not plugged in.
std::shared_ptr<T417Mouse> MakeT417Mouse();

}  // namespace sim
