// Plugging and unplugging as a user does it, end to end on Linux's interfaces: the main window on
// the Qt backend finds the devices through the real hidraw backend, hears of arrivals and removals
// through its libudev monitor, and the real T402 library talks to the mouse's firmware through the
// hidraw node's ioctls and reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "productline/device_ids.h"
#include "sim/t402/default_image.h"
#include "sim/t402/mouse.h"
#include "tests/common/ui_thread_device_calls.h"
#include "tests/udev/main_window_fixture.h"
#include "tests/udev/user_access.h"

namespace udevtest {
namespace {

using sim::t402::T402Mouse;

// A mouse that answers each of its 300 reports in 8 ms: its read takes seconds.
constexpr int kSlowReportMs = 8;

std::string Text(uikit::CControlUI* control) {
  return control != nullptr ? platform::ToUtf8(control->GetText()) : std::string("<missing>");
}

bool Selected(uikit::CControlUI* control) {
  auto* option = dynamic_cast<uikit::COptionUI*>(control);
  return option != nullptr && option->IsSelected();
}

// The reports a mouse saw that change its memory or its state: commands other than reads and
// identification, and data chunks.
size_t Writes(const T402Mouse& mouse) {
  size_t writes = 0;
  for (const sim::t402::ReportRecord& r : mouse.Log()) {
    if (!r.set) continue;
    const bool read = r.bytes[0] == 0x40 && (r.bytes[1] == 0x06 || r.bytes[1] == 0x09 || r.bytes[1] == 0x0D);
    if (!read) ++writes;
  }
  return writes;
}

// Started with a T402 present: found, read, its page shown.
TEST_F(MainWindowTest, StartedWithTheMousePluggedInItIsFoundReadAndShown) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = PlugT402(mouse);
  Open();
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse(); }));
  EXPECT_TRUE(Lists("T402"));
  EXPECT_EQ(ChosenDevice(), "T402");
  EXPECT_FALSE(Find("device_none")->IsVisible());
  // What the mouse holds: the button names and DPI values of its memory.
  EXPECT_EQ(Text(Find("profile_key_T402_1")), "Left Button");
  EXPECT_EQ(Text(Find("result_DPI2_edit_T402")), "1600");
  EXPECT_TRUE(Selected(Find("result_report_rate2_T402")));
  // Read through the configuration interface: the whole memory, without a protocol error.
  EXPECT_GE(bed_->ReportsAnswered(t402), 2u + 1u + 293u);
  EXPECT_EQ(mouse->Errors().replyWithoutTransfer, 0);
  EXPECT_EQ(mouse->Errors().commandDuringTransfer, 0);

  // The mouse's DPI button: its input report on the node reaches the page.
  const int stage = mouse->Byte(166);
  ASSERT_TRUE(bed_->PressDpiButton(t402));
  const std::string next = "result_DPI" + std::to_string(mouse->Byte(166) + 1) + "_check_T402";
  ASSERT_NE(mouse->Byte(166), stage);
  EXPECT_TRUE(RunUntil([&] { return Selected(Find(next.c_str())); }));

  // The real window as the user sees it: build/test/screenshots/udev_t402_main_window.png.
  QWidget* widget = app_->Backend().WidgetOf(window_);
  ASSERT_NE(widget, nullptr);
  const std::filesystem::path folder = std::filesystem::path(HALBERD_TEST_BIN_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(widget->grab().save(QString::fromStdString((folder / "udev_t402_main_window.png").string()), "PNG"));
}

// Started with the keyboard and a mouse whose read takes a while: the window is painted before the
// pages build their controls, and the keyboard, read first, shows while the mouse is still read.
TEST_F(MainWindowTest, StartedWithTwoDevicesTheFirstReadShowsWhileTheOtherIsStillRead) {
  auto mouse = std::make_shared<T402Mouse>();
  PlugK27();
  const Testbed::DeviceId t402 = PlugT402(mouse);
  // The mouse's reports wait until the keyboard has shown: its read is still going on then,
  // however the threads of a loaded machine take their turns.
  bed_->HoldReports(t402, true);
  struct Release {
    Testbed& bed;
    Testbed::DeviceId id;
    ~Release() { bed.HoldReports(id, false); }
  } release{*bed_, t402};
  Open(/*waitForRead=*/false);
  // Shown, not yet painted: "No device connected" and no page built.
  EXPECT_FALSE(page_->IsBuilt());
  EXPECT_EQ(Find("profile_key_T402_1"), nullptr);
  EXPECT_TRUE(Find("device_none")->IsVisible());

  ASSERT_TRUE(RunUntil([&] { return ChosenDevice() == "K27"; })) << "the keyboard did not show before the mouse's read";
  EXPECT_FALSE(Idle());
  EXPECT_FALSE(Lists("T402"));
  EXPECT_TRUE(page_->IsBuilt());
  EXPECT_TRUE(Find("tab_switch")->IsVisible());
  EXPECT_FALSE(Find("device_none")->IsVisible());

  bed_->HoldReports(t402, false);
  ASSERT_TRUE(RunUntil([&] { return jobEnds_.load() >= 1 && Idle(); }));
  EXPECT_TRUE(Lists("T402"));
  EXPECT_EQ(ChosenDevice(), "K27");
  EXPECT_EQ(Text(Find("profile_key_T402_1")), "Left Button");
}

// Plugged after start: the arrival comes through the libudev monitor and the page shows; the
// user's chosen device stays chosen.
TEST_F(MainWindowTest, PluggedInAfterStartTheArrivalShowsThePageAndKeepsTheUsersChoice) {
  PlugK27();
  Open();
  ASSERT_TRUE(RunUntil([&] { return Lists("K27"); }));
  EXPECT_FALSE(Lists("T402"));
  EXPECT_TRUE(PageShowsNoMouse());
  ChooseDevice("K27");

  // A mouse that takes its time over each report, as a real one over USB may.
  auto mouse = std::make_shared<T402Mouse>();
  UsbDevice device = T402Device(mouse);
  device.reportDelayMs = kSlowReportMs;
  testsupport::UiThreadDeviceCalls calls;
  const Testbed::DeviceId t402 = bed_->Plug(device);
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse() && Lists("T402") && Idle(); }));
  EXPECT_EQ(ChosenDevice(), "K27");
  EXPECT_EQ(Text(Find("result_DPI2_edit_T402")), "1600");
  EXPECT_GE(bed_->ReportsAnswered(t402), 2u + 1u + 293u);
  // The arrival's read of the mouse ran on a device job: no library call on the UI thread, which
  // went on handling its messages.
  EXPECT_GT(calls.All(), 0);
  EXPECT_EQ(calls.OnUiThread(), std::vector<std::string>{});
}

// Unplugged while idle: the page shows the mouse as gone, and no call hangs.
TEST_F(MainWindowTest, UnpluggedWhileIdleThePageShowsTheMouseGoneAndNothingHangs) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = PlugT402(mouse);
  Open();
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse(); }));

  ASSERT_TRUE(bed_->Unplug(t402));
  ASSERT_TRUE(RunUntil([&] { return PageShowsNoMouse() && Idle(); }));
  // Nothing is sent to the gone node, and the library answers at once.
  EXPECT_EQ(bed_->ReportsAfterRemoval(t402), 0u);
  // The calls fail without reaching for the node (no time limit of a transfer to wait out).
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  int value = 0;
  EXPECT_NE(dll.Device_Get_Data_By_Addr_T402(&value, 166), 0);
  EXPECT_NE(dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0), 0);
  EXPECT_EQ(bed_->ReportsAfterRemoval(t402), 0u);
  // The window still answers the user, and closes (the fixture closes it and waits for its jobs).
  ChooseDevice("T402");
  RunFor(50);
  // The device list no longer has the mouse, and says that no device is connected.
  EXPECT_FALSE(Lists("T402"));
  EXPECT_TRUE(Find("device_none")->IsVisible());
}

// Unplugged in the middle of a write job: the failure reaches the user, the job ends, nothing
// is written after the node is gone; plugged back, the page reads the mouse and shows what it
// holds.
TEST_F(MainWindowTest, UnpluggedDuringAWriteTheJobEndsAndThePageShowsTheMouseAgainWhenItIsBack) {
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = PlugT402(mouse);
  Open();
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse(); }));

  // A DPI stage value change is a write job of three reports; the cable is pulled during its
  // second.
  const size_t before = mouse->LogSize();
  bed_->UnplugAtReport(t402, 1);
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI5_slider_T402"));
  ASSERT_NE(slider, nullptr);
  slider->SetValue(4);
  frame_->GetPaintManager().SendNotify(slider, u"valuechanged");
  ASSERT_TRUE(RunUntil([&] { return !bed_->IsPlugged(t402) && Idle() && page_->m_iConnected.load() == 0; }));
  RunFor(300);
  // The job ended; the mouse saw the report before the cable went, and no report reached it
  // afterwards.
  EXPECT_TRUE(Idle());
  EXPECT_EQ(mouse->LogSize() - before, 1u);
  // The failure reaches the user: the page shows that the mouse is gone.
  EXPECT_TRUE(PageShowsNoMouse());

  // Meanwhile the mouse was given factory profile 2 elsewhere; plugged back, the page reads it.
  mouse->SetMemory(sim::t402::FactoryProfileImage(2));
  mouse->ClearLog();
  ASSERT_TRUE(bed_->Replug(t402));
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse() && Lists("T402") && Idle(); }));
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF00FF00u);
  // Only reads: nothing of the broken write went to the mouse when it came back.
  EXPECT_EQ(Writes(*mouse), 0u);
  EXPECT_EQ(mouse->MemoryImage(), sim::t402::FactoryProfileImage(2));
}

// The T402 restart after a polling-rate change: the mouse leaves the bus and comes back as a
// real one does, the library's reconnection finds it, and the page comes back on its own.
TEST_F(MainWindowTest, ARestartAfterAPollingRateChangeBringsThePageBackOnItsOwn) {
  PlugK27();
  auto mouse = std::make_shared<T402Mouse>();
  const Testbed::DeviceId t402 = PlugT402(mouse, 1500);
  Open();
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse() && Lists("K27"); }));
  ChooseDevice("T402");
  ASSERT_EQ(ChosenDevice(), "T402");

  // The user opens the advanced settings and clicks the 1000 Hz icon (report rate code 3).
  Click("advanced_Settings_T402");
  RunFor(50);
  Click("result_report_icon_rate4_T402");
  ASSERT_TRUE(RunUntil([&] { return mouse->RestartCount() == 1; }));
  ASSERT_TRUE(RunUntil([&] { return bed_->IsPlugged(t402) && Idle() && PageShowsMouse(); }, 30000));
  EXPECT_EQ(bed_->RestartsSeen(t402), 1);
  EXPECT_EQ((mouse->Byte(4) >> 4) & 0x03, 3);
  EXPECT_TRUE(Selected(Find("result_report_rate4_T402")));
  EXPECT_TRUE(Lists("T402"));
  EXPECT_EQ(DeviceResetPending_T402.load(), 0);
  // The user's device stayed chosen while the mouse was away.
  EXPECT_EQ(ChosenDevice(), "T402");
}

// Two T402s, one unplugged: the other keeps working. Each of the two is the one pulled out.
class TwoMiceTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoMiceTest, OneUnpluggedTheOtherKeepsWorking) {
  const bool pullTheOneInUse = GetParam();
  auto first = std::make_shared<T402Mouse>();
  auto second = std::make_shared<T402Mouse>();
  const Testbed::DeviceId a = PlugT402(first);
  const Testbed::DeviceId b = PlugT402(second);
  Open();
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse(); }));
  // The library serves one mouse: the one found first.
  ASSERT_GT(first->LogSize(), 0u);
  ASSERT_EQ(second->LogSize(), 0u);
  const Testbed::DeviceId pulled = pullTheOneInUse ? a : b;
  const Testbed::DeviceId kept = pullTheOneInUse ? b : a;
  const std::shared_ptr<T402Mouse> keptMouse = pullTheOneInUse ? second : first;

  const int endsBefore = jobEnds_.load();
  ASSERT_TRUE(bed_->Unplug(pulled));
  ASSERT_TRUE(RunUntil([&] { return jobEnds_.load() > endsBefore && Idle(); }));
  RunFor(200);
  EXPECT_TRUE(PageShowsMouse());
  EXPECT_TRUE(Lists("T402"));

  // A change on the page reaches the mouse that is left...
  keptMouse->ClearLog();
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI5_slider_T402"));
  ASSERT_NE(slider, nullptr);
  slider->SetValue(4);
  frame_->GetPaintManager().SendNotify(slider, u"valuechanged");
  ASSERT_TRUE(RunUntil([&] { return keptMouse->Byte(46) == 0xB4 && Idle(); }));
  EXPECT_TRUE(PageShowsMouse());
  // ...and its DPI button reaches the page.
  ASSERT_TRUE(bed_->PressDpiButton(kept));
  const std::string next = "result_DPI" + std::to_string(keptMouse->Byte(166) + 1) + "_check_T402";
  EXPECT_TRUE(RunUntil([&] { return Selected(Find(next.c_str())); }));
}

INSTANTIATE_TEST_SUITE_P(Plugged, TwoMiceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("TheOneInUsePulled") : std::string("TheOtherPulled");
                         });

// A node of the product line that the user may not open: traced with a hint about the udev
// rule, and no crash.
class UnopenableNodeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The window's threads start from this one and open the nodes as the user would.
    asUser_ = std::make_unique<AsUser>();
    ASSERT_TRUE(asUser_->Ok());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    asUser_.reset();
  }

  std::unique_ptr<AsUser> asUser_;
};

TEST_F(UnopenableNodeTest, ANodeTheUserMayNotOpenIsTracedWithAHintAndNothingBreaks) {
  auto mouse = std::make_shared<T402Mouse>();
  UsbDevice device = T402Device(mouse);
  device.userMayOpen = false;
  const Testbed::DeviceId t402 = bed_->Plug(device);
  const std::string node = bed_->Nodes(t402)[1];
  errno = 0;
  EXPECT_EQ(::open(node.c_str(), O_RDWR | O_CLOEXEC), -1);
  EXPECT_EQ(errno, EACCES);
  Open();
  EXPECT_TRUE(PageShowsNoMouse());
  EXPECT_FALSE(Lists("T402"));
  EXPECT_EQ(mouse->LogSize(), 0u);
  // Plugged again, and a mouse the user may open beside it: the window goes on as usual.
  ASSERT_TRUE(bed_->Unplug(t402));
  ASSERT_TRUE(bed_->Replug(t402));
  auto usable = std::make_shared<T402Mouse>();
  const Testbed::DeviceId open = PlugT402(usable);
  ASSERT_TRUE(RunUntil([&] { return PageShowsMouse() && Idle(); }));
  EXPECT_EQ(mouse->LogSize(), 0u);
  EXPECT_GT(usable->LogSize(), 0u);
  EXPECT_TRUE(uikit::IsWindow(window_));
  // The trace names the node, why it does not open, and the udev rule that gives access; the
  // nodes the user may open are not named so.
  const std::string trace = trace_->Text();
  EXPECT_NE(trace.find("hidraw: " + node +
                       " (3654:4020, a device of the Halberd product line) cannot be opened: Permission denied. "
                       "Install the udev rule packaging/70-halberd.rules"),
            std::string::npos)
      << trace;
  for (const std::string& usableNode : bed_->Nodes(open)) {
    EXPECT_EQ(trace.find("hidraw: " + usableNode + " ("), std::string::npos) << trace;
  }
}

}  // namespace
}  // namespace udevtest
