#include "platform/devicewatch.h"

#include <gtest/gtest.h>

namespace {

// Whether udev is there depends on the machine (containers often have none); either way starting
// and stopping the kernel monitor must return, and may be repeated.
TEST(KernelMonitor, StartsAndStopsWithOrWithoutUdev) {
  platform::devicewatch::StopKernelMonitor();  // not running: nothing to do
  for (int round = 0; round < 3; ++round) {
    const bool started = platform::devicewatch::StartKernelMonitor();
    EXPECT_EQ(platform::devicewatch::StartKernelMonitor(), started) << "a second start reports the same";
    platform::devicewatch::StopKernelMonitor();
    platform::devicewatch::StopKernelMonitor();
  }
}

}  // namespace
