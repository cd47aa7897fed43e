#pragma once
// The program's main window on the Qt backend (offscreen), with the simulated devices that
// HALBERD_SIMULATE plugs in and the program's device libraries: what a user meets, with keys and
// clicks sent to the window's Qt widget. The test runs Qt's event loop in real time and waits, with
// a limit, for what the user would see.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/stores/shared_stores.h"
#include "app/ui/mainframe.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "tests/common/qt_harness.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace testsupport {

class QtMainWindowTest : public ::testing::Test {
 protected:
  // `devices`: the HALBERD_SIMULATE list ("T530", "R8X,R8X_Driver").
  QtMainWindowTest(const char* program, const char* devices) : program_(program), devices_(devices) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path tmp = HALBERD_TEST_TMP_DIR;
    fs::create_directories(tmp / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((tmp / "no-hidraw").string());
    const fs::path own = tmp / (std::string(program_) + "-" + std::to_string(::getpid()));
    fs::remove_all(own);
    ::setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    const std::string bin = HALBERD_TEST_BIN_DIR;
    uikit::SetInstancePath(platform::FromUtf8(bin + "/"));
    uikit::SetResourcePath(platform::FromUtf8(bin + "/res/Skin/"));
    ProgramFolder.Set(fs::path(bin));
    platform::simbus::UnplugAll();
    app_ = StartQtApplication(program_);
    uikit::runtime::ResetQuit();
    uikit::runtime::ClearPostedMessages();
    ::setenv("HALBERD_SIMULATE", devices_, 1);
    plugged_ = sim::PlugSimulatedDevicesFromEnvironment();
    ::unsetenv("HALBERD_SIMULATE");
  }

  void TearDown() override {
    if (frame_ != nullptr && uikit::IsWindow(window_)) {
      RunUntil([&] { return !frame_->DeviceJobRunning(); }, 5000);
      frame_->Close(1);
      RunUntil([&] { return !uikit::IsWindow(window_); }, 5000);
    }
    frame_ = nullptr;
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DrainQtEvents();
    app_.reset();
    uikit::runtime::ClearPostedMessages();
    uikit::runtime::ResetQuit();
  }

  // Opens the main window and runs until its start-up read has ended.
  void Open() {
    MainFrame::Services services;
    services.watchKernelDevices = false;
    frame_ = new MainFrame(services);
    window_ = frame_->CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(RunUntil([&] { return frame_->PagesBuilt() && Idle(); })) << "the start-up read did not end";
    // The window has the keyboard, as the user's window on the desktop.
    Widget()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == Widget(); }, 5000)) << "the window is not active";
  }

  // Runs Qt's event loop until `done` holds; false when `limitMs` of real time passed first.
  bool RunUntil(const std::function<bool()>& done, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      // One turn: wait for what comes (the timer ends the wait) and handle it.
      QTimer tick;
      tick.setSingleShot(true);
      tick.start(2);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      KeepWindowActive();
    }
  }

  // The offscreen platform activates every window it shows, the progress popup too, which a
  // desktop does not give the keyboard (it asks for none); the main window takes it back, as on
  // the desktop it keeps it.
  void KeepWindowActive() {
    if (frame_ == nullptr || !uikit::IsWindow(window_) || !frame_->PagesBuilt()) return;
    QWidget* widget = Widget();
    if (widget == nullptr || QApplication::activeWindow() == widget) return;
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isVisible() || (active->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
      widget->activateWindow();
      QCoreApplication::processEvents();
    }
  }

  // No job runs or waits, and no device task.
  bool Idle() const {
    return frame_ != nullptr && frame_->Progress() == nullptr && !frame_->DeviceJobRunning() &&
           frame_->PendingWrites().empty() && frame_->PendingTasks() == 0;
  }

  uikit::CControlUI* Find(const std::string& name) const {
    return frame_->GetPaintManager().FindControl(platform::FromUtf8(name));
  }
  QWidget* Widget() const { return app_->Backend().WidgetOf(window_); }

  // A left click through the window's Qt widget at the centre of a control the user can see.
  void Click(const std::string& name) {
    uikit::CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    frame_->GetPaintManager().UpdateLayout();
    ASSERT_TRUE(control->IsVisible() && control->IsEnabled())
        << name << " cannot be clicked (visible " << control->IsVisible() << ", enabled " << control->IsEnabled()
        << ")";
    ClickControl(Widget(), control);
    QCoreApplication::processEvents();
  }
  // Chooses the model's item ("T530") in "device_combo".
  void ChooseDevice(const std::string& model) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(Find("device_combo"));
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (platform::ToUtf8(combo->GetItemAt(i)->GetUserData()) == model) {
        combo->SelectItem(i, true);
        QCoreApplication::processEvents();
        return;
      }
    }
    FAIL() << "device_combo has no item for " << model;
  }
  // Where the keyboard's keys go now: the focused Qt widget of the window (the native line edit of
  // the focused kit edit, or the window's widget).
  QWidget* KeyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : Widget();
  }
  // A key pressed and released as the keyboard delivers it, to the widget that has the focus.
  void Key(int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = KeyTarget();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
  }
  // Digits typed one by one.
  void TypeDigits(const std::string& digits) {
    for (char c : digits) Key(Qt::Key_0 + (c - '0'), QString(QChar(c)));
  }
  // The whole text of the focused edit selected, as Ctrl+A does.
  void SelectAll() { Key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier); }
  // Whether the native line edit has the keyboard focus for a kit edit.
  bool LineEditFocused() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }

  const char* program_;
  const char* devices_;
  std::unique_ptr<uikit::qt::QtApplication> app_;
  std::vector<sim::SimulatedPlug> plugged_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
};

}  // namespace testsupport
