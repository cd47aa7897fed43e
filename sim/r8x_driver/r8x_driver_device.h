#pragma once
// The simulated R8X_Driver mouse: the R8X family device with the 40960-byte memory, whose current
// stage and lighting are the four start-up bytes at 160 to 163 (sim/r8x/r8x_device.h).

#include <memory>

#include "sim/r8x/r8x_device.h"

namespace sim {

// A new R8X_Driver, not plugged in.
std::shared_ptr<R8xFamilyDevice> MakeR8xDriverDevice();

}  // namespace sim
