/*
 * Puts simulated USB HID devices on a umockdev test bed, so that a program finds them in sysfs,
 * udev's database and /dev and talks to them as hidraw nodes. Plugging a device gives each
 * interface a node backed by a pty. Ioctls on a node reach NodeHandler, which answers descriptive
 * ones from the configuration and passes feature reports through Testbed::Transfer to the
 * firmware; input reports are written to the pty. mutex_ guards the devices and their plugged
 * state, transferMutex a device's report counters and faults. Locks nest as returns_->mutex,
 * mutex_, then a slot's or device's own.
 */
#include "tests/udev/testbed.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "sim/t402/mouse.h"
#include "tests/udev/hid_descriptors.h"

namespace udevtest {
namespace {

// The hidraw class's character major on the test bed (the kernel picks one at boot).
constexpr int kHidrawMajor = 241;
// Where the product line's devices hang: the first root hub of the first USB controller.
constexpr const char* kRootHub = "pci0000:00/0000:00:14.0/usb1";
// The key under which each ioctl client carries its own reference to the node it opened.
constexpr const char* kNodeKey = "halberd-node";

// The ioctl numbers of hidraw (linux/hidraw.h) by their number in the 'H' range.
constexpr unsigned kNrDescriptorSize = _IOC_NR(HIDIOCGRDESCSIZE);
constexpr unsigned kNrDescriptor = _IOC_NR(HIDIOCGRDESC);
constexpr unsigned kNrRawInfo = _IOC_NR(HIDIOCGRAWINFO);
// The buffer length is part of these request codes but not of their number, so length 0 serves
// here to get a number that matches requests of every length.
constexpr unsigned kNrRawName = _IOC_NR(HIDIOCGRAWNAME(0));
constexpr unsigned kNrRawPhys = _IOC_NR(HIDIOCGRAWPHYS(0));
constexpr unsigned kNrSetFeature = _IOC_NR(HIDIOCSFEATURE(0));
constexpr unsigned kNrGetFeature = _IOC_NR(HIDIOCGFEATURE(0));

// Formats up to four unsigned values; printf ignores the arguments that the format does not use.
// The result is cut at 95 characters, so longer texts, such as product names, are joined as
// strings instead.
std::string Format(const char* format, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// A NULL-terminated string array for the test bed's C calls.
class StringArray {
 public:
  // The pointers are taken after items_ is complete and point into its strings, so a copy of this
  // object would still point into the original. AddDevice's callers pass braced lists, which build
  // the parameter in place without a copy.
  StringArray(std::initializer_list<std::string> items) : items_(items) {
    for (std::string& s : items_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  gchar** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> items_;
  std::vector<gchar*> pointers_;
};

UMockdevTestbed* Bed(void* testbed) { return static_cast<UMockdevTestbed*>(testbed); }

// Adds a device to sysfs; the test bed sends its "add" uevent at once.
std::string AddDevice(void* testbed, const char* subsystem, const std::string& name, const std::string& parent,
                      StringArray attributes, StringArray properties) {
  gchar* path =
      umockdev_testbed_add_devicev(Bed(testbed), subsystem, name.c_str(), parent.empty() ? nullptr : parent.c_str(),
                                   attributes.Get(), properties.Get());
  if (path == nullptr) throw std::runtime_error("umockdev could not add " + name);
  std::string result = path;
  g_free(path);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State

struct Testbed::Node {
  // Weak, because the device owns its nodes: a strong pointer back would keep both alive for ever.
  std::weak_ptr<Device> device;
  size_t index = 0;
  int number = 0;
  std::string devnode;   // "/dev/hidrawN"
  std::string sysPath;   // the hidraw device
  std::string linkPath;  // the node in the test bed's /dev
  std::string database;  // udev's database entry
  int master = -1;       // the pty's controlling end: input reports go in here
  // Goes from false to true once, when the device is unplugged. A replug makes new nodes instead
  // of reviving this one. It is atomic because the ioctl handler reads it without holding mutex_.
  std::atomic<bool> vanished{false};
};

struct Testbed::Device {
  DeviceId id = 0;
  // Not changed after Plug, so the ioctl handler may read it without a lock.
  UsbDevice config;
  bool plugged = false;
  int port = 0;
  std::string usbPath;
  std::vector<std::string> interfacePaths;
  std::vector<std::string> hidPaths;
  // Runs parallel to interfacePaths and hidPaths: entry i of all three belongs to interface i.
  // After an unplug the old entries stay until the next plug, so `plugged` must be checked before
  // they are used.
  std::vector<std::shared_ptr<Node>> nodes;

  std::mutex transferMutex;          // guards the members below
  std::condition_variable released;  // told when `held` ends
  bool held = false;
  // Counts feature reports since the last plug, including those that are then refused; unplugAt is
  // compared with it.
  size_t reportNumber = 0;
  std::optional<size_t> unplugAt;
  int reportDelayMs = 0;
  size_t answered = 0;
  size_t afterRemoval = 0;
  int restarts = 0;
};

// One node name (hidrawN) and the ioctl handler attached to it for the test bed's life. Handles
// keep the node that was there when they were opened, so a handle of a pulled device stays dead
// when another device gets its number.
struct Testbed::Slot {
  Testbed* owner = nullptr;
  int number = 0;
  UMockdevIoctlBase* handler = nullptr;
  std::mutex mutex;
  // The node that a newly opened handle gets; null while no device has this number. The slot's
  // mutex guards it.
  std::shared_ptr<Node> current;
};

// Devices that come back after a restart, each at its time, on a thread of their own.
struct Testbed::Returns {
  std::mutex mutex;
  std::condition_variable cv;
  // The time comes first in the pair, so comparing pairs finds the earliest return, and the id
  // decides between equal times.
  std::vector<std::pair<std::chrono::steady_clock::time_point, DeviceId>> due;
  bool stop = false;
  std::thread thread;
};

// ---------------------------------------------------------------------------------------------
// The ioctl handler (runs on the test bed's worker thread)

struct NodeHandler {
  // Null both for a client without stored data and for one that opened the number while no node
  // was there.
  static std::shared_ptr<Testbed::Node> NodeOf(UMockdevIoctlClient* client) {
    auto* held = static_cast<std::shared_ptr<Testbed::Node>*>(g_object_get_data(G_OBJECT(client), kNodeKey));
    return held != nullptr ? *held : nullptr;
  }

  static void OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* slot = static_cast<Testbed::Slot*>(data);
    std::shared_ptr<Testbed::Node> node;
    {
      std::lock_guard<std::mutex> lock(slot->mutex);
      node = slot->current;
    }
    // The client owns this heap copy of the pointer, and GLib runs the deleter when the client
    // goes. Until then the node outlives its device's unplugging, which lets late requests see
    // `vanished`.
    g_object_set_data_full(G_OBJECT(client), kNodeKey, new std::shared_ptr<Testbed::Node>(std::move(node)),
                           [](gpointer p) { delete static_cast<std::shared_ptr<Testbed::Node>*>(p); });
  }

  // Resolves the ioctl's argument as `length` bytes; null when the client's pointer is bad.
  static UMockdevIoctlData* Resolve(UMockdevIoctlClient* client, size_t length) {
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, length, &error);
    if (error != nullptr) g_error_free(error);
    return data;
  }

  // Ends the request and drops the reference that Resolve returned. Each path that has resolved an
  // argument must leave through here, and the answer must be in the data before the call.
  static void Complete(UMockdevIoctlClient* client, UMockdevIoctlData* data, long result, int error) {
    umockdev_ioctl_client_complete(client, result, error);
    if (data != nullptr) g_object_unref(data);
  }
  static gboolean Fail(UMockdevIoctlClient* client, int error) {
    Complete(client, nullptr, -1, error);
    return TRUE;
  }

  // Answers one ioctl and returns TRUE in every case, so none falls through to the pty underneath.
  // `device` is held as a shared pointer until the end, which keeps the configuration used below
  // alive.
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* slot = static_cast<Testbed::Slot*>(data);
    std::shared_ptr<Testbed::Node> node = NodeOf(client);
    std::shared_ptr<Testbed::Device> device = node != nullptr ? node->device.lock() : nullptr;
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    const unsigned nr = _IOC_NR(request);
    // The request code carries the buffer length: HIDIOCGFEATURE(8), for example, gives a size of
    // 8.
    const size_t size = _IOC_SIZE(request);
    const bool feature = _IOC_TYPE(request) == 'H' && (nr == kNrSetFeature || nr == kNrGetFeature);
    // This check comes before the one on the request type, so a dead handle answers ENODEV
    // whatever it is asked. Feature reports that arrive on it are counted, so that a test can tell
    // whether a program went on talking to a removed device.
    if (device == nullptr || node->vanished.load()) {
      if (device != nullptr && feature) {
        std::lock_guard<std::mutex> lock(device->transferMutex);
        ++device->afterRemoval;
      }
      return Fail(client, ENODEV);
    }
    // A terminal request such as TCGETS (0x5401, so type 0x54 and not 'H') ends here, which hides
    // from the program that the node is a pty.
    if (_IOC_TYPE(request) != 'H') return Fail(client, ENOTTY);
    // In range because PlugLocked numbers the nodes by walking this same list.
    const HidInterface& interface = device->config.interfaces[node->index];
    if (nr == kNrDescriptorSize) {
      UMockdevIoctlData* arg = Resolve(client, sizeof(int));
      if (arg == nullptr) return Fail(client, EFAULT);
      const int length = static_cast<int>(interface.reportDescriptor.size());
      std::memcpy(arg->data, &length, sizeof length);
      Complete(client, arg, 0, 0);
    } else if (nr == kNrDescriptor) {
      UMockdevIoctlData* arg = Resolve(client, sizeof(hidraw_report_descriptor));
      if (arg == nullptr) return Fail(client, EFAULT);
      auto* raw = reinterpret_cast<hidraw_report_descriptor*>(arg->data);
      // The caller fills in `size` before the call, as hidraw requires. It is checked before the
      // copy because it is the caller's number and bounds how much is written into `value`.
      if (raw->size > HID_MAX_DESCRIPTOR_SIZE - 1) {
        Complete(client, arg, -1, EINVAL);
        return TRUE;
      }
      // Copies the smaller of the two lengths: with a 60-byte descriptor, a request for 4095 bytes
      // gets 60 and a request for 20 gets 20.
      const size_t length = std::min<size_t>(raw->size, interface.reportDescriptor.size());
      std::memcpy(raw->value, interface.reportDescriptor.data(), length);
      Complete(client, arg, 0, 0);
    } else if (nr == kNrRawInfo) {
      UMockdevIoctlData* arg = Resolve(client, sizeof(hidraw_devinfo));
      if (arg == nullptr) return Fail(client, EFAULT);
      hidraw_devinfo info{};
      info.bustype = BUS_USB;
      // hidraw declares these fields as signed. The cast keeps the bits, so an id of 0x8001 reads
      // as -32767 until the caller turns it back into an unsigned 16-bit value.
      info.vendor = static_cast<__s16>(device->config.vendorId);
      info.product = static_cast<__s16>(device->config.productId);
      std::memcpy(arg->data, &info, sizeof info);
      Complete(client, arg, 0, 0);
    } else if (nr == kNrRawName || nr == kNrRawPhys) {
      const std::string text = nr == kNrRawName
                                   ? device->config.manufacturer + " " + device->config.product
                                   : Format("usb-0000:00:14.0-%u/input%u", static_cast<unsigned>(device->port),
                                            static_cast<unsigned>(node->index));
      if (size == 0) {
        Complete(client, nullptr, 0, 0);
        return TRUE;
      }
      UMockdevIoctlData* arg = Resolve(client, size);
      if (arg == nullptr) return Fail(client, EFAULT);
      // Counts the terminating zero if it fits and returns the number of bytes copied. A text of 5
      // characters gives 6 with a 64-byte buffer; with a 4-byte buffer it gives 4, and the result
      // has no terminator.
      const size_t length = std::min(text.size() + 1, size);
      std::memcpy(arg->data, text.c_str(), length);
      Complete(client, arg, static_cast<long>(length), 0);
    } else if (feature) {
      if (size == 0) return Fail(client, EINVAL);
      UMockdevIoctlData* arg = Resolve(client, size);
      if (arg == nullptr) return Fail(client, EFAULT);
      int error = 0;
      // May block for as long as the test holds or delays reports, and may unplug the device
      // before it returns. `node` and `device` are local references, so both stay valid.
      const long result = slot->owner->Transfer(node, nr == kNrSetFeature, arg->data, size, &error);
      Complete(client, arg, result, error);
    } else {
      return Fail(client, EINVAL);
    }
    return TRUE;
  }

  // Reads come from the pty underneath; a gone node answers as the kernel's hidraw does.
  static gboolean OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
    std::shared_ptr<Testbed::Node> node = NodeOf(client);
    // FALSE leaves the read to the pty; TRUE says that it has been answered here.
    if (node != nullptr && !node->vanished.load()) return FALSE;
    umockdev_ioctl_client_complete(client, -1, EIO);
    return TRUE;
  }

  // No interface of these devices has output reports: a write is refused as a stalled request.
  static gboolean OnWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
    std::shared_ptr<Testbed::Node> node = NodeOf(client);
    umockdev_ioctl_client_complete(client, -1, node != nullptr && !node->vanished.load() ? EPIPE : ENODEV);
    return TRUE;
  }
};

// ---------------------------------------------------------------------------------------------
// Devices

UsbDevice T402Device(std::shared_ptr<sim::t402::T402Mouse> mouse) {
  UsbDevice device;
  // The ids must be read before `mouse` is moved into the second interface below, which leaves the
  // pointer empty.
  device.vendorId = mouse->VendorId();
  device.productId = mouse->ProductId();
  device.product = "T402";
  // No firmware stands behind the pointer interface, so Transfer refuses feature reports sent to
  // it with EPIPE. The firmware answers on interface 1 alone.
  device.interfaces.push_back(HidInterface{kPointerDescriptor, nullptr});
  device.interfaces.push_back(HidInterface{kT402ConfigurationDescriptor, std::move(mouse)});
  return device;
}

// Its one interface has no firmware: the node can be opened and described and can send input, but
// each feature report fails with EPIPE.
UsbDevice KeyboardDevice(uint16_t vendorId, uint16_t productId, std::string product) {
  UsbDevice device;
  device.vendorId = vendorId;
  device.productId = productId;
  device.product = std::move(product);
  device.interfaces.push_back(HidInterface{kKeyboardDescriptor, nullptr});
  return device;
}

// ---------------------------------------------------------------------------------------------
// The test bed

bool Testbed::InMockEnvironment() {
  // What umockdev-wrapper sets (umockdev's own check asks whether a test bed exists already).
  const char* preload = std::getenv("LD_PRELOAD");
  // A substring search, since LD_PRELOAD may hold a full path or a list of several libraries.
  return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

// The thread is started last, when the root directory and the test bed it works with through
// Replug are in place.
Testbed::Testbed() : returns_(std::make_unique<Returns>()) {
  if (!InMockEnvironment()) throw std::runtime_error("the test bed needs umockdev's preload (umockdev-wrapper)");
  // A node is a pty: should one ever become this process's controlling terminal, pulling the
  // device out must not end the test with SIGHUP.
  ::signal(SIGHUP, SIG_IGN);
  UMockdevTestbed* bed = umockdev_testbed_new();
  testbed_ = bed;
  gchar* root = umockdev_testbed_get_root_dir(bed);
  root_ = root;
  g_free(root);
  ::mkdir((root_ + "/dev").c_str(), 0755);
  ::mkdir((root_ + "/run").c_str(), 0755);
  ::mkdir((root_ + "/run/udev").c_str(), 0755);
  ::mkdir((root_ + "/run/udev/data").c_str(), 0755);
  // Sleeps until the earliest return is due. After each wake it looks at the list afresh, because
  // an earlier return may have been added, UnplugAll may have emptied the list, or the wake may
  // have been spurious.
  returns_->thread = std::thread([this] {
    Returns& r = *returns_;
    std::unique_lock<std::mutex> lock(r.mutex);
    while (!r.stop) {
      if (r.due.empty()) {
        r.cv.wait(lock);
        continue;
      }
      auto next = std::min_element(r.due.begin(), r.due.end());
      if (std::chrono::steady_clock::now() < next->first) {
        r.cv.wait_until(lock, next->first);
        continue;
      }
      const DeviceId id = next->second;
      // Taken off the list before the replug, so each entry is used once. If the test has plugged
      // the device in by hand meanwhile, Replug returns false and nothing happens.
      r.due.erase(next);
      // Under the lock, so that UnplugAll waits for a return under way.
      Replug(id);
    }
  });
}

Testbed::~Testbed() {
  {
    std::lock_guard<std::mutex> lock(returns_->mutex);
    returns_->stop = true;
  }
  returns_->cv.notify_all();
  // The join comes before mutex_ is taken: the thread may be inside Replug waiting for that mutex,
  // and holding it here would keep both waiting.
  returns_->thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, device] : devices_) {
    if (device->plugged) UnplugLocked(*device);
  }
  for (auto& [number, slot] : slots_) {
    // Errors in detaching are dropped, so that one failure does not stop the rest of the clean-up.
    GError* error = nullptr;
    const std::string devnode = "/dev/hidraw" + std::to_string(number);
    umockdev_testbed_detach_ioctl(Bed(testbed_), devnode.c_str(), &error);
    if (error != nullptr) g_error_free(error);
  }
  g_object_unref(Bed(testbed_));
  // The handlers go last: the test bed's worker thread may still be finishing a request.
  for (auto& [number, slot] : slots_) g_object_unref(slot->handler);
}

// Takes mutex_ itself, so it must not be called with that mutex held. Devices stay in the map
// after an unplug, which is why ids can be replugged and counters read later.
std::shared_ptr<Testbed::Device> Testbed::Find(DeviceId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(id);
  return it != devices_.end() ? it->second : nullptr;
}

Testbed::DeviceId Testbed::Plug(UsbDevice config) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto device = std::make_shared<Device>();
  device->id = nextId_++;
  device->config = std::move(config);
  // Copied out of the configuration because SetReportDelayMs may change it while transfers run.
  device->reportDelayMs = device->config.reportDelayMs;
  // Must come before PlugLocked, which looks the device up by id to give each node its weak
  // pointer.
  devices_[device->id] = device;
  PlugLocked(*device);
  return device->id;
}

// Plugs a known device back in under the same id but with new nodes, so handles from before stay
// dead. Returns false for an unknown id or a device that is already plugged in.
bool Testbed::Replug(DeviceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(id);
  if (it == devices_.end() || it->second->plugged) return false;
  PlugLocked(*it->second);
  return true;
}

bool Testbed::Unplug(DeviceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(id);
  if (it == devices_.end() || !it->second->plugged) return false;
  UnplugLocked(*it->second);
  return true;
}

void Testbed::UnplugAll() {
  // Holds the returns' mutex throughout, so that no restarted device can come back between
  // clearing the list and unplugging the rest. It is taken before mutex_, the same order as in the
  // return thread.
  std::lock_guard<std::mutex> returns(returns_->mutex);
  returns_->due.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, device] : devices_) {
    if (device->plugged) UnplugLocked(*device);
  }
}

bool Testbed::IsPlugged(DeviceId id) const {
  std::shared_ptr<Device> device = Find(id);
  std::lock_guard<std::mutex> lock(mutex_);
  return device != nullptr && device->plugged;
}

std::vector<std::string> Testbed::Nodes(DeviceId id) const {
  std::shared_ptr<Device> device = Find(id);
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> nodes;
  if (device != nullptr && device->plugged) {
    for (const auto& node : device->nodes) nodes.push_back(node->devnode);
  }
  return nodes;
}

std::string Testbed::HidrawSysPath(DeviceId id, size_t index) const {
  std::shared_ptr<Device> device = Find(id);
  std::lock_guard<std::mutex> lock(mutex_);
  if (device == nullptr || !device->plugged || index >= device->nodes.size()) return {};
  return device->nodes[index]->sysPath;
}

// Gives the lowest free number. The device being plugged in does not count as plugged yet, so the
// nodes it has so far come in through `taken`: with 0 and 2 in use elsewhere and 1 in `taken`, the
// result is 3. Needs mutex_ held.
int Testbed::FreeNodeNumber(const std::vector<std::shared_ptr<Node>>& taken) const {
  std::set<int> used;
  for (const auto& node : taken) used.insert(node->number);
  for (const auto& [id, device] : devices_) {
    if (!device->plugged) continue;
    for (const auto& node : device->nodes) used.insert(node->number);
  }
  int n = 0;
  while (used.count(n) != 0) ++n;
  return n;
}

// Ports start at 1, as in the kernel's names (1-1, 1-2). With 1 and 3 in use the result is 2.
// Needs mutex_ held.
int Testbed::FreePort() const {
  std::set<int> used;
  for (const auto& [id, device] : devices_) {
    if (device->plugged) used.insert(device->port);
  }
  int port = 1;
  while (used.count(port) != 0) ++port;
  return port;
}

// The first use of a number makes its slot and attaches the handler; later devices with that
// number share both. The signals carry a raw pointer to the slot, which stays valid because the
// map holds slots by pointer and they are not removed while the test bed runs.
Testbed::Slot& Testbed::SlotFor(int number) {
  std::unique_ptr<Slot>& slot = slots_[number];
  if (slot != nullptr) return *slot;
  slot = std::make_unique<Slot>();
  slot->owner = this;
  slot->number = number;
  slot->handler = UMOCKDEV_IOCTL_BASE(g_object_new(UMOCKDEV_TYPE_IOCTL_BASE, nullptr));
  g_signal_connect(slot->handler, "client-connected", G_CALLBACK(NodeHandler::OnConnected), slot.get());
  g_signal_connect(slot->handler, "handle-ioctl", G_CALLBACK(NodeHandler::OnIoctl), slot.get());
  g_signal_connect(slot->handler, "handle-read", G_CALLBACK(NodeHandler::OnRead), slot.get());
  g_signal_connect(slot->handler, "handle-write", G_CALLBACK(NodeHandler::OnWrite), slot.get());
  GError* error = nullptr;
  const std::string devnode = "/dev/hidraw" + std::to_string(number);
  if (!umockdev_testbed_attach_ioctl(Bed(testbed_), devnode.c_str(), slot->handler, &error)) {
    const std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error("umockdev could not attach to " + devnode + ": " + message);
  }
  return *slot;
}

// Builds the device from the top down, since each level needs the path of the one above. Each
// AddDevice sends its event at once, so whatever a listener may look up has to be ready before
// that call.
void Testbed::PlugLocked(Device& device) {
  const UsbDevice& c = device.config;
  device.port = FreePort();
  const unsigned port = static_cast<unsigned>(device.port);
  // The device number and the hid sequence below grow with each plug and are not reused, so a
  // replugged device shows up as a new one, even on the same port.
  const unsigned devnum = static_cast<unsigned>(nextDevnum_++);
  // Written without leading zeros, as the kernel does in PRODUCT: ids 0x0a12 and 0x0001 give
  // "a12/1/100".
  const std::string product = Format("%x/%x/100", c.vendorId, c.productId);
  // Padded with a space to two characters, as in sysfs: two interfaces read " 2".
  const std::string interfaceCount = Format("%2u", static_cast<unsigned>(c.interfaces.size()));
  device.usbPath = AddDevice(testbed_, "usb", std::string(kRootHub) + "/1-" + std::to_string(port), "",
                             {"idVendor",
                              Format("%04x", c.vendorId),
                              "idProduct",
                              Format("%04x", c.productId),
                              "bcdDevice",
                              "0100",
                              "manufacturer",
                              c.manufacturer,
                              "product",
                              c.product,
                              "busnum",
                              "1",
                              "devnum",
                              std::to_string(devnum),
                              "speed",
                              "12",
                              "bDeviceClass",
                              "00",
                              "bNumConfigurations",
                              "1",
                              "bConfigurationValue",
                              "1",
                              "bNumInterfaces",
                              interfaceCount},
                             {"DEVTYPE", "usb_device", "DRIVER", "usb", "PRODUCT", product, "TYPE", "0/0/0", "BUSNUM",
                              "001", "DEVNUM", Format("%03u", devnum)});
  device.interfacePaths.clear();
  device.hidPaths.clear();
  device.nodes.clear();
  for (size_t i = 0; i < c.interfaces.size(); ++i) {
    const unsigned index = static_cast<unsigned>(i);
    const std::string interfacePath = AddDevice(
        testbed_, "usb", Format("1-%u:1.%u", port, index), device.usbPath,
        {"bInterfaceNumber", Format("%02x", index), "bAlternateSetting", " 0", "bNumEndpoints", "01", "bInterfaceClass",
         "03", "bInterfaceSubClass", "00", "bInterfaceProtocol", "00"},
        {"DEVTYPE", "usb_interface", "DRIVER", "usbhid", "PRODUCT", product, "TYPE", "0/0/0", "INTERFACE", "3/0/0",
         "MODALIAS", Format("usb:v%04Xp%04Xd0100dc00dsc00dp00ic03isc00ip00in%02X", c.vendorId, c.productId, index)});
    const unsigned sequence = static_cast<unsigned>(nextHidSequence_++);
    const std::string hidPath =
        AddDevice(testbed_, "hid", Format("0003:%04X:%04X.%04X", c.vendorId, c.productId, sequence), interfacePath,
                  {"country", "00"},
                  {"DRIVER", "hid-generic", "HID_ID", Format("0003:%08X:%08X", c.vendorId, c.productId), "HID_NAME",
                   c.manufacturer + " " + c.product, "HID_PHYS", Format("usb-0000:00:14.0-%u/input%u", port, index),
                   "HID_UNIQ", "", "MODALIAS", Format("hid:b0003g0001v%08Xp%08X", c.vendorId, c.productId)});
    std::vector<uint8_t> descriptor = c.interfaces[i].reportDescriptor;
    // Written after the hid device's own "add" but before the hidraw device exists, so a listener
    // that reacts to the hidraw event finds the descriptor in place.
    umockdev_testbed_set_attribute_binary(Bed(testbed_), hidPath.c_str(), "report_descriptor", descriptor.data(),
                                          static_cast<gint>(descriptor.size()));

    // udev has made the node and its database entry when it announces the hidraw device, so both
    // are in place before the device is added (the test bed sends "add" as it adds a device).
    auto node = std::make_shared<Node>();
    node->index = i;
    node->number = FreeNodeNumber(device.nodes);
    const std::string name = "hidraw" + std::to_string(node->number);
    const std::string dev = std::to_string(kHidrawMajor) + ":" + std::to_string(node->number);
    node->devnode = "/dev/" + name;
    // The path below the test bed's root, for this code's own file calls; devnode is the name the
    // program under test uses.
    node->linkPath = root_ + "/dev/" + name;
    node->database = root_ + "/run/udev/data/c" + dev;
    node->device = devices_.at(device.id);

    // The node: a raw pty whose other end carries the input reports.
    int slave = -1;
    char ptyName[256] = {};
    if (::openpty(&node->master, &slave, ptyName, nullptr, nullptr) != 0) {
      throw std::runtime_error(std::string("no pty for a node: ") + std::strerror(errno));
    }
    termios mode{};
    ::tcgetattr(node->master, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(node->master, TCSANOW, &mode);
    // A report that nobody reads must not block the test: a full node refuses it instead.
    ::fcntl(node->master, F_SETFL, ::fcntl(node->master, F_GETFL) | O_NONBLOCK);
    ::fchmod(slave, c.userMayOpen ? 0666 : 0000);
    ::close(slave);
    ::mkdir((root_ + "/dev").c_str(), 0755);
    // The link leads to the pty's other end, which already has its access mode by now. It fails if
    // the name still exists, so UnplugLocked has to remove it before the number is used again.
    if (::symlink(ptyName, node->linkPath.c_str()) != 0) {
      throw std::runtime_error("cannot make " + node->linkPath + ": " + std::strerror(errno));
    }
    {
      // In a block of its own so that the file is written out and closed before the hidraw "add".
      // The uaccess tags appear under the same condition as the 0666 mode set above.
      std::ofstream db(node->database, std::ios::trunc);
      db << "I:"
         << std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count()
         << "\n"
         << "E:ID_PATH=pci-0000:00:14.0-usb-0:" << port << ":1." << index << "\n"
         << "G:seat\n"
         << (c.userMayOpen ? "G:uaccess\n" : "") << "Q:seat\n"
         << (c.userMayOpen ? "Q:uaccess\n" : "") << "V:1\n";
    }
    // The slot gets the node before the device is announced. A program that opens the node on the
    // event would otherwise be bound to no node and get ENODEV for each ioctl.
    Slot& slot = SlotFor(node->number);
    {
      std::lock_guard<std::mutex> lock(slot.mutex);
      slot.current = node;
    }
    node->sysPath = AddDevice(
        testbed_, "hidraw", "hidraw/" + name, hidPath, {"dev", dev},
        {"MAJOR", std::to_string(kHidrawMajor), "MINOR", std::to_string(node->number), "DEVNAME", node->devnode});
    // The three lists grow together, since UnplugLocked uses one index for all of them.
    device.interfacePaths.push_back(interfacePath);
    device.hidPaths.push_back(hidPath);
    device.nodes.push_back(std::move(node));
  }
  {
    // A pending unplugAt does not survive a plug. The held state, the delay and the totals for
    // answered, late and restarted do.
    std::lock_guard<std::mutex> lock(device.transferMutex);
    device.reportNumber = 0;
    device.unplugAt.reset();
  }
  device.plugged = true;
}

// First makes the nodes dead, then announces the removal, then takes the devices out of sysfs. A
// program that reacts to a "remove" event therefore finds its handles already failing. Needs
// mutex_ held.
void Testbed::UnplugLocked(Device& device) {
  device.plugged = false;
  for (const auto& node : device.nodes) {
    // Set before the pty is closed, so a reader woken by the hang-up gets the answer of a removed
    // device.
    node->vanished = true;
    {
      Slot& slot = *slots_.at(node->number);
      std::lock_guard<std::mutex> lock(slot.mutex);
      // Handles opened from now on find no node here, while older ones keep their own reference.
      if (slot.current == node) slot.current.reset();
    }
    // Readers blocked in poll(2) on the node wake with a hang-up.
    if (node->master >= 0) ::close(node->master);
    node->master = -1;
    ::unlink(node->linkPath.c_str());
    ::unlink(node->database.c_str());
  }
  // The uevents are built from sysfs, so they go out before the devices leave it: children first.
  for (size_t i = device.nodes.size(); i-- > 0;) {
    umockdev_testbed_uevent(Bed(testbed_), device.nodes[i]->sysPath.c_str(), "remove");
    umockdev_testbed_uevent(Bed(testbed_), device.hidPaths[i].c_str(), "remove");
    umockdev_testbed_uevent(Bed(testbed_), device.interfacePaths[i].c_str(), "remove");
  }
  umockdev_testbed_uevent(Bed(testbed_), device.usbPath.c_str(), "remove");
  // One by one, so that every class link and device number link goes with its device.
  for (size_t i = device.nodes.size(); i-- > 0;) {
    umockdev_testbed_remove_device(Bed(testbed_), device.nodes[i]->sysPath.c_str());
    umockdev_testbed_remove_device(Bed(testbed_), device.hidPaths[i].c_str());
    umockdev_testbed_remove_device(Bed(testbed_), device.interfacePaths[i].c_str());
  }
  umockdev_testbed_remove_device(Bed(testbed_), device.usbPath.c_str());
}

// Carries one feature report to the firmware and returns its length, or -1 with *error set. Called
// without locks held, because it may unplug the device and takes each mutex only for the steps
// that need it.
long Testbed::Transfer(const std::shared_ptr<Node>& node, bool set, uint8_t* report, size_t length, int* error) {
  std::shared_ptr<Device> device = node->device.lock();
  if (device == nullptr) {
    *error = ENODEV;
    return -1;
  }
  bool pullOut = false;
  int delayMs = 0;
  {
    std::unique_lock<std::mutex> lock(device->transferMutex);
    // Reports wait here while held. Their number is given after the wait, so unplugAt counts them
    // in the order in which they get through.
    device->released.wait(lock, [&] { return !device->held; });
    const size_t number = device->reportNumber++;
    if (device->unplugAt && *device->unplugAt == number) {
      device->unplugAt.reset();
      pullOut = true;
    }
    delayMs = device->reportDelayMs;
  }
  if (pullOut) {
    // Called after transferMutex is released: PlugLocked takes that mutex while holding mutex_,
    // and taking the two in the opposite order here could deadlock.
    Unplug(device->id);
    *error = ENODEV;
    return -1;
  }
  // Sleeps without a lock, so the test can unplug the device or change its settings meanwhile.
  if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  const std::shared_ptr<platform::simbus::SimulatedDevice>& firmware = device->config.interfaces[node->index].firmware;
  if (firmware == nullptr) {
    *error = EPIPE;
    return -1;
  }
  auto* mouse = dynamic_cast<sim::t402::T402Mouse*>(firmware.get());
  // A restart shows as a change in this count across the call, so the code need not know which
  // commands cause one.
  const int restartsBefore = mouse != nullptr ? mouse->RestartCount() : 0;
  const bool ok = set ? firmware->OnSetFeature(report, length) : firmware->OnGetFeature(report, length);
  if (!ok) {
    *error = EPIPE;
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(device->transferMutex);
    // Counts reports the firmware accepted, in both directions, including one that makes the mouse
    // restart.
    ++device->answered;
  }
  if (mouse != nullptr && mouse->RestartCount() != restartsBefore) {
    // The mouse has taken the command and restarts: it leaves the bus now and comes back later.
    int delay = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The test may have pulled the device out during the delay, and it must not be unplugged
      // twice.
      if (device->plugged) UnplugLocked(*device);
      delay = device->config.restartDelayMs;
    }
    {
      std::lock_guard<std::mutex> lock(device->transferMutex);
      // Raised after the unplug, so a test that sees the new count knows that the device has left
      // the bus.
      ++device->restarts;
    }
    // A negative delay means that the device stays away until the test replugs it; 0 makes it due
    // at once. mutex_ has been released by now, because the return thread takes it while holding
    // returns_->mutex.
    if (delay >= 0) {
      std::lock_guard<std::mutex> lock(returns_->mutex);
      returns_->due.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), device->id);
      returns_->cv.notify_all();
    }
  }
  // The command that caused the restart still succeeds for its sender; the next request on that
  // handle gets ENODEV.
  return static_cast<long>(length);
}

// ---------------------------------------------------------------------------------------------
// Input reports and faults

bool Testbed::SendInput(DeviceId id, size_t index, const std::vector<uint8_t>& report) {
  std::shared_ptr<Device> device = Find(id);
  // Held during the write, so that an unplug cannot close the pty in the middle of it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (device == nullptr || !device->plugged || index >= device->nodes.size()) return false;
  const int master = device->nodes[index]->master;
  // False if the node is full, since the pty does not block, and also if just part of the report
  // went in.
  return ::write(master, report.data(), report.size()) == static_cast<ssize_t>(report.size());
}

namespace {

// The pointer belongs to the configuration, so the caller must keep the device alive while using
// it. Null if no interface has such firmware, as with a keyboard.
sim::t402::T402Mouse* MouseOf(const UsbDevice& config) {
  for (const HidInterface& interface : config.interfaces) {
    if (auto* mouse = dynamic_cast<sim::t402::T402Mouse*>(interface.firmware.get())) return mouse;
  }
  return nullptr;
}

size_t MouseInterface(const UsbDevice& config) {
  for (size_t i = 0; i < config.interfaces.size(); ++i) {
    if (dynamic_cast<sim::t402::T402Mouse*>(config.interfaces[i].firmware.get()) != nullptr) return i;
  }
  // Also the answer when there is no mouse, so callers check MouseOf first.
  return 0;
}

// The mouse's button event: {0x42, 1 (profile) or 2 (stage), the new value, 0x00}, padded to the
// configuration interface's 8 bytes.
std::vector<uint8_t> ButtonReport(uint8_t kind, uint8_t value) { return {0x42, kind, value, 0x00, 0, 0, 0, 0}; }

}  // namespace

bool Testbed::PressProfileButton(DeviceId id) {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr || !IsPlugged(id)) return false;
  sim::t402::T402Mouse* mouse = MouseOf(device->config);
  if (mouse == nullptr) return false;
  // Pressed before the report is built, so that the report carries the new value. If SendInput
  // then fails, the result is false but the mouse has still changed.
  mouse->PressProfileButton();
  // Only the low four bits of the byte go into the report: 0x32 would be sent as 2.
  return SendInput(id, MouseInterface(device->config), ButtonReport(0x01, mouse->Byte(164) & 0x0F));
}

bool Testbed::PressDpiButton(DeviceId id) {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr || !IsPlugged(id)) return false;
  sim::t402::T402Mouse* mouse = MouseOf(device->config);
  if (mouse == nullptr) return false;
  mouse->PressDpiButton();
  // Unlike the profile, this value is sent as the whole byte.
  return SendInput(id, MouseInterface(device->config), ButtonReport(0x02, mouse->Byte(166)));
}

void Testbed::UnplugAtReport(DeviceId id, size_t n) {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return;
  std::lock_guard<std::mutex> lock(device->transferMutex);
  // Counts from the next report, so n = 0 hits that one. If 3 reports have been numbered (0 to 2),
  // n = 2 sets 5: reports 3 and 4 get through, and report 5 pulls the device and fails with
  // ENODEV.
  device->unplugAt = device->reportNumber + n;
}

void Testbed::HoldReports(DeviceId id, bool hold) {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(device->transferMutex);
    device->held = hold;
  }
  // Wakes all waiting reports; each checks `held` again, so the call does nothing when a hold
  // begins. Reports already past the wait are not stopped by a new hold.
  device->released.notify_all();
}

void Testbed::SetReportDelayMs(DeviceId id, int ms) {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return;
  std::lock_guard<std::mutex> lock(device->transferMutex);
  // Applies to reports that have not yet passed the wait in Transfer; one already sleeping keeps
  // its old delay. Zero or less means no delay.
  device->reportDelayMs = ms;
}

// Counts feature reports sent on handles of a removed node, over all unplugs of this device. Other
// late ioctls are refused without being counted, and an unknown id gives 0.
size_t Testbed::ReportsAfterRemoval(DeviceId id) const {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return 0;
  std::lock_guard<std::mutex> lock(device->transferMutex);
  return device->afterRemoval;
}

size_t Testbed::ReportsAnswered(DeviceId id) const {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return 0;
  std::lock_guard<std::mutex> lock(device->transferMutex);
  return device->answered;
}

// Counts restarts even if the device was already unplugged when the firmware reported one, and
// whether or not it is due to come back.
int Testbed::RestartsSeen(DeviceId id) const {
  std::shared_ptr<Device> device = Find(id);
  if (device == nullptr) return 0;
  std::lock_guard<std::mutex> lock(device->transferMutex);
  return device->restarts;
}

}  // namespace udevtest
