// The T402 page inside the real main window: the page factory makes it from "MousePageT402" in the
// main window's layout, the start-up read job fills it, its write requests become write jobs, and
// the simulated mouse's removal and arrival reach it.
#include "main_window_fixture.h"
#include "sim/k27/k27_device.h"
#include "uikit/qt/render.h"

namespace mainwindowtest {
namespace {

TEST_F(T402MainWindowTest, StartUpReadShowsTheMouse) {
  Open();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(A(Find("profile_key_T402_1")->GetText()), "Left Button");
  EXPECT_EQ(A(Find("result_DPI2_edit_T402")->GetText()), "1600");
  EXPECT_EQ(frame_->Progress(), nullptr);
  // The device choice shows the page's slot of the page area.
  host_->ChooseComboItem(Find("device_combo"), 3);
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 3);
  EXPECT_EQ(tabs->GetItemAt(3)->GetUserData(), u"T402");

  // A picture of the window for a person to look at: build/test/screenshots/t402_main_window.png.
  uikit::qt::EnsureGuiApplication();
  host_->Pump();
  const fs::path folder = kProgramFolder.parent_path() / "screenshots";
  fs::create_directories(folder);
  EXPECT_TRUE(uikit::qt::SaveWindowPng(*frame_, (folder / "t402_main_window.png").string()));
}

TEST_F(T402MainWindowTest, ChangesGoThroughWriteJobs) {
  Open();
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI5_slider_T402"));
  slider->SetValue(4);
  frame_->GetPaintManager().SendNotify(slider, u"valuechanged");
  Settle();
  EXPECT_EQ(mouse_->Byte(46), 0xB4);
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());

  // Factory profile 2: the job waits for the mouse's restart; arrivals meanwhile change nothing.
  frame_->GetPaintManager().SendNotify(Find("reset_data_T402_2"), u"click");
  Settle();
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(2));
  EXPECT_EQ(DeviceResetPending_T402, 0);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), 0xFF00FF00u);
}

TEST_F(T402MainWindowTest, RemovalAndArrivalReachThePage) {
  Open();
  ASSERT_TRUE(platform::simbus::Unplug(path_));
  Settle();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(Find("device_Mouse_T402_page")->IsEnabled());

  path_ = platform::simbus::Plug(mouse_);
  Settle();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
}

TEST_F(T402MainWindowTest, TheT402PageShowsAgainAfterAnUnplugAndReplug) {
  platform::simbus::Plug(sim::MakeK27Device());
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(ShownPage(), 3);

  ASSERT_TRUE(platform::simbus::Unplug(path_));
  Settle();
  EXPECT_FALSE(dynamic_cast<uikit::CComboUI*>(Find("device_combo"))->GetItemAt(3)->IsOwnVisible());
  EXPECT_EQ(ShownDevice(), 0);  // the keyboard meanwhile

  path_ = platform::simbus::Plug(mouse_);
  Settle();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_EQ(ShownDevice(), 3);
  EXPECT_EQ(ShownPage(), 3);
}

// A polling-rate write that fails leaves the page on the rate the mouse holds once the mouse is
// back from its restart, so the same rate chosen again is sent, not taken as already set.
TEST_F(T402MainWindowTest, ARateWhoseWriteFailedIsSentWhenChosenAgain) {
  Open();
  const int before = DeviceSettings_T402.Copy().ReportRate;
  const int code = (before + 1) % 4;
  const std::string icon = "result_report_icon_rate" + std::to_string(code + 1) + "_T402";
  const int restarts = mouse_->RestartCount();
  mouse_->FailReports(0);  // the write's first report: the rate byte
  frame_->GetPaintManager().SendNotify(Find(icon), u"click");
  Settle();
  ASSERT_EQ(mouse_->RestartCount(), restarts + 1);
  ASSERT_EQ(DeviceResetPending_T402, 0);
  EXPECT_EQ((mouse_->Byte(4) >> 4) & 0x03, before);
  EXPECT_EQ(DeviceSettings_T402.Copy().ReportRate, before);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());

  frame_->GetPaintManager().SendNotify(Find(icon), u"click");
  Settle();
  EXPECT_EQ(mouse_->RestartCount(), restarts + 2);
  EXPECT_EQ((mouse_->Byte(4) >> 4) & 0x03, code);
  EXPECT_EQ(DeviceSettings_T402.Copy().ReportRate, code);
}

class T402RestartTest : public T402MainWindowTest {
 protected:
  T402RestartTest() : T402MainWindowTest(true) {}
};

// A polling-rate change restarts the mouse; the window goes on handling the mouse's removal and
// return meanwhile. The page stays in view, connected, and shows the new rate.
TEST_F(T402RestartTest, APollingRateChangeKeepsTheT402PageInView) {
  platform::simbus::Plug(sim::MakeK27Device());
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(ShownPage(), 3);
  mouse_->SetRestartDelayMs(300);
  const int restarts = mouse_->RestartCount();

  auto* rate = dynamic_cast<uikit::COptionUI*>(Find("result_report_rate1_T402"));
  ASSERT_NE(rate, nullptr);
  rate->Selected(true, true);
  bool stayed = true;
  ASSERT_TRUE(PumpUntil([&] {
    stayed = stayed && ShownPage() == 3;
    return mouse_->RestartCount() > restarts && frame_->Progress() == nullptr && DeviceResetPending_T402 == 0 &&
           frame_->PendingTasks() == 0;
  }));
  Settle();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_EQ(ShownDevice(), 3);
  EXPECT_EQ(ShownPage(), 3);
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());
  EXPECT_EQ(DeviceSettings_T402.Copy().ReportRate, 0);
  EXPECT_EQ(mouse_->Byte(4) & 0x30, 0x00);
}

}  // namespace
}  // namespace mainwindowtest
