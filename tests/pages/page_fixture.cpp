#include "page_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/url.h"
#include "tests/common/page_harness.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"

namespace pagetest {

void T402PageTest::SetUpTestSuite() { testsupport::PrepareTestProcess(); }

void T402PageTest::SetUp() {
  testDir_ = testsupport::FreshTestFolder();
  platform::simbus::UnplugAll();
  DeviceSettings_T402.Set(DeviceSettingsT402{});
  DeviceSettings_R8X.Set(DeviceSettingsR8X{});
  DeviceMacroList_T402.Lock()->clear();
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  DeviceResetPending_T402 = 0;
  host_ = std::make_unique<uikit::HeadlessHost>();
  fileAnswer_.clear();
  fileRequests_.clear();
  host_->SetFileDialogHandler([this](const uikit::FileDialogRequest& request) {
    fileRequests_.push_back(request);
    return fileAnswer_;
  });
}

void T402PageTest::TearDown() {
  // The library outlives the test: stop its watcher and forget the page before the page goes.
  platform::simbus::UnplugAll();
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  dll.Device_SetCallBack_T402(nullptr, nullptr);
  dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    page_ = nullptr;
  }
  host_->Pump();
  host_.reset();
  for (const char* name : {"MacroSettingFilePage_T402", "FireMacroSettingPage_T402", "UartLedSettingPage_T402"}) {
    pages::RegisterSubPage(U(name), nullptr);
  }
  pages::RegisterKeyDialog(DeviceModel::T402, nullptr);
  platform::url::SetLauncher(nullptr);
}

std::shared_ptr<T402Mouse> T402PageTest::PlugMouse(MouseConfig config) {
  mouse_ = std::make_shared<T402Mouse>(std::move(config));
  mousePath_ = platform::simbus::Plug(mouse_);
  return mouse_;
}

std::shared_ptr<T402Mouse> T402PageTest::PlugMouse(Layout layout) {
  MouseConfig config;
  config.layout = layout;
  return PlugMouse(config);
}

void T402PageTest::OpenPage() {
  window_ = new HostWindow();
  ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 700), nullptr);
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  host_->Pump();
}

void T402PageTest::OpenConnected(MouseConfig config) {
  PlugMouse(std::move(config));
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  mouse_->ClearLog();
}

bool T402PageTest::ReadOnJobThread() {
  bool ok = false;
  std::thread job([&] { ok = page_->ReadAllFromDevice(); });
  job.join();
  host_->Pump();
  return ok;
}

bool T402PageTest::WriteOnJobThread(int kind) {
  bool ok = false;
  std::thread job([&] { ok = page_->WriteToDevice(kind); });
  job.join();
  host_->Pump();
  return ok;
}

std::vector<int> T402PageTest::RunWrites() {
  host_->Pump();
  std::vector<int> ran;
  while (!window_->writes.empty()) {
    const int kind = window_->writes.front();
    window_->writes.erase(window_->writes.begin());
    WriteOnJobThread(kind);
    ran.push_back(kind);
  }
  return ran;
}

bool T402PageTest::WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    host_->Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void T402PageTest::Click(const char* name) {
  uikit::CControlUI* control = Find(name);
  ASSERT_NE(control, nullptr) << name;
  // Clicks reach the page through its window, wherever the control is shown.
  window_->GetPaintManager().SendNotify(control, u"click");
  host_->Pump();
}

void T402PageTest::Select(const char* name) {
  auto* option = Find<uikit::COptionUI>(name);
  ASSERT_NE(option, nullptr) << name;
  option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true, true);
  host_->Pump();
}

void T402PageTest::SetSlider(const char* name, int value) {
  auto* slider = Find<uikit::CSliderUI>(name);
  ASSERT_NE(slider, nullptr) << name;
  slider->SetValue(value);
  window_->GetPaintManager().SendNotify(slider, u"valuechanging");
  window_->GetPaintManager().SendNotify(slider, u"valuechanged");
  host_->Pump();
}

void T402PageTest::TypeInto(const char* name, const std::u16string& text) {
  auto* edit = Find<uikit::CEditUI>(name);
  ASSERT_NE(edit, nullptr) << name;
  // What typing does: the text changes and the edit tells so once per change.
  edit->SetText(text);
  window_->GetPaintManager().SendNotify(edit, u"textchanged");
  host_->Pump();
}

void T402PageTest::LeaveEdit(const char* name) {
  window_->GetPaintManager().SendNotify(Find(name), u"killfocus");
  host_->Pump();
}

}  // namespace pagetest
