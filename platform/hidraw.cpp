#include "platform/hid.h"

// Real devices through /dev/hidrawN.
namespace platform::hid {

std::vector<DeviceInfo> EnumerateHidraw() { return {}; }

std::unique_ptr<Device> OpenHidraw(const std::string&) { return nullptr; }

}  // namespace platform::hid
