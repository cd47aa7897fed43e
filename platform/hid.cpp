/*
 * Joins two backends: listing puts simulated devices before hidraw ones, and opening picks the
 * backend by a leading "sim:" in the path.
 */
#include "platform/hid.h"

#include "platform/simbus.h"

namespace platform::hid {

std::vector<DeviceInfo> Enumerate() {
  std::vector<DeviceInfo> all = simbus::Enumerate();
  std::vector<DeviceInfo> real = EnumerateHidraw();
  all.insert(all.end(), real.begin(), real.end());
  return all;
}

std::unique_ptr<Device> Open(const std::string& path) {
  if (path.rfind("sim:", 0) == 0) return simbus::Open(path);
  return OpenHidraw(path);
}

}  // namespace platform::hid
