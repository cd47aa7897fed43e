// Device arrival and removal: what the main window reads and reopens, and what it tells the pages.
// Both run as device jobs, never on the UI thread; here the jobs run when a test says so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/stores/shared_stores.h"
#include "app/ui/language.h"
#include "platform/devicewatch.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uintptr_t kArrival = 0x8000;
constexpr uintptr_t kRemoval = 0x8004;
constexpr intptr_t kInterface = 5;

class DeviceChangeTest : public UiTest {
 protected:
  // Opens the main window with pages for every model and runs the start-up read, after which the
  // models in `connected` are connected.
  void OpenWithConnected(const std::vector<DeviceModel>& connected) {
    UsePages(kAllModels);
    OpenMainFrame();
    for (DeviceModel model : kAllModels) {
      Page(model)->connectOnRead = std::find(connected.begin(), connected.end(), model) != connected.end() ? 1 : 0;
    }
    jobs_.RunNext();
    host_->Pump();
    log_.Clear();
    messages_.clear();
  }
  // The device-change message, as the device watch posts it; its job waits.
  void DeviceChange(uintptr_t event, intptr_t headerType = kInterface) {
    frame_->PostMessage(uikit::WM_DEVICECHANGE, event, headerType);
    host_->Pump();
  }
  // Runs every waiting job and what it hands back to the UI thread.
  void RunJobs() {
    while (jobs_.RunNext()) host_->Pump();
  }
};

TEST_F(DeviceChangeTest, ArrivalReadsEveryPageThatIsNotConnectedInModelOrder) {
  OpenWithConnected({DeviceModel::R8X, DeviceModel::T402});
  for (DeviceModel model : kAllModels) Page(model)->connectOnRead = 1;
  DeviceChange(kArrival);
  // The UI thread only queued the job.
  EXPECT_THAT(log_.Starting("read"), IsEmpty());
  EXPECT_EQ(jobs_.Waiting(), 1u);
  EXPECT_FALSE(ProgressOpen());
  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27", "read R8X_Driver", "read T417", "read T530"));
  EXPECT_THAT(Messages({1002}), ElementsAre("1002"));
  EXPECT_THAT(log_.Starting("notify T402"), ElementsAre("notify T402 Update_Profile"));
  // Pages connected by that read are not read by the next arrival.
  log_.Clear();
  Page(DeviceModel::K27)->m_iConnected = 0;
  DeviceChange(kArrival);
  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27"));
}

TEST_F(DeviceChangeTest, ArrivalsAndRemovalsThatComeWhileOneWaitsAreHandledOnce) {
  OpenWithConnected({DeviceModel::T402});
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 2);  // a job runs: the device changes wait
  DeviceChange(kArrival);
  DeviceChange(kRemoval);
  DeviceChange(kArrival);
  DeviceChange(kRemoval);
  EXPECT_EQ(frame_->PendingTasks(), 2);
  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27", "read R8X", "read R8X_Driver", "read T417", "read T530"));
  EXPECT_THAT(log_.Starting("InitMCUDevice"), ElementsAre("InitMCUDevice_T402(13908,16416,0)"));
  EXPECT_THAT(Messages({1002}), ElementsAre("1002", "1002", "1002"));
}

TEST_F(DeviceChangeTest, OtherDeviceChangeEventsChangeNothing) {
  OpenWithConnected({DeviceModel::T402});
  EXPECT_EQ(frame_->SendMessage(uikit::WM_DEVICECHANGE, kArrival, 1), 1);
  EXPECT_EQ(frame_->SendMessage(uikit::WM_DEVICECHANGE, 0x0007, kInterface), 1);
  host_->Pump();
  EXPECT_THAT(log_.Entries(), IsEmpty());
  EXPECT_THAT(Messages({1002}), IsEmpty());
}

TEST_F(DeviceChangeTest, RemovalPostsTheLostMessagesOfConnectedDevicesThatCannotBeOpenedThen1002) {
  OpenWithConnected(
      {DeviceModel::K27, DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402, DeviceModel::T530});
  libraries_->SetOpenResult(DeviceModel::K27, -1);
  libraries_->SetOpenResult(DeviceModel::R8X, 0);
  libraries_->SetOpenResult(DeviceModel::R8X_Driver, -1);
  libraries_->SetOpenResult(DeviceModel::T402, -1);
  libraries_->SetOpenResult(DeviceModel::T417, -1);  // not connected: not reopened
  libraries_->SetOpenResult(DeviceModel::T530, 3);
  DriverTempData.Set({0x05, 0x06, 0x07, 0x08});
  DeviceSettings_T402.Lock()->FireTabVisible = 1;
  const uint64_t before = host_->Clock().TickMs();

  DeviceChange(kRemoval);
  EXPECT_THAT(log_.Starting("InitMCUDevice"), IsEmpty());
  EXPECT_EQ(host_->Clock().TickMs(), before);
  RunJobs();
  EXPECT_THAT(log_.Starting("InitMCUDevice"),
              ElementsAre("InitMCUDevice(13908,9985)", "InitMCUDevice_R8X(13908,34817)",
                          "InitMCUDevice_R8X_Driver(13908,34817,5,6,7,8)", "InitMCUDevice_T402(13908,16416,1)",
                          "InitMCUDevice_T530(13908,21248,0)"));
  EXPECT_THAT(Messages({2000, 2001, 2002, 2003, 2004, 2005, 1002}),
              ElementsAre("2000", "2005", "2002", "2004", "1002"));
  // Each page hears of its own loss; then every page is told to redraw.
  EXPECT_THAT(log_.Starting("notify K27"),
              ElementsAre("notify K27 K27_Connet_Error", "notify K27 R8X_DRIVER_Connet_Error",
                          "notify K27 T402_Connet_Error", "notify K27 T530_Connet_Error", "notify K27 Update_Profile"));
  // The T402 loss is told 100 ms after the failed open.
  EXPECT_GE(host_->Clock().TickMs() - before, 100u);
  // The connected flags are the pages' own business.
  EXPECT_EQ(Page(DeviceModel::T402)->m_iConnected.load(), 1);
}

TEST_F(DeviceChangeTest, RemovalWithNothingConnectedOnlyPosts1002) {
  OpenWithConnected({});
  DeviceChange(kRemoval);
  RunJobs();
  EXPECT_THAT(log_.Starting("InitMCUDevice"), IsEmpty());
  EXPECT_THAT(Messages({2000, 2001, 2002, 2003, 2004, 2005, 1002}), ElementsAre("1002"));
}

TEST_F(DeviceChangeTest, AMissingLibraryReportsItsConnectedDeviceLost) {
  // Device libraries bound from a folder that has none: every open answers "not connected".
  DLLFunctionManager empty(std::filesystem::path(root_ / "no-libraries"));
  empty.LoadDeviceLibraries();
  services_.libraries = &empty;
  OpenWithConnected({DeviceModel::T402, DeviceModel::K27});
  DeviceChange(kRemoval);
  RunJobs();
  EXPECT_THAT(Messages({2000, 2001, 2002, 2003, 2004, 2005, 1002}), ElementsAre("2000", "2002", "1002"));
  CloseMainFrame();
}

TEST_F(DeviceChangeTest, ArrivalDuringAT402RestartIsHandledWhenTheRestartEnds) {
  OpenWithConnected({DeviceModel::T402});
  // The T402 page sets the flag before a write that restarts the mouse; its reset callback clears
  // it inside the same write job.
  DeviceResetPending_T402 = 1;
  Page(DeviceModel::T402)->onWrite = [](int) { DeviceResetPending_T402 = 0; };
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 10);
  DeviceChange(kArrival);  // a keyboard is plugged in meanwhile
  EXPECT_THAT(log_.Starting("read"), IsEmpty());
  EXPECT_TRUE(frame_->ArrivalPending());

  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27", "read R8X", "read R8X_Driver", "read T417", "read T530"));
  EXPECT_FALSE(frame_->ArrivalPending());
}

TEST_F(DeviceChangeTest, ArrivalStaysPendingWhileTheRestartFlagIsStillSet) {
  OpenWithConnected({DeviceModel::T402});
  DeviceResetPending_T402 = 1;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 10);
  DeviceChange(kArrival);
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Starting("read"), IsEmpty());
  EXPECT_TRUE(frame_->ArrivalPending());
  // The next job's end, with the flag cleared, handles it.
  DeviceResetPending_T402 = 0;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 2);
  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27", "read R8X", "read R8X_Driver", "read T417", "read T530"));
}

TEST_F(DeviceChangeTest, AnArrivalDuringAJobIsReadOnAJobThreadAfterIt) {
  services_.startThread = nullptr;  // real job threads
  UsePages({DeviceModel::T402, DeviceModel::K27});
  OpenMainFrame();
  frame_->WaitForJobs();
  host_->Pump();
  Page(DeviceModel::T402)->connectOnRead = 0;
  std::mutex gate;
  gate.lock();
  std::atomic<bool> inside{false};
  Page(DeviceModel::T402)->onWrite = [&](int) {
    inside = true;
    std::lock_guard<std::mutex> wait(gate);
  };
  std::thread::id readThread;
  Page(DeviceModel::K27)->onRead = [&readThread] { readThread = std::this_thread::get_id(); };
  Page(DeviceModel::T402)->m_iConnected = 0;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 2);
  while (!inside) std::this_thread::yield();
  log_.Clear();
  Page(DeviceModel::K27)->m_iConnected = 0;
  DeviceChange(kArrival);
  // Nothing is read while the write runs.
  EXPECT_THAT(log_.Starting("read"), IsEmpty());
  gate.unlock();
  for (int round = 0; round < 4; ++round) {
    frame_->WaitForJobs();
    host_->Pump();
  }
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read K27", "read T402"));
  EXPECT_NE(readThread, std::thread::id());
  EXPECT_NE(readThread, std::this_thread::get_id());
  EXPECT_FALSE(frame_->ArrivalPending());
}

// A simulated HID device with the T402's ids that answers nothing.
class QuietDevice : public platform::simbus::SimulatedDevice {
 public:
  uint16_t VendorId() const override { return productline::kMakerVendorId; }
  uint16_t ProductId() const override { return productline::kT402ProductId; }
  int FeatureReportLength() const override { return 9; }
  int InputReportLength() const override { return 9; }
  std::string Model() const override { return "T402"; }
  bool OnSetFeature(const uint8_t*, size_t) override { return false; }
  bool OnGetFeature(uint8_t*, size_t) override { return false; }
};

TEST_F(DeviceChangeTest, PluggingAndUnpluggingASimulatedDeviceReachesTheMainWindow) {
  OpenWithConnected({DeviceModel::K27});
  const std::string path = platform::simbus::Plug(std::make_shared<QuietDevice>());
  host_->Pump();
  RunJobs();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read R8X", "read R8X_Driver", "read T402", "read T417", "read T530"));

  log_.Clear();
  messages_.clear();
  libraries_->SetOpenResult(DeviceModel::K27, -1);
  ASSERT_TRUE(platform::simbus::Unplug(path));
  host_->Pump();
  RunJobs();
  EXPECT_THAT(log_.Starting("InitMCUDevice"), ElementsAre("InitMCUDevice(13908,9985)"));
  EXPECT_THAT(Messages({2000, 1002}), ElementsAre("2000", "1002"));

  // Once the window is gone, device events reach nobody.
  CloseMainFrame();
  log_.Clear();
  platform::simbus::Plug(std::make_shared<QuietDevice>());
  host_->Pump();
  EXPECT_EQ(jobs_.Waiting(), 0u);
  EXPECT_THAT(log_.Starting("read"), IsEmpty());
}

TEST_F(DeviceChangeTest, DeviceShowsInTheComboWhileOnTheBusWhenItsModelHasNoPage) {
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  auto* combo = dynamic_cast<uikit::CComboUI*>(pm.FindControl(u"device_combo"));
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(pm.FindControl(u"device_none")->IsVisible());

  const std::string path = platform::simbus::Plug(std::make_shared<QuietDevice>());
  host_->Pump();
  RunJobs();
  EXPECT_TRUE(combo->GetItemAt(3)->IsOwnVisible());
  EXPECT_FALSE(combo->GetItemAt(0)->IsOwnVisible());
  EXPECT_EQ(combo->GetCurSel(), 3);
  EXPECT_FALSE(pm.FindControl(u"device_none")->IsVisible());

  platform::simbus::Unplug(path);
  host_->Pump();
  RunJobs();
  EXPECT_FALSE(combo->GetItemAt(3)->IsOwnVisible());
  EXPECT_TRUE(pm.FindControl(u"device_none")->IsVisible());
}

// The user's device comes back to view whenever it is there again: after a restart, an unplug and
// replug, or a loss while another device was shown in its place.
TEST_F(DeviceChangeTest, TheUsersDeviceShowsAgainWhenItComesBack) {
  OpenWithConnected({DeviceModel::K27, DeviceModel::T402, DeviceModel::T530});
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  auto* combo = dynamic_cast<uikit::CComboUI*>(pm.FindControl(u"device_combo"));
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(pm.FindControl(u"tab_switch"));
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(tabs, nullptr);
  // Before the user chooses, the first device shown is theirs.
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(frame_->ChosenDevice(), u"K27");
  host_->ChooseComboItem(combo, 3);
  EXPECT_EQ(frame_->ChosenDevice(), u"T402");
  EXPECT_EQ(tabs->GetCurSel(), 3);

  // The T402 is lost: another device is shown meanwhile, and the choice stays.
  Page(DeviceModel::T402)->m_iConnected = 0;
  frame_->PostMessage(1002, 0, 100);
  host_->Pump();
  EXPECT_FALSE(combo->GetItemAt(3)->IsOwnVisible());
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(frame_->ChosenDevice(), u"T402");
  // Another device comes and goes: the view stays where it is.
  Page(DeviceModel::T530)->m_iConnected = 0;
  frame_->PostMessage(1002, 0, 100);
  host_->Pump();
  EXPECT_EQ(combo->GetCurSel(), 0);

  // It is back: its page shows again.
  Page(DeviceModel::T402)->connectOnRead = 1;
  DeviceChange(kArrival);
  RunJobs();
  EXPECT_EQ(combo->GetCurSel(), 3);
  EXPECT_EQ(tabs->GetCurSel(), 3);
  EXPECT_EQ(frame_->ChosenDevice(), u"T402");

  // A device chosen while the user's one is away becomes the user's.
  Page(DeviceModel::T402)->m_iConnected = 0;
  frame_->PostMessage(1002, 0, 100);
  host_->Pump();
  host_->ChooseComboItem(combo, 5);
  EXPECT_EQ(frame_->ChosenDevice(), u"T530");
  RunJobs();
  EXPECT_EQ(tabs->GetCurSel(), 5);
}

// A plugged-in device whose library could not be loaded is not "No device connected": the panel
// says that the library is missing and names it. (The test's libraries are not loaded from disk.)
TEST_F(DeviceChangeTest, ADeviceWhoseLibraryIsMissingSaysSoInPlaceOfNoDevice) {
  OpenWithConnected({});
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  auto* none = dynamic_cast<uikit::CContainerUI*>(pm.FindControl(u"device_none"));
  ASSERT_NE(none, nullptr);
  auto texts = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < none->GetCount(); ++i) {
      if (!none->GetItemAt(i)->GetText().empty()) all.push_back(Utf8(none->GetItemAt(i)->GetText()));
    }
    return all;
  };
  EXPECT_THAT(texts(), ElementsAre("*900", "*920"));

  const std::string path = platform::simbus::Plug(std::make_shared<QuietDevice>());
  host_->Pump();
  jobs_.RunNext();
  host_->Pump();
  EXPECT_TRUE(none->IsVisible());
  EXPECT_THAT(texts(), ElementsAre("*342", Utf8(GetLanguageText(u"*343")) + " CorvaneTek_T402.so"));

  // The removal is a device job too: the panel follows once it has run.
  platform::simbus::Unplug(path);
  host_->Pump();
  RunJobs();
  EXPECT_THAT(texts(), ElementsAre("*900", "*920"));
}

// The same with the program's own device libraries, as the program runs the window (no libraries
// given): bound from a program folder that has none of them. No other test of this program makes
// the process's library manager, so this one makes it over that folder.
TEST_F(DeviceChangeTest, TheProgramsOwnLibrariesThatAreMissingAreNamedToo) {
  const std::filesystem::path folder = root_ / "no-libraries";
  std::filesystem::create_directories(folder);
  uikit::SetInstancePath(U16(folder.string() + "/"));
  services_.libraries = nullptr;
  OpenWithConnected({});
  ASSERT_FALSE(DLLFunctionManager::GetInstance()->IsLibraryLoaded(DeviceModel::T402))
      << "the library manager was made over another folder before this test";
  auto* none = dynamic_cast<uikit::CContainerUI*>(frame_->GetPaintManager().FindControl(u"device_none"));
  ASSERT_NE(none, nullptr);
  auto texts = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < none->GetCount(); ++i) {
      if (!none->GetItemAt(i)->GetText().empty()) all.push_back(Utf8(none->GetItemAt(i)->GetText()));
    }
    return all;
  };
  EXPECT_THAT(texts(), ElementsAre("*900", "*920"));

  platform::simbus::Plug(std::make_shared<QuietDevice>());
  host_->Pump();
  RunJobs();
  EXPECT_TRUE(none->IsVisible());
  EXPECT_THAT(texts(), ElementsAre("*342", Utf8(GetLanguageText(u"*343")) + " CorvaneTek_T402.so"));
}

}  // namespace
}  // namespace uitest
