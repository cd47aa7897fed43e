#pragma once
// What the stand-in device libraries share: finding their device on the simulated bus, and a
// thread that watches the device's change reports.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hid.h"
#include "sim/common/sim_device.h"

namespace sim {

// The range check the stand-in libraries apply to their arguments: lo <= v <= hi.
inline bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Where a stand-in library found its device.
struct DeviceLink {
  std::string path;
  std::shared_ptr<SimDevice> device;
  explicit operator bool() const { return device != nullptr; }
};

// The first plugged device with these ids and this model name, or an empty link. Devices whose
// time away is over are brought back first (sim/common/device_return.h). Ids outside 0 to 0xFFFF
// match nothing.
DeviceLink FindDevice(int vendorId, int productId, const std::string& model);

// Whether the device of `link` is still plugged at the same path. A device that went away and came
// back sits at a new path: the library has to open it again, as with a real handle.
bool StillPlugged(const DeviceLink& link);

// Reads the input reports of one device on a thread of its own and hands each to a handler, on
// that thread. The handler must not call Watch or Stop of its own watcher.
class ChangeWatcher {
 public:
  using Handler = std::function<void(const uint8_t* report, size_t length)>;

  explicit ChangeWatcher(Handler handler);
  ~ChangeWatcher();
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;

  // Watches the device at `path`; keeps watching when it already does, else stops watching the
  // one before. False when the device cannot be opened.
  bool Watch(const std::string& path);
  // Stops the thread and waits for it.
  void Stop();
  // The path being watched while the thread runs, else "".
  std::string WatchedPath();

 private:
  void StopLocked();

  Handler handler_;
  std::mutex mutex_;
  std::string path_;
  std::shared_ptr<platform::hid::Device> handle_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace sim
