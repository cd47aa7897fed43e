#pragma once
// Simulation mode: plugs simulated devices into the simulated HID bus, as the environment variable
// HALBERD_SIMULATE asks, so that the program (and its tests) can be used without hardware.

#include <memory>
#include <string>
#include <vector>

#include "platform/simbus.h"

namespace sim {

struct SimulatedPlug {
  std::string model;  // "K27", "R8X", "R8X_Driver", "T402", "T417" or "T530"
  std::shared_ptr<platform::simbus::SimulatedDevice> device;
  std::string path;  // bus path at plugging
};

// The models simulation mode can plug, in the order "all" plugs them: K27, R8X, R8X_Driver, T402,
// T417, T530.
std::vector<std::string> SimulatedModels();

// Plugs one new simulated device per model named in `list`: model names separated by commas
// (letter case and blanks around a name do not matter), or "all" for every model. A model named
// twice is plugged once; an unknown name is traced and skipped. Returns the devices plugged, in
// the order of the list. Devices that restart come back on their own from then on
// (sim::KeepDevicesReturning).
std::vector<SimulatedPlug> PlugSimulatedDevices(const std::string& list);

// PlugSimulatedDevices with the value of HALBERD_SIMULATE; nothing when it is not set.
std::vector<SimulatedPlug> PlugSimulatedDevicesFromEnvironment();

}  // namespace sim
