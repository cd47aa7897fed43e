// The hidraw backend's enumeration rules and transfers on a fake node folder with fake ioctls.
#include "platform/hidraw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/hid.h"
#include "platform/trace.h"

namespace {

namespace fs = std::filesystem;
using platform::hid::Status;

const std::vector<uint8_t> kVendorDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x40, 0x75, 0x08, 0x95,
                                                0x07, 0x09, 0x01, 0xB1, 0x02, 0x85, 0x42, 0x09, 0x03, 0x81, 0x02, 0xC0};
const std::vector<uint8_t> kMouseDescriptor = {0x75, 0x08, 0x95, 0x04, 0x81, 0x02};

struct FakeNode {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::vector<uint8_t> descriptor;
  bool infoFails = false;
  bool descriptorFails = false;
  int accessError = 0;   // what access(2) answers for the node
  int featureError = 0;  // what every feature report call fails with (0: they succeed)
};

// Opens the node's file in the fake folder (so a missing or unopenable node fails as open(2)
// would) and hands out a pipe in its place, whose other end plays the device's input reports.
class FakeKernel : public platform::hid::hidraw::Syscalls {
 public:
  std::map<std::string, FakeNode> nodes;  // by file name
  std::vector<std::string> opened;
  std::vector<std::vector<uint8_t>> featureSets;
  std::map<int, int> writeEnd;  // read fd -> write fd
  std::map<int, std::string> names;
  int openCount = 0;

  int Open(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    opened.push_back(fs::path(path).filename());
    int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (probe < 0) return -errno;
    ::close(probe);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    writeEnd[fds[0]] = fds[1];
    names[fds[0]] = fs::path(path).filename();
    ++openCount;
    return fds[0];
  }
  void Close(int fd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ::close(fd);
    if (writeEnd.count(fd)) ::close(writeEnd[fd]);
    writeEnd.erase(fd);
    --openCount;
  }
  int RawInfo(int fd, uint16_t* vendor, uint16_t* product) override {
    const FakeNode& n = nodes[Name(fd)];
    if (n.infoFails) return EIO;
    *vendor = n.vendor;
    *product = n.product;
    return 0;
  }
  int ReportDescriptor(int fd, std::vector<uint8_t>* descriptor) override {
    const FakeNode& n = nodes[Name(fd)];
    if (n.descriptorFails) return EINVAL;
    *descriptor = n.descriptor;
    return 0;
  }
  int SetFeature(int fd, const uint8_t* report, size_t length) override {
    const int error = nodes[Name(fd)].featureError;
    std::lock_guard<std::mutex> lock(mutex_);
    featureSets.emplace_back(report, report + length);
    if (error != 0) return error;
    return report[0] == 0x40 ? 0 : EPIPE;
  }
  int GetFeature(int fd, uint8_t* report, size_t length) override {
    if (const int error = nodes[Name(fd)].featureError; error != 0) return error;
    for (size_t i = 1; i < length; ++i) report[i] = static_cast<uint8_t>(i);
    return 0;
  }
  int Access(const std::string& path) override { return nodes[fs::path(path).filename()].accessError; }
  int WriteEndOf(int readFd) {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeEnd.at(readFd);
  }
  std::string Name(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    return names[fd];
  }

 private:
  std::mutex mutex_;
};

class HidrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the tests of this file in parallel processes.
    folder_ = fs::path(HALBERD_TEST_TMP_DIR) /
              (std::string("nodes-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::create_directories(folder_ / "dev");
    fs::create_directories(folder_ / "sys" / "class" / "hidraw");
    platform::hid::hidraw::SetDeviceFolder((folder_ / "dev").string());
    platform::hid::hidraw::SetSysfsFolder((folder_ / "sys").string());
    platform::hid::hidraw::SetSyscalls(&kernel_);
    platform::hid::hidraw::ResetAccessTraces();
  }
  void TearDown() override {
    platform::hid::hidraw::SetSyscalls(nullptr);
    platform::hid::hidraw::SetDeviceFolder("/dev");
    platform::hid::hidraw::SetSysfsFolder("/sys");
    fs::remove_all(folder_);
  }
  // A node as the kernel shows it: the device node, and in sysfs its HID device's uevent and
  // report descriptor (as /sys/class/hidraw/hidrawN/device/ shows them).
  void AddNode(int n, FakeNode node, bool inSysfs = true) {
    std::string name = "hidraw" + std::to_string(n);
    std::ofstream(folder_ / "dev" / name).put('\0');
    if (inSysfs) {
      const fs::path device = folder_ / "sys" / "class" / "hidraw" / name / "device";
      fs::create_directories(device);
      char id[64];
      std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", node.vendor, node.product);
      std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << id << "HID_NAME=Test\n";
      std::ofstream(device / "report_descriptor", std::ios::binary)
          .write(reinterpret_cast<const char*>(node.descriptor.data()),
                 static_cast<std::streamsize>(node.descriptor.size()));
    }
    kernel_.nodes[name] = std::move(node);
  }
  std::string Node(int n) const { return (folder_ / "dev" / ("hidraw" + std::to_string(n))).string(); }

  fs::path folder_;
  FakeKernel kernel_;
};

// Enumeration opens no node: ids and report lengths come from sysfs, nodes in number order.
TEST_F(HidrawTest, EnumerationReadsSysfsWithoutOpeningAnyNode) {
  AddNode(0, {0x3654, 0x4020, kMouseDescriptor});
  AddNode(2, {0x3654, 0x4020, kVendorDescriptor});
  AddNode(10, {0x046D, 0xC077, kMouseDescriptor});
  AddNode(3, {0x1111, 0x2222, kVendorDescriptor}, /*inSysfs=*/false);  // a node sysfs does not know
  // A sysfs entry without its node, and one without a uevent.
  fs::create_directories(folder_ / "sys" / "class" / "hidraw" / "hidraw7" / "device");
  AddNode(8, {0x1111, 0x2222, kVendorDescriptor});
  fs::remove(folder_ / "sys" / "class" / "hidraw" / "hidraw8" / "device" / "uevent");

  auto list = platform::hid::EnumerateHidraw();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, Node(0));
  EXPECT_EQ(list[0].featureReportLength, 0);
  EXPECT_EQ(list[0].inputReportLength, 5);
  EXPECT_EQ(list[1].path, Node(2));
  EXPECT_EQ(list[1].vendorId, 0x3654);
  EXPECT_EQ(list[1].productId, 0x4020);
  EXPECT_EQ(list[1].featureReportLength, 8);
  EXPECT_EQ(list[1].inputReportLength, 8);
  EXPECT_EQ(list[2].path, Node(10));
  EXPECT_EQ(list[2].vendorId, 0x046D);
  EXPECT_TRUE(kernel_.opened.empty());
}

// Without udev, the list comes from sysfs: an entry whose device node is missing (its device was
// removed, or the node was never made) is not listed, though sysfs still has all it needs.
TEST_F(HidrawTest, TheSysfsScanListsNoEntryWithoutItsDeviceNode) {
  AddNode(1, {0x3654, 0x4020, kVendorDescriptor});
  AddNode(5, {0x3654, 0x2701, kVendorDescriptor});
  fs::remove(folder_ / "dev" / "hidraw5");
  const auto list = platform::hid::EnumerateHidraw();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, Node(1));
  // The same entry with its node is listed.
  std::ofstream(folder_ / "dev" / "hidraw5").put('\0');
  ASSERT_EQ(platform::hid::EnumerateHidraw().size(), 2u);
}

// The ids come from the uevent's HID_ID line only when it holds three hexadecimal numbers that fit
// their fields: a vendor number too large for 16 bits is no id, not the id its low bits make.
TEST_F(HidrawTest, AnIdLineThatIsNotThreeFittingNumbersListsNoNode) {
  const struct {
    const char* line;
    bool listed;
  } cases[] = {
      {"HID_ID=0003:00003654:00004020", true},
      {"HID_ID=3:3654:4020", true},
      {"HID_ID=0003:100000000003654:00004020", false},  // cut to 32 bits it would read 3654
      {"HID_ID=0003:00003654:1000000000004020", false},
      {"HID_ID=0003:00013654:00004020", false},
      {"HID_ID=0003:00003654", false},
      {"HID_ID=0003:00003654:00004020:0001", false},
      {"HID_ID=0003:-3654:00004020", false},
      {"HID_ID=0003:0x3654:0x4020", false},
      {"HID_ID=0003::00004020", false},
      {"HID_ID=", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AddNode(4, {0x3654, 0x4020, kVendorDescriptor});
    std::ofstream(folder_ / "sys" / "class" / "hidraw" / "hidraw4" / "device" / "uevent")
        << "DRIVER=hid-generic\n"
        << c.line << "\nHID_NAME=Test\n";
    const auto list = platform::hid::EnumerateHidraw();
    ASSERT_EQ(list.size(), c.listed ? 1u : 0u);
    if (c.listed) {
      EXPECT_EQ(list[0].vendorId, 0x3654);
      EXPECT_EQ(list[0].productId, 0x4020);
    }
  }
}

// A node of the product line that the user may not open is traced once, with the hint to install
// the udev rule; a node that went away between udev's list and the check is traced without it (no
// rule brings it back); other makers' nodes are not our business.
TEST_F(HidrawTest, ANodeTheUserMayNotOpenIsTracedWithTheUdevRuleHint) {
  FakeNode mouse{0x3654, 0x4020, kVendorDescriptor};
  mouse.accessError = EACCES;
  AddNode(1, mouse);
  FakeNode other{0x046D, 0xC077, kMouseDescriptor};
  other.accessError = EACCES;
  AddNode(2, other);
  FakeNode gone{0x3654, 0x2701, kVendorDescriptor};
  gone.accessError = ENOENT;
  AddNode(3, gone);
  platform::TraceCapture trace;
  ASSERT_EQ(platform::hid::EnumerateHidraw().size(), 3u);
  platform::hid::EnumerateHidraw();
  const std::string text = trace.Text();
  const std::string expected = "hidraw: " + Node(1) +
                               " (3654:4020, a device of the Halberd product line) cannot be opened: Permission "
                               "denied. Install the udev rule packaging/70-halberd.rules";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_EQ(text.find(expected), text.rfind(expected));  // once
  EXPECT_EQ(text.find(Node(2)), std::string::npos);
  const std::string goneLine = "hidraw: " + Node(3) +
                               " (3654:2701, a device of the Halberd product line) cannot be opened: No such file "
                               "or directory\n";
  EXPECT_NE(text.find(goneLine), std::string::npos) << text;
  EXPECT_EQ(text.find("udev rule"), text.rfind("udev rule")) << text;  // only the node it helps
  EXPECT_TRUE(kernel_.opened.empty());
}

// Each failed call keeps its reason; a device that is gone is "closed" for feature reports too.
TEST_F(HidrawTest, FailedCallsKeepTheirReasonAndAGoneDeviceIsClosed) {
  AddNode(1, {0x3654, 0x4020, kVendorDescriptor});
  auto device = platform::hid::Open(Node(1));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->LastError(), "");
  platform::TraceCapture trace;
  const uint8_t other[8] = {0x41};
  EXPECT_EQ(device->SetFeature(other, 8), Status::Failed);
  EXPECT_EQ(device->LastError(), "set feature report 0x41: Broken pipe");
  EXPECT_TRUE(trace.Contains("hidraw: " + Node(1) + ": set feature report 0x41: Broken pipe")) << trace.Text();

  struct Case {
    int error;
    Status status;
    const char* text;
  };
  for (const Case& c : {Case{ENODEV, Status::Closed, "No such device"},
                        Case{ESHUTDOWN, Status::Closed, "Cannot send after transport endpoint shutdown"},
                        Case{EIO, Status::Failed, "Input/output error"}}) {
    SCOPED_TRACE(c.text);
    kernel_.nodes["hidraw1"].featureError = c.error;
    const uint8_t command[8] = {0x40, 0x0D};
    EXPECT_EQ(device->SetFeature(command, 8), c.status);
    EXPECT_EQ(device->LastError(), std::string("set feature report 0x40: ") + c.text);
    uint8_t reply[8] = {0x41};
    EXPECT_EQ(device->GetFeature(reply, 8), c.status);
    EXPECT_EQ(device->LastError(), std::string("get feature report 0x41: ") + c.text);
  }
}

TEST_F(HidrawTest, FeatureReportsAndInputReads) {
  AddNode(1, {0x3654, 0x4020, kVendorDescriptor});
  auto device = platform::hid::Open(Node(1));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Info().featureReportLength, 8);

  const uint8_t command[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(device->SetFeature(command, 8), Status::Ok);
  const uint8_t other[8] = {0x41};
  EXPECT_EQ(device->SetFeature(other, 8), Status::Failed);
  ASSERT_EQ(kernel_.featureSets.size(), 2u);
  EXPECT_EQ(kernel_.featureSets[0], std::vector<uint8_t>(command, command + 8));
  uint8_t reply[8] = {0x41};
  EXPECT_EQ(device->GetFeature(reply, 8), Status::Ok);
  EXPECT_EQ(reply[0], 0x41);
  EXPECT_EQ(reply[7], 7);

  int readFd = -1;
  for (auto& [fd, w] : kernel_.writeEnd) readFd = fd;
  const uint8_t report[8] = {0x42, 1, 2, 0, 0, 0, 0, 0};
  ASSERT_EQ(::write(kernel_.WriteEndOf(readFd), report, 8), 8);
  uint8_t in[8] = {};
  size_t n = 0;
  ASSERT_EQ(device->ReadInput(in, 8, &n, 20000), Status::Ok);  // the report waits already
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(in[0], 0x42);
  EXPECT_EQ(device->ReadInput(in, 8, &n, 0), Status::TimedOut);

  // A read blocked without end is woken by Cancel from another thread, and stays cancelled.
  std::atomic<int> result{-1};
  std::thread reader([&] { result = static_cast<int>(device->ReadInput(in, 8, &n, -1)); });
  device->Cancel();
  reader.join();
  EXPECT_EQ(result.load(), static_cast<int>(Status::Cancelled));
  EXPECT_EQ(device->ReadInput(in, 8, &n, -1), Status::Cancelled);
  device.reset();
  EXPECT_EQ(kernel_.openCount, 0);
}

// True while thread `tid` of this process waits in poll(2) or ppoll(2); false where /proc does not
// tell.
bool WaitsInPoll(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Several readers on one handle (the watcher and a caller's read of the device library): all wake
// for one report and one takes it. The others must go back to waiting where Cancel reaches them,
// and never block on the descriptor, where they would take later reports after the cancel.
TEST_F(HidrawTest, ReadersThatLoseAReportToAnotherStayCancellable) {
  AddNode(1, {0x3654, 0x4020, kVendorDescriptor});
  constexpr int kReaders = 4;
  // Which reader wakes first, and whether the others see the report before it is gone, is the
  // scheduler's choice; many rounds make losers reach the descriptor in some of them.
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    auto device = platform::hid::Open(Node(1));
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(kernel_.writeEnd.size(), 1u);
    const int writeFd = kernel_.writeEnd.begin()->second;

    struct Reader {
      std::atomic<pid_t> tid{0};
      std::atomic<int> status{-1};
      uint8_t report[8] = {};
    };
    Reader readers[kReaders];
    std::vector<std::thread> threads;
    for (auto& r : readers) {
      threads.emplace_back([&device, &r] {
        r.tid = static_cast<pid_t>(::syscall(SYS_gettid));
        size_t n = 0;
        r.status = static_cast<int>(device->ReadInput(r.report, sizeof r.report, &n, -1));
      });
    }
    // Let the readers reach poll: known where /proc tells, likely after the spin elsewhere.
    for (int spin = 0; spin < 2000; ++spin) {
      bool all = true;
      for (const auto& r : readers) all = all && r.tid != 0 && WaitsInPoll(r.tid);
      if (all) break;
      std::this_thread::yield();
    }
    const uint8_t first[8] = {0x42, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(::write(writeFd, first, 8), 8);
    auto anyDone = [&] {
      for (const auto& r : readers) {
        if (r.status.load() != -1) return true;
      }
      return false;
    };
    // One reader takes the report, however long the machine takes to run it (a safety net of 20
    // seconds; the cancel below ends the readers then).
    const auto taken = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!anyDone() && std::chrono::steady_clock::now() < taken) std::this_thread::yield();
    EXPECT_TRUE(anyDone()) << "no reader took the report";
    device->Cancel();
    // Every reader returns without further input. The deadline is a safety net only: a reader
    // stuck on the descriptor is then released by more reports, so that the fault shows as a
    // failure rather than a hang.
    auto allDone = [&] {
      for (const auto& r : readers) {
        if (r.status.load() == -1) return false;
      }
      return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!allDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    if (!allDone()) {
      ADD_FAILURE() << "a reader did not return after Cancel";
      const uint8_t later[8] = {0x42, 2, 0, 0, 0, 0, 0, 0};
      for (int i = 1; i < kReaders; ++i) EXPECT_EQ(::write(writeFd, later, 8), 8);
      for (auto& t : threads) t.join();
      return;
    }
    for (auto& t : threads) t.join();

    int ok = 0;
    for (const auto& r : readers) {
      if (r.status.load() == static_cast<int>(Status::Ok)) {
        ++ok;
        EXPECT_EQ(r.report[1], 1);  // the report sent before the cancel
      } else {
        EXPECT_EQ(r.status.load(), static_cast<int>(Status::Cancelled));
      }
    }
    ASSERT_EQ(ok, 1);
    device.reset();
  }
}

TEST_F(HidrawTest, ReadOnAGoneDeviceReportsClosed) {
  AddNode(4, {0x3654, 0x4020, kVendorDescriptor});
  auto device = platform::hid::Open(Node(4));
  ASSERT_NE(device, nullptr);
  int readFd = kernel_.writeEnd.begin()->first;
  ::close(kernel_.WriteEndOf(readFd));  // the device end goes away
  kernel_.writeEnd[readFd] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  uint8_t in[8];
  size_t n = 0;
  EXPECT_EQ(device->ReadInput(in, 8, &n, -1), Status::Closed);
}

TEST_F(HidrawTest, OpenFailsForNodesThatDoNotOpenOrIdentifyAndSaysWhy) {
  AddNode(1, {0x3654, 0x4020, kVendorDescriptor, true});
  platform::TraceCapture trace;
  EXPECT_EQ(platform::hid::Open(Node(1)), nullptr);
  EXPECT_EQ(platform::hid::hidraw::LastOpenError(), "device info: Input/output error");
  EXPECT_EQ(platform::hid::Open(Node(9)), nullptr);
  EXPECT_EQ(platform::hid::hidraw::LastOpenError(), "open: No such file or directory");
  EXPECT_TRUE(trace.Contains("hidraw: cannot open " + Node(9) + ": No such file or directory")) << trace.Text();
  EXPECT_EQ(kernel_.openCount, 0);
}

}  // namespace
