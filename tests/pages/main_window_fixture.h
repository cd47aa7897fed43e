#pragma once
// The T402 page inside the real main window, headless: the page factory makes it from
// "MousePageT402" in the main window's layout, the real T402 library reads a simulated mouse, and
// the window's jobs run on job threads of their own.

#include <memory>
#include <string>

#include "pages/t402/t402_page.h"
#include "productline/device_ids.h"
#include "sim/t402/default_image.h"
#include "sim/t402/mouse.h"
#include "tests/common/main_window_harness.h"

namespace mainwindowtest {

using testsupport::A;
using testsupport::kProgramFolder;
using testsupport::kTmp;
namespace fs = std::filesystem;

class T402MainWindowTest : public testsupport::MainWindowHarness {
 protected:
  // With `realTime`, the platform clock stays the system clock (the host's timers use a clock of
  // their own): a restart of the mouse then takes its real time, while the window goes on handling
  // its messages, as in the program.
  explicit T402MainWindowTest(bool realTime = false) : MainWindowHarness(realTime) {}

  void SetUp() override {
    StartProgram("main-window", false);
    DeviceSettings_T402.Set(DeviceSettingsT402{});
    DeviceResetPending_T402 = 0;
    mouse_ = std::make_shared<sim::t402::T402Mouse>();
    path_ = platform::simbus::Plug(mouse_);
  }

  void TearDown() override {
    CloseWindow();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
    EndProgram();
  }

  void Open() {
    OpenWindow();
    page_ = dynamic_cast<CDialogMouseT402Setting*>(frame_->Page(DeviceModel::T402));
    ASSERT_NE(page_, nullptr);
  }

  CDialogMouseT402Setting* page_ = nullptr;
  std::shared_ptr<sim::t402::T402Mouse> mouse_;
  std::string path_;
};

}  // namespace mainwindowtest
