/*
 * Looks up simulated devices on the bus, tells whether a found one is still plugged, and passes a
 * device's input reports to a handler from a background thread. A mutex guards the watcher's path,
 * handle and thread, while the reading loop keeps its own references to the handle and the running
 * flag. Stopping cancels the handle first, because the loop ends only when a read returns
 * something other than Ok.
 */
#include "sim/common/standin_support.h"

#include <atomic>
#include <vector>

#include "platform/simbus.h"
#include "platform/thread.h"
#include "sim/common/device_return.h"

namespace sim {

DeviceLink FindDevice(int vendorId, int productId, const std::string& model) {
  if (vendorId < 0 || vendorId > 0xFFFF || productId < 0 || productId > 0xFFFF) return {};
  ReturnDueDevices();
  for (const auto& plugged : platform::simbus::Devices()) {
    const auto& d = plugged.device;
    if (d->VendorId() != vendorId || d->ProductId() != productId || d->Model() != model) continue;
    auto device = std::dynamic_pointer_cast<SimDevice>(d);
    if (device) return {plugged.path, std::move(device)};
  }
  return {};
}

bool StillPlugged(const DeviceLink& link) {
  if (!link.device) return false;
  for (const auto& plugged : platform::simbus::Devices()) {
    // The first entry at this path decides: a different device object there counts as unplugged.
    if (plugged.path == link.path) return plugged.device.get() == link.device.get();
  }
  return false;
}

ChangeWatcher::ChangeWatcher(Handler handler) : handler_(std::move(handler)) {}

ChangeWatcher::~ChangeWatcher() { Stop(); }

bool ChangeWatcher::Watch(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A thread whose loop has ended stays joinable until it is joined, so the flag tells a live
  // watch from a finished one.
  if (thread_.joinable() && *running_ && path_ == path) return true;
  StopLocked();
  std::shared_ptr<platform::hid::Device> handle = platform::hid::Open(path);
  if (!handle) return false;
  handle_ = handle;
  path_ = path;
  // Each thread gets a flag of its own, so an earlier loop that ends late clears its old flag and
  // cannot mark the new watch as finished.
  auto running = std::make_shared<std::atomic<bool>>(true);
  running_ = running;
  thread_ = platform::StartThread([this, handle, running] {
    std::vector<uint8_t> report(static_cast<size_t>(SimDevice::kInputReportLength));
    for (;;) {
      size_t received = 0;
      auto status = handle->ReadInput(report.data(), report.size(), &received, -1);
      if (status != platform::hid::Status::Ok) break;  // cancelled, or the device is gone
      handler_(report.data(), received);
    }
    *running = false;
  });
  return true;
}

void ChangeWatcher::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked();
}

std::string ChangeWatcher::WatchedPath() {
  std::lock_guard<std::mutex> lock(mutex_);
  return thread_.joinable() && *running_ ? path_ : std::string();
}

void ChangeWatcher::StopLocked() {
  if (handle_) handle_->Cancel();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // asked from the handler: the loop ends after it returns
    } else {
      thread_.join();
    }
  }
  handle_.reset();
  path_.clear();
}

}  // namespace sim
