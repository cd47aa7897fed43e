// The test bed against the program's real device path: the hidraw backend enumerates and opens the
// nodes by their real ioctls, the T402 library opens, reads and watches the mouse through them,
// a libudev monitor receives the uevents, and the udev rule of the package matches the devices
// of the product line as sysfs shows them.
#include "tests/udev/testbed.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libudev.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "platform/hid.h"
#include "platform/hidraw.h"
#include "productline/device_ids.h"
#include "sim/t402/default_image.h"
#include "sim/t402/mouse.h"
#include "tests/udev/hid_descriptors.h"
#include "tests/udev/user_access.h"

namespace udevtest {
namespace {

using platform::hid::DeviceInfo;
using platform::hid::Status;
using sim::t402::T402Mouse;
using namespace std::chrono_literals;

constexpr uint16_t kVendor = productline::kMakerVendorId;

// Real time: the device path under test runs on real threads. The limit is a safety net, far beyond
// what a loaded machine takes.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class TestbedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Testbed::InMockEnvironment()) << "run this test under umockdev-wrapper (ctest does)";
    // The device libraries are loaded from the program folder.
    ProgramFolder.Set(HALBERD_TEST_BIN_DIR);
    bed_ = std::make_unique<Testbed>();
  }
  void TearDown() override {
    // The library keeps its handles across calls: it must let go of them before the nodes go.
    if (bed_ != nullptr) {
      DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
      dll.Device_SetCallBack_T402(nullptr, nullptr);
      bed_->UnplugAll();
      dll.InitMCUDevice_T402(kVendor, productline::kT402ProductId, 0);
      bed_.reset();
    }
  }

  std::unique_ptr<Testbed> bed_;
};

// ---------------------------------------------------------------------------------------------
// The hidraw backend

TEST_F(TestbedTest, TheHidrawBackendSeesEveryInterfaceWithItsIdsAndReportLengths) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  const Testbed::DeviceId k27 = bed_->Plug(KeyboardDevice(kVendor, productline::kKeyboardProductId, "K27"));
  EXPECT_EQ(bed_->Nodes(t402), (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
  EXPECT_EQ(bed_->Nodes(k27), (std::vector<std::string>{"/dev/hidraw2"}));

  const std::vector<DeviceInfo> found = platform::hid::EnumerateHidraw();
  ASSERT_EQ(found.size(), 3u);
  struct Expected {
    const char* path;
    uint16_t product;
    int feature;
    int input;
  };
  const Expected expected[] = {
      {"/dev/hidraw0", productline::kT402ProductId, 0, 5},  // the pointer interface
      {"/dev/hidraw1", productline::kT402ProductId, 8, 8},  // the configuration interface
      {"/dev/hidraw2", productline::kKeyboardProductId, 0, 9},
  };
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(found[i].path, expected[i].path);
    EXPECT_EQ(found[i].vendorId, kVendor);
    EXPECT_EQ(found[i].productId, expected[i].product);
    EXPECT_EQ(found[i].featureReportLength, expected[i].feature);
    EXPECT_EQ(found[i].inputReportLength, expected[i].input);
  }

  // Pulled out: its nodes are gone and the other device keeps its own.
  ASSERT_TRUE(bed_->Unplug(t402));
  const std::vector<DeviceInfo> left = platform::hid::EnumerateHidraw();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, "/dev/hidraw2");
  // Plugged in again, the kernel gives it the lowest free numbers again.
  ASSERT_TRUE(bed_->Replug(t402));
  EXPECT_EQ(bed_->Nodes(t402), (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
  EXPECT_EQ(platform::hid::EnumerateHidraw().size(), 3u);
}

TEST_F(TestbedTest, FeatureReportsReachTheFirmwareByteForByte) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  std::unique_ptr<platform::hid::Device> handle = platform::hid::OpenHidraw(bed_->Nodes(t402)[1]);
  ASSERT_NE(handle, nullptr);

  // Identify, then read back 3 bytes at address 166 (the current CPI stage and what follows).
  const uint8_t identify[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(handle->SetFeature(identify, 8), Status::Ok);
  uint8_t reply[8] = {0x41};
  ASSERT_EQ(handle->GetFeature(reply, 8), Status::Ok);
  EXPECT_EQ(std::vector<uint8_t>(reply, reply + 3), (std::vector<uint8_t>{0x41, 0x60, 0x3A}));
  const uint8_t read[8] = {0x40, 0x09, 0x00, 166, 0x00, 3, 0, 0};
  ASSERT_EQ(handle->SetFeature(read, 8), Status::Ok);
  uint8_t data[8] = {0x41};
  ASSERT_EQ(handle->GetFeature(data, 8), Status::Ok);
  EXPECT_EQ(std::vector<uint8_t>(data + 1, data + 8), mouse->Bytes(166, 7));

  const std::vector<sim::t402::ReportRecord> log = mouse->Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[0].set);
  EXPECT_EQ(log[0].bytes, (std::array<uint8_t, 8>{0x40, 0x0D, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(log[1].set);
  EXPECT_EQ(log[2].bytes, (std::array<uint8_t, 8>{0x40, 0x09, 0x00, 166, 0x00, 3, 0, 0}));
  EXPECT_EQ(bed_->ReportsAnswered(t402), 4u);

  // A failing transfer of the firmware fails the ioctl.
  mouse->FailReports(0, 1);
  EXPECT_NE(handle->SetFeature(identify, 8), Status::Ok);
  // The pointer interface has no feature reports.
  std::unique_ptr<platform::hid::Device> pointer = platform::hid::OpenHidraw(bed_->Nodes(t402)[0]);
  ASSERT_NE(pointer, nullptr);
  EXPECT_NE(pointer->SetFeature(identify, 8), Status::Ok);
}

TEST_F(TestbedTest, InputReportsAreReadFromTheNodeAndPullingTheDeviceWakesTheReader) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  const std::string node = bed_->Nodes(t402)[1];
  std::unique_ptr<platform::hid::Device> handle = platform::hid::OpenHidraw(node);
  ASSERT_NE(handle, nullptr);

  uint8_t report[8] = {};
  size_t received = 0;
  EXPECT_EQ(handle->ReadInput(report, 8, &received, 20), Status::TimedOut);
  ASSERT_TRUE(bed_->SendInput(t402, 1, {0x42, 0x02, 0x03, 0x00, 0x11, 0x13, 0x03, 0x7F}));
  ASSERT_EQ(handle->ReadInput(report, 8, &received, 20000), Status::Ok);
  ASSERT_EQ(received, 8u);
  EXPECT_EQ(std::vector<uint8_t>(report, report + 8),
            (std::vector<uint8_t>{0x42, 0x02, 0x03, 0x00, 0x11, 0x13, 0x03, 0x7F}));

  // A reader waiting without end wakes when the device is pulled out, and the handle is dead.
  std::atomic<int> status{-1};
  std::thread reader([&] {
    uint8_t buffer[8];
    size_t got = 0;
    status = static_cast<int>(handle->ReadInput(buffer, 8, &got, -1));
  });
  std::this_thread::sleep_for(50ms);  // likely into its wait; a read begun later fails the same
  ASSERT_TRUE(bed_->Unplug(t402));
  if (!WaitFor([&] { return status.load() >= 0; })) {
    ADD_FAILURE() << "the reader did not wake when the device went";
    handle->Cancel();
  }
  reader.join();
  EXPECT_EQ(static_cast<Status>(status.load()), Status::Closed);
  const uint8_t identify[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
  EXPECT_NE(handle->SetFeature(identify, 8), Status::Ok);
  EXPECT_EQ(bed_->ReportsAfterRemoval(t402), 1u);
  EXPECT_EQ(platform::hid::OpenHidraw(node), nullptr);

  // The same number, plugged again, is a new node: the old handle stays dead.
  ASSERT_TRUE(bed_->Replug(t402));
  ASSERT_EQ(bed_->Nodes(t402)[1], node);
  EXPECT_NE(handle->SetFeature(identify, 8), Status::Ok);
  EXPECT_EQ(bed_->ReportsAfterRemoval(t402), 2u);
  std::unique_ptr<platform::hid::Device> fresh = platform::hid::OpenHidraw(node);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->SetFeature(identify, 8), Status::Ok);
}

// Nodes that are not there, or that the user may not open, are asked for all the time (a device
// library looking for its mouse, a device that was pulled out, a node the user may not open); the
// preload library must keep nothing of those opens. Enumeration opens no node: it lists the nodes
// the user may not open too.
TEST_F(TestbedTest, ManyFailedOpensLeaveNothingBehind) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  UsbDevice closed = T402Device(std::make_shared<T402Mouse>());
  closed.userMayOpen = false;
  const Testbed::DeviceId locked = bed_->Plug(closed);
  AsUser asUser;
  ASSERT_TRUE(asUser.Ok());
  for (int round = 0; round < 5; ++round) EXPECT_EQ(platform::hid::EnumerateHidraw().size(), 4u);
  errno = 0;
  EXPECT_EQ(::open(bed_->Nodes(locked)[1].c_str(), O_RDWR | O_CLOEXEC), -1);
  EXPECT_EQ(errno, EACCES);
  for (int round = 0; round < 100; ++round) EXPECT_EQ(platform::hid::OpenHidraw(bed_->Nodes(locked)[1]), nullptr);
  EXPECT_EQ(platform::hid::hidraw::LastOpenError(), "open: Permission denied");
  const std::string gone = bed_->Nodes(t402)[1];
  ASSERT_TRUE(bed_->Unplug(t402));
  for (int round = 0; round < 100; ++round) EXPECT_EQ(platform::hid::OpenHidraw(gone), nullptr);
  EXPECT_EQ(platform::hid::hidraw::LastOpenError(), "open: No such file or directory");
  const std::vector<DeviceInfo> left = platform::hid::EnumerateHidraw();
  EXPECT_EQ(left.size(), 2u);
  for (const DeviceInfo& info : left) EXPECT_NE(info.path, gone);
  // The process goes on opening what it may.
  ASSERT_TRUE(bed_->Replug(t402));
  EXPECT_NE(platform::hid::OpenHidraw(bed_->Nodes(t402)[1]), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The T402 library

struct Events {
  std::atomic<int> calls{0};
  std::atomic<int> keyMode{-1};
  std::atomic<int> stage{-1};
  static void Callback(int* keyMode, int* stage, void* user) {
    auto* self = static_cast<Events*>(user);
    self->keyMode = *keyMode;
    self->stage = *stage;
    ++self->calls;
  }
};

TEST_F(TestbedTest, TheT402LibraryOpensReadsAndWatchesTheMouseThroughTheNodes) {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  // The keyboard's node comes first: the search passes over it and over the pointer interface.
  bed_->Unplug(t402);
  bed_->Plug(KeyboardDevice(kVendor, productline::kKeyboardProductId, "K27"));
  bed_->Replug(t402);

  ASSERT_EQ(dll.InitMCUDevice_T402(kVendor, productline::kT402ProductId, 0), 0);
  int newLayout = -1;
  ASSERT_EQ(dll.ReadDeviceData_T402(&newLayout), 0);
  EXPECT_EQ(newLayout, 1);
  int stages = 0;
  ASSERT_EQ(dll.Device_Get_Number_CPI_T402(&stages), 0);
  EXPECT_EQ(stages, mouse->Byte(43) + 1);
  // The full read: identify, then the 2048 bytes as one block read of 293 replies.
  const std::vector<sim::t402::ReportRecord> log = mouse->Log();
  ASSERT_EQ(log.size(), 2u + 1u + 293u);
  EXPECT_EQ(log[2].bytes, (std::array<uint8_t, 8>{0x40, 0x09, 0x00, 0x00, 0x08, 0x00, 0, 0}));
  EXPECT_EQ(mouse->Errors().replyWithoutTransfer, 0);

  // A press of the mouse's DPI button: its input report wakes the library's watcher, which reads
  // the new stage and calls back.
  Events events;
  ASSERT_EQ(dll.Device_SetCallBack_T402(&Events::Callback, &events), 0);
  ASSERT_TRUE(bed_->PressDpiButton(t402));
  ASSERT_TRUE(WaitFor([&] { return events.calls.load() == 1; }));
  EXPECT_EQ(events.stage.load(), mouse->Byte(166) + 1);
  EXPECT_EQ(events.keyMode.load(), mouse->Byte(164) & 0x0F);

  // Pulled out: the watcher ends, and every call fails at once.
  ASSERT_TRUE(bed_->Unplug(t402));
  int value = 0;
  EXPECT_NE(dll.Device_Get_Data_By_Addr_T402(&value, 166), 0);
  EXPECT_NE(dll.InitMCUDevice_T402(kVendor, productline::kT402ProductId, 0), 0);
  // Back, it opens and reads again, and button presses are reported again.
  ASSERT_TRUE(bed_->Replug(t402));
  ASSERT_EQ(dll.InitMCUDevice_T402(kVendor, productline::kT402ProductId, 0), 0);
  ASSERT_EQ(dll.ReadDeviceData_T402(&newLayout), 0);
  ASSERT_TRUE(bed_->PressDpiButton(t402));
  ASSERT_TRUE(WaitFor([&] { return events.calls.load() == 2; }));
  EXPECT_EQ(events.stage.load(), mouse->Byte(166) + 1);
}

TEST_F(TestbedTest, ARestartOfTheMouseIsARemovalAndAnArrival) {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  auto mouse = std::make_shared<T402Mouse>();
  UsbDevice device = T402Device(mouse);
  device.restartDelayMs = 300;
  const Testbed::DeviceId t402 = bed_->Plug(device);
  ASSERT_EQ(dll.InitMCUDevice_T402(kVendor, productline::kT402ProductId, 0), 0);
  int newLayout = 0;
  ASSERT_EQ(dll.ReadDeviceData_T402(&newLayout), 0);

  // Report rate code 2 restarts the mouse; the library's reconnection finds it again.
  ASSERT_EQ(dll.Devcie_Set_Report_Rate_T402(2), 0);
  EXPECT_EQ(mouse->RestartCount(), 1);
  EXPECT_EQ(bed_->RestartsSeen(t402), 1);
  struct Reset {
    std::atomic<int> failed{-1};
    static void Callback(int* failed, void* user) { static_cast<Reset*>(user)->failed = *failed; }
  } reset;
  ASSERT_EQ(dll.Device_SetResetCallBack_T402(&Reset::Callback, &reset), 0);
  EXPECT_EQ(reset.failed.load(), 0);
  EXPECT_TRUE(bed_->IsPlugged(t402));
  EXPECT_EQ((mouse->Byte(4) >> 4) & 0x03, 2);
  int value = 0;
  EXPECT_EQ(dll.Device_Get_Data_By_Addr_T402(&value, 4), 0);
  EXPECT_EQ(value, mouse->Byte(4));
}

// ---------------------------------------------------------------------------------------------
// uevents

TEST_F(TestbedTest, ALibudevMonitorReceivesTheAddAndRemoveEventsOfTheNodes) {
  udev* context = udev_new();
  ASSERT_NE(context, nullptr);
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  ASSERT_NE(monitor, nullptr);
  ASSERT_GE(udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr), 0);
  ASSERT_GE(udev_monitor_enable_receiving(monitor), 0);
  auto next = [&]() -> std::pair<std::string, std::string> {
    pollfd fd{udev_monitor_get_fd(monitor), POLLIN, 0};
    if (::poll(&fd, 1, 2000) != 1) return {};
    udev_device* device = udev_monitor_receive_device(monitor);
    if (device == nullptr) return {};
    std::pair<std::string, std::string> event{udev_device_get_action(device), udev_device_get_devnode(device)};
    udev_device_unref(device);
    return event;
  };

  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  EXPECT_EQ(next(), (std::pair<std::string, std::string>{"add", "/dev/hidraw0"}));
  EXPECT_EQ(next(), (std::pair<std::string, std::string>{"add", "/dev/hidraw1"}));
  bed_->Unplug(t402);
  EXPECT_EQ(next(), (std::pair<std::string, std::string>{"remove", "/dev/hidraw1"}));
  EXPECT_EQ(next(), (std::pair<std::string, std::string>{"remove", "/dev/hidraw0"}));
  udev_monitor_unref(monitor);
  udev_unref(context);
}

// What a program that asks udev and sysfs instead of opening every node finds.
TEST_F(TestbedTest, UdevAndSysfsShowTheNodesAsTheKernelDoes) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = bed_->Plug(T402Device(mouse));
  const Testbed::DeviceId k27 = bed_->Plug(KeyboardDevice(kVendor, productline::kKeyboardProductId, "K27"));
  udev* context = udev_new();
  ASSERT_NE(context, nullptr);
  udev_enumerate* enumerate = udev_enumerate_new(context);
  udev_enumerate_add_match_subsystem(enumerate, "hidraw");
  udev_enumerate_scan_devices(enumerate);
  struct Seen {
    std::string node;
    std::string hidId;
    std::vector<uint8_t> descriptor;
    std::string vendor;
  };
  std::vector<Seen> seen;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
    udev_device* node = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    ASSERT_NE(node, nullptr);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device");
    ASSERT_NE(hid, nullptr);
    ASSERT_NE(usb, nullptr);
    std::ifstream file(std::string(udev_device_get_syspath(hid)) + "/report_descriptor", std::ios::binary);
    seen.push_back({udev_device_get_devnode(node), udev_device_get_property_value(hid, "HID_ID"),
                    std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}),
                    udev_device_get_sysattr_value(usb, "idVendor")});
    udev_device_unref(node);
  }
  udev_enumerate_unref(enumerate);
  udev_unref(context);

  ASSERT_EQ(seen.size(), 3u);
  const std::string t402Id = "0003:00003654:00004020";
  EXPECT_EQ(seen[0].node, bed_->Nodes(t402)[0]);
  EXPECT_EQ(seen[0].hidId, t402Id);
  EXPECT_EQ(seen[0].descriptor, kPointerDescriptor);
  EXPECT_EQ(seen[1].node, bed_->Nodes(t402)[1]);
  EXPECT_EQ(seen[1].hidId, t402Id);
  EXPECT_EQ(seen[1].descriptor, kT402ConfigurationDescriptor);
  EXPECT_EQ(seen[2].node, bed_->Nodes(k27)[0]);
  EXPECT_EQ(seen[2].hidId, "0003:00003654:00002701");
  EXPECT_EQ(seen[2].descriptor, kKeyboardDescriptor);
  for (const Seen& s : seen) EXPECT_EQ(s.vendor, "3654");
}

// ---------------------------------------------------------------------------------------------
// The udev rule of the package

struct RuleLine {
  std::string vendor;
  std::string product;
};

std::vector<RuleLine> ReadRule(std::string* problems) {
  std::ifstream in(std::string(HALBERD_TEST_SOURCE_DIR) + "/packaging/70-halberd.rules");
  std::vector<RuleLine> rules;
  if (!in) {
    *problems += "the rule file cannot be read\n";
    return rules;
  }
  const std::regex line(
      R"re(SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess")re");
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::smatch match;
    if (std::regex_match(text, match, line)) {
      rules.push_back({match[1], match[2]});
    } else {
      *problems += "not a rule of the expected form: " + text + "\n";
    }
  }
  return rules;
}

std::string Hex(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

const std::vector<uint16_t> kProductLine = {productline::kKeyboardProductId, productline::kR8xProductId,
                                            productline::kT402ProductId, productline::kT417ProductId,
                                            productline::kT530ProductId};

TEST(UdevRule, NamesEveryProductOfTheLineOnceAndNothingElse) {
  std::string problems;
  const std::vector<RuleLine> rules = ReadRule(&problems);
  EXPECT_EQ(problems, "");
  std::multiset<std::pair<std::string, std::string>> inRule;
  for (const RuleLine& r : rules) inRule.insert({r.vendor, r.product});
  std::multiset<std::pair<std::string, std::string>> line;
  for (uint16_t product : kProductLine) line.insert({Hex(productline::kMakerVendorId), Hex(product)});
  EXPECT_EQ(inRule, line);
}

// udev matches ATTRS{} on the node's device or any of its parents: walk up from each plugged
// product's hidraw device as udev does and find the ids a rule line names.
TEST_F(TestbedTest, TheRuleMatchesEachProductOfTheLineAsSysfsShowsIt) {
  std::string problems;
  const std::vector<RuleLine> rules = ReadRule(&problems);
  ASSERT_EQ(problems, "");
  udev* context = udev_new();
  ASSERT_NE(context, nullptr);
  for (uint16_t product : kProductLine) {
    SCOPED_TRACE(Hex(product));
    const Testbed::DeviceId id = bed_->Plug(KeyboardDevice(productline::kMakerVendorId, product, "device"));
    udev_device* node = udev_device_new_from_syspath(context, bed_->HidrawSysPath(id, 0).c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(udev_device_get_subsystem(node), "hidraw");
    EXPECT_EQ(std::string(udev_device_get_devnode(node)), bed_->Nodes(id)[0]);
    bool matched = false;
    for (udev_device* d = node; d != nullptr && !matched; d = udev_device_get_parent(d)) {
      const char* vendor = udev_device_get_sysattr_value(d, "idVendor");
      const char* model = udev_device_get_sysattr_value(d, "idProduct");
      if (vendor == nullptr || model == nullptr) continue;
      for (const RuleLine& r : rules) matched = matched || (r.vendor == vendor && r.product == model);
    }
    EXPECT_TRUE(matched);
    udev_device_unref(node);
    bed_->Unplug(id);
  }
  udev_unref(context);
}

}  // namespace
}  // namespace udevtest
