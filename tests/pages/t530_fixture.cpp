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

uikit::CDuiString HostWindow::GetSkinFile() {
  // The page area of the main window, with the main window's fonts.
  return u"<Window size=\"1099,700\">"
         u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>"
         u"<Font id=\"1\" name=\"DejaVu Sans\" size=\"15\" bold=\"true\"/>"
         u"<Font id=\"2\" name=\"DejaVu Sans\" size=\"11\" bold=\"true\"/>"
         u"<Font id=\"3\" name=\"DejaVu Sans\" size=\"18\"/>"
         u"<Font id=\"4\" name=\"DejaVu Sans\" size=\"20\" bold=\"true\"/>"
         u"<VerticalLayout><MousePageT530/></VerticalLayout></Window>";
}

uikit::CControlUI* HostWindow::CreateControl(const uikit::CDuiString& className) {
  if (className != u"MousePageT530") return nullptr;
  page = new CDialogMouseT530Setting(nullptr);
  return page;
}

void SetKey(sim::t402::Memory& m, int table, int key, std::array<uint8_t, 4> bytes) {
  const int start = kKeyTable0 + 49 * table;
  for (int i = 0; i < 4; ++i) m[static_cast<size_t>(start + 4 * key + i)] = bytes[static_cast<size_t>(i)];
  uint8_t sum = 0;
  for (int i = 0; i < 48; ++i) sum = static_cast<uint8_t>(sum + m[static_cast<size_t>(start + i)]);
  m[static_cast<size_t>(start + 48)] = sum ^ 0x5A;
}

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
    mouse_->SetMemory(m);
  }
  platform::simbus::Plug(mouse_);
  return mouse_;
}

void T530PageTest::OpenPage() {
  window_ = new HostWindow();
  ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 700), nullptr);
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
  bool ok = false;
  std::thread job([&] { ok = page_->ReadAllFromDevice(); });
  job.join();
  host_->Pump();
  return ok;
}

bool T530PageTest::WriteOnJobThread(int kind) {
  bool ok = false;
  std::thread job([&] { ok = page_->WriteToDevice(kind); });
  job.join();
  host_->Pump();
  return ok;
}

std::vector<int> T530PageTest::RunWrites() {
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

void T530PageTest::Click(const std::string& name) {
  uikit::CControlUI* control = Find(name);
  ASSERT_NE(control, nullptr) << name;
  window_->GetPaintManager().SendNotify(control, u"click");
  host_->Pump();
}

void T530PageTest::Select(const std::string& name) {
  auto* option = Find<uikit::COptionUI>(name);
  ASSERT_NE(option, nullptr) << name;
  option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true, true);
  host_->Pump();
}

void T530PageTest::SetSlider(const std::string& name, int value) {
  auto* slider = Find<uikit::CSliderUI>(name);
  ASSERT_NE(slider, nullptr) << name;
  slider->SetValue(value);
  window_->GetPaintManager().SendNotify(slider, u"valuechanging");
  window_->GetPaintManager().SendNotify(slider, u"valuechanged");
  host_->Pump();
}

void T530PageTest::TypeInto(const std::string& name, const std::string& text) {
  auto* edit = Find<uikit::CEditUI>(name);
  ASSERT_NE(edit, nullptr) << name;
  // What typing does: the text changes and the edit tells so.
  edit->SetText(U(text));
  window_->GetPaintManager().SendNotify(edit, u"textchanged");
  host_->Pump();
}

void T530PageTest::LeaveEdit(const std::string& name) {
  window_->GetPaintManager().SendNotify(Find(name), u"killfocus");
  host_->Pump();
}

std::array<uint8_t, 4> T530PageTest::Record(int table, int key) {
  const std::vector<uint8_t> b = Bytes(kKeyTable0 + 49 * table + 4 * key, 4);
  return {b[0], b[1], b[2], b[3]};
}

std::vector<std::string> T530PageTest::Calls(const std::string& prefix) {
  std::vector<std::string> texts;
  for (const sim::Call& call : sim::Calls(kLibrary)) {
    std::string text = call.Text();
    if (prefix.empty() || text.rfind(prefix, 0) == 0) texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace t530test
