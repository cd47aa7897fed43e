// The restarts of the T417 and T530 in the real main window (headless, virtual time), beside the
// keyboard: after a polling-rate change the mouse leaves the bus and comes back a while later.
// Whether it is back before the window has handled its removal (a restart of a millisecond) or not
// (20 or 300 ms), the mouse stays listed and chosen with its page greyed while it is away, and the
// page is read and enabled again once it is back. A mouse that does not come back is dropped from
// the list once its restart has had its time.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "app/binding/dll_function_manager.h"
#include "app/ui/device_page.h"
#include "app/ui/mainframe_messages.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "sim/t402/mouse.h"
#include "tests/common/main_window_harness.h"
#include "uikit/qt/render.h"

namespace {

using testsupport::A;

class TModelRestartTest : public testsupport::MainWindowHarness {
 protected:
  TModelRestartTest() : MainWindowHarness(/*realTime=*/false, /*settleRounds=*/6) {}

  void SetUp() override {
    uikit::qt::EnsureGuiApplication();
    StartProgram("restart");
    DeviceSettings_T417.Set(DeviceSettingsT417{});
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    setenv("HALBERD_SIMULATE", "K27,T417,T530", 1);
    const auto plugged = sim::PlugSimulatedDevicesFromEnvironment();
    unsetenv("HALBERD_SIMULATE");
    for (const auto& plug : plugged) {
      if (auto mouse = std::dynamic_pointer_cast<sim::t402::T402Mouse>(plug.device)) {
        mice_[mouse->Model() == "T417" ? 0 : 1] = mouse;
      }
    }
    ASSERT_NE(mice_[0], nullptr);
    ASSERT_NE(mice_[1], nullptr);
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T417(nullptr, nullptr);
    dll.Device_SetCallBack_T530(nullptr, nullptr);
    EndProgram();
  }

  void Open() {
    OpenWindow();
    // The window handles a removal a millisecond after the device left the bus.
    frame_->SetMessageObserver([this](uikit::UINT message, uikit::WPARAM code, uikit::LPARAM) {
      if (message == uikit::WM_DEVICECHANGE && code == mainframe::kDbtDeviceRemoveComplete) host_->Clock().Advance(1);
    });
  }
  bool Idle() {
    return frame_->Progress() == nullptr && !frame_->DeviceJobRunning() && frame_->PendingWrites().empty() &&
           frame_->PendingTasks() == 0;
  }
  void Choose(const std::string& model) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(Find("device_combo"));
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (A(combo->GetItemAt(i)->GetUserData()) == model) host_->ChooseComboItem(combo, i);
    }
    Settle();
  }
  // The device the window shows: chosen in the list, and its page in the page area.
  std::string Shown() {
    auto* combo = dynamic_cast<uikit::CComboUI*>(Find("device_combo"));
    uikit::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
    if (item == nullptr || !item->IsOwnVisible() || !Find("tab_switch")->IsVisible()) return "none";
    if (ShownPage() != combo->GetCurSel()) return "page and list differ";
    return A(item->GetUserData());
  }
  bool PanelEnabled(const std::string& model) { return Find("device_Mouse_" + model + "_page")->IsEnabled(); }
  // How often each device was read whole so far: T417, T530, keyboard.
  static std::array<size_t, 3> Reads(const platform::TraceCapture& trace) {
    const std::string text = trace.Text();
    auto count = [&](const std::string& call) {
      size_t n = 0;
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) ++n;
      return n;
    };
    return {count("call ReadDeviceData_T417("), count("call ReadDeviceData_T530("),
            count("call Device_GetProFileIndex(")};
  }

  std::shared_ptr<sim::t402::T402Mouse> mice_[2];
};

TEST_F(TModelRestartTest, TheMouseStaysShownThroughItsRestartAndComesBackEnabled) {
  // The restart is expected: the trace shows the mouse away, and no failure.
  platform::TraceCapture trace;
  Open();
  for (const DeviceModel model : {DeviceModel::T417, DeviceModel::T530}) {
    const std::string name = model == DeviceModel::T417 ? "T417" : "T530";
    const auto& mouse = mice_[model == DeviceModel::T417 ? 0 : 1];
    DevicePage* page = frame_->Page(model);
    ASSERT_NE(page, nullptr);
    Choose(name);
    ASSERT_EQ(Shown(), name);
    for (const int awayMs : {1, 20, 300}) {
      SCOPED_TRACE(name + ", back after " + std::to_string(awayMs) + " ms");
      mouse->SetRestartDelayMs(awayMs);
      const int restarts = mouse->RestartCount();
      std::array<size_t, 3> reads = Reads(trace);
      const int current =
          name == "T417" ? DeviceSettings_T417.Copy().ReportRate : DeviceSettings_T530.Copy().ReportRate;
      const int code = (current + 1) % 4;
      auto* rate = dynamic_cast<uikit::COptionUI*>(Find("result_report_rate" + std::to_string(code + 1) + "_" + name));
      ASSERT_NE(rate, nullptr);
      rate->Selected(true, true);
      Settle();
      ASSERT_EQ(mouse->RestartCount(), restarts + 1);
      // Away or back: still the device shown, and its page greyed until it has been read again.
      EXPECT_EQ(Shown(), name);
      if (page->m_iConnected == 0) {
        EXPECT_FALSE(PanelEnabled(name));
      }
      // The mouse's time away is over: it is back, read again and enabled, and still shown.
      host_->Clock().Advance(static_cast<uint64_t>(awayMs));
      ASSERT_TRUE(PumpUntil([&] {
        EXPECT_EQ(Shown(), name);
        return page->m_iConnected == 1 && PanelEnabled(name) && !page->m_bRestarting && Idle();
      }));
      EXPECT_EQ(name == "T417" ? DeviceSettings_T417.Copy().ReportRate : DeviceSettings_T530.Copy().ReportRate, code);
      EXPECT_TRUE(rate->IsSelected());
      // Read once on its return, whether its removal was handled while it was away or after it was
      // back, and no other device with it.
      ++reads[model == DeviceModel::T417 ? 0 : 1];
      EXPECT_EQ(Reads(trace), reads);
    }
    EXPECT_TRUE(trace.Contains("call InitMCUDevice_" + name + "(")) << name;
    EXPECT_TRUE(trace.Contains(") = -1 (away, restarting)")) << name;
  }
  EXPECT_FALSE(trace.Contains("FAILED")) << trace.Text();
}

TEST_F(TModelRestartTest, AMouseThatDoesNotComeBackLeavesTheListOnceItsRestartHadItsTime) {
  Open();
  Choose("T530");
  const auto& mouse = mice_[1];
  DevicePage* page = frame_->Page(DeviceModel::T530);
  // Away for a minute, far longer than a restart takes.
  mouse->SetRestartDelayMs(60000);
  dynamic_cast<uikit::COptionUI*>(Find("result_report_rate4_T530"))->Selected(true, true);
  Settle();
  EXPECT_EQ(page->m_iConnected, 0);
  EXPECT_TRUE(page->m_bRestarting);
  EXPECT_EQ(Shown(), "T530");
  EXPECT_FALSE(PanelEnabled("T530"));
  // Some seconds on, still away: still waited for.
  host_->AdvanceMs(5000);
  Settle();
  EXPECT_EQ(Shown(), "T530");
  // Ten seconds on the window gives up on it and shows the keyboard.
  host_->AdvanceMs(5000);
  Settle();
  EXPECT_FALSE(page->m_bRestarting);
  EXPECT_EQ(page->m_iConnected, 0);
  EXPECT_EQ(Shown(), "K27");
  EXPECT_FALSE(PanelEnabled("T530"));
  // Back at last: read, and the user's device shown again.
  host_->Clock().Advance(60000);
  ASSERT_TRUE(PumpUntil([&] { return page->m_iConnected == 1 && Idle(); }));
  Settle();
  EXPECT_TRUE(PanelEnabled("T530"));
  EXPECT_EQ(Shown(), "T530");
}

}  // namespace
