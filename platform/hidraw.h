#pragma once
// The hidraw backend's view of the kernel. Enumeration and feature reports go through these calls
// so that tests can put a fake device folder and fake ioctls in place of /dev and the kernel.
// Input reports are read(2) on the descriptor the seam's Open returned, waiting with poll(2).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::hid::hidraw {

class Syscalls {
 public:
  virtual ~Syscalls() = default;
  // open(2) with O_RDWR; the descriptor, or -1 when the node does not open.
  virtual int Open(const std::string& path);
  virtual void Close(int fd);
  // HIDIOCGRAWINFO: true and the ids, or false when the call fails.
  virtual bool RawInfo(int fd, uint16_t* vendorId, uint16_t* productId);
  // HIDIOCGRDESCSIZE then HIDIOCGRDESC: true and the descriptor, or false when either fails.
  virtual bool ReportDescriptor(int fd, std::vector<uint8_t>* descriptor);
  // HIDIOCSFEATURE / HIDIOCGFEATURE with `length` bytes, report id in byte 0: true on success.
  virtual bool SetFeature(int fd, const uint8_t* report, size_t length);
  virtual bool GetFeature(int fd, uint8_t* report, size_t length);
};

// Replaces the kernel calls (nullptr restores them). Not owned; tests only.
void SetSyscalls(Syscalls* syscalls);
// The folder holding the hidrawN nodes ("/dev" unless changed; tests only).
void SetDeviceFolder(const std::string& folder);
std::string DeviceFolder();

// Number of nodes tried: hidraw0 to hidraw127.
inline constexpr int kMaxNodes = 128;

}  // namespace platform::hid::hidraw
