/*
 * Gives each test a page in a headless window with a simulated mouse behind it. SetUp puts the
 * process-wide stores, the bus and the file chooser back to a known state; OpenConnected then
 * plugs the mouse, opens the page and reads the device, in that order. Reads and writes run on job
 * threads while the host serves the UI, and RunWrites replays the requests the window recorded.
 * TearDown detaches the library before it deletes the window.
 */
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
  host_ = std::make_unique<testsupport::NotWrittenRecordingHost>();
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
  // A test that never opened the page has no window. The page pointer is borrowed from the window,
  // so both are cleared together.
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    page_ = nullptr;
  }
  host_->Pump();
  host_.reset();
  // These registrations outlive the fixture, so whatever a test put there is replaced with null
  // before the next one.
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
  window_ = new HostWindow(u"MousePageT402", u"WRITE_T402DATA");
  ASSERT_TRUE(window_->Open());
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  host_->Pump();
}

void T402PageTest::OpenConnected(MouseConfig config) {
  PlugMouse(std::move(config));
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  // The start-up read is dropped from the log, so a test sees only the traffic it causes itself.
  mouse_->ClearLog();
}

bool T402PageTest::ReadOnJobThread() {
  return testsupport::RunOnJobThread(*host_, [this] { return page_->ReadAllFromDevice(); });
}

bool T402PageTest::WriteOnJobThread(int kind) {
  return testsupport::RunOnJobThread(*host_, [this, kind] { return page_->WriteToDevice(kind); });
}

std::vector<int> T402PageTest::RunWrites() {
  return testsupport::RunRecordedWrites(*host_, *window_, [this](int kind) { return WriteOnJobThread(kind); });
}

}  // namespace pagetest
