#include "platform/hidraw.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/hid.h"
#include "platform/hid_descriptor.h"

// Real devices through the kernel's hidraw nodes.
namespace platform::hid {
namespace hidraw {
namespace {

Syscalls g_realSyscalls;
std::atomic<Syscalls*> g_syscalls{nullptr};
std::mutex g_folderMutex;
std::string g_folder = "/dev";

}  // namespace

int Syscalls::Open(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

void Syscalls::Close(int fd) { ::close(fd); }

bool Syscalls::RawInfo(int fd, uint16_t* vendorId, uint16_t* productId) {
  struct hidraw_devinfo info {};
  if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return false;
  *vendorId = static_cast<uint16_t>(info.vendor);
  *productId = static_cast<uint16_t>(info.product);
  return true;
}

bool Syscalls::ReportDescriptor(int fd, std::vector<uint8_t>* descriptor) {
  int size = 0;
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return false;
  if (size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return false;
  struct hidraw_report_descriptor raw {};
  raw.size = static_cast<__u32>(size);
  if (::ioctl(fd, HIDIOCGRDESC, &raw) < 0) return false;
  descriptor->assign(raw.value, raw.value + size);
  return true;
}

bool Syscalls::SetFeature(int fd, const uint8_t* report, size_t length) {
  // The ioctl takes a writable buffer even for a set.
  std::vector<uint8_t> buffer(report, report + length);
  return ::ioctl(fd, HIDIOCSFEATURE(length), buffer.data()) >= 0;
}

bool Syscalls::GetFeature(int fd, uint8_t* report, size_t length) {
  return ::ioctl(fd, HIDIOCGFEATURE(length), report) >= 0;
}

void SetSyscalls(Syscalls* syscalls) { g_syscalls.store(syscalls); }

void SetDeviceFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folder = folder;
}

std::string DeviceFolder() {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  return g_folder;
}

namespace {

Syscalls& Sys() {
  Syscalls* s = g_syscalls.load();
  return s ? *s : g_realSyscalls;
}

// Identifies the node open on `fd`; false when any of the identifying calls fails.
bool Identify(int fd, const std::string& path, DeviceInfo* info) {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::vector<uint8_t> descriptor;
  if (!Sys().RawInfo(fd, &vendor, &product)) return false;
  if (!Sys().ReportDescriptor(fd, &descriptor)) return false;
  ReportLengths lengths = ParseReportDescriptor(descriptor.data(), descriptor.size());
  info->path = path;
  info->vendorId = vendor;
  info->productId = product;
  info->featureReportLength = lengths.feature;
  info->inputReportLength = lengths.input;
  return true;
}

class HidrawDevice : public Device {
 public:
  HidrawDevice(int fd, int wakeFd, DeviceInfo info) : fd_(fd), wakeFd_(wakeFd), info_(std::move(info)) {}
  ~HidrawDevice() override {
    Sys().Close(fd_);
    ::close(wakeFd_);
  }

  const DeviceInfo& Info() const override { return info_; }

  Status SetFeature(const uint8_t* report, size_t length) override {
    return Sys().SetFeature(fd_, report, length) ? Status::Ok : Status::Failed;
  }

  Status GetFeature(uint8_t* report, size_t length) override {
    return Sys().GetFeature(fd_, report, length) ? Status::Ok : Status::Failed;
  }

  Status ReadInput(uint8_t* report, size_t length, size_t* received, int timeoutMs) override {
    if (received) *received = 0;
    for (;;) {
      if (cancelled_.load()) return Status::Cancelled;
      struct pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      int n = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Status::Failed;
      }
      if (n == 0) return Status::TimedOut;
      if (fds[1].revents & POLLIN) {
        cancelled_.store(true);
        return Status::Cancelled;
      }
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Status::Closed;
      if (fds[0].revents & POLLIN) {
        ssize_t got = ::read(fd_, report, length);
        if (got < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return errno == ENODEV ? Status::Closed : Status::Failed;
        }
        if (got == 0) return Status::Closed;
        if (received) *received = static_cast<size_t>(got);
        return Status::Ok;
      }
    }
  }

  void Cancel() override {
    cancelled_.store(true);
    uint64_t one = 1;
    // Wakes a poll on another thread; a failure here leaves the flag, seen at the next read.
    [[maybe_unused]] ssize_t w = ::write(wakeFd_, &one, sizeof one);
  }

 private:
  int fd_;
  int wakeFd_;
  DeviceInfo info_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace
}  // namespace hidraw

std::vector<DeviceInfo> EnumerateHidraw() {
  std::vector<DeviceInfo> out;
  std::string folder = hidraw::DeviceFolder();
  for (int n = 0; n < hidraw::kMaxNodes; ++n) {
    std::string path = folder + "/hidraw" + std::to_string(n);
    int fd = hidraw::Sys().Open(path);
    if (fd < 0) continue;
    DeviceInfo info;
    bool identified = hidraw::Identify(fd, path, &info);
    hidraw::Sys().Close(fd);
    if (identified) out.push_back(std::move(info));
  }
  return out;
}

std::unique_ptr<Device> OpenHidraw(const std::string& path) {
  int fd = hidraw::Sys().Open(path);
  if (fd < 0) return nullptr;
  DeviceInfo info;
  if (!hidraw::Identify(fd, path, &info)) {
    hidraw::Sys().Close(fd);
    return nullptr;
  }
  // Reads wait in poll(2) only, where Cancel can wake them: with two readers on one handle, the
  // one that loses a report to the other must not block in read(2).
  int flags = ::fcntl(fd, F_GETFL);
  int wakeFd = -1;
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    hidraw::Sys().Close(fd);
    return nullptr;
  }
  return std::make_unique<hidraw::HidrawDevice>(fd, wakeFd, std::move(info));
}

}  // namespace platform::hid
