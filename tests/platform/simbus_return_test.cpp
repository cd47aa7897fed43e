// Simulated devices that leave the bus for a while, as a restarting mouse does.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/devicewatch.h"
#include "platform/hid.h"
#include "platform/simbus.h"

namespace {

// Accepts every feature report and stores nothing, since the test needs only the device's
// identity; Find looks it up by the Model string.
class Quiet : public platform::simbus::SimulatedDevice {
 public:
  uint16_t VendorId() const override { return 1; }
  uint16_t ProductId() const override { return 2; }
  int FeatureReportLength() const override { return 8; }
  int InputReportLength() const override { return 8; }
  std::string Model() const override { return "Quiet"; }
  bool OnSetFeature(const uint8_t*, size_t) override { return true; }
  bool OnGetFeature(uint8_t*, size_t) override { return true; }
};

TEST(SimBusReturn, DeviceComesBackAtANewPathWhenTheClockPassesItsTime) {
  platform::ScopedVirtualClock clock(1000);
  std::vector<platform::devicewatch::Event> events;
  // Subscribed before Plug, so events[0] is the first arrival and the unplug and the return follow
  // as 1 and 2.
  int id = platform::devicewatch::Subscribe([&](const auto& e) { events.push_back(e); });
  auto device = std::make_shared<Quiet>();
  std::string first = platform::simbus::Plug(device);
  EXPECT_EQ(device->BusPath(), first);
  // The return time is a point on the clock, not a delay: from 1000, advancing 499 gives 1499 and
  // the device is still away; one more gives 1500 and it is back.
  ASSERT_TRUE(platform::simbus::UnplugUntil(first, 1500));
  EXPECT_TRUE(device->BusPath().empty());
  EXPECT_EQ(platform::simbus::Open(first), nullptr);
  clock.clock().Advance(499);
  EXPECT_EQ(platform::simbus::Find("Quiet"), nullptr);
  clock.clock().Advance(1);
  EXPECT_EQ(platform::simbus::Find("Quiet"), device);
  std::string second = device->BusPath();
  EXPECT_NE(second, first);
  EXPECT_NE(platform::hid::Open(second), nullptr);
  // Ends the subscription before the tear-down below, which would otherwise add events to the
  // three counted here.
  platform::devicewatch::Unsubscribe(id);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].change, platform::devicewatch::Change::Removed);
  EXPECT_EQ(events[2].change, platform::devicewatch::Change::Arrived);
  EXPECT_EQ(events[2].path, second);

  // Tear-down forgets devices that are waiting to come back.
  ASSERT_TRUE(platform::simbus::UnplugUntil(second, 5000));
  platform::simbus::UnplugAll();
  // Moves the clock from 1500 to 11500, well past the 5000 at which the device was due.
  clock.clock().Advance(10000);
  EXPECT_EQ(platform::simbus::Find("Quiet"), nullptr);
}

}  // namespace
