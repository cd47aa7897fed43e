#pragma once
// The hidraw backend's view of the kernel. Enumeration lists the nodes through udev and reads each
// node's ids and report descriptor from sysfs, opening no node; a product-line node the user may
// not open is traced with the hint to install the udev rule. Opening a node and its feature
// reports go through these calls, so that tests can put a fake sysfs, a fake device folder and
// fake ioctls in place of the kernel. Input reports are read(2) on the descriptor the seam's Open
// returned, waiting with poll(2).
//
// Every failed call keeps its reason: the errno text is traced and kept as the device's
// LastError(); a device that is gone (ENODEV, ESHUTDOWN) reports Status::Closed, for feature
// reports as for input reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::hid::hidraw {

// One hidraw node: its device node and the sysfs folder of its HID device (which holds "uevent"
// with HID_ID=<bus>:<vendor>:<product> and "report_descriptor").
struct Node {
  std::string devnode;
  std::string hidDevice;
};

class Syscalls {
 public:
  virtual ~Syscalls() = default;
  // open(2) with O_RDWR; the descriptor, or the negated errno value when the node does not open.
  virtual int Open(const std::string& path);
  virtual void Close(int fd);
  // The calls below return 0 on success, else the errno value of the failure.
  // HIDIOCGRAWINFO: the ids.
  virtual int RawInfo(int fd, uint16_t* vendorId, uint16_t* productId);
  // HIDIOCGRDESCSIZE then HIDIOCGRDESC: the descriptor.
  virtual int ReportDescriptor(int fd, std::vector<uint8_t>* descriptor);
  // HIDIOCSFEATURE / HIDIOCGFEATURE with `length` bytes, report id in byte 0.
  virtual int SetFeature(int fd, const uint8_t* report, size_t length);
  virtual int GetFeature(int fd, uint8_t* report, size_t length);
  // access(2) for reading and writing, without opening.
  virtual int Access(const std::string& path);
  // The hidraw nodes of the system, in node-number order: udev's list; without udev, or when a
  // test changed the sysfs or device folder, the entries of <sysfs>/class/hidraw whose node exists
  // in the device folder.
  virtual std::vector<Node> ListNodes();
};

// Replaces the kernel calls (nullptr restores them). Not owned; tests only.
void SetSyscalls(Syscalls* syscalls);
// The folder holding the hidrawN nodes ("/dev" unless changed; tests only).
void SetDeviceFolder(const std::string& folder);
std::string DeviceFolder();
// The sysfs root ("/sys" unless changed; tests only).
void SetSysfsFolder(const std::string& folder);
std::string SysfsFolder();

// The reason the last failed OpenHidraw on this thread failed ("open: Permission denied"); empty
// after a successful open.
std::string LastOpenError();

// Forgets which nodes were traced as not permitted, so they are traced again (tests).
void ResetAccessTraces();

}  // namespace platform::hid::hidraw
