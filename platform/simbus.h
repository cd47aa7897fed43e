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

  // The bus path while the device is plugged in ("sim:N"), empty while it is out.
  std::string BusPath() const;

  // Plumbing for the bus; not for device models.
  struct Queues;
  std::shared_ptr<Queues> queues();
  void SetBusPath(const std::string& path);

 private:
  std::mutex queuesMutex_;
  std::shared_ptr<Queues> queues_;
  mutable std::mutex pathMutex_;
  std::string busPath_;
};

// Plugs `device` in and returns its bus path ("sim:N"); raises an arrival event.
std::string Plug(std::shared_ptr<SimulatedDevice> device);
// Pulls the device at `path` out; open handles fail from now on; raises a removal event.
// Returns false when nothing is plugged at that path.
bool Unplug(const std::string& path);
// Pulls the device at `path` out as Unplug does and plugs it in again, at a new path, once the
// platform clock (platform/clock.h) has reached `returnTickMs`. The bus looks at the clock whenever
// it is enumerated or a path is opened, so a device restart runs in virtual time in tests.
// Returns false when nothing is plugged at that path.
bool UnplugUntil(const std::string& path, uint64_t returnTickMs);
// Calls `listener` whenever UnplugUntil has scheduled a return, on the unplugging thread and
// outside the bus's lock; an empty listener removes it. For a thread that brings devices back
// without anyone looking at the bus: it can sleep while nothing is due.
void SetReturnListener(std::function<void()> listener);
// Pulls every simulated device out and forgets the ones waiting to come back (tests' tear-down).
void UnplugAll();
// Number of devices waiting to come back.
size_t PendingReturns();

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
