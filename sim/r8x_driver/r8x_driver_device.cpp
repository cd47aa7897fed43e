/*
 * Builds the simulated R8X_Driver by giving the shared family device this model's traits.
 */
#include "sim/r8x_driver/r8x_driver_device.h"

namespace sim {

std::shared_ptr<R8xFamilyDevice> MakeR8xDriverDevice() { return std::make_shared<R8xFamilyDevice>(r8x::kR8xDriver); }

}  // namespace sim
