#include "r8x_fixture.h"

#include <unistd.h>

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

uikit::CControlUI* HostWindow::CreateControl(const uikit::CDuiString& className) {
  if (className == className_) {
    if (className_ == u"MousePageR8X") {
      page = new CDialogMouseR8XSetting(nullptr);
    } else {
      page = new CDialogMouseR8XDriverSetting(nullptr);
    }
    return page;
  }
  return nullptr;
}

void R8xFamilyFixtureBase::SetUpFolders() { testsupport::PrepareTestProcess(); }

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
  host_ = std::make_unique<uikit::HeadlessHost>();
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

std::vector<int> R8xFamilyFixtureBase::RunWrites() {
  host_->Pump();
  std::vector<int> ran;
  while (!window_->writes.empty()) {
    const int kind = window_->writes.front();
    window_->writes.erase(window_->writes.begin());
    RunOnJobThread([this, kind] { return window_->page->WriteToDevice(kind); });
    ran.push_back(kind);
  }
  return ran;
}

bool R8xFamilyFixtureBase::RunOnJobThread(const std::function<bool()>& work) {
  bool ok = false;
  std::thread job([&] { ok = work(); });
  job.join();
  host_->Pump();
  return ok;
}

void R8xFamilyFixtureBase::Click(const std::string& name) {
  uikit::CControlUI* control = Find(name);
  ASSERT_NE(control, nullptr) << name;
  window_->GetPaintManager().SendNotify(control, u"click");
  host_->Pump();
}

void R8xFamilyFixtureBase::Select(const std::string& name) {
  auto* option = Find<uikit::COptionUI>(name);
  ASSERT_NE(option, nullptr) << name;
  option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true, true);
  host_->Pump();
}

void R8xFamilyFixtureBase::SetSlider(const std::string& name, int value) {
  auto* slider = Find<uikit::CSliderUI>(name);
  ASSERT_NE(slider, nullptr) << name;
  slider->SetValue(value);
  window_->GetPaintManager().SendNotify(slider, u"valuechanging");
  window_->GetPaintManager().SendNotify(slider, u"valuechanged");
  host_->Pump();
}

void R8xFamilyFixtureBase::TypeInto(const std::string& name, const std::string& text) {
  auto* edit = Find<uikit::CEditUI>(name);
  ASSERT_NE(edit, nullptr) << name;
  // What typing does: the text changes and the edit tells so.
  edit->SetText(U(text));
  window_->GetPaintManager().SendNotify(edit, u"textchanged");
  host_->Pump();
}

void R8xFamilyFixtureBase::LeaveEdit(const std::string& name) {
  window_->GetPaintManager().SendNotify(Find(name), u"killfocus");
  host_->Pump();
}

void R8xFamilyFixtureBase::ChooseItem(const std::string& combo, int item) {
  auto* box = Find<uikit::CComboUI>(combo);
  ASSERT_NE(box, nullptr) << combo;
  box->SelectItem(item, true);
  host_->Pump();
}

void R8xFamilyFixtureBase::UseTaskQueue() {
  taskRunnerId_ = SetDeviceTaskRunner([this](DeviceModel, DeviceTask task) { tasks_.push_back(std::move(task)); });
}

void R8xFamilyFixtureBase::RunTasks() {
  std::vector<DeviceTask> tasks;
  tasks.swap(tasks_);
  for (DeviceTask& task : tasks) {
    const bool ok = task.work ? task.work() : true;
    if (task.done) task.done(ok);
  }
  host_->Pump();
}

}  // namespace r8xtest
