/*
 * Builds a fresh host and a clean set of shared stores for each test, puts a simulated mouse on
 * the bus, and takes everything down again in a fixed order. OpenConnected plugs the mouse before
 * the page opens, so the read on the job thread has a device to find, then empties the write and
 * call records so that a test sees what its own actions cause. The stores are globals that outlive
 * a test, which is why SetUp resets them before any page exists.
 */
#include "t530_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "app/binding/dll_function_manager.h"
#include "app/pointer/mouse_system_settings.h"
#include "pages/common/subpages.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/url.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "tests/common/page_harness.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"

namespace t530test {

// Key must be 0 to 11, since 12 would land on the checksum. Table 1, key 2 starts at 192 + 49 + 8
// = 249, and that table's checksum sits at 241 + 48 = 289.
void SetKey(sim::t402::Memory& m, int table, int key, std::array<uint8_t, 4> bytes) {
  const int start = kKeyTable0 + 49 * table;
  for (int i = 0; i < 4; ++i) m[static_cast<size_t>(start + 4 * key + i)] = bytes[static_cast<size_t>(i)];
  uint8_t sum = 0;
  for (int i = 0; i < 48; ++i) sum = static_cast<uint8_t>(sum + m[static_cast<size_t>(start + i)]);
  // Summed after the new record is in place, over all twelve records and modulo 256; a sum of 0x10
  // is stored as 0x4A.
  m[static_cast<size_t>(start + 48)] = sum ^ 0x5A;
}

// Any slot other than 2 is written to the slot 4 address.
void SetCombo(sim::t402::Memory& m, int slot, std::array<uint8_t, 4> bytes) {
  const int at = slot == 2 ? kComboSlot2 : kComboSlot4;
  for (int i = 0; i < 4; ++i) m[static_cast<size_t>(at + i)] = bytes[static_cast<size_t>(i)];
}

void T530PageTest::SetUpTestSuite() { testsupport::PrepareTestProcess(); }

void T530PageTest::SetUp() {
  testDir_ = testsupport::FreshTestFolder();
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  DeviceSettings_T530.Set(DeviceSettingsT530{});
  DeviceMacroList_T530.Lock()->clear();
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  MacroFolderPageFlag_T530 = 0;
  host_ = std::make_unique<uikit::HeadlessHost>();
  host_->SetFileDialogHandler([this](const uikit::FileDialogRequest&) { return fileAnswer_; });
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    if (auto* w = dynamic_cast<uikit::WindowImplBase*>(&window)) {
      if (uikit::CControlUI* label = w->GetPaintManager().FindControl(u"label_display")) {
        messages_.push_back(A(label->GetText()));
      }
    }
    // Closing at once with result 0 keeps a message box from waiting for a user; its text has been
    // saved by then if it has the label.
    window.Close(0);
  });
  sim::ClearCalls();
}

void T530PageTest::TearDown() {
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  // The library outlives the test: forget the page before it goes, and the mouse.
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  dll.Device_SetCallBack_T530(nullptr, nullptr);
  dll.InitMCUDevice_T530(productline::kMakerVendorId, productline::kT530ProductId, 0);
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    page_ = nullptr;
  }
  host_->Pump();
  host_.reset();
  pages::RegisterKeyDialog(DeviceModel::T530, nullptr);
  platform::url::SetLauncher(nullptr);
}

std::shared_ptr<sim::T530Mouse> T530PageTest::PlugMouse(const std::function<void(sim::t402::Memory&)>& change) {
  mouse_ = sim::MakeT530Mouse();
  if (change) {
    sim::t402::Memory m = mouse_->MemoryImage();
    change(m);
    // The edited copy goes back before the mouse is plugged in, so the bus never shows the
    // unedited memory.
    mouse_->SetMemory(m);
  }
  platform::simbus::Plug(mouse_);
  return mouse_;
}

void T530PageTest::OpenPage() {
  window_ = new HostWindow(u"MousePageT530", u"WRITE_T530DATA");
  ASSERT_TRUE(window_->Open());
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  host_->Pump();
}

void T530PageTest::OpenConnected(const std::function<void(sim::t402::Memory&)>& change) {
  PlugMouse(change);
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  window_->writes.clear();
  sim::ClearCalls();
}

bool T530PageTest::ReadOnJobThread() {
  return testsupport::RunOnJobThread(*host_, [this] { return page_->ReadAllFromDevice(); });
}

bool T530PageTest::WriteOnJobThread(int kind) {
  return testsupport::RunOnJobThread(*host_, [this, kind] { return page_->WriteToDevice(kind); });
}

std::vector<int> T530PageTest::RunWrites() {
  return testsupport::RunRecordedWrites(*host_, *window_, [this](int kind) { return WriteOnJobThread(kind); });
}

// Reads the mouse's memory rather than the page's store; table 0, key 3 is at 192 + 12 = 204.
std::array<uint8_t, 4> T530PageTest::Record(int table, int key) {
  const std::vector<uint8_t> b = Bytes(kKeyTable0 + 49 * table + 4 * key, 4);
  return {b[0], b[1], b[2], b[3]};
}

std::vector<std::string> T530PageTest::Calls(const std::string& prefix) {
  std::vector<std::string> texts;
  for (const sim::Call& call : sim::Calls(kLibrary)) {
    std::string text = call.Text();
    // Searching backwards from position 0 can match only at the start of the text.
    if (prefix.empty() || text.rfind(prefix, 0) == 0) texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace t530test
