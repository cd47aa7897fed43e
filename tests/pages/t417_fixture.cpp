/*
 * Sets up and tears down each T417 page test, and drives the page the way the main window would.
 * SetUp resets the shared stores and installs handlers that answer file choosers and message
 * boxes, then a test plugs a mouse, opens the page and reads it. Writes run on a second thread
 * while the test's thread keeps pumping the host, and the handlers leave what they saw in members
 * that the tests check.
 */
#include "t417_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "keyedit/fire_key_edit.h"
#include "pages/common/subpages.h"
#include "platform/hidraw.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "tests/common/page_harness.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"

namespace t417test {

void T417PageTest::SetUpTestSuite() { testsupport::PrepareTestProcess(); }

void T417PageTest::SetUp() {
  testDir_ = testsupport::FreshTestFolder();
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  // These stores are shared by the whole process, so one test's values would reach the next.
  // LedSwitch, for one, survives a read of the mouse, so reading again would not reset it.
  DeviceSettings_T417.Set(DeviceSettingsT417{});
  DeviceMacroList_T417.Lock()->clear();
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  uiThread_ = std::this_thread::get_id();
  host_ = std::make_unique<uikit::HeadlessHost>();
  host_->SetFileDialogHandler([this](const uikit::FileDialogRequest& request) {
    // The answer is taken when the chooser opens, so a test sets fileAnswer_ before its click; an
    // empty answer stands for a cancelled chooser.
    fileRequests_.push_back(request);
    return fileAnswer_;
  });
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    if (auto* w = dynamic_cast<uikit::WindowImplBase*>(&window)) {
      if (uikit::CControlUI* label = w->GetPaintManager().FindControl(u"label_display")) {
        messages_.push_back({A(label->GetText()), std::this_thread::get_id() == uiThread_, jobRunning_.load()});
      }
    }
    // Closes the window even when it has no label_display and so left no entry in messages_; a job
    // waiting for the box can then go on.
    window.Close(0);
  });
  pages::RegisterSubPage(u"FireMacroSettingPage_T417",
                         [](uikit::HWND owner) { return new keyedit::FireKeyEdit_T417(owner); });
  ClearCalls();
}

void T417PageTest::TearDown() {
  // The library outlives the test: forget the page and the mouse before the page goes.
  platform::simbus::UnplugAll();
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  dll.Device_SetCallBack_T417(nullptr, nullptr);
  dll.InitMCUDevice_T417(productline::kMakerVendorId, productline::kT417ProductId, 0);
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    page_ = nullptr;
  }
  host_->Pump();
  host_.reset();
  pages::RegisterSubPage(u"FireMacroSettingPage_T417", nullptr);
  // A test may register a dialog that captures its own locals by reference, so it must not outlive
  // that test.
  pages::RegisterKeyDialog(DeviceModel::T417, nullptr);
  sim::CancelReturns();
}

std::shared_ptr<sim::T417Mouse> T417PageTest::PlugMouse() {
  mouse_ = sim::MakeT417Mouse();
  mousePath_ = platform::simbus::Plug(mouse_);
  return mouse_;
}

void T417PageTest::OpenPage() {
  window_ = new HostWindow(u"MousePageT417", u"WRITE_T417DATA");
  ASSERT_TRUE(window_->Open());
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  host_->Pump();
}

void T417PageTest::OpenConnected() {
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  ClearCalls();
  mouse_->ClearLog();
}

bool T417PageTest::ReadOnJobThread() {
  return testsupport::RunOnJobThread(*host_, [this] { return page_->ReadAllFromDevice(); });
}

bool T417PageTest::WriteOnJobThread(int kind) {
  std::atomic<bool> done{false};
  bool ok = false;
  // Set before the thread starts, so a box shown at any point of the write is recorded with
  // jobWaiting true.
  jobRunning_ = true;
  std::thread job([&] {
    ok = page_->WriteToDevice(kind);
    jobRunning_ = false;
    done = true;
  });
  // The UI goes on meanwhile (a safety net of 20 seconds of real time).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < end) {
    host_->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The join also makes it sound to read ok, which is a plain bool written by the job.
  job.join();
  // Runs UI work the job queued after the loop's last pump, so the caller's checks see its effect.
  host_->Pump();
  return ok;
}

std::vector<int> T417PageTest::RunWrites() {
  return testsupport::RunRecordedWrites(*host_, *window_, [this](int kind) { return WriteOnJobThread(kind); });
}

void T417PageTest::TellMouseLost() {
  window_->GetPaintManager().SendNotify(nullptr, u"T417_Connet_Error");
  host_->Pump();
}

std::vector<std::string> T417PageTest::Calls() {
  std::vector<std::string> texts;
  for (const sim::Call& call : sim::Calls(kLibrary)) texts.push_back(call.Text());
  return texts;
}

}  // namespace t417test
