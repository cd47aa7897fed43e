#include "platform/simbus.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/devicewatch.h"
#include "platform/hid.h"

namespace {

using platform::hid::Status;

// A device that echoes the last feature report it was sent.
class EchoDevice : public platform::simbus::SimulatedDevice {
 public:
  uint16_t VendorId() const override { return 0x1234; }
  uint16_t ProductId() const override { return 0x5678; }
  int FeatureReportLength() const override { return 8; }
  int InputReportLength() const override { return 4; }
  std::string Model() const override { return "Echo"; }
  bool OnSetFeature(const uint8_t* report, size_t length) override {
    if (failNext) {
      failNext = false;
      return false;
    }
    last.assign(report, report + length);
    return true;
  }
  bool OnGetFeature(uint8_t* report, size_t length) override {
    for (size_t i = 0; i < length && i < last.size(); ++i) report[i] = last[i];
    return true;
  }
  std::vector<uint8_t> last;
  bool failNext = false;
};

class SimBusTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::simbus::UnplugAll(); }
};

TEST_F(SimBusTest, PluggedDeviceIsEnumeratedAndAnswersFeatureReports) {
  auto dev = std::make_shared<EchoDevice>();
  std::string path = platform::simbus::Plug(dev);
  auto list = platform::hid::Enumerate();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].path, path);
  EXPECT_EQ(list[0].vendorId, 0x1234);
  EXPECT_EQ(list[0].featureReportLength, 8);

  auto handle = platform::hid::Open(path);
  ASSERT_NE(handle, nullptr);
  uint8_t out[8] = {0x40, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(handle->SetFeature(out, 8), Status::Ok);
  uint8_t in[8] = {0x41};
  EXPECT_EQ(handle->GetFeature(in, 8), Status::Ok);
  EXPECT_EQ(in[7], 7);
  dev->failNext = true;
  EXPECT_EQ(handle->SetFeature(out, 8), Status::Failed);
}

TEST_F(SimBusTest, UnplugFailsOpenHandlesAndRaisesEvents) {
  std::vector<platform::devicewatch::Event> events;
  int id = platform::devicewatch::Subscribe([&](const auto& e) { events.push_back(e); });
  auto dev = std::make_shared<EchoDevice>();
  std::string path = platform::simbus::Plug(dev);
  auto handle = platform::hid::Open(path);
  ASSERT_TRUE(platform::simbus::Unplug(path));
  EXPECT_FALSE(platform::simbus::Unplug(path));
  platform::devicewatch::Unsubscribe(id);

  uint8_t out[8] = {0x40};
  EXPECT_EQ(handle->SetFeature(out, 8), Status::Closed);
  EXPECT_EQ(platform::hid::Open(path), nullptr);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].change, platform::devicewatch::Change::Arrived);
  EXPECT_EQ(events[1].change, platform::devicewatch::Change::Removed);
  EXPECT_EQ(events[1].path, path);
}

TEST_F(SimBusTest, InputReportsReachEveryHandleAndReadsCanBeWoken) {
  auto dev = std::make_shared<EchoDevice>();
  std::string path = platform::simbus::Plug(dev);
  auto a = platform::hid::Open(path);
  auto b = platform::hid::Open(path);
  dev->SendInputReport({0x42, 1, 2, 0});
  uint8_t buf[4] = {};
  size_t n = 0;
  EXPECT_EQ(a->ReadInput(buf, 4, &n, 0), Status::Ok);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(buf[0], 0x42);
  EXPECT_EQ(b->ReadInput(buf, 4, &n, 0), Status::Ok);
  EXPECT_EQ(a->ReadInput(buf, 4, &n, 0), Status::TimedOut);

  std::atomic<int> result{-1};
  std::thread reader([&] { result = static_cast<int>(a->ReadInput(buf, 4, &n, -1)); });
  a->Cancel();
  reader.join();
  EXPECT_EQ(result.load(), static_cast<int>(Status::Cancelled));

  std::thread reader2([&] { result = static_cast<int>(b->ReadInput(buf, 4, &n, -1)); });
  platform::simbus::Unplug(path);
  reader2.join();
  EXPECT_EQ(result.load(), static_cast<int>(Status::Closed));
}

// The number of times thread `tid` of this process has been switched out so far.
long ContextSwitches(long tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  long total = 0;
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
      status >> value;
      total += value;
    }
  }
  return total;
}

// The scheduler's state of the thread: 'S' while it sleeps in a wait, 'R' while it runs or waits
// for a core.
char ThreadState(long tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "State:") {
      char state = '?';
      status >> state;
      return state;
    }
  }
  return '?';
}

// A read without end sleeps until something happens to its handle: it does not wake to look for
// an unplug. Each of its three endings wakes it at once.
TEST_F(SimBusTest, ABlockedReadSleepsUntilAReportAnUnplugOrACancelEndsIt) {
  struct Ending {
    const char* name;
    std::function<void(EchoDevice&, platform::hid::Device&, const std::string& path)> end;
    Status expected;
  };
  const Ending endings[] = {
      {"report",
       [](EchoDevice& d, platform::hid::Device&, const std::string&) {
         d.SendInputReport({0x42, 7, 0, 0});
       },
       Status::Ok},
      {"unplug", [](EchoDevice&, platform::hid::Device&, const std::string& path) { platform::simbus::Unplug(path); },
       Status::Closed},
      {"cancel", [](EchoDevice&, platform::hid::Device& h, const std::string&) { h.Cancel(); }, Status::Cancelled},
  };
  for (const Ending& ending : endings) {
    auto dev = std::make_shared<EchoDevice>();
    const std::string path = platform::simbus::Plug(dev);
    auto handle = platform::hid::Open(path);
    ASSERT_NE(handle, nullptr);
    std::atomic<long> tid{0};
    std::atomic<bool> blocked{false};
    std::atomic<int> result{-1};
    uint8_t buf[4] = {};
    size_t n = 0;
    std::thread reader([&] {
      tid = static_cast<long>(::syscall(SYS_gettid));
      blocked = true;
      result = static_cast<int>(handle->ReadInput(buf, sizeof buf, &n, -1));
    });
    while (!blocked) std::this_thread::yield();
    // Into its wait: asleep, however long a loaded machine takes to get it there (a safety net of
    // 20 seconds). A sleeping thread is switched only when something wakes it.
    const auto asleepBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ThreadState(tid) != 'S' && std::chrono::steady_clock::now() < asleepBy) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ThreadState(tid), 'S') << ending.name << ": the reader never went to sleep";
    const long before = ContextSwitches(tid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long woken = ContextSwitches(tid) - before;
    EXPECT_EQ(result.load(), -1) << ending.name;
    EXPECT_LE(woken, 1) << ending.name << ": the blocked reader woke while nothing happened";

    // The read has no time limit: that it ends at all shows the ending woke it. The deadline is a
    // safety net so that a reader that sleeps on fails by name instead of hanging the test.
    ending.end(*dev, *handle, path);
    const auto endBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result.load() == -1 && std::chrono::steady_clock::now() < endBy) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (result.load() == -1) {
      ADD_FAILURE() << ending.name << ": the reader slept on";
      handle->Cancel();
    }
    reader.join();
    EXPECT_EQ(result.load(), static_cast<int>(ending.expected)) << ending.name;
    if (ending.expected == Status::Ok) {
      EXPECT_EQ(n, 4u);
      EXPECT_EQ(buf[1], 7);
    }
    platform::simbus::UnplugAll();
  }
}

// A read with a time limit ends with TimedOut when nothing comes (never before its limit), and with
// the report when one comes before it.
TEST_F(SimBusTest, ATimedReadEndsAtItsLimitOrWithTheReport) {
  auto dev = std::make_shared<EchoDevice>();
  auto handle = platform::hid::Open(platform::simbus::Plug(dev));
  uint8_t buf[4] = {};
  size_t n = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(handle->ReadInput(buf, sizeof buf, &n, 60), Status::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dev->SendInputReport({0x42, 1, 0, 0});
  });
  // A limit no machine reaches: Ok shows the report ended the read, whenever it came.
  EXPECT_EQ(handle->ReadInput(buf, sizeof buf, &n, 120000), Status::Ok);
  EXPECT_EQ(buf[1], 1);
  sender.join();
}

}  // namespace
