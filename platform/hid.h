#pragma once
// The HID bus: enumerate interfaces, open one, set and get feature reports, read input reports.
// Two backends stand behind it: simulated devices registered in this process (enumerated first)
// and the kernel's hidraw nodes for real devices. Report buffers always carry the report id in
// byte 0, and report lengths count that byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::hid {

struct DeviceInfo {
  std::string path;  // "sim:N" for simulated devices, "/dev/hidrawN" for real ones
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int featureReportLength = 0;  // largest feature report, with the report-id byte
  int inputReportLength = 0;    // largest input report, with the report-id byte
};

// Result of a transfer. Closed: the device is gone (unplugged); Failed: any other failure.
enum class Status { Ok, Failed, Closed, TimedOut, Cancelled };

class Device {
 public:
  virtual ~Device() = default;
  virtual const DeviceInfo& Info() const = 0;
  // Sends `report` (report id in byte 0) as a feature report.
  virtual Status SetFeature(const uint8_t* report, size_t length) = 0;
  // Asks for feature report `report[0]`; fills `length` bytes of `report`.
  virtual Status GetFeature(uint8_t* report, size_t length) = 0;
  // Waits up to `timeoutMs` (negative: without end) for one input report and copies at most
  // `length` bytes of it into `report`; `*received` is the number of bytes copied.
  virtual Status ReadInput(uint8_t* report, size_t length, size_t* received, int timeoutMs) = 0;
  // Wakes a ReadInput blocked on another thread; it returns Cancelled. Further reads fail.
  virtual void Cancel() = 0;
  // Why the last failed call failed ("set feature report 0x40: Broken pipe"); empty when none failed.
  virtual std::string LastError() const { return {}; }
};

// All interfaces now present: simulated ones first, then hidraw nodes in number order.
std::vector<DeviceInfo> Enumerate();
// Opens the interface at `path`; nullptr when it is gone or cannot be opened.
std::unique_ptr<Device> Open(const std::string& path);

// hidraw backend (real devices); the simulated backend lives in platform/simbus.h.
std::vector<DeviceInfo> EnumerateHidraw();
std::unique_ptr<Device> OpenHidraw(const std::string& path);

}  // namespace platform::hid
