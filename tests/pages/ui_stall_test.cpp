// The UI thread stays free while the device works. A simulated T402 that answers each report after
// 1 ms (a full read then takes about a third of a second) sits in the real main window with the
// real page, button dialog and light-strip panel; the test measures the longest stretch the UI
// thread is busy (one pass of its message handling) during an arrival, a removal, a light-strip
// edit and a macro assignment. A frame of a 60 Hz screen is 16 ms: no stretch may be longer.
#include <algorithm>
#include <array>
#include <cstdio>

#include "app/stores/shared_stores.h"
#include "keyedit/key_edit.h"
#include "main_window_fixture.h"
#include "pages/common/subpages.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "uikit/combo.h"
#include "uikit/list.h"

namespace mainwindowtest {
namespace {

using Ms = std::chrono::duration<double, std::milli>;
constexpr double kFrameMs = 16.0;
// Under ThreadSanitizer (scripts/tsan) the run looks for races between the UI thread and the jobs;
// with every memory access checked, its times say nothing about a frame.
#if defined(__SANITIZE_THREAD__)
constexpr bool kTimed = false;
#else
constexpr bool kTimed = true;
#endif

class UiStallTest : public T402MainWindowTest {
 protected:
  UiStallTest() : T402MainWindowTest(true) {}

  void SetUp() override {
    T402MainWindowTest::SetUp();
    pages::RegisterSubPage(u"UartLedSettingPage_T402", [](uikit::HWND owner) { return new UartLedEdit_T402(owner); });
    pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI& owner, int profile,
                                                   const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
      return keyedit::RunKeyDialog(DeviceModel::T402, owner.GetPaintWindow(), profile, record, std::move(done));
    });
  }
  void TearDown() override {
    host_->SetModalHandler(nullptr);
    T402MainWindowTest::TearDown();
    pages::RegisterSubPage(u"UartLedSettingPage_T402", nullptr);
    pages::RegisterKeyDialog(DeviceModel::T402, nullptr);
  }

  // Runs `action` on the UI thread, then handles the window's messages as they come until `done`
  // holds and no device job runs; returns the longest single stretch of UI work.
  double Measure(const std::function<void()>& action, const std::function<bool()>& done) {
    Ms longest{0};
    auto timed = [&](const std::function<void()>& work) {
      const auto start = std::chrono::steady_clock::now();
      work();
      longest = std::max(longest, Ms(std::chrono::steady_clock::now() - start));
    };
    timed(action);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool finished = false;
    while (!finished && std::chrono::steady_clock::now() < end) {
      timed([&] { host_->Pump(); });
      finished = done() && !frame_->DeviceJobRunning();
      if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finished);
    return longest.count();
  }
};

// Each pass runs the four actions, choosing something new each time.
TEST_F(UiStallTest, TheUiThreadIsNeverBusyForAFrameWhileTheDeviceWorks) {
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(page_->m_iConnected, 1);
  mouse_->SetReportDelayMs(1);
  MacroFolderPageFlagOf(DeviceModel::T402) = 0;
  MacroFileList_T402.Set({MakeMacroItem(u"Burst", {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00})});

  const char* const names[] = {"arrival", "removal", "light-strip edit", "macro assignment"};
  const char* const directions[] = {"result_uart_LED_direction_down2up_T402", "result_uart_LED_direction_up2down_T402",
                                    "result_uart_LED_direction_left2right_T402"};
  const int directionValues[] = {3, 2, 0};
  std::array<double, 4> best = {1e9, 1e9, 1e9, 1e9};
  // A device stall shows in every pass; a pass may also be slowed by the machine's other work, so
  // each action's best pass counts.
  for (int pass = 0; pass < 3; ++pass) {
    std::array<double, 4> ms{};
    ms[1] = Measure([&] { platform::simbus::Unplug(path_); }, [&] { return page_->m_iConnected == 0; });
    const size_t before = mouse_->LogSize();
    ms[0] = Measure([&] { path_ = platform::simbus::Plug(mouse_); }, [&] { return page_->m_iConnected == 1; });
    EXPECT_GT(mouse_->LogSize() - before, 290u);  // the whole mouse was read
    EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());

    // The light strip: a direction of the edited effect, then another effect for LED mode 2.
    frame_->GetPaintManager().SendNotify(Find("led_Settings_T402"), u"click");
    host_->Pump();
    const int effect = UartLedEdit_T402::s_pInstance->CurrentEffect();
    const size_t stripReports = mouse_->LogSize();
    ms[2] = Measure([&] { dynamic_cast<uikit::COptionUI*>(Find(directions[pass]))->Selected(true, true); },
                    [&] { return mouse_->LogSize() > stripReports; });
    EXPECT_EQ(mouse_->Byte(896 + 3 * effect) & 0x07, directionValues[pass]);
    const int modeEffect = 5 + pass;
    auto* modeCombo = dynamic_cast<uikit::CComboUI*>(Find("result_led_switch_T402_2"));
    ms[2] = std::max(ms[2], Measure([&] { modeCombo->SelectItem(modeEffect, true); },
                                    [&] { return mouse_->Byte(1001) == modeEffect; }));

    // A macro for a button: placed into the mouse's macro memory (the first time), the button written.
    const int key = 3 + pass;
    std::chrono::steady_clock::time_point ok;
    host_->SetModalHandler([&](uikit::CWindowWnd& window) {
      uikit::CPaintManagerUI& pm = *window.GetPaintManager();
      host_->Click(pm.FindControl(u"base_macro_setting_T402"));
      dynamic_cast<uikit::CListUI*>(pm.FindControl(u"result_marco_file_value_T402"))->SelectItem(0);
      ok = std::chrono::steady_clock::now();
      host_->Click(pm.FindControl(u"btn_ok_T402"));
    });
    const std::string label = "profile_key_T402_" + std::to_string(key + 1);
    frame_->GetPaintManager().SendNotify(Find(label.c_str()), u"click");
    host_->SetModalHandler(nullptr);
    // The dialog's own life is the user's time; what counts is from OK on.
    const double fromOk = Ms(std::chrono::steady_clock::now() - ok).count();
    ms[3] = std::max(fromOk, Measure([] {}, [&] { return mouse_->Byte(192 + 4 * key) == 16; }));
    ASSERT_FALSE(DeviceMacroList_T402.Copy().empty());
    const auto record = mouse_->Bytes(192 + 4 * key, 4);
    EXPECT_EQ((record[1] << 8) | record[2], DeviceMacroList_T402.Copy().back()->address);
    EXPECT_EQ(A(Find(label.c_str())->GetText()), "Burst");

    bool allUnder = true;
    for (size_t i = 0; i < best.size(); ++i) {
      best[i] = std::min(best[i], ms[i]);
      allUnder = allUnder && best[i] < kFrameMs;
    }
    if (allUnder || !kTimed) break;
  }
  std::printf(
      "longest UI-thread stretch (ms): arrival %.1f, removal %.1f, light-strip edit %.1f, macro assignment %.1f\n",
      best[0], best[1], best[2], best[3]);
  for (size_t i = 0; i < best.size() && kTimed; ++i) EXPECT_LT(best[i], kFrameMs) << names[i];
}

}  // namespace
}  // namespace mainwindowtest
