// The value dialog in the real Qt window (offscreen): what the user types into the native line
// edit is held to the model's name length and number ranges, and OK hands it to the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "edit_step_qt.h"
#include "macro/file_page.h"
#include "macro/value_dialog.h"
#include "page_area_window.h"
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

// "Edit Step" on a mouse page in the real window: the value dialog opens with the focus in its
// field, holding the step's value selected, so the digits the user types replace it, and OK alone
// keeps the value.
class EditStepQt : public testsupport::QtAppTest {
 protected:
  EditStepQt() : QtAppTest("macro_window_tests") {}
  void SetUp() override {
    QtAppTest::SetUp();
    const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "EditStepQt";
    std::filesystem::remove_all(root);
    ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  }
  void TearDown() override {
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    macro_file_writer::Flush();
    MacroFileListOf(DeviceModel::T530).Set({});
    MacroDataRoot.Set({});
    QtAppTest::TearDown();
  }

  // Chooses "Edit Step" on step `row` of macro 0; `inDialog` runs in the open dialog's window.
  void EditStep(int row, std::function<void(macro::MarcoEditDialog&, QWidget&)> inDialog) {
    page_->StepList()->SelectItem(row, false);
    testsupport::RunEditStepDialog(
        app_->Backend(), [] { return macro::MarcoEdit_T530::s_pInstance; },
        [&] { window_->GetPaintManager().SendNotify(page_->Find(u"Marco_Content_list"), u"menu_Content_Edit"); },
        inDialog);
  }

  macrotest::PageAreaWindow<macro::MacroFilePage>* window_ = nullptr;
  macro::MacroFilePage* page_ = nullptr;
};

TEST_F(EditStepQt, TheDialogOpensHoldingTheStepsValueAndTypingReplacesIt) {
  // A 78 ms delay and a move of -3, 5.
  MacroFileListOf(DeviceModel::T530)
      .Set({MakeMacroItem(u"Wait", {0xFD, 0x01, 0xFE, 0x00, 78, 0x04, 0xFD, 0x05, 0xFC, 0x00})});
  window_ = new macrotest::PageAreaWindow<macro::MacroFilePage>(
      u"EditStepHost", u"MacroPage", [] { return macro::CreateMacroFilePage(DeviceModel::T530, nullptr); });
  ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  testsupport::DrainQtEvents();
  dynamic_cast<uikit::CListUI*>(page_->Find(u"Marco_Info_list"))->SelectItem(0);

  EditStep(0, [](macro::MarcoEditDialog& dialog, QWidget& widget) {
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(), dialog.Find(u"result_value"));
    auto* line = widget.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("78"));
    EXPECT_EQ(line->selectedText(), QStringLiteral("78"));
    // No click into the field first: the keys go where the focus is.
    testsupport::TypeIntoLineEdit(&widget, QStringLiteral("120"));
    EXPECT_EQ(dialog.Find(u"result_value")->GetText(), u"120");
  });
  EXPECT_EQ(page_->StepList()->NodeAt(0)->stepValue, 120);
  // OK alone keeps the value.
  EditStep(0, [](macro::MarcoEditDialog&, QWidget&) {});
  EXPECT_EQ(page_->StepList()->NodeAt(0)->stepValue, 120);
  // The move opens with both of its axes, X focused.
  EditStep(1, [](macro::MarcoEditDialog& dialog, QWidget& widget) {
    EXPECT_EQ(dialog.Find(u"result_value")->GetText(), u"-3");
    EXPECT_EQ(dialog.Find(u"result_value2")->GetText(), u"5");
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(), dialog.Find(u"result_value"));
    testsupport::TypeIntoLineEdit(&widget, QStringLiteral("7"));
  });
  EXPECT_EQ(MacroFileListOf(DeviceModel::T530).Copy()[0]->data,
            (std::vector<uint8_t>{0xFD, 0x01, 0xFE, 0x00, 120, 0x04, 0x07, 0x05, 0xFC, 0x00}));
}

}  // namespace
