// The UI thread stays free while the device works. A simulated T402 that answers each report after
// 1 ms (a full read then takes about a third of a second) sits in the real main window with the
// real page, button dialog and light-strip panel; during an arrival, a removal, a light-strip edit
// and a macro assignment the test records the thread of every device library call (each passes
// through BoundExport) and checks that none runs on the UI thread. It holds without a clock: how
// long the UI thread is busy is measured by the benchmark (benchmarks/app/ui_stall_bench.cpp).
#include <functional>
#include <string>
#include <vector>

#include "app/stores/shared_stores.h"
#include "keyedit/key_edit.h"
#include "main_window_fixture.h"
#include "pages/common/subpages.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "tests/common/ui_thread_device_calls.h"
#include "uikit/combo.h"
#include "uikit/list.h"

namespace mainwindowtest {
namespace {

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
  // holds and no device job runs (at most 20 seconds, a safety net); returns the device library
  // calls made on the UI thread meanwhile, and counts every call in `calls`.
  std::vector<std::string> UiThreadCalls(const std::function<void()>& action, const std::function<bool()>& done,
                                         int* calls = nullptr) {
    testsupport::UiThreadDeviceCalls recorded;
    action();
    const bool finished = testsupport::PumpUntil(*host_, [&] { return done() && !frame_->DeviceJobRunning(); });
    EXPECT_TRUE(finished) << "the action did not end";
    // Nothing of the action is left to run: the jobs are over, their completions handled.
    frame_->WaitForJobs();
    host_->Pump();
    if (calls != nullptr) *calls = recorded.All();
    return recorded.OnUiThread();
  }
};

// Each pass runs the four actions, choosing something new each time.
TEST_F(UiStallTest, NoDeviceCallRunsOnTheUiThreadWhileTheDeviceWorks) {
  Open();
  host_->ChooseComboItem(Find("device_combo"), 3);
  ASSERT_EQ(page_->m_iConnected, 1);
  mouse_->SetReportDelayMs(1);
  MacroFolderPageFlagOf(DeviceModel::T402) = 0;
  MacroFileList_T402.Set({MakeMacroItem(u"Burst", {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00})});

  using Calls = std::vector<std::string>;
  const char* const directions[] = {"result_uart_LED_direction_down2up_T402", "result_uart_LED_direction_up2down_T402",
                                    "result_uart_LED_direction_left2right_T402"};
  const int directionValues[] = {3, 2, 0};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    int calls = 0;
    EXPECT_EQ(UiThreadCalls([&] { platform::simbus::Unplug(path_); }, [&] { return page_->m_iConnected == 0; }),
              Calls{})
        << "removal";
    const size_t before = mouse_->LogSize();
    EXPECT_EQ(UiThreadCalls([&] { path_ = platform::simbus::Plug(mouse_); }, [&] { return page_->m_iConnected == 1; },
                            &calls),
              Calls{})
        << "arrival";
    EXPECT_GT(calls, 0) << "the hook saw the arrival's read";
    EXPECT_GT(mouse_->LogSize() - before, 290u);  // the whole mouse was read
    EXPECT_TRUE(Find("device_Mouse_T402_page")->IsEnabled());

    // The light strip: a direction of the edited effect, then another effect for LED mode 2.
    frame_->GetPaintManager().SendNotify(Find("led_Settings_T402"), u"click");
    host_->Pump();
    ASSERT_NE(UartLedEdit_T402::s_pInstance, nullptr);
    const int effect = UartLedEdit_T402::s_pInstance->CurrentEffect();
    const size_t stripReports = mouse_->LogSize();
    EXPECT_EQ(UiThreadCalls([&] { dynamic_cast<uikit::COptionUI*>(Find(directions[pass]))->Selected(true, true); },
                            [&] { return mouse_->LogSize() > stripReports; }, &calls),
              Calls{})
        << "light-strip edit";
    EXPECT_GT(calls, 0);
    EXPECT_EQ(mouse_->Byte(896 + 3 * effect) & 0x07, directionValues[pass]);
    const int modeEffect = 5 + pass;
    auto* modeCombo = dynamic_cast<uikit::CComboUI*>(Find("result_led_switch_T402_2"));
    ASSERT_NE(modeCombo, nullptr);
    EXPECT_EQ(UiThreadCalls([&] { modeCombo->SelectItem(modeEffect, true); },
                            [&] { return mouse_->Byte(1001) == modeEffect; }),
              Calls{})
        << "light-strip effect";

    // A macro for a button: placed into the mouse's macro memory (the first time), the button
    // written. The dialog runs on the UI thread from the click to its OK.
    const int key = 3 + pass;
    host_->SetModalHandler([&](uikit::CWindowWnd& window) {
      uikit::CPaintManagerUI& pm = *window.GetPaintManager();
      host_->Click(pm.FindControl(u"base_macro_setting_T402"));
      dynamic_cast<uikit::CListUI*>(pm.FindControl(u"result_marco_file_value_T402"))->SelectItem(0);
      host_->Click(pm.FindControl(u"btn_ok_T402"));
    });
    const std::string label = "profile_key_T402_" + std::to_string(key + 1);
    EXPECT_EQ(UiThreadCalls([&] { frame_->GetPaintManager().SendNotify(Find(label.c_str()), u"click"); },
                            [&] { return mouse_->Byte(192 + 4 * key) == 16; }, &calls),
              Calls{})
        << "macro assignment";
    EXPECT_GT(calls, 0);
    host_->SetModalHandler(nullptr);
    ASSERT_FALSE(DeviceMacroList_T402.Copy().empty());
    const auto record = mouse_->Bytes(192 + 4 * key, 4);
    EXPECT_EQ((record[1] << 8) | record[2], DeviceMacroList_T402.Copy().back()->address);
    EXPECT_EQ(A(Find(label.c_str())->GetText()), "Burst");
  }
}

}  // namespace
}  // namespace mainwindowtest
