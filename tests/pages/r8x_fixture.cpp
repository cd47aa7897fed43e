/*
 * Resets the process-wide state that page tests share, puts a recording host in front of the page,
 * and takes both apart again. File dialogs, message boxes and trace lines arrive through handlers
 * that store them in the fixture's members for the test to check. Page writes run through a job
 * thread, while device tasks can be queued and played back by hand. Some tests call teardown and
 * setup again in their own body, so both must be repeatable.
 */
#include "r8x_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/binding/dll_function_manager.h"
#include "pages/common/subpages.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/url.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "tests/common/page_harness.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"

namespace r8xtest {

void R8xFamilyFixtureBase::SetUpFolders() { testsupport::PrepareTestProcess(); }

// Recorded lists such as messages_ and trace_ are not emptied here; a test that sets up twice
// clears them itself.
void R8xFamilyFixtureBase::SetUpHost() {
  testDir_ = testsupport::FreshTestFolder();
  fs::create_directories(testDir_ / "data");
  // Each test has its own per-user data folder (the start-up file lives there).
  MacroDataRoot.Set(testDir_ / "data");
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  DeviceSettings_R8X.Set(DeviceSettingsR8X{});
  DeviceSettings_R8X_Driver.Set(DeviceSettingsR8XDriver{});
  DeviceMacroBuffers_R8X.Lock()->clear();
  DeviceMacroBuffers_R8X_Driver.Lock()->clear();
  DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  host_ = std::make_unique<testsupport::NotWrittenRecordingHost>();
  // fileAnswer_ is read when the dialog opens, so a test sets it before the click.
  host_->SetFileDialogHandler([this](const uikit::FileDialogRequest& request) {
    fileRequests_.push_back(request);
    return fileAnswer_;
  });
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    if (auto* w = dynamic_cast<uikit::WindowImplBase*>(&window)) {
      if (uikit::CControlUI* label = w->GetPaintManager().FindControl(u"label_display")) {
        messages_.push_back(A(label->GetText()));
      }
    }
    window.Close(0);
  });
  platform::SetTraceSink([this](const std::string& line) { trace_.push_back(line); });
}

void R8xFamilyFixtureBase::TearDownHost(DeviceModel model) {
  // The sink captures this fixture, so it must go before the members it writes to.
  platform::SetTraceSink(nullptr);
  if (taskRunnerId_ != 0) ClearDeviceTaskRunner(taskRunnerId_);
  taskRunnerId_ = 0;
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  // The libraries outlive the test: forget the page before it goes, and the mouse.
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  dll.Device_SetCallBack_R8X(nullptr, nullptr);
  dll.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId);
  dll.InitMCUDevice_R8X_Driver(productline::kMakerVendorId, productline::kR8xProductId, 1, 2, 0xFF, 4);
  // Null when the test never opened a page. Resetting it keeps a second teardown from deleting the
  // window twice.
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
  }
  host_->Pump();
  host_.reset();
  for (const char* name : {"MacroSettingFolderPage_R8X", "MacroSettingFolderPage_R8X_Driver",
                           "FireMacroSettingPage_R8X", "MacroSettingFilePage_R8X"}) {
    pages::RegisterSubPage(U(name), nullptr);
  }
  pages::RegisterR8XKeyDialog(model, nullptr);
  platform::url::SetLauncher(nullptr);
}

bool R8xFamilyFixtureBase::WaitWithoutPumping(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // sleeping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<int> R8xFamilyFixtureBase::RunWrites() {
  return testsupport::RunRecordedWrites(*host_, *window_, [this](int kind) {
    return RunOnJobThread([this, kind] { return window_->page->WriteToDevice(kind); });
  });
}

bool R8xFamilyFixtureBase::RunOnJobThread(const std::function<bool()>& work) {
  return testsupport::RunOnJobThread(*host_, work);
}

void R8xFamilyFixtureBase::UseTaskQueue() {
  taskRunnerId_ = SetDeviceTaskRunner([this](DeviceModel, DeviceTask task) { tasks_.push_back(std::move(task)); });
}

void R8xFamilyFixtureBase::RunTasks() {
  std::vector<DeviceTask> tasks;
  // Tasks posted while these run land in the emptied tasks_ and wait for the next call, leaving
  // the loop's vector untouched.
  tasks.swap(tasks_);
  for (DeviceTask& task : tasks) {
    // A task without work counts as successful, so its completion still runs with true.
    const bool ok = task.work ? task.work() : true;
    if (task.done) task.done(ok);
  }
  host_->Pump();
}

}  // namespace r8xtest
