/*
 * Runs the main window in real time inside the test process and lets a test look at it as a user
 * would. SetUp builds the test bed, the trace and the Qt application, so the plug methods and Open
 * rely on it having succeeded. Open creates the frame, whose job-ended messages are counted in
 * jobEnds_. Nothing in the window moves on by itself: Qt's events are handled in the turns of
 * RunUntil, which also records the longest turn. The query methods read the controls as the last
 * turn left them.
 */
#include "tests/udev/main_window_fixture.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app/ui/mainframe_messages.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/k27/k27_device.h"
#include "tests/common/qt_harness.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"

namespace udevtest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;

// Null without a window, and also when the control is missing or is no combo box, so callers check
// the result.
uikit::CComboUI* DeviceCombo(const MainFrame* frame) {
  if (frame == nullptr) return nullptr;
  return dynamic_cast<uikit::CComboUI*>(const_cast<MainFrame*>(frame)->GetPaintManager().FindControl(u"device_combo"));
}

}  // namespace

void MainWindowTest::SetUp() {
  // A failed assertion here leaves bed_, trace_ and app_ null. GoogleTest still calls TearDown
  // then, which is why it tests its pointers.
  ASSERT_TRUE(Testbed::InMockEnvironment()) << "run this test under umockdev-wrapper (ctest does)";
  // Folders of this process's own: CTest runs the tests as parallel processes.
  const fs::path own = fs::path(HALBERD_TEST_TMP_DIR) / ("window-" + std::to_string(::getpid()));
  // A process id can come round again, so what an earlier run left under this name goes first.
  fs::remove_all(own);
  fs::create_directories(own);
  ::setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
  // These stores are global to the process: values left by an earlier test would otherwise carry
  // over, and a pending reset would keep Idle() false.
  DeviceSettings_T402.Set(DeviceSettingsT402{});
  DeviceResetPending_T402 = 0;
  uikit::SetInstancePath(platform::FromUtf8(kProgramFolder.string() + "/"));
  uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
  ProgramFolder.Set(kProgramFolder);
  // The test bed first: the window's monitor must find it when it starts.
  bed_ = std::make_unique<Testbed>();
  trace_ = std::make_unique<platform::TraceCapture>();
  app_ = testsupport::StartQtApplication("udev_tests");
  uikit::runtime::ResetQuit();
  uikit::runtime::ClearPostedMessages();
}

void MainWindowTest::TearDown() {
  if (frame_ != nullptr && uikit::IsWindow(window_)) {
    frame_->Close(1);
    RunUntil([&] { return !uikit::IsWindow(window_); });
  }
  frame_ = nullptr;
  page_ = nullptr;
  // The T402 library keeps its handles between calls: it lets go of them before the devices go.
  if (bed_ != nullptr) {
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    // The callback goes first, so that no late report calls into the closed page. The Init call
    // follows UnplugAll and so finds no T402, while bed_ itself still exists.
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    bed_->UnplugAll();
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
  }
  platform::simbus::UnplugAll();
  app_.reset();
  uikit::runtime::ClearPostedMessages();
  uikit::runtime::ResetQuit();
  if (HasFailure() && trace_ != nullptr) std::cerr << "---- the program's trace ----\n" << trace_->Text();
  trace_.reset();
  bed_.reset();
}

Testbed::DeviceId MainWindowTest::PlugT402(std::shared_ptr<sim::t402::T402Mouse> mouse, int restartDelayMs) {
  UsbDevice device = T402Device(std::move(mouse));
  device.restartDelayMs = restartDelayMs;
  return bed_->Plug(device);
}

Testbed::DeviceId MainWindowTest::PlugK27() {
  // The simulated keyboard is there before its node appears, so whoever reacts to the arrival can
  // already read it.
  platform::simbus::Plug(sim::MakeK27Device());
  return bed_->Plug(KeyboardDevice(productline::kMakerVendorId, productline::kKeyboardProductId, "K27"));
}

void MainWindowTest::Open(bool waitForRead) {
  frame_ = new MainFrame();
  // Set before the window is created, so that a job ending early is counted too.
  frame_->SetMessageObserver([this](uikit::UINT message, uikit::WPARAM, uikit::LPARAM) {
    if (message == mainframe::kMsgJobEnded) ++jobEnds_;
  });
  window_ = frame_->CreateMainWindow();
  ASSERT_NE(window_, nullptr);
  page_ = dynamic_cast<CDialogMouseT402Setting*>(frame_->Page(DeviceModel::T402));
  ASSERT_NE(page_, nullptr);
  if (!waitForRead) return;
  // Idle() alone could hold before the start-up read has begun; the count shows that a job has
  // really ended.
  ASSERT_TRUE(RunUntil([&] { return jobEnds_.load() >= 1 && Idle(); })) << "the start-up read did not end";
  TakeLongestTurnMs();
}

bool MainWindowTest::RunUntil(const std::function<bool()>& done, int limitMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    // Tested before the time limit, so a condition met during the last turn still counts, and one
    // that already holds costs no turn.
    if (done()) return true;
    if (Clock::now() > end) return false;
    const Clock::time_point start = Clock::now();
    // One turn: wait for what comes (at most 5 ms, the timer ends the wait) and handle it. Not a
    // nested event loop: once a window has posted the quit message, Qt ends every such loop at once.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(5);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    // processEvents() leaves deleteLater() objects waiting when no event loop runs, so they are
    // deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Includes the wait for events: an idle turn counts as about 5 ms, not 0.
    const int64_t turn = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    longestTurnMs_ = std::max(longestTurnMs_, turn);
  }
}

void MainWindowTest::RunFor(int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  // The limit lies a second past the end, so the condition decides: RunFor(50) stops after about
  // 50 ms, not at 1050.
  RunUntil([&] { return Clock::now() >= end; }, ms + 1000);
}

int64_t MainWindowTest::TakeLongestTurnMs() {
  const int64_t longest = longestTurnMs_;
  longestTurnMs_ = 0;
  return longest;
}

uikit::CControlUI* MainWindowTest::Find(const char* name) const {
  if (frame_ == nullptr) return nullptr;
  return frame_->GetPaintManager().FindControl(platform::FromUtf8(name));
}

bool MainWindowTest::PageShowsMouse() const {
  uikit::CControlUI* panel = Find("device_Mouse_T402_page");
  return page_ != nullptr && page_->m_iConnected.load() == 1 && panel != nullptr && panel->IsEnabled();
}

// Not the opposite of PageShowsMouse(): with the flag at 0 but the panel still enabled, or with no
// panel, both are false.
bool MainWindowTest::PageShowsNoMouse() const {
  uikit::CControlUI* panel = Find("device_Mouse_T402_page");
  return page_ != nullptr && page_->m_iConnected.load() == 0 && panel != nullptr && !panel->IsEnabled();
}

std::string MainWindowTest::ChosenDevice() const {
  uikit::CComboUI* combo = DeviceCombo(frame_);
  if (combo == nullptr) return {};
  uikit::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item != nullptr ? platform::ToUtf8(item->GetUserData()) : std::string();
}

bool MainWindowTest::Lists(const std::string& model) const {
  uikit::CComboUI* combo = DeviceCombo(frame_);
  if (combo == nullptr) return false;
  for (int i = 0; i < combo->GetCount(); ++i) {
    uikit::CControlUI* item = combo->GetItemAt(i);
    // An item can be in the combo box yet hidden, which counts as not listed.
    if (platform::ToUtf8(item->GetUserData()) == model) return item->IsOwnVisible();
  }
  return false;
}

void MainWindowTest::ChooseDevice(const std::string& model) {
  uikit::CComboUI* combo = DeviceCombo(frame_);
  ASSERT_NE(combo, nullptr);
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (platform::ToUtf8(combo->GetItemAt(i)->GetUserData()) == model) {
      // Picks the item even if it is hidden; the short run after it lets the window handle the
      // choice before the test looks.
      combo->SelectItem(i, true);
      RunFor(20);
      return;
    }
  }
  FAIL() << "device_combo has no item for " << model;
}

void MainWindowTest::Click(const char* name) {
  uikit::CControlUI* control = Find(name);
  ASSERT_NE(control, nullptr) << name;
  ASSERT_TRUE(control->IsVisible() && control->IsEnabled()) << name << " cannot be clicked";
  QWidget* widget = app_->Backend().WidgetOf(window_);
  ASSERT_NE(widget, nullptr);
  testsupport::ClickControl(widget, control);
}

// A restart the mouse has yet to come back from counts as busy, and so does having no window.
// Right after an action this can still be true, so tests wait for the action's effect as well.
bool MainWindowTest::Idle() const {
  return frame_ != nullptr && frame_->Progress() == nullptr && frame_->PendingWrites().empty() &&
         frame_->PendingTasks() == 0 && DeviceResetPending_T402.load() == 0;
}

}  // namespace udevtest
