#pragma once
// Base of the simulated devices behind the stand-in device libraries: a device on the simulated HID
// bus with a configuration memory, buttons that report changes as input reports, a restart that
// takes it off the bus for a while, and fault injection.
//
// The stand-in libraries reach their device in-process: they find it on the bus by its ids and
// model name and move bytes with ReadMemory and WriteMemory, which fail like a USB transfer would
// when the device is gone or a fault is injected. The device answers no HID feature reports.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/simbus.h"

namespace sim {

class SimDevice : public platform::simbus::SimulatedDevice, public std::enable_shared_from_this<SimDevice> {
 public:
  // Input report sent when a button of the device changed its state: report id, change kind, then
  // the two values the kind gives (profile and CPI stage as the device now holds them).
  static constexpr uint8_t kChangeReportId = 0x04;
  static constexpr int kInputReportLength = 8;
  enum ChangeKind : uint8_t { kProfileChanged = 1, kStageChanged = 2 };

  SimDevice(std::string model, uint16_t vendorId, uint16_t productId, std::vector<uint8_t> image);
  ~SimDevice() override;

  // platform::simbus::SimulatedDevice
  uint16_t VendorId() const override { return vendorId_; }
  uint16_t ProductId() const override { return productId_; }
  int FeatureReportLength() const override { return 0; }
  int InputReportLength() const override { return kInputReportLength; }
  std::string Model() const override { return model_; }
  bool OnSetFeature(const uint8_t* report, size_t length) override;
  bool OnGetFeature(uint8_t* report, size_t length) override;

  // Bus. Plug returns the bus path ("sim:N"); plugging a plugged device changes nothing.
  std::string Plug();
  void Unplug();
  bool IsPlugged() const;
  // The path of the device on the bus, or "" while it is not plugged.
  std::string Path() const;

  // Restart, as after a write that makes the device restart: off the bus now, back once the
  // platform clock has moved on by RestartDurationMs (see sim/common/device_return.h).
  void Restart();
  void SetRestartDurationMs(uint32_t ms);
  uint32_t RestartDurationMs() const;
  int RestartCount() const;

  // Whole configuration memory.
  size_t MemorySize() const;
  std::vector<uint8_t> Memory() const;
  // Replaces the memory; false (nothing changed) when the size differs.
  bool SetMemory(const std::vector<uint8_t>& image);
  uint8_t Byte(size_t address) const;  // 0 past the end
  void SetByte(size_t address, uint8_t value);

  // Transfers as a device library makes them. Fail (false, nothing copied or changed) while the
  // device is not plugged, while a fault is injected, or when the range leaves the memory.
  bool ReadMemory(size_t address, uint8_t* out, size_t length);
  bool WriteMemory(size_t address, const uint8_t* data, size_t length);
  // Transfers made so far, failed ones included, and those of them that an injected fault failed.
  int TransferCount() const;
  int FailedTransferCount() const;

  // Fault injection: the next `count` transfers fail (a negative count: every transfer until
  // StopFailing).
  void FailTransfers(int count = -1);
  // Every k-th transfer from now fails (the k-th, the 2k-th, ...), until StopFailing; k < 2 stops.
  void FailEvery(int k);
  void StopFailing();
  // Transfer number `n` from now (the next one is 0) pulls the device off the bus while it runs:
  // it fails, and so does everything after it until the device is plugged in again.
  void UnplugAtTransfer(int n);
  // Breaks the checksum of the stored configuration, so that the next full read by the device
  // library reports damaged data. Models without a checksum do nothing.
  virtual void CorruptStoredConfiguration() {}

 protected:
  // Runs `change` on the memory under the device's lock.
  template <typename F>
  void ChangeMemory(F change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(memory_);
  }
  // Sends a change report to every open input handle.
  void ReportChange(ChangeKind kind, uint8_t profile, uint8_t stage);

 private:
  // Counts a transfer; false when it is to fail. Sets `unplug` when the transfer pulls the device out.
  bool TakeTransfer(bool* unplug);
  bool Transfer(size_t address, uint8_t* out, const uint8_t* in, size_t length);

  const std::string model_;
  const uint16_t vendorId_;
  const uint16_t productId_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  std::string path_;
  int failCount_ = 0;
  int failEvery_ = 0;
  int failEveryFrom_ = 0;
  int unplugAt_ = -1;
  int transfers_ = 0;
  int failedTransfers_ = 0;
  uint32_t restartMs_ = 2000;
  int restarts_ = 0;
};

}  // namespace sim
