#pragma once
// The simulated HID bus: in-process devices that tests and simulation mode plug in and pull out.
// Plugging and unplugging raise the same arrival and removal events as the kernel does for real
// devices (platform/devicewatch.h). A simulated device is the firmware side: it answers feature
// reports and queues input reports.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace platform::simbus {

class SimulatedDevice {
 public:
  virtual ~SimulatedDevice() = default;

  // Identity of the interface this device shows on the bus.
  virtual uint16_t VendorId() const = 0;
  virtual uint16_t ProductId() const = 0;
  virtual int FeatureReportLength() const = 0;
  virtual int InputReportLength() const = 0;
  // Free text naming the model ("T402", "K27", ...), used by simulation mode and stand-in libraries.
  virtual std::string Model() const = 0;

  // The host sent a feature report (report id in byte 0). Return false to fail the transfer.
  virtual bool OnSetFeature(const uint8_t* report, size_t length) = 0;
  // The host asks for feature report `report[0]`; fill `length` bytes. Return false to fail.
  virtual bool OnGetFeature(uint8_t* report, size_t length) = 0;

  // Queues an input report for every open handle of this device (device side).
  void SendInputReport(const std::vector<uint8_t>& report);

  // Plumbing for the bus; not for device models.
  struct Queues;
  std::shared_ptr<Queues> queues();

 private:
  std::mutex queuesMutex_;
  std::shared_ptr<Queues> queues_;
};

// Plugs `device` in and returns its bus path ("sim:N"); raises an arrival event.
std::string Plug(std::shared_ptr<SimulatedDevice> device);
// Pulls the device at `path` out; open handles fail from now on; raises a removal event.
// Returns false when nothing is plugged at that path.
bool Unplug(const std::string& path);
// Pulls every simulated device out (tests' tear-down).
void UnplugAll();

struct PluggedDevice {
  std::string path;
  std::shared_ptr<SimulatedDevice> device;
};
// The plugged devices in plug order.
std::vector<PluggedDevice> Devices();
// The first plugged device whose Model() is `model`, or nullptr.
std::shared_ptr<SimulatedDevice> Find(const std::string& model);

// Backend entry points used by platform/hid.
std::vector<hid::DeviceInfo> Enumerate();
std::unique_ptr<hid::Device> Open(const std::string& path);

}  // namespace platform::simbus
