/*
 * Keeps the plugged devices in a map by bus number and gives each open handle its own queue, into
 * which a device's reports are copied. Unplugging erases the slot, then marks and wakes the
 * queues. Nothing here runs a timer: devices due back are plugged in when Devices, Find, Enumerate
 * or Open is called. Locks nest in the order Queues::mutex, HandleQueue::mutex, g_busMutex, so a
 * queue must not be locked while the bus is. Device events and the return listener run after these
 * locks are released, so they may call back into the bus.
 */
#include "platform/simbus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>

#include "platform/clock.h"
#include "platform/devicewatch.h"

namespace platform::simbus {

// One input queue per open handle, so that every handle sees every report.
struct HandleQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::vector<uint8_t>> reports;
  // Stays set, so after one Cancel each later read on the handle also ends as cancelled.
  bool cancelled = false;
  // Also final: a device that comes back gets a new number, and its old handles stay closed.
  bool gone = false;
};

struct SimulatedDevice::Queues {
  std::mutex mutex;
  // Weak, so a closed handle's queue dies with the handle and the device merely finds an expired
  // entry.
  std::vector<std::weak_ptr<HandleQueue>> handles;
};

std::shared_ptr<SimulatedDevice::Queues> SimulatedDevice::queues() {
  std::lock_guard<std::mutex> lock(queuesMutex_);
  if (!queues_) queues_ = std::make_shared<Queues>();
  return queues_;
}

void SimulatedDevice::SendInputReport(const std::vector<uint8_t>& report) {
  auto q = queues();
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto& weak : q->handles) {
    // The strong reference keeps the queue alive while the report is added, even if its handle is
    // closed meanwhile. With no handle open the report is dropped.
    if (auto h = weak.lock()) {
      std::lock_guard<std::mutex> hl(h->mutex);
      h->reports.push_back(report);
      h->cv.notify_all();
    }
  }
}

std::string SimulatedDevice::BusPath() const {
  std::lock_guard<std::mutex> lock(pathMutex_);
  return busPath_;
}

void SimulatedDevice::SetBusPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(pathMutex_);
  busPath_ = path;
}

namespace {

struct Slot {
  std::shared_ptr<SimulatedDevice> device;
  bool plugged = true;
};

std::mutex g_busMutex;
std::map<int, Slot> g_slots;  // by bus number; unplugged slots are erased
// Only ever counts up, so a stale path cannot reach a device plugged in later.
int g_nextNumber = 0;

struct PendingReturn {
  std::shared_ptr<SimulatedDevice> device;
  uint64_t returnTickMs;
};
std::vector<PendingReturn> g_pending;  // guarded by g_busMutex

std::mutex g_listenerMutex;
std::function<void()> g_returnListener;  // guarded by g_listenerMutex

std::string PathOf(int number) { return "sim:" + std::to_string(number); }

// Gives -1, which is no slot's number, for anything but "sim:" and digits: "sim:12" gives 12,
// "sim:" and "sim:1x" give -1. The limit is tested before multiplying, so the largest result is
// 1000000009, which fits a 32-bit int.
int NumberOf(const std::string& path) {
  if (path.rfind("sim:", 0) != 0 || path.size() == 4) return -1;
  int n = 0;
  for (size_t i = 4; i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (path[i] - '0');
  }
  return n;
}

hid::DeviceInfo InfoOf(int number, const SimulatedDevice& d) {
  hid::DeviceInfo info;
  info.path = PathOf(number);
  info.vendorId = d.VendorId();
  info.productId = d.ProductId();
  info.featureReportLength = d.FeatureReportLength();
  info.inputReportLength = d.InputReportLength();
  return info;
}

// Takes g_busMutex itself, so it must not be called with that lock held. ReadInput calls it while
// holding a queue's mutex, which sets the lock order.
bool IsPlugged(int number, const SimulatedDevice* device) {
  std::lock_guard<std::mutex> lock(g_busMutex);
  auto it = g_slots.find(number);
  return it != g_slots.end() && it->second.device.get() == device;
}

class SimHandle : public hid::Device {
 public:
  // info_ is filled from device_, not from the moved-from parameter, and relies on device_ being
  // declared first.
  SimHandle(int number, std::shared_ptr<SimulatedDevice> device)
      : number_(number),
        device_(std::move(device)),
        info_(InfoOf(number, *device_)),
        queue_(std::make_shared<HandleQueue>()) {
    auto q = device_->queues();
    std::lock_guard<std::mutex> lock(q->mutex);
    // Entries of closed handles are cleared out on each open, so the list does not grow with every
    // open and close.
    q->handles.erase(std::remove_if(q->handles.begin(), q->handles.end(),
                                    [](const std::weak_ptr<HandleQueue>& w) { return w.expired(); }),
                     q->handles.end());
    q->handles.push_back(queue_);
  }

  const hid::DeviceInfo& Info() const override { return info_; }

  hid::Status SetFeature(const uint8_t* report, size_t length) override {
    // The bus lock is already released when the device's code runs, so a device can unplug itself
    // or send reports while answering.
    if (!IsPlugged(number_, device_.get())) return hid::Status::Closed;
    return device_->OnSetFeature(report, length) ? hid::Status::Ok : hid::Status::Failed;
  }

  hid::Status GetFeature(uint8_t* report, size_t length) override {
    if (!IsPlugged(number_, device_.get())) return hid::Status::Closed;
    return device_->OnGetFeature(report, length) ? hid::Status::Ok : hid::Status::Failed;
  }

  hid::Status ReadInput(uint8_t* report, size_t length, size_t* received, int timeoutMs) override {
    if (received) *received = 0;
    std::unique_lock<std::mutex> lock(queue_->mutex);
    // A report, a cancel and an unplug each signal this queue, so a reader sleeps until one of them
    // comes. An unplug that happened before this handle's queue was registered with the device is
    // seen through the bus.
    auto ready = [this] {
      return queue_->cancelled || !queue_->reports.empty() || queue_->gone || !IsPlugged(number_, device_.get());
    };
    // A negative timeout waits without limit; zero tests the condition once and returns.
    if (timeoutMs < 0) {
      queue_->cv.wait(lock, ready);
    } else if (!queue_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
      return hid::Status::TimedOut;
    }
    // The order matters: a cancel wins over waiting reports, while waiting reports win over an
    // unplug, so whatever the device sent before it left can still be read.
    if (queue_->cancelled) return hid::Status::Cancelled;
    if (queue_->reports.empty()) return hid::Status::Closed;
    std::vector<uint8_t> r = std::move(queue_->reports.front());
    queue_->reports.pop_front();
    // A report longer than the buffer is cut and its rest is lost, as the whole report has left
    // the queue: 64 bytes read into 8 give 8.
    size_t n = std::min(length, r.size());
    std::copy(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n), report);
    if (received) *received = n;
    return hid::Status::Ok;
  }

  void Cancel() override {
    // Setting the flag under the queue's mutex keeps it from falling between a reader's test and
    // its sleep, where the wake-up would be missed.
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->cancelled = true;
    queue_->cv.notify_all();
  }

 private:
  int number_;
  std::shared_ptr<SimulatedDevice> device_;
  hid::DeviceInfo info_;
  std::shared_ptr<HandleQueue> queue_;
};

}  // namespace

namespace {

// Plugs `device` in; the caller holds g_busMutex and raises the arrival event after releasing it.
std::string PlugLocked(std::shared_ptr<SimulatedDevice> device) {
  int number = g_nextNumber++;
  std::string path = PathOf(number);
  device->SetBusPath(path);
  g_slots[number] = Slot{std::move(device), true};
  return path;
}

// Plugs in the devices whose return time has come.
void ProcessReturns() {
  std::vector<std::string> arrived;
  {
    std::lock_guard<std::mutex> lock(g_busMutex);
    if (g_pending.empty()) return;
    uint64_t now = platform::TickMs();
    for (auto it = g_pending.begin(); it != g_pending.end();) {
      if (now >= it->returnTickMs) {
        arrived.push_back(PlugLocked(std::move(it->device)));
        it = g_pending.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Raised only now because g_busMutex is not recursive, and a watcher that enumerates or opens
  // the new path would need it.
  for (const auto& path : arrived) devicewatch::Raise({devicewatch::Change::Arrived, path});
}

bool UnplugImpl(const std::string& path, bool comesBack, uint64_t returnTickMs) {
  std::shared_ptr<SimulatedDevice> device;
  {
    std::lock_guard<std::mutex> lock(g_busMutex);
    auto it = g_slots.find(NumberOf(path));
    if (it == g_slots.end()) return false;
    // Takes over the slot's reference, so the device outlives the erased slot until its readers
    // are woken.
    device = std::move(it->second.device);
    g_slots.erase(it);
    device->SetBusPath(std::string());
    // Queued under the same lock that removed the slot, so no other thread sees the device neither
    // plugged nor pending. A return time already past does not plug it in here; the next look at
    // the bus does.
    if (comesBack) g_pending.push_back({device, returnTickMs});
  }
  // Wake readers blocked on the device's handles; they see it is gone.
  auto q = device->queues();
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    for (auto& weak : q->handles) {
      if (auto h = weak.lock()) {
        std::lock_guard<std::mutex> hl(h->mutex);
        h->gone = true;
        h->cv.notify_all();
      }
    }
  }
  devicewatch::Raise({devicewatch::Change::Removed, path});
  if (comesBack) {
    std::function<void()> listener;
    {
      std::lock_guard<std::mutex> lock(g_listenerMutex);
      // Copied so that the call is made without the lock, which lets a listener replace or remove
      // itself.
      listener = g_returnListener;
    }
    if (listener) listener();
  }
  return true;
}

}  // namespace

std::string Plug(std::shared_ptr<SimulatedDevice> device) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_busMutex);
    path = PlugLocked(std::move(device));
  }
  devicewatch::Raise({devicewatch::Change::Arrived, path});
  return path;
}

bool Unplug(const std::string& path) { return UnplugImpl(path, false, 0); }

bool UnplugUntil(const std::string& path, uint64_t returnTickMs) { return UnplugImpl(path, true, returnTickMs); }

void SetReturnListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(g_listenerMutex);
  g_returnListener = std::move(listener);
}

void UnplugAll() {
  {
    std::lock_guard<std::mutex> lock(g_busMutex);
    // Must come first: Devices plugs in whatever is due, and an entry left waiting would return
    // after the tear-down. The loop then walks a copied list, so unplugging does not disturb it.
    g_pending.clear();
  }
  for (const auto& d : Devices()) Unplug(d.path);
}

size_t PendingReturns() {
  std::lock_guard<std::mutex> lock(g_busMutex);
  return g_pending.size();
}

std::vector<PluggedDevice> Devices() {
  ProcessReturns();
  std::lock_guard<std::mutex> lock(g_busMutex);
  std::vector<PluggedDevice> out;
  // The map is sorted by number and numbers only grow, which gives plug order; a returned device
  // moves to the end.
  for (const auto& [number, slot] : g_slots) out.push_back({PathOf(number), slot.device});
  return out;
}

std::shared_ptr<SimulatedDevice> Find(const std::string& model) {
  ProcessReturns();
  std::lock_guard<std::mutex> lock(g_busMutex);
  for (const auto& [number, slot] : g_slots) {
    // Model() runs under g_busMutex, so a device's implementation must not call into the bus.
    if (slot.device->Model() == model) return slot.device;
  }
  return nullptr;
}

std::vector<hid::DeviceInfo> Enumerate() {
  ProcessReturns();
  std::lock_guard<std::mutex> lock(g_busMutex);
  std::vector<hid::DeviceInfo> out;
  for (const auto& [number, slot] : g_slots) out.push_back(InfoOf(number, *slot.device));
  return out;
}

std::unique_ptr<hid::Device> Open(const std::string& path) {
  // Before the lookup, so that a device due by now can be opened.
  ProcessReturns();
  std::shared_ptr<SimulatedDevice> device;
  int number = NumberOf(path);
  {
    std::lock_guard<std::mutex> lock(g_busMutex);
    auto it = g_slots.find(number);
    if (it == g_slots.end()) return nullptr;
    device = it->second.device;
  }
  // Built outside the bus lock because the constructor locks the device's queues. If the device is
  // pulled in between, a handle is still returned, and its feature calls report Closed.
  return std::make_unique<SimHandle>(number, std::move(device));
}

}  // namespace platform::simbus
