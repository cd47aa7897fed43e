#pragma once
// The simulated T530 mouse: the simulated T402 mouse's firmware (feature-report protocol, memory,
// buttons, restart, fault injection; sim/t402/mouse.h) with the T530's product id, the new memory
// layout, two profiles and the T530's memory map (sim/t530/t530_layout.h). Its model name on the
// bus is "T530".

#include <memory>

#include "sim/t402/mouse.h"

namespace sim {

class T530Mouse : public t402::T402Mouse {
 public:
  T530Mouse();
  std::string Model() const override { return "T530"; }

  // The memory of a new mouse (variant 0) and of the three factory profiles (variants 0 to 2).
  static t402::Memory DefaultImage(int variant = 0);
};

// A new T530, not plugged in.
std::shared_ptr<T530Mouse> MakeT530Mouse();

}  // namespace sim
