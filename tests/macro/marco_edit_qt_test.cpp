// The value dialog in the real Qt window (offscreen): what the user types into the native line
// edit is held to the model's name length and number ranges, and OK hands it to the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <string>

#include "macro/marco_edit.h"
#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

class MarcoEditQt : public ::testing::Test {
 protected:
  void SetUp() override {
    uikit::qt::EnsureGuiApplication();
    static int argc = 1;
    static char name[] = "macro_window_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<uikit::qt::QtApplication>(argc, argv);
    uikit::runtime::ResetQuit();
    uikit::runtime::ClearPostedMessages();
    uikit::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app_.reset();
  }

  static void Click(QWidget* widget, uikit::CControlUI* control) {
    const uikit::UiPoint c = uikit::HeadlessHost::CenterOf(control);
    const QPointF at(c.x, c.y);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  // Types `text` into the native line edit of the focused kit edit, key by key.
  static void Type(QWidget* widget, const QString& text) {
    auto* line = widget->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    for (QChar ch : text) {
      const int key = ch == u'-' ? Qt::Key_Minus : (ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(line, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(line, &release);
    }
  }

  // Runs a dialog of `model` in `mode`, types `typed` into its first edit and presses OK.
  bool Run(DeviceModel model, int mode, const QString& typed, std::u16string& text, int& value) {
    macro::MarcoEditDialog* dialog = macro::CreateMarcoEdit(model, nullptr, mode);
    QTimer::singleShot(0, [&, dialog] {
      QWidget* widget = app_->Backend().WidgetOf(dialog->GetHWND());
      ASSERT_NE(widget, nullptr);
      Click(widget, dialog->Find(u"result_value"));
      Type(widget, typed);
      shown_ = dialog->Find(u"result_value")->GetText();
      Click(widget, dialog->Find(u"btn_ok"));
    });
    std::u16string second;
    return dialog->ShowValueDialog(text, value, second);
  }

  std::unique_ptr<uikit::qt::QtApplication> app_;
  std::u16string shown_;
};

TEST_F(MarcoEditQt, TypedNamesAndNumbersKeepTheModelsLimits) {
  struct Case {
    DeviceModel model;
    int mode;
    QString typed;
    std::u16string kept;
  };
  const Case cases[] = {
      {DeviceModel::T402, macro::kModeNewName, QStringLiteral("reloading"), u"reloadi"},
      {DeviceModel::R8X, macro::kModeRename, QStringLiteral("areallylongname"), u"areallylongname"},
      {DeviceModel::R8X, macro::kModeNumber, QStringLiteral("-300"), u"255"},
      {DeviceModel::T530, macro::kModeNumber, QStringLiteral("70000"), u"65534"},
      {DeviceModel::T417, macro::kModeNumber, QStringLiteral("-5"), u"0"},
      {DeviceModel::T402, macro::kModeMoveXY, QStringLiteral("-200"), u"-128"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    int value = 12345;
    EXPECT_TRUE(Run(c.model, c.mode, c.typed, text, value)) << c.typed.toStdString();
    EXPECT_EQ(shown_, c.kept) << c.typed.toStdString();
    EXPECT_EQ(text, c.kept) << c.typed.toStdString();
    if (c.mode == macro::kModeMoveXY) {
      EXPECT_EQ(value, -128);
    }
  }
}

}  // namespace
