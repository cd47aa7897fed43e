#include "platform/hidraw.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/hid.h"
#include "platform/hid_descriptor.h"
#include "platform/trace.h"
#include "productline/device_ids.h"

// Real devices through the kernel's hidraw nodes.
namespace platform::hid {
namespace hidraw {
namespace {

constexpr char kDefaultDeviceFolder[] = "/dev";
constexpr char kDefaultSysfsFolder[] = "/sys";

Syscalls g_realSyscalls;
std::atomic<Syscalls*> g_syscalls{nullptr};
std::mutex g_folderMutex;
std::string g_folder = kDefaultDeviceFolder;
std::string g_sysfs = kDefaultSysfsFolder;
thread_local std::string t_lastOpenError;
std::mutex g_tracedMutex;
std::set<std::string> g_tracedAccess;  // "<node> <errno>" already traced as not permitted

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

std::string ErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r returns the text, which need not be in the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

// The number in "hidrawN", or -1.
int NodeNumber(const std::string& name) {
  if (name.rfind("hidraw", 0) != 0 || name.size() == 6) return -1;
  int n = 0;
  for (size_t i = 6; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The nodes under <sysfs>/class/hidraw whose device node exists in the device folder.
std::vector<Node> ScanSysfs() {
  std::vector<std::pair<int, Node>> found;
  const std::string classFolder = SysfsFolder() + "/class/hidraw";
  const std::string devices = DeviceFolder();
  if (DIR* dir = ::opendir(classFolder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const int n = NodeNumber(entry->d_name);
      if (n < 0) continue;
      Node node{devices + "/" + entry->d_name, classFolder + "/" + entry->d_name + "/device"};
      struct stat st;
      if (::lstat(node.devnode.c_str(), &st) != 0) continue;
      found.emplace_back(n, std::move(node));
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Node> nodes;
  for (auto& entry : found) nodes.push_back(std::move(entry.second));
  return nodes;
}

// udev's hidraw devices: their nodes and the sysfs folders of their HID devices. False when udev
// cannot be used.
bool ListThroughUdev(std::vector<Node>& nodes) {
  udev* context = udev_new();
  if (context == nullptr) return false;
  udev_enumerate* enumerate = udev_enumerate_new(context);
  bool ok = enumerate != nullptr && udev_enumerate_add_match_subsystem(enumerate, "hidraw") >= 0 &&
            udev_enumerate_scan_devices(enumerate) >= 0;
  std::vector<std::pair<int, Node>> found;
  if (ok) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      if (device == nullptr) continue;
      const char* devnode = udev_device_get_devnode(device);
      // The parent belongs to `device` and is freed with it.
      udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
      const char* hidPath = hid != nullptr ? udev_device_get_syspath(hid) : nullptr;
      if (devnode != nullptr && hidPath != nullptr) {
        found.emplace_back(NodeNumber(BaseName(devnode)), Node{devnode, hidPath});
      }
      udev_device_unref(device);
    }
  }
  if (enumerate != nullptr) udev_enumerate_unref(enumerate);
  udev_unref(context);
  if (!ok) return false;
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : found) nodes.push_back(std::move(entry.second));
  return true;
}

}  // namespace

int Syscalls::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd >= 0 ? fd : -ErrnoOr(EIO);
}

void Syscalls::Close(int fd) { ::close(fd); }

int Syscalls::RawInfo(int fd, uint16_t* vendorId, uint16_t* productId) {
  struct hidraw_devinfo info {};
  if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return ErrnoOr(EIO);
  *vendorId = static_cast<uint16_t>(info.vendor);
  *productId = static_cast<uint16_t>(info.product);
  return 0;
}

int Syscalls::ReportDescriptor(int fd, std::vector<uint8_t>* descriptor) {
  int size = 0;
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return ErrnoOr(EIO);
  if (size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return EINVAL;
  struct hidraw_report_descriptor raw {};
  raw.size = static_cast<__u32>(size);
  if (::ioctl(fd, HIDIOCGRDESC, &raw) < 0) return ErrnoOr(EIO);
  descriptor->assign(raw.value, raw.value + size);
  return 0;
}

int Syscalls::SetFeature(int fd, const uint8_t* report, size_t length) {
  // The ioctl takes a writable buffer even for a set.
  std::vector<uint8_t> buffer(report, report + length);
  return ::ioctl(fd, HIDIOCSFEATURE(length), buffer.data()) >= 0 ? 0 : ErrnoOr(EIO);
}

int Syscalls::GetFeature(int fd, uint8_t* report, size_t length) {
  return ::ioctl(fd, HIDIOCGFEATURE(length), report) >= 0 ? 0 : ErrnoOr(EIO);
}

int Syscalls::Access(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : ErrnoOr(EACCES);
}

std::vector<Node> Syscalls::ListNodes() {
  std::vector<Node> nodes;
  if (SysfsFolder() == kDefaultSysfsFolder && DeviceFolder() == kDefaultDeviceFolder && ListThroughUdev(nodes)) {
    return nodes;
  }
  return ScanSysfs();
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

void SetSysfsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_sysfs = folder;
}

std::string SysfsFolder() {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  return g_sysfs;
}

std::string LastOpenError() { return t_lastOpenError; }

void ResetAccessTraces() {
  std::lock_guard<std::mutex> lock(g_tracedMutex);
  g_tracedAccess.clear();
}

namespace {

Syscalls& Sys() {
  Syscalls* s = g_syscalls.load();
  return s ? *s : g_realSyscalls;
}

bool IsProductLine(uint16_t vendor, uint16_t product) {
  if (vendor != productline::kMakerVendorId) return false;
  for (uint16_t id : {productline::kKeyboardProductId, productline::kR8xProductId, productline::kT402ProductId,
                      productline::kT417ProductId, productline::kT530ProductId}) {
    if (product == id) return true;
  }
  return false;
}

bool IsGone(int error) { return error == ENODEV || error == ESHUTDOWN; }

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

// A product-line node that the user may not open: traced once per node and reason. A missing
// permission is what the udev rule gives, so that reason comes with the hint to install it; any
// other (a node that went away meanwhile) is traced as it is.
void TraceAccess(const std::string& devnode, uint16_t vendor, uint16_t product, int error) {
  {
    std::lock_guard<std::mutex> lock(g_tracedMutex);
    if (!g_tracedAccess.insert(devnode + " " + std::to_string(error)).second) return;
  }
  std::string text = "hidraw: " + devnode + " (" + Hex4(vendor) + ":" + Hex4(product) +
                     ", a device of the Halberd product line) cannot be opened: " + ErrorText(error);
  if (error == EACCES || error == EPERM) {
    text +=
        ". Install the udev rule packaging/70-halberd.rules (see the README: sudo cp packaging/70-halberd.rules "
        "/etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger)";
  }
  Trace(text);
}

// Reads a sysfs attribute. These are the kernel's files, not the user's: no one but the kernel
// makes or writes them, an attribute is never a FIFO or a device, its read never waits, and the
// kernel gives at most a page (a report descriptor at most 4096 bytes). So they need not go
// through the bounded, non-blocking reader that the files a user or another program controls do.
bool ReadSysfsFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return out.size() <= 65536;
}

// HID_ID=<bus>:<vendor>:<product> of a HID device's uevent, three hexadecimal numbers as the
// kernel writes them. A number too large for its field is no id (never cut down to one).
bool ParseHidId(const std::string& uevent, uint16_t* vendor, uint16_t* product) {
  constexpr std::string_view kKey = "HID_ID=";
  const size_t at = uevent.find(kKey);
  if (at == std::string::npos || (at != 0 && uevent[at - 1] != '\n')) return false;
  const size_t lineEnd = std::min(uevent.find('\n', at), uevent.size());
  const char* p = uevent.data() + at + kKey.size();
  const char* const last = uevent.data() + lineEnd;
  uint32_t fields[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto [next, error] = std::from_chars(p, last, fields[i], 16);
    if (error != std::errc() || next == p) return false;
    if (i < 2 ? (next == last || *next != ':') : next != last) return false;
    p = next + 1;
  }
  if (fields[1] > 0xFFFF || fields[2] > 0xFFFF) return false;
  *vendor = static_cast<uint16_t>(fields[1]);
  *product = static_cast<uint16_t>(fields[2]);
  return true;
}

// Identifies the node open on `fd`; false when any of the identifying calls fails (`error` then
// tells which and why).
bool Identify(int fd, const std::string& path, DeviceInfo* info, std::string* error) {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::vector<uint8_t> descriptor;
  if (const int e = Sys().RawInfo(fd, &vendor, &product); e != 0) {
    *error = "device info: " + ErrorText(e);
    return false;
  }
  if (const int e = Sys().ReportDescriptor(fd, &descriptor); e != 0) {
    *error = "report descriptor: " + ErrorText(e);
    return false;
  }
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
    const int error = Sys().SetFeature(fd_, report, length);
    return error == 0 ? Status::Ok : Fail("set feature report", report, length, error);
  }

  Status GetFeature(uint8_t* report, size_t length) override {
    const int error = Sys().GetFeature(fd_, report, length);
    return error == 0 ? Status::Ok : Fail("get feature report", report, length, error);
  }

  Status ReadInput(uint8_t* report, size_t length, size_t* received, int timeoutMs) override {
    if (received) *received = 0;
    for (;;) {
      if (cancelled_.load()) return Status::Cancelled;
      struct pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      int n = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail("wait for an input report", nullptr, 0, ErrnoOr(EIO));
      }
      if (n == 0) return Status::TimedOut;
      if (fds[1].revents & POLLIN) {
        cancelled_.store(true);
        return Status::Cancelled;
      }
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Fail("wait for an input report", nullptr, 0, ENODEV);
      if (fds[0].revents & POLLIN) {
        ssize_t got = ::read(fd_, report, length);
        if (got < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return Fail("read an input report", nullptr, 0, ErrnoOr(EIO));
        }
        if (got == 0) return Fail("read an input report", nullptr, 0, ENODEV);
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

  std::string LastError() const override {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastError_;
  }

 private:
  // Keeps and traces the reason; a device that is gone is Closed, anything else Failed.
  Status Fail(const char* what, const uint8_t* report, size_t length, int error) {
    std::string text = what;
    if (report != nullptr && length > 0) text += " 0x" + Hex4(report[0]).substr(2);
    text += ": " + ErrorText(error);
    Trace("hidraw: " + info_.path + ": " + text);
    {
      std::lock_guard<std::mutex> lock(errorMutex_);
      lastError_ = text;
    }
    return IsGone(error) ? Status::Closed : Status::Failed;
  }

  int fd_;
  int wakeFd_;
  DeviceInfo info_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex errorMutex_;
  std::string lastError_;
};

}  // namespace
}  // namespace hidraw

std::vector<DeviceInfo> EnumerateHidraw() {
  std::vector<DeviceInfo> out;
  for (const hidraw::Node& node : hidraw::Sys().ListNodes()) {
    std::string uevent;
    std::string descriptor;
    DeviceInfo info;
    if (!hidraw::ReadSysfsFile(node.hidDevice + "/uevent", uevent) ||
        !hidraw::ParseHidId(uevent, &info.vendorId, &info.productId) ||
        !hidraw::ReadSysfsFile(node.hidDevice + "/report_descriptor", descriptor)) {
      continue;
    }
    const ReportLengths lengths =
        ParseReportDescriptor(reinterpret_cast<const uint8_t*>(descriptor.data()), descriptor.size());
    info.path = node.devnode;
    info.featureReportLength = lengths.feature;
    info.inputReportLength = lengths.input;
    if (hidraw::IsProductLine(info.vendorId, info.productId)) {
      if (const int error = hidraw::Sys().Access(node.devnode); error != 0) {
        hidraw::TraceAccess(node.devnode, info.vendorId, info.productId, error);
      }
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::unique_ptr<Device> OpenHidraw(const std::string& path) {
  hidraw::t_lastOpenError.clear();
  const int fd = hidraw::Sys().Open(path);
  if (fd < 0) {
    hidraw::t_lastOpenError = "open: " + hidraw::ErrorText(-fd);
    Trace("hidraw: cannot open " + path + ": " + hidraw::ErrorText(-fd));
    return nullptr;
  }
  DeviceInfo info;
  std::string error;
  if (!hidraw::Identify(fd, path, &info, &error)) {
    hidraw::t_lastOpenError = error;
    Trace("hidraw: " + path + ": " + error);
    hidraw::Sys().Close(fd);
    return nullptr;
  }
  // Reads wait in poll(2) only, where Cancel can wake them: with two readers on one handle, the
  // one that loses a report to the other must not block in read(2).
  int flags = ::fcntl(fd, F_GETFL);
  int wakeFd = -1;
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    hidraw::t_lastOpenError = "prepare reads: " + hidraw::ErrorText(hidraw::ErrnoOr(EIO));
    Trace("hidraw: " + path + ": " + hidraw::t_lastOpenError);
    hidraw::Sys().Close(fd);
    return nullptr;
  }
  return std::make_unique<hidraw::HidrawDevice>(fd, wakeFd, std::move(info));
}

}  // namespace platform::hid
