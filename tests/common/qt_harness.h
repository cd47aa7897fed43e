#pragma once
// What the tests that go through the Qt backend (offscreen) share: the program's Qt application,
// draining Qt's events, and mouse clicks and typing sent to a kit window's widget as Qt events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "uikit/headless.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace testsupport {

// The program's Qt application, started as the program `name` (one at a time).
inline std::unique_ptr<uikit::qt::QtApplication> StartQtApplication(const char* name) {
  uikit::qt::EnsureGuiApplication();
  // Qt keeps argc and argv for the application's life.
  static int argc = 1;
  static std::string program;
  static char* argv[2] = {nullptr, nullptr};
  program = name;
  argv[0] = program.data();
  return std::make_unique<uikit::qt::QtApplication>(argc, argv);
}

// Handles the posted events and the deletions they left, a few rounds (a deletion can post more).
inline void DrainQtEvents() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Moves the mouse to the middle of `control` of the window `widget` shows and clicks `button` there.
inline void ClickControl(QWidget* widget, uikit::CControlUI* control, Qt::MouseButton button = Qt::LeftButton) {
  const uikit::UiPoint c = uikit::HeadlessHost::CenterOf(control);
  const QPointF at(c.x, c.y);
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Types `text` into the native line edit of the focused kit edit, character by character (a pair
// of surrogates is one character: one key event).
inline void TypeIntoLineEdit(QWidget* widget, const QString& text) {
  auto* line = widget->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  for (int i = 0; i < text.size(); ++i) {
    const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, length);
    i += length - 1;
    const QChar c = ch.at(0);
    const int key = c == u'-' ? Qt::Key_Minus : (c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
    QApplication::sendEvent(line, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
    QApplication::sendEvent(line, &release);
  }
}

// Clicks into the kit edit `field` of the window `widget` shows, selects its text, presses
// Backspace and types `typed`, as a user does; returns what the field showed right after the
// Backspace (empty unless a correction got in first).
inline QString RetypeField(QWidget* widget, uikit::CControlUI* field, const QString& typed) {
  ClickControl(widget, field);
  auto* line = widget->findChild<QLineEdit*>();
  if (line == nullptr || !line->isVisible()) {
    ADD_FAILURE() << "no line edit in the field";
    return {};
  }
  line->selectAll();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(line, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(line, &release);
  const QString afterBackspace = line->text();
  TypeIntoLineEdit(widget, typed);
  return afterBackspace;
}

// When a kit message box shows in the real window, reads its text into `boxes` and closes it with
// its OK button; false when none shows. Called from a timer while a test runs what may show one.
inline bool AnswerMessageBox(uikit::qt::QtBackend& backend, std::vector<std::u16string>& boxes) {
  uikit::CWindowWnd* box = uikit::WindowFromHandle(uikit::FindWindowByClass(u"MessageBox"));
  if (box == nullptr) return false;
  QWidget* boxWidget = backend.WidgetOf(box->GetHWND());
  if (boxWidget == nullptr || !boxWidget->isVisible()) return false;
  boxes.push_back(box->GetPaintManager()->FindControl(u"label_display")->GetText());
  ClickControl(boxWidget, box->GetPaintManager()->FindControl(u"btn_ok"));
  return true;
}

// A test with the program's Qt application and skin; the application goes at the end with the
// events it left.
class QtAppTest : public ::testing::Test {
 protected:
  explicit QtAppTest(const char* program) : program_(program) {}

  void SetUp() override {
    app_ = StartQtApplication(program_);
    uikit::runtime::ResetQuit();
    uikit::runtime::ClearPostedMessages();
    uikit::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
  }
  void TearDown() override {
    DrainQtEvents();
    app_.reset();
  }

  const char* program_;
  std::unique_ptr<uikit::qt::QtApplication> app_;
};

}  // namespace testsupport
