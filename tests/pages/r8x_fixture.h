#pragma once
// The R8X and R8X_Driver pages as the program shows them, headless: the real layouts and images of
// the program folder's skin, the stand-in libraries CorvaneTek_R8x.so and CorvaneTek_R8x_Driver.so
// from the program folder, and a simulated mouse of the model on the simulated bus. The
// libraries' call logs tell what the page asked of them; the mouse's memory tells what reached it.
//
// A small host window stands where the main window would: it builds the page from the layout
// class name and records the write requests the page sends. RunWrites() plays the main window's
// part: each request runs WriteToDevice on a job thread of its own, and the UI work that thread
// hands back runs on the next pump. Without a task runner the page's device tasks run at once on
// the calling thread; UseTaskQueue() keeps them for the test instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "pages/r8x/r8x_driver_page.h"
#include "pages/r8x/r8x_page.h"
#include "platform/trace.h"
#include "sim/common/call_log.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "tests/common/page_host.h"
#include "tests/common/user_actions.h"
#include "tests/pages/not_written_host.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace r8xtest {

namespace fs = std::filesystem;

inline const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
inline const fs::path kTmp = HALBERD_TEST_TMP_DIR;

inline std::u16string U(const std::string& s) { return platform::FromUtf8(s); }
inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// What sets the two models' tests apart.
struct R8xModel {
  using Page = CDialogMouseR8XSetting;
  static constexpr const char* kClass = "MousePageR8X";
  static constexpr const char* kSuffix = "R8X";
  static constexpr const char* kLibrary = "CorvaneTek_R8x";
  static constexpr const char* kWrite = "WRITE_R8XDATA";
  static constexpr const char* kPanel = "device_Mouse_R8x_page";
  static constexpr DeviceModel kModel = DeviceModel::R8X;
  static std::shared_ptr<sim::R8xFamilyDevice> MakeMouse() { return sim::MakeR8xDevice(); }
  static const sim::r8x::FamilyTraits& Traits() { return sim::r8x::kR8x; }
};

struct R8xDriverModel {
  using Page = CDialogMouseR8XDriverSetting;
  static constexpr const char* kClass = "MousePageR8XDriver";
  static constexpr const char* kSuffix = "R8X_Driver";
  static constexpr const char* kLibrary = "CorvaneTek_R8x_Driver";
  static constexpr const char* kWrite = "WRITE_R8X_DRIVER_DATA";
  static constexpr const char* kPanel = "device_Mouse_R8X_Driver_page";
  static constexpr DeviceModel kModel = DeviceModel::R8X_Driver;
  static std::shared_ptr<sim::R8xFamilyDevice> MakeMouse() { return sim::MakeR8xDriverDevice(); }
  static const sim::r8x::FamilyTraits& Traits() { return sim::r8x::kR8xDriver; }
};

// The window the page lives in during a test.
using HostWindow = testsupport::PageHostWindow<DevicePage>;

class R8xFamilyFixtureBase : public ::testing::Test {
 public:
  static void SetUpFolders();
  void SetUpHost();
  void TearDownHost(DeviceModel model);

  // Runs every recorded write request on a job thread, in order, pumping after each; returns the
  // kinds that ran.
  std::vector<int> RunWrites();
  bool RunOnJobThread(const std::function<bool()>& work);
  void Pump() { host_->Pump(); }
  // Pumps the host in real time until `done` holds (at most 20 seconds, a safety net).
  bool PumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(*host_, done); }
  // Waits without pumping until `done` holds (at most 20 seconds): for what another thread changes
  // while the UI thread stands still.
  static bool WaitWithoutPumping(const std::function<bool()>& done);

  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(window_->GetPaintManager().FindControl(U(name)));
  }
  testsupport::UserActions User() { return {*host_, window_->GetPaintManager()}; }
  void Click(const std::string& name) { User().Click(name); }
  // An option chosen by the user: an option of a group becomes selected, a check box toggles.
  void Select(const std::string& name) { User().Select(name); }
  void SetSlider(const std::string& name, int value) { User().SetSlider(name, value); }
  void TypeInto(const std::string& name, const std::string& text) { User().TypeInto(name, U(text)); }
  void LeaveEdit(const std::string& name) { User().LeaveEdit(name); }
  void ChooseItem(const std::string& combo, int item) { User().ChooseItem(combo, item); }
  std::string Text(const std::string& name) { return A(Find(name)->GetText()); }
  bool Selected(const std::string& name) { return Find<uikit::COptionUI>(name)->IsSelected(); }
  bool Enabled(const std::string& name) { return Find(name)->IsEnabled(); }

  // Keeps the page's device tasks instead of running them (see tasks_).
  void UseTaskQueue();
  // Runs the kept tasks in order, with their completions.
  void RunTasks();

  std::unique_ptr<testsupport::NotWrittenRecordingHost> host_;
  HostWindow* window_ = nullptr;
  std::u16string fileAnswer_;
  std::vector<uikit::FileDialogRequest> fileRequests_;
  // Texts of the message boxes shown.
  std::vector<std::string> messages_;
  std::vector<DeviceTask> tasks_;
  int taskRunnerId_ = 0;
  std::vector<std::string> trace_;
  fs::path testDir_;
};

template <class Model>
class R8xFamilyFixture : public R8xFamilyFixtureBase {
 public:
  using Page = typename Model::Page;
  static void SetUpTestSuite() { SetUpFolders(); }

  void SetUp() override {
    SetUpHost();
    sim::ClearCalls();
  }
  void TearDown() override { TearDownHost(Model::kModel); }

  std::shared_ptr<sim::R8xFamilyDevice> PlugMouse() {
    mouse_ = Model::MakeMouse();
    mouse_->Plug();
    return mouse_;
  }
  // Opens the host window with the page (reads nothing).
  void OpenPage() {
    window_ = new HostWindow(U(Model::kClass), U(Model::kWrite),
                             [](const std::u16string&) -> DevicePage* { return new Page(nullptr); });
    ASSERT_TRUE(window_->Open());
    page_ = dynamic_cast<Page*>(window_->page);
    ASSERT_NE(page_, nullptr);
    host_->Pump();
  }
  // The start-up read on a job thread, then the UI work it queued.
  bool ReadOnJobThread() {
    return RunOnJobThread([this] { return page_->ReadAllFromDevice(); });
  }
  bool WriteOnJobThread(int kind) {
    return RunOnJobThread([this, kind] { return page_->WriteToDevice(kind); });
  }
  // Plugs the mouse, opens the page, reads it and forgets the calls made so far.
  void OpenConnected() {
    PlugMouse();
    OpenPage();
    ASSERT_TRUE(ReadOnJobThread());
    sim::ClearCalls();
  }

  std::string S(const std::string& pattern) {
    // "%s" -> the model suffix.
    std::string name = pattern;
    const size_t at = name.find("%s");
    if (at != std::string::npos) name.replace(at, 2, Model::kSuffix);
    return name;
  }
  // The calls the model's library saw, as texts ("Name(1, 2) = 0"), oldest first.
  std::vector<std::string> Calls() {
    std::vector<std::string> texts;
    for (const sim::Call& call : sim::Calls(Model::kLibrary)) texts.push_back(call.Text());
    return texts;
  }
  std::vector<std::string> CallNames() { return sim::CallNames(Model::kLibrary); }
  // Only the calls whose text starts with `prefix`.
  std::vector<std::string> CallsStarting(const std::string& prefix) {
    std::vector<std::string> texts;
    for (const std::string& text : Calls()) {
      if (text.rfind(prefix, 0) == 0) texts.push_back(text);
    }
    return texts;
  }
  bool PanelEnabled() { return Find(Model::kPanel)->IsEnabled(); }

  Page* page_ = nullptr;
  std::shared_ptr<sim::R8xFamilyDevice> mouse_;
};

using R8xPageTest = R8xFamilyFixture<R8xModel>;
using R8xDriverPageTest = R8xFamilyFixture<R8xDriverModel>;

}  // namespace r8xtest
