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
  path = platform::simbus::Plug(shared_from_this());
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  return path;
}

void SimDevice::Unplug() {
  CancelReturn(this);
  std::string path = Path();
  if (!path.empty()) platform::simbus::Unplug(path);
}

bool SimDevice::IsPlugged() const { return !Path().empty(); }

std::string SimDevice::Path() const {
  // The bus is the authority: the device may have been pulled out through it directly.
  for (const auto& plugged : platform::simbus::Devices()) {
    if (plugged.device.get() == this) return plugged.path;
  }
  return {};
}

void SimDevice::Restart() {
  uint32_t ms;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++restarts_;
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

uint8_t SimDevice::Byte(size_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return address < memory_.size() ? memory_[address] : 0;
}

void SimDevice::SetByte(size_t address, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address < memory_.size()) memory_[address] = value;
}

bool SimDevice::TakeTransfer() {
  ++transfers_;
  if (failCount_ == 0) return true;
  if (failCount_ > 0) --failCount_;
  return false;
}

bool SimDevice::ReadMemory(size_t address, uint8_t* out, size_t length) {
  if (!out || !IsPlugged()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!TakeTransfer()) return false;
  if (address > memory_.size() || length > memory_.size() - address) return false;
  std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(address), length, out);
  return true;
}

bool SimDevice::WriteMemory(size_t address, const uint8_t* data, size_t length) {
  if (!data || !IsPlugged()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!TakeTransfer()) return false;
  if (address > memory_.size() || length > memory_.size() - address) return false;
  std::copy_n(data, length, memory_.begin() + static_cast<std::ptrdiff_t>(address));
  return true;
}

int SimDevice::TransferCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transfers_;
}

void SimDevice::FailTransfers(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  failCount_ = count;
}

void SimDevice::StopFailing() {
  std::lock_guard<std::mutex> lock(mutex_);
  failCount_ = 0;
}

void SimDevice::ReportChange(ChangeKind kind, uint8_t profile, uint8_t stage) {
  SendInputReport({kChangeReportId, kind, profile, stage, 0, 0, 0, 0});
}

}  // namespace sim
