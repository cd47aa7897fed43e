#pragma once
// Test support: every test starts with an empty simulated bus, no device waiting to come back, empty
// call logs and a virtual clock.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"

namespace standin_test {

inline constexpr int kVid = productline::kMakerVendorId;
inline constexpr int kR8xPid = productline::kR8xProductId;  // the R8X's and the R8X_Driver's
// What a stand-in's whole read returns when the mouse's stored settings are damaged.
inline constexpr int kDamaged = static_cast<int>(0x8000FFFFu);

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    sim::ClearCalls();
  }
  void TearDown() override {
    sim::CancelReturns();
    platform::simbus::UnplugAll();
  }
  platform::ScopedVirtualClock clock_;
};

}  // namespace standin_test
