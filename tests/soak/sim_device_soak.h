/*
 * Adapts a shared `sim::SimDevice` to the soak's `SoakDevice` interface by forwarding calls,
 * except that plugging first waits out a pending return.
 */
#pragma once
// A device behind a stand-in library (K27, R8X, R8X_Driver) in the soak: its faults are memory
// transfers that fail.

#include <memory>

#include "platform/clock.h"
#include "sim/common/device_return.h"
#include "sim/common/sim_device.h"
#include "soak.h"

namespace soak {

class StandInDevice : public SoakDevice {
 public:
  explicit StandInDevice(std::shared_ptr<sim::SimDevice> device) : device_(std::move(device)) {}
  void Plug() override {
    // A device that came back during the wait is already plugged, so a second plug is skipped.
    if (!AwaitReturn()) device_->Plug();
  }
  // True only if it waited and the device is now plugged; `Settle` then goes round again to handle
  // the arrival.
  bool AwaitReturn() override {
    bool waited = false;
    // Gives up after 600 sleeps of 100 ms, about a minute.
    for (int step = 0; sim::ReturnPending(device_.get()) && step < 600; ++step) {
      platform::SleepMs(100);
      sim::ReturnDueDevices();
      waited = true;
    }
    return waited && device_->IsPlugged();
  }
  void Unplug() override { device_->Unplug(); }
  bool Plugged() const override { return device_->IsPlugged(); }
  void FailEvery(int k) override { device_->FailEvery(k); }
  void UnplugAtTransfer(int n) override { device_->UnplugAtTransfer(n); }
  Memory Snapshot() const override { return device_->Memory(); }
  int FailedTransfers() override { return device_->FailedTransferCount(); }
  sim::SimDevice& Device() { return *device_; }

 private:
  std::shared_ptr<sim::SimDevice> device_;
};

}  // namespace soak
