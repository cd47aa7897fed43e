#pragma once
// Test support: every test starts with an empty simulated bus, no device waiting to come back, empty
// call logs and a virtual clock.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/simbus.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"

namespace standin_test {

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
