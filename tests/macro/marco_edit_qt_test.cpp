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
#include "tests/common/qt_harness.h"
#include "uikit/headless.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

class MarcoEditQt : public testsupport::QtAppTest {
 protected:
  MarcoEditQt() : QtAppTest("macro_window_tests") {}

  // Runs a dialog of `model` in `mode`, types `typed` into its first edit and presses OK.
  bool Run(DeviceModel model, int mode, const QString& typed, std::u16string& text, int& value) {
    macro::MarcoEditDialog* dialog = macro::CreateMarcoEdit(model, nullptr, mode);
    QTimer::singleShot(0, [&, dialog] {
      QWidget* widget = app_->Backend().WidgetOf(dialog->GetHWND());
      ASSERT_NE(widget, nullptr);
      testsupport::ClickControl(widget, dialog->Find(u"result_value"));
      testsupport::TypeIntoLineEdit(widget, typed);
      shown_ = dialog->Find(u"result_value")->GetText();
      testsupport::ClickControl(widget, dialog->Find(u"btn_ok"));
    });
    std::u16string second;
    return dialog->ShowValueDialog(text, value, second);
  }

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
