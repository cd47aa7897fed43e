/*
 * Simulates a device whose memory can be transferred only while it is on the bus, with faults
 * chosen by counting transfers. ReadMemory and WriteMemory share Transfer, which asks the bus
 * whether the device is present and then lets TakeTransfer decide the outcome. Restart hands the
 * device to the return scheduler, which unplugs it and later calls Plug. mutex_ guards the memory
 * and counters and is released before calls into the bus or scheduler.
 */
#include "sim/common/sim_device.h"

#include <algorithm>

#include "sim/common/device_return.h"

namespace sim {

SimDevice::SimDevice(std::string model, uint16_t vendorId, uint16_t productId, std::vector<uint8_t> image)
    : model_(std::move(model)), vendorId_(vendorId), productId_(productId), memory_(std::move(image)) {}

SimDevice::~SimDevice() = default;

// The stand-in libraries reach these devices in-process; the devices take no feature reports.
bool SimDevice::OnSetFeature(const uint8_t*, size_t) { return false; }
bool SimDevice::OnGetFeature(uint8_t*, size_t) { return false; }

std::string SimDevice::Plug() {
  std::string path = Path();
  if (!path.empty()) return path;
  // shared_from_this requires that a shared_ptr already owns the device.
  path = platform::simbus::Plug(shared_from_this());
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  return path;
}

void SimDevice::Unplug() {
  // Comes first and applies even when the device is off the bus; otherwise a restart under way
  // would plug it in again later.
  CancelReturn(this);
  std::string path = Path();
  if (!path.empty()) platform::simbus::Unplug(path);
}

bool SimDevice::IsPlugged() const { return !Path().empty(); }

std::string SimDevice::Path() const {
  // The bus is the authority: the device may have been pulled out through it directly.
  for (const auto& plugged : platform::simbus::Devices()) {
    // Compares the object itself, so two devices with the same ids and model are told apart.
    if (plugged.device.get() == this) return plugged.path;
  }
  return {};
}

void SimDevice::Restart() {
  uint32_t ms;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++restarts_;
    // Copied out because ScheduleReturn calls Path and the bus, which must happen without mutex_.
    ms = restartMs_;
  }
  ScheduleReturn(shared_from_this(), ms);
}

void SimDevice::SetRestartDurationMs(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  restartMs_ = ms;
}

uint32_t SimDevice::RestartDurationMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restartMs_;
}

int SimDevice::RestartCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

size_t SimDevice::MemorySize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.size();
}

std::vector<uint8_t> SimDevice::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

bool SimDevice::SetMemory(const std::vector<uint8_t>& image) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image.size() != memory_.size()) return false;
  memory_ = image;
  return true;
}

// Direct access for tests and models: works while unplugged and does not count as a transfer.
uint8_t SimDevice::Byte(size_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return address < memory_.size() ? memory_[address] : 0;
}

void SimDevice::SetByte(size_t address, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address < memory_.size()) memory_[address] = value;
}

// The caller must hold mutex_. At most one fault applies to a transfer, in the order unplug,
// periodic, counted, so a transfer failed by an earlier kind does not use up failCount_.
bool SimDevice::TakeTransfer(bool* unplug) {
  const int n = transfers_++;
  bool fail = false;
  if (unplugAt_ == n) {
    // Disarmed at once, so the unplug happens a single time.
    unplugAt_ = -1;
    *unplug = true;
    fail = true;
  } else if (failEvery_ >= 2 && (n - failEveryFrom_) % failEvery_ == failEvery_ - 1) {
    // After FailEvery(3) with 5 transfers made, numbers 7 and 10 fail: (7 - 5) % 3 and (10 - 5) %
    // 3 are both 2.
    fail = true;
  } else if (failCount_ != 0) {
    // A negative count is left alone and so keeps failing transfers until it is replaced.
    if (failCount_ > 0) --failCount_;
    fail = true;
  }
  if (fail) ++failedTransfers_;
  return !fail;
}

bool SimDevice::Transfer(size_t address, uint8_t* out, const uint8_t* in, size_t length) {
  // An attempt on an absent device is not counted and uses up no injected fault.
  if (!IsPlugged()) return false;
  bool unplug = false;
  bool ok = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // TakeTransfer goes first, so an out-of-range transfer still counts. Comparing with the space
    // left avoids overflow in address + length: in 256 bytes, address 250 allows length 6 but not
    // 7.
    if (TakeTransfer(&unplug) && address <= memory_.size() && length <= memory_.size() - address) {
      const auto at = memory_.begin() + static_cast<std::ptrdiff_t>(address);
      if (out != nullptr) std::copy_n(at, length, out);
      if (in != nullptr) std::copy_n(in, length, at);
      ok = true;
    }
  }
  // Off the bus outside the device's lock: the bus tells its listeners at once.
  if (unplug) Unplug();
  return ok;
}

bool SimDevice::ReadMemory(size_t address, uint8_t* out, size_t length) {
  if (!out) return false;
  return Transfer(address, out, nullptr, length);
}

bool SimDevice::WriteMemory(size_t address, const uint8_t* data, size_t length) {
  if (!data) return false;
  return Transfer(address, nullptr, data, length);
}

int SimDevice::TransferCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transfers_;
}

int SimDevice::FailedTransferCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failedTransfers_;
}

void SimDevice::FailTransfers(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  failCount_ = count;
}

void SimDevice::FailEvery(int k) {
  std::lock_guard<std::mutex> lock(mutex_);
  failEvery_ = k >= 2 ? k : 0;
  // Restarts the period here, so the k-th transfer after this call is the first to fail.
  failEveryFrom_ = transfers_;
}

void SimDevice::StopFailing() {
  // Leaves a planned UnplugAtTransfer in place.
  std::lock_guard<std::mutex> lock(mutex_);
  failCount_ = 0;
  failEvery_ = 0;
}

void SimDevice::UnplugAtTransfer(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stored as an absolute number: with 5 transfers made, n = 0 gives 5, the next one. A negative n
  // cancels the plan.
  unplugAt_ = n >= 0 ? transfers_ + n : -1;
}

void SimDevice::ReportChange(ChangeKind kind, uint8_t profile, uint8_t stage) {
  // Zeros fill the report up to kInputReportLength.
  SendInputReport({kChangeReportId, kind, profile, stage, 0, 0, 0, 0});
}

}  // namespace sim
