// The longest stretch the UI thread is busy (one pass of its message handling, or one user action)
// in the real main window with the real T402 page, button dialog and macro tab, while a simulated
// T402 answers each report after 1 ms (a full read then takes about a third of a second):
// start-up (from the window shown to the mouse read), an arrival, a removal, a page write (a DPI
// stage chosen), a macro assignment (from the button dialog's OK), a macro recording (start,
// keys, stop and save) and a light-strip edit (a direction of the edited effect). Each action runs in every pass; the
// figures are the range over the passes of each pass's longest stretch. Goal: under one 16 ms frame each. Building the
// main window itself, before it is first shown, is reported apart.
//
//   QT_QPA_PLATFORM=offscreen app_bench --gtest_filter='UiStall*'
// HALBERD_STALL_PASSES sets the passes (default 5); HALBERD_STALL_STEPS=1 prints each recording
// step's stretch.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "../../tests/pages/main_window_fixture.h"
#include "app/stores/shared_stores.h"
#include "keyedit/key_edit.h"
#include "macro/file_page.h"
#include "macro/registration.h"
#include "macro/value_dialog.h"
#include "pages/common/subpages.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "uikit/list.h"

namespace mainwindowtest {
namespace {

using Ms = std::chrono::duration<double, std::milli>;
constexpr double kFrameMs = 16.0;

class UiStallBench : public T402MainWindowTest {
 protected:
  UiStallBench() : T402MainWindowTest(true) {}

  void SetUp() override {
    setenv("HALBERD_POINTER", "file", 1);
    T402MainWindowTest::SetUp();
    macro::RegisterMacroFilePages();
    pages::RegisterSubPage(u"UartLedSettingPage_T402", [](uikit::HWND owner) { return new UartLedEdit_T402(owner); });
    pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI& owner, int profile,
                                                   const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
      return keyedit::RunKeyDialog(DeviceModel::T402, owner.GetPaintWindow(), profile, record, std::move(done));
    });
  }
  void TearDown() override {
    host_->SetModalHandler(nullptr);
    T402MainWindowTest::TearDown();
    pages::RegisterKeyDialog(DeviceModel::T402, nullptr);
    pages::RegisterSubPage(u"UartLedSettingPage_T402", nullptr);
  }

  // Runs `action` on the UI thread, then handles the window's messages as they come until `done`
  // holds and no device job runs; the longest single stretch of UI work.
  double Measure(const char* what, const std::function<void()>& action, const std::function<bool()>& done) {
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
      // One turn of the message loop at a time: what a real event loop runs between two paints.
      timed([&] { host_->PumpRound(); });
      finished = done() && !frame_->DeviceJobRunning();
      if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finished) << what << " did not end";
    return longest.count();
  }
  void Click(const char* name) { frame_->GetPaintManager().SendNotify(Find(name), u"click"); }
};

TEST_F(UiStallBench, LongestUiThreadStretchPerAction) {
  const char* const names[] = {"start-up",         "arrival",         "removal",         "page write",
                               "macro assignment", "macro recording", "light-strip edit"};
  constexpr size_t kActions = std::size(names);
  const char* passesText = std::getenv("HALBERD_STALL_PASSES");
  const int passes = passesText != nullptr ? std::max(1, std::atoi(passesText)) : 5;
  std::vector<std::array<double, kActions>> figures;
  std::vector<double> windowBuild;
  for (int pass = 0; pass < passes; ++pass) {
    std::array<double, kActions> ms{};
    mouse_->SetReportDelayMs(1);
    MacroFolderPageFlagOf(DeviceModel::T402) = 0;
    MacroFileList_T402.Set({MakeMacroItem(u"Burst", {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00})});

    // Start-up: the window is built and shown, then the mouse is read on a job.
    MainFrame::Services services;
    services.watchKernelDevices = false;
    frame_ = new MainFrame(services);
    const auto built = std::chrono::steady_clock::now();
    window_ = frame_->CreateMainWindow();
    windowBuild.push_back(Ms(std::chrono::steady_clock::now() - built).count());
    ASSERT_NE(window_, nullptr);
    page_ = dynamic_cast<CDialogMouseT402Setting*>(frame_->Page(DeviceModel::T402));
    ASSERT_NE(page_, nullptr);
    ms[0] = Measure(
        "start-up", [] {}, [&] { return page_->m_iConnected == 1; });
    host_->ChooseComboItem(Find("device_combo"), 3);
    host_->Pump();

    ms[2] = Measure(
        "removal", [&] { platform::simbus::Unplug(path_); }, [&] { return page_->m_iConnected == 0; });
    const size_t before = mouse_->LogSize();
    ms[1] = Measure(
        "arrival", [&] { path_ = platform::simbus::Plug(mouse_); }, [&] { return page_->m_iConnected == 1; });
    EXPECT_GT(mouse_->LogSize() - before, 290u);  // the whole mouse was read

    // A page write: another DPI stage chosen.
    const char* const stages[] = {"result_DPI3_check_T402", "result_DPI1_check_T402"};
    for (const char* stage : stages) {
      const size_t reports = mouse_->LogSize();
      ms[3] =
          std::max(ms[3], Measure(
                              "page write", [&] { dynamic_cast<uikit::COptionUI*>(Find(stage))->Selected(true, true); },
                              [&] { return mouse_->LogSize() > reports; }));
    }

    // A light-strip edit: a direction of the edited effect, which a job writes to the mouse.
    Click("led_Settings_T402");
    host_->Pump();
    const size_t stripReports = mouse_->LogSize();
    ms[6] = Measure(
        "light-strip edit",
        [&] { dynamic_cast<uikit::COptionUI*>(Find("result_uart_LED_direction_down2up_T402"))->Selected(true, true); },
        [&] { return mouse_->LogSize() > stripReports; });

    // A macro for a button, from the button dialog's OK on.
    const int key = 3 + pass % 4;
    std::chrono::steady_clock::time_point ok;
    host_->SetModalHandler([&](uikit::CWindowWnd& window) {
      uikit::CPaintManagerUI& pm = *window.GetPaintManager();
      host_->Click(pm.FindControl(u"base_macro_setting_T402"));
      dynamic_cast<uikit::CListUI*>(pm.FindControl(u"result_marco_file_value_T402"))->SelectItem(0);
      ok = std::chrono::steady_clock::now();
      host_->Click(pm.FindControl(u"btn_ok_T402"));
    });
    Click(("profile_key_T402_" + std::to_string(key + 1)).c_str());
    host_->SetModalHandler(nullptr);
    const double fromOk = Ms(std::chrono::steady_clock::now() - ok).count();
    ms[4] = std::max(fromOk, Measure(
                                 "macro assignment", [] {}, [&] { return mouse_->Byte(192 + 4 * key) == 16; }));

    // A macro recording on the macro tab: each step a user takes is one stretch of UI work.
    Click("marco_manager_T402");
    host_->Pump();
    auto* list = dynamic_cast<uikit::CListUI*>(Find("Marco_Info_list_T402"));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 1);
    list->SelectItem(0);
    host_->Pump();
    auto step = [&](const std::function<void()>& work) {
      const double t = Measure("recording step", work, [] { return true; });
      if (std::getenv("HALBERD_STALL_STEPS") != nullptr) std::printf("recording step: %.2f ms\n", t);
      ms[5] = std::max(ms[5], t);
    };
    step([&] { Click("recordButton_T402"); });
    step([&] { frame_->GetPaintManager().SendNotify(Find("recordButton_T402"), u"mouseleave"); });
    for (uint32_t vk : {'R', 'E', 'L', 'O', 'A', 'D'}) {
      step([&] { platform::inputhook::FeedKey(platform::input::WM_KEYDOWN, vk); });
      step([&] { platform::inputhook::FeedKey(platform::input::WM_KEYUP, vk); });
    }
    step([&] { frame_->GetPaintManager().SendNotify(Find("recordButton_T402"), u"mouseenter"); });
    step([&] { Click("recordButton_T402"); });  // stops and saves the macro file
    EXPECT_GE(MacroFileList_T402.Copy().at(0)->data.size(), 12u * 3u);

    figures.push_back(ms);
    // As between two tests: the window closed, the library let go of the mouse, a new mouse plugged.
    frame_->WaitForJobs();
    host_->Pump();
    frame_->Close(1);
    host_->Pump();
    frame_ = nullptr;
    window_ = nullptr;
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
    host_->Pump();
    uikit::runtime::ClearPostedMessages();
    uikit::runtime::ResetQuit();
    DeviceSettings_T402.Set(DeviceSettingsT402{});
    mouse_ = std::make_shared<sim::t402::T402Mouse>();
    path_ = platform::simbus::Plug(mouse_);
  }

  std::printf("longest UI-thread stretch per action, %d passes, T402 answering after 1 ms a report:\n", passes);
  auto range = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f - %6.2f ms (median %.2f)", v.front(), v.back(), v[v.size() / 2]);
    return std::string(text);
  };
  for (size_t i = 0; i < kActions; ++i) {
    std::vector<double> v;
    for (const auto& f : figures) v.push_back(f[i]);
    std::printf("  %-18s %s%s\n", names[i], range(v).c_str(),
                *std::max_element(v.begin(), v.end()) < kFrameMs ? "" : "   (over 16 ms in some pass)");
  }
  std::printf("  %-18s %s   (building the main window, before it is shown)\n", "window build",
              range(windowBuild).c_str());
}

}  // namespace
}  // namespace mainwindowtest
