// The simulated-device base: restarts timed on the platform clock, fault injection, transfers and
// the call log.

#include "sim/common/sim_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/devicewatch.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/common/standin_support.h"
#include "sim_test_fixture.h"

namespace {

using standin_test::SimTest;

// Tests the simulated device directly, without a mouse library in between. Devices start unplugged
// with 64 zero bytes of memory. Restart tests move the fixture's virtual clock and then either ask
// for due devices or leave the return to a background thread, while the transfer tests inject
// faults and check results, memory and counters. Each plug-in gives a new path, on which both the
// event order and the check for a moved device rely.
std::shared_ptr<sim::SimDevice> MakeDevice() {
  return std::make_shared<sim::SimDevice>("Test", 0x1234, 0x5678, std::vector<uint8_t>(64, 0));
}

// Collects device events in the order they are raised.
class EventLog {
 public:
  EventLog() {
    id_ = platform::devicewatch::Subscribe([this](const platform::devicewatch::Event& e) {
      // Events can come from the thread that returns devices, so the list is locked here and
      // copied out under the same lock.
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back((e.change == platform::devicewatch::Change::Arrived ? "+" : "-") + e.path);
    });
  }
  // The destructor body runs before the members are destroyed, so the subscription ends while the
  // mutex and the list still exist.
  ~EventLog() { platform::devicewatch::Unsubscribe(id_); }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  int id_;
  std::mutex mutex_;
  std::vector<std::string> events_;
};

using SimDeviceTest = SimTest;

TEST_F(SimDeviceTest, ARestartTakesTheDeviceAwayUntilThePlatformClockHasMovedOn) {
  auto device = MakeDevice();
  std::string before = device->Plug();
  // Created after the plug-in, so the log starts with the restart's own removal.
  EventLog log;
  device->SetRestartDurationMs(3000);
  device->Restart();
  EXPECT_FALSE(device->IsPlugged());
  EXPECT_TRUE(sim::ReturnPending(device.get()));
  EXPECT_EQ(device->RestartCount(), 1);

  // One millisecond short of the 3000, so asking for due devices must not bring it back yet; the
  // next step reaches the limit exactly.
  clock_.clock().Advance(2999);
  sim::ReturnDueDevices();
  EXPECT_FALSE(device->IsPlugged());
  clock_.clock().Advance(1);
  sim::ReturnDueDevices();
  ASSERT_TRUE(device->IsPlugged());
  std::string after = device->Path();
  EXPECT_NE(after, before);
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"-" + before, "+" + after}));
  EXPECT_FALSE(sim::ReturnPending(device.get()));
}

TEST_F(SimDeviceTest, ADeviceComesBackOnItsOwnWhenNobodyLooks) {
  auto device = MakeDevice();
  device->Plug();
  device->SetRestartDurationMs(500);
  device->Restart();
  // Makes the return due, but nothing here asks for it. The wait below uses real time, because the
  // virtual clock stands still.
  clock_.clock().Advance(500);
  // The library's own thread plugs it in; the bound only keeps a broken return from hanging.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!device->IsPlugged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(device->IsPlugged());
}

TEST_F(SimDeviceTest, PullingADeviceOutWhileItRestartsKeepsItOut) {
  auto device = MakeDevice();
  device->Plug();
  device->Restart();
  // The device is already off the bus, so this call's work is to cancel the pending return.
  // Otherwise the clock jump below would plug it in again.
  device->Unplug();
  EXPECT_FALSE(sim::ReturnPending(device.get()));
  clock_.clock().Advance(100000);
  sim::ReturnDueDevices();
  EXPECT_FALSE(device->IsPlugged());
}

TEST_F(SimDeviceTest, TransfersFailWhenUnpluggedFaultyOrOutOfRange) {
  auto device = MakeDevice();
  uint8_t bytes[4] = {1, 2, 3, 4};
  uint8_t out[4] = {};
  EXPECT_FALSE(device->WriteMemory(0, bytes, 4));  // not plugged
  device->Plug();
  // 60 + 4 = 64 just fits the memory; from 61 the last byte would be at 64, one past the end.
  EXPECT_TRUE(device->WriteMemory(60, bytes, 4));
  EXPECT_FALSE(device->WriteMemory(61, bytes, 4));  // past the end
  // A length of zero does not excuse a start address beyond the end.
  EXPECT_FALSE(device->ReadMemory(65, out, 0));

  // The fault ends by itself after two transfers, while the call without a number below lasts
  // until StopFailing.
  device->FailTransfers(2);
  EXPECT_FALSE(device->ReadMemory(60, out, 4));
  EXPECT_FALSE(device->WriteMemory(0, bytes, 4));
  EXPECT_TRUE(device->ReadMemory(60, out, 4));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(device->Byte(0), 0);  // the failed write changed nothing

  device->FailTransfers();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(device->ReadMemory(0, out, 1));
  device->StopFailing();
  EXPECT_TRUE(device->ReadMemory(0, out, 1));
  // Thirteen calls were made and twelve count, so failed transfers are included.
  EXPECT_EQ(device->TransferCount(), 12);
}

TEST_F(SimDeviceTest, EveryKthTransferFailsAndATransferCanPullTheDeviceOut) {
  auto device = MakeDevice();
  device->Plug();
  uint8_t out[1] = {};
  device->FailEvery(3);
  std::vector<bool> results;
  for (int i = 0; i < 7; ++i) results.push_back(device->ReadMemory(0, out, 1));
  // Counting starts at FailEvery, so the third and sixth of the seven reads fail.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, false, true}));
  device->StopFailing();
  EXPECT_TRUE(device->ReadMemory(0, out, 1));

  const uint8_t byte = 7;
  // The count is of transfers that still succeed: one read passes and the next transfer pulls the
  // device out.
  device->UnplugAtTransfer(1);
  EXPECT_TRUE(device->ReadMemory(0, out, 1));
  EXPECT_FALSE(device->WriteMemory(0, &byte, 1));  // pulled out while it ran: nothing written
  EXPECT_FALSE(device->IsPlugged());
  EXPECT_EQ(device->Byte(0), 0);
  // This read fails because the device is gone, and it does not enter the failure count checked
  // below.
  EXPECT_FALSE(device->ReadMemory(0, out, 1));
  device->Plug();
  EXPECT_TRUE(device->WriteMemory(0, &byte, 1));
  EXPECT_EQ(device->Byte(0), 7);
  EXPECT_EQ(device->FailedTransferCount(), 3);  // two of every third, and the pull
}

TEST_F(SimDeviceTest, FindDeviceMatchesIdsAndModelAndNoticesADeviceThatMoved) {
  auto device = MakeDevice();
  EXPECT_FALSE(sim::FindDevice(0x1234, 0x5678, "Test"));
  device->Plug();
  EXPECT_FALSE(sim::FindDevice(0x1234, 0x5678, "Other"));
  // 0x11234 has the same low 16 bits as 0x1234, so the ids must be compared in full and not cut to
  // 16 bits.
  EXPECT_FALSE(sim::FindDevice(0x1234 + 0x10000, 0x5678, "Test"));
  sim::DeviceLink link = sim::FindDevice(0x1234, 0x5678, "Test");
  ASSERT_TRUE(link);
  EXPECT_TRUE(sim::StillPlugged(link));
  device->Unplug();
  device->Plug();
  // It is the same device with the same ids, but a link belongs to one plug-in, so the caller has
  // to find the device again.
  EXPECT_FALSE(sim::StillPlugged(link));
}

TEST(CallLog, KeepsCallsPerLibraryInOrderAndWritesThemOut) {
  // This test has no fixture to empty the log, so it does that itself.
  sim::ClearCalls();
  const uint8_t bytes[3] = {1, 2, 3};
  int out = 0;
  sim::Logged("A", "First", {sim::CallArg::Int(-7), sim::CallArg::Out(&out), sim::CallArg::Bytes(bytes, 3)}, 0);
  sim::Logged("B", "Other", {}, 1);
  // A null pointer is logged as null, even when a length of 3 comes with it, so the bytes are not
  // read.
  sim::Logged("A", "Second", {sim::CallArg::Out(nullptr), sim::CallArg::Bytes(nullptr, 3)}, -1);
  std::vector<sim::Call> a = sim::Calls("A");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Text(), "First(-7, &, [3 bytes]) = 0");
  // The text gives only the length; the content is kept beside it.
  EXPECT_EQ(a[0].args[2].bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(a[1].Text(), "Second(null, null) = -1");
  EXPECT_EQ(sim::CallNames("B"), (std::vector<std::string>{"Other"}));
  sim::ClearCalls("A");
  EXPECT_TRUE(sim::Calls("A").empty());
  EXPECT_EQ(sim::Calls("B").size(), 1u);
}

}  // namespace
