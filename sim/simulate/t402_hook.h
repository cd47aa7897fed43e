#pragma once
// Simulation mode's link to the simulated T402 mouse (sim/t402), which is built apart from the
// other simulated devices: without it, simulation mode offers no T402.

#include <memory>

#include "platform/simbus.h"

namespace sim {

bool HaveSimulatedT402();
// A new simulated T402 mouse, not plugged in; nullptr without it.
std::shared_ptr<platform::simbus::SimulatedDevice> MakeSimulatedT402();

}  // namespace sim
