#include "sim/common/device_return.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "sim/common/sim_device.h"

namespace sim {
namespace {

struct PendingReturn {
  std::shared_ptr<SimDevice> device;
  uint64_t dueMs;
};

// Keeps the devices that are away and a thread that brings them back when nobody else asks.
class Returner {
 public:
  ~Returner() {
    platform::simbus::SetReturnListener(nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      pending_.clear();
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Schedule(std::shared_ptr<SimDevice> device, uint32_t awayMs) {
    std::string path = device->Path();
    if (!path.empty()) platform::simbus::Unplug(path);
    uint64_t due = platform::TickMs() + awayMs;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bool found = false;
      for (auto& p : pending_) {
        if (p.device == device) {
          p.dueMs = due;
          found = true;
        }
      }
      if (!found) pending_.push_back({device, due});
      kicked_ = true;
    }
    Start();
    cv_.notify_all();
  }

  void ReturnDue() {
    // Held while due devices are taken and plugged, so that a caller that finds a device due
    // also finds it on the bus when this returns. Recursive: plugging raises the arrival event,
    // whose listeners may look for devices again on this thread.
    std::lock_guard<std::recursive_mutex> plugging(plugMutex_);
    std::vector<std::shared_ptr<SimDevice>> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      uint64_t now = platform::TickMs();
      for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueMs <= now) {
          due.push_back(std::move(it->device));
          it = pending_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& device : due) device->Plug();
  }

  bool Pending(const SimDevice* device) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& p : pending_) {
      if (p.device.get() == device) return true;
    }
    return false;
  }

  void Cancel(const SimDevice* device) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (!device || it->device.get() == device) {
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable() || stop_) return;
    // A device that restarts by the bus's own return wakes the thread.
    platform::simbus::SetReturnListener([this] { Kick(); });
    thread_ = platform::StartThread([this] { Run(); });
  }

  void Kick() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kicked_ = true;
    }
    cv_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      lock.unlock();
      ReturnDue();
      // Devices that restart themselves (the T402 family's firmware) wait on the bus, which brings
      // them back whenever it is looked at.
      if (platform::simbus::PendingReturns() > 0) platform::simbus::Devices();
      bool busy = platform::simbus::PendingReturns() > 0;
      lock.lock();
      busy = busy || !pending_.empty();
      if (busy) {
        // Real time, not the platform clock: this thread only looks at the clock and must not
        // move a virtual one.
        cv_.wait_for(lock, std::chrono::milliseconds(2));
      } else {
        // Nothing is away: sleep until a device leaves (Schedule, or the bus's listener).
        cv_.wait(lock, [this] { return stop_ || kicked_; });
      }
      kicked_ = false;
    }
  }

  std::mutex mutex_;
  std::recursive_mutex plugMutex_;
  std::condition_variable cv_;
  std::vector<PendingReturn> pending_;
  std::thread thread_;
  bool stop_ = false;
  bool kicked_ = false;  // something may have become due since the thread last looked
};

Returner& TheReturner() {
  static Returner returner;
  return returner;
}

}  // namespace

void ScheduleReturn(std::shared_ptr<SimDevice> device, uint32_t awayMs) {
  if (device) TheReturner().Schedule(std::move(device), awayMs);
}

void ReturnDueDevices() { TheReturner().ReturnDue(); }

bool ReturnPending(const SimDevice* device) { return TheReturner().Pending(device); }

void CancelReturn(const SimDevice* device) {
  if (device) TheReturner().Cancel(device);
}

void CancelReturns() { TheReturner().Cancel(nullptr); }

void KeepDevicesReturning() { TheReturner().Start(); }

}  // namespace sim
