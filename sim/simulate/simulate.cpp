/*
 * Turns a comma-separated list of model names into devices on the simulated bus. A table pairs
 * each name with a function that makes the device. The list is first resolved to table entries
 * without duplicates, and only then is each device made, plugged and traced. The environment
 * variable and the exported C function both lead into this one path.
 */
#include "sim/simulate/simulate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "platform/trace.h"
#include "sim/common/device_return.h"
#include "sim/k27/k27_device.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "sim/t402/mouse.h"
#include "sim/t417/t417_mouse.h"
#include "sim/t530/t530_mouse.h"

namespace sim {
namespace {

using DevicePtr = std::shared_ptr<platform::simbus::SimulatedDevice>;

struct ModelEntry {
  const char* name;
  std::function<DevicePtr()> make;
};

const std::vector<ModelEntry>& Models() {
  // Built on first use and kept until the program ends, so pointers to its entries stay valid.
  // PlugSimulatedDevices collects and compares such pointers.
  static const std::vector<ModelEntry> models = [] {
    std::vector<ModelEntry> m;
    m.push_back({"K27", [] { return DevicePtr(MakeK27Device()); }});
    m.push_back({"R8X", [] { return DevicePtr(MakeR8xDevice()); }});
    m.push_back({"R8X_Driver", [] { return DevicePtr(MakeR8xDriverDevice()); }});
    m.push_back({"T402", [] { return DevicePtr(std::make_shared<t402::T402Mouse>()); }});
    m.push_back({"T417", [] { return DevicePtr(MakeT417Mouse()); }});
    m.push_back({"T530", [] { return DevicePtr(MakeT530Mouse()); }});
    return m;
  }();
  return models;
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  // A blank piece becomes an empty name, which the caller skips, so "K27, ,T402" plugs two
  // devices.
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A name from the environment, made safe for one trace line.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  if (s.size() > 40) out += "...";
  return out;
}

}  // namespace

std::vector<std::string> SimulatedModels() {
  std::vector<std::string> names;
  for (const auto& m : Models()) names.push_back(m.name);
  return names;
}

std::vector<SimulatedPlug> PlugSimulatedDevices(const std::string& list) {
  std::vector<const ModelEntry*> wanted;
  auto want = [&](const ModelEntry* m) {
    // Compares entry addresses, so "t402,all" holds one T402, and it comes first because its first
    // mention sets its place.
    if (std::find(wanted.begin(), wanted.end(), m) == wanted.end()) wanted.push_back(m);
  };
  size_t start = 0;
  // start may equal the size, as with an empty list or after a trailing comma. That last piece is
  // empty, and start then moves to size + 1, which ends the loop.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string name = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (name.empty()) continue;
    if (Lower(name) == "all") {
      for (const auto& m : Models()) want(&m);
      continue;
    }
    auto it = std::find_if(Models().begin(), Models().end(),
                           [&](const ModelEntry& m) { return Lower(m.name) == Lower(name); });
    if (it == Models().end()) {
      platform::Trace("HALBERD_SIMULATE: no simulated device \"" + Printable(name) + "\"; skipped");
      continue;
    }
    want(&*it);
  }
  std::vector<SimulatedPlug> plugged;
  // Simulated devices that restart come back on their own, as real ones do.
  if (!wanted.empty()) KeepDevicesReturning();
  for (const ModelEntry* m : wanted) {
    DevicePtr device = m->make();
    // Plug must come before the move below, which leaves device empty.
    std::string path = platform::simbus::Plug(device);
    platform::Trace("HALBERD_SIMULATE: plugged a simulated " + std::string(m->name) + " at " + path);
    plugged.push_back({m->name, std::move(device), path});
  }
  return plugged;
}

std::vector<SimulatedPlug> PlugSimulatedDevicesFromEnvironment() {
  const char* value = std::getenv("HALBERD_SIMULATE");
  // The null test is needed because a std::string must not be built from a null pointer.
  return value ? PlugSimulatedDevices(value) : std::vector<SimulatedPlug>{};
}

}  // namespace sim

// The export the program resolves when HALBERD_SIMULATE asks for simulated devices: the program
// loads this library only then.
extern "C" __attribute__((visibility("default"))) int HalberdPlugSimulatedDevices(const char* list) {
  // The result is the number of devices plugged, so 0 also stands for a list with only unknown
  // names.
  return list != nullptr ? static_cast<int>(sim::PlugSimulatedDevices(list).size()) : 0;
}
