#pragma once
// USB HID devices of the product line as Linux shows them, for tests that run the program's real
// device path (platform/hidraw, the libudev monitor, the T402 library) with nothing in between:
// a umockdev test bed with sysfs devices, udev properties, add and remove uevents that a libudev
// monitor of this process receives, and /dev/hidrawN nodes whose ioctls this process answers from
// simulated device firmware (sim/).
//
// A plugged device looks as the kernel and udev make it look:
//   /sys/devices/pci0000:00/0000:00:14.0/usb1/1-P          usb_device: idVendor, idProduct, product
//     1-P:1.I                                              usb_interface, one per HID interface
//       0003:VVVV:PPPP.NNNN                                hid: HID_ID, HID_NAME, report_descriptor
//         hidraw/hidrawM                                   hidraw: DEVNAME=hidrawM, dev=241:M
//   /dev/hidrawM, and udev's database entry /run/udev/data/c241:M ("uaccess" tag when the user
//   may open the node; umockdev 0.17 leaves libudev reading the host's database, so there the
//   devices show as not initialized and without tags)
// Node numbers are the lowest free ones, as the kernel gives them, so a device plugged again gets
// its old node back. "add" uevents go out parents first, each as its device appears; the hidraw
// device appears once its node and database entry are in place, as udev announces it.
//
// A node answers HIDIOCGRAWINFO, HIDIOCGRDESCSIZE, HIDIOCGRDESC, HIDIOCGRAWNAME, HIDIOCGRAWPHYS
// and, from its interface's firmware, HIDIOCSFEATURE and HIDIOCGFEATURE. Input reports given to
// SendInput are read(2) from the node and wake poll(2) (the node is a raw pty underneath: each
// report goes to one reader, where the kernel gives every open handle a copy).
//
// Unplugging is what the kernel does when the cable is pulled: the node's open handles fail every
// ioctl with ENODEV and every read with EIO, poll(2) on them reports a hang-up, the node, the
// database entry and the sysfs devices go, and "remove" uevents go out (children first). A T402
// firmware that restarts (command 0x0E) leaves the bus at once and comes back after the device's
// restart delay, as new nodes with new "add" uevents.
//
// The process must run with umockdev's preload library (umockdev-wrapper); InMockEnvironment()
// tells. One test bed per process at a time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/simbus.h"

namespace sim::t402 {
class T402Mouse;
}

namespace udevtest {

// One HID interface of a USB device.
struct HidInterface {
  std::vector<uint8_t> reportDescriptor;
  // Answers the interface's feature reports; null: the interface has none (the ioctls fail with
  // EPIPE, as a device that stalls the request).
  std::shared_ptr<platform::simbus::SimulatedDevice> firmware;
};

struct UsbDevice {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string manufacturer = "Corvane";
  std::string product;
  std::vector<HidInterface> interfaces;
  // False: the nodes are not open to the user (mode 0000, no "uaccess" tag), as without the udev
  // rule.
  bool userMayOpen = true;
  // After a restart of the firmware: real milliseconds until the device is back; negative: never.
  int restartDelayMs = 1500;
  // Each feature report takes this long (real time) before the device answers (SetReportDelayMs).
  int reportDelayMs = 0;
};

// The T402 mouse: its pointer interface (interface 0) and its configuration interface
// (interface 1), answered by `mouse`. The ids are the mouse's own.
UsbDevice T402Device(std::shared_ptr<sim::t402::T402Mouse> mouse);
// A device of the product line with one boot-keyboard interface and no feature reports (enough for
// the program to see it on the bus).
UsbDevice KeyboardDevice(uint16_t vendorId, uint16_t productId, std::string product);

class Testbed {
 public:
  using DeviceId = int;

  Testbed();
  ~Testbed();
  Testbed(const Testbed&) = delete;
  Testbed& operator=(const Testbed&) = delete;

  // Whether this process runs with umockdev's preload library (umockdev-wrapper).
  static bool InMockEnvironment();

  // Plugs `device` in; the id names it from now on, also after it was pulled out.
  DeviceId Plug(UsbDevice device);
  // Plugs a device that was pulled out in again (new nodes, new uevents). False when it is in.
  bool Replug(DeviceId id);
  // Pulls the device out. False when it is not in.
  bool Unplug(DeviceId id);
  // Pulls every device out and forgets the ones waiting to come back after a restart.
  void UnplugAll();
  bool IsPlugged(DeviceId id) const;

  // The device's nodes ("/dev/hidrawN", one per interface); empty while it is out.
  std::vector<std::string> Nodes(DeviceId id) const;
  // The sysfs path of the device's hidraw node of interface `index` ("/sys/devices/.../hidrawN").
  std::string HidrawSysPath(DeviceId id, size_t index) const;

  // Sends an input report (report id first) on interface `index`'s node. False when the device is
  // out.
  bool SendInput(DeviceId id, size_t index, const std::vector<uint8_t>& report);
  // The T402's buttons: the firmware switches the profile or the CPI stage and the mouse sends its
  // input report 0x42 on the configuration interface. False when the device is out.
  bool PressProfileButton(DeviceId id);
  bool PressDpiButton(DeviceId id);

  // The device is pulled out while its feature report number `n` from now (0: the next) is
  // transferred: that transfer fails with ENODEV, and so does everything after it.
  void UnplugAtReport(DeviceId id, size_t n);
  // While held, every feature report to the device waits (on the caller's thread) until released:
  // a test holds a device's read in progress for as long as it needs.
  void HoldReports(DeviceId id, bool hold);
  // Each feature report takes this long (real time) before the device answers.
  void SetReportDelayMs(DeviceId id, int ms);
  // Feature reports that reached the device's nodes after they were gone (each failed).
  size_t ReportsAfterRemoval(DeviceId id) const;
  // Feature reports the device answered since it was plugged in first.
  size_t ReportsAnswered(DeviceId id) const;
  // Times the device left the bus after a firmware restart.
  int RestartsSeen(DeviceId id) const;

  const std::string& RootDir() const { return root_; }

 private:
  struct Device;
  struct Node;
  struct Slot;
  struct Returns;
  friend struct NodeHandler;

  std::shared_ptr<Device> Find(DeviceId id) const;
  void PlugLocked(Device& device);
  void UnplugLocked(Device& device);
  Slot& SlotFor(int number);
  // The lowest node number that no plugged device and none of `taken` uses.
  int FreeNodeNumber(const std::vector<std::shared_ptr<Node>>& taken) const;
  int FreePort() const;
  // A feature report on `node` (the ioctl handler's thread): the byte count, or -1 and `*error`.
  long Transfer(const std::shared_ptr<Node>& node, bool set, uint8_t* report, size_t length, int* error);

  void* testbed_ = nullptr;  // UMockdevTestbed
  std::string root_;
  mutable std::mutex mutex_;
  std::map<DeviceId, std::shared_ptr<Device>> devices_;
  std::map<int, std::unique_ptr<Slot>> slots_;  // by node number, kept while the test bed lives
  DeviceId nextId_ = 1;
  int nextDevnum_ = 2;
  int nextHidSequence_ = 1;
  std::unique_ptr<Returns> returns_;
};

}  // namespace udevtest
