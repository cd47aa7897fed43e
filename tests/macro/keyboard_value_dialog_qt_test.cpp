// The keyboard macro manager and its value dialog in real Qt windows (offscreen): the manager is a
// tool window of the main window that leaves it usable and comes forward when opened again; what
// the user types into the dialog's native line edit is held to the name length and the number and
// move ranges, and OK hands it to the caller. The manager's count field typed into as the user
// does: a count is stored once the field holds one, and one that cannot be stored (a macro that
// does not decode whole, a macro file kept as it is) is refused when the user leaves the field.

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
#include <vector>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "edit_step_qt.h"
#include "macro/keyboard_macro_manager.h"
#include "platform/trace.h"
#include "tests/common/qt_harness.h"
#include "uikit/headless.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

class KeyboardMarcoEditQt : public testsupport::QtAppTest {
 protected:
  KeyboardMarcoEditQt() : QtAppTest("keyboard_macro_window_tests") {}

  // Runs the dialog in `mode`, types `typed` into the edit `field` and presses OK.
  bool Run(int mode, const char16_t* field, const QString& typed, std::u16string& text, int& value,
           std::u16string& second) {
    auto* dialog = new macro::MarcoEdit(nullptr, mode);
    QTimer::singleShot(0, [&, dialog, field] {
      QWidget* widget = app_->Backend().WidgetOf(dialog->GetHWND());
      ASSERT_NE(widget, nullptr);
      testsupport::ClickControl(widget, dialog->Find(field));
      testsupport::TypeIntoLineEdit(widget, typed);
      shown_ = dialog->Find(field)->GetText();
      testsupport::ClickControl(widget, dialog->Find(u"btn_ok"));
    });
    return dialog->ShowValueDialog(text, value, second);
  }

  // Opens the macro manager over a main window stand-in in the real window; its Qt widget in
  // widget_. Null (with a failure) when either cannot be made.
  macro::MarcoManger* OpenManager();
  void CloseManager() {
    main_->DestroyWindow();
    delete main_;
    main_ = nullptr;
  }

  // Clicks into the count field, selects its number, presses Backspace and types `typed`; returns
  // what the field showed right after the Backspace.
  QString RetypeCount(macro::MarcoManger& manager, const QString& typed) {
    return testsupport::RetypeField(widget_, manager.Find(u"circle_edit"), typed);
  }
  // The user clicks elsewhere: on the step list.
  void LeaveField(macro::MarcoManger& manager) {
    testsupport::ClickControl(widget_, manager.StepList());
    testsupport::DrainQtEvents();
  }

  // From now on every message box that shows is read into boxes_ and closed with its OK button.
  void AnswerMessageBoxes() {
    QObject::connect(&answer_, &QTimer::timeout, [this] { testsupport::AnswerMessageBox(app_->Backend(), boxes_); });
    answer_.start(5);
  }

  std::u16string shown_;
  uikit::WindowImplBase* main_ = nullptr;
  QWidget* widget_ = nullptr;
  QTimer answer_;
  std::vector<std::u16string> boxes_;
};

class MainWindowStandIn : public uikit::WindowImplBase {
 public:
  uikit::LPCTSTR GetWindowClassName() const override { return u"MainStandIn"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override { return u"<Window size=\"1300,820\"><VerticalLayout/></Window>"; }
};

macro::MarcoManger* KeyboardMarcoEditQt::OpenManager() {
  main_ = new MainWindowStandIn();
  if (main_->Create(nullptr, u"main", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1300, 820) == nullptr) {
    ADD_FAILURE() << "no main window";
    return nullptr;
  }
  macro::MarcoManger* manager = macro::MarcoManger::Open(main_->GetHWND());
  testsupport::DrainQtEvents();
  widget_ = manager != nullptr ? app_->Backend().WidgetOf(manager->GetHWND()) : nullptr;
  if (widget_ == nullptr) {
    ADD_FAILURE() << "no macro manager in the real window";
    return nullptr;
  }
  return manager;
}

TEST_F(KeyboardMarcoEditQt, TheManagerIsAToolWindowOfTheMainWindowAndComesForwardWhenOpenedAgain) {
  auto* main = new MainWindowStandIn();
  ASSERT_NE(main->Create(nullptr, u"main", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1300, 820), nullptr);
  macro::MarcoManger* manager = macro::MarcoManger::Open(main->GetHWND());
  ASSERT_NE(manager, nullptr);
  QCoreApplication::processEvents();
  QWidget* widget = app_->Backend().WidgetOf(manager->GetHWND());
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_TRUE(widget->windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(widget->parentWidget(), app_->Backend().WidgetOf(main->GetHWND()));
  EXPECT_EQ(widget->size(), QSize(1120, 660));
  EXPECT_TRUE(main->IsWindowEnabled());  // no modal run: the main window stays usable

  manager->ShowWindow(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(widget->isVisible());
  EXPECT_EQ(macro::MarcoManger::Open(main->GetHWND()), manager);
  QCoreApplication::processEvents();
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(app_->Backend().WidgetOf(manager->GetHWND()), widget);

  main->DestroyWindow();  // the manager goes with it
  EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);
  delete main;
}

TEST_F(KeyboardMarcoEditQt, TypedNamesNumbersAndMovesKeepTheirLimits) {
  struct Case {
    int mode;
    const char16_t* field;
    QString typed;
    std::u16string kept;
    int value;  // what the dialog hands over besides the texts (modes 7 and 8)
  };
  const Case cases[] = {
      {macro::kModeNewName, u"result_value", QStringLiteral("ABCDEFGHIJKLMNOPQRST"), u"ABCDEFGHIJKLMNOP", 0},
      {macro::kModeNumber, u"result_value", QStringLiteral("70000"), u"65535", 0},
      {macro::kModeNumber, u"result_value", QStringLiteral("-5"), u"5", 0},
      {macro::kModeMoveX, u"result_value", QStringLiteral("-200"), u"-128", -128},
      {macro::kModeMoveY, u"result_value2", QStringLiteral("300"), u"127", 127},
  };
  for (const Case& c : cases) {
    std::u16string text, second;
    int value = 0;
    EXPECT_TRUE(Run(c.mode, c.field, c.typed, text, value, second)) << c.typed.toStdString();
    EXPECT_EQ(shown_, c.kept) << c.typed.toStdString();
    EXPECT_EQ(c.mode == macro::kModeMoveY ? second : text, c.kept) << c.typed.toStdString();
    EXPECT_EQ(value, c.value) << c.typed.toStdString();
  }

  // A name typed to its last unit with a character of two units: the manager keeps whole characters.
  std::u16string text, second;
  int value = 0;
  ASSERT_TRUE(Run(macro::kModeNewName, u"result_value",
                  QStringLiteral("ABCDEFGHIJKLMNO") + QString::fromUcs4(U"\U0001F600"), text, value, second));
  EXPECT_EQ(macro::CutKeyboardMacroName(text), u"ABCDEFGHIJKLMNO");
}

// "Edit Step" in the real manager window: the value dialog opens with the focus in its field,
// holding the step's value selected, so the digits typed replace it; OK alone keeps it.
TEST_F(KeyboardMarcoEditQt, EditStepOpensHoldingTheStepsValueAndTypingReplacesIt) {
  const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "KeyboardEditStepQt";
  std::filesystem::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  KeyboardMacroList.Set({MakeMacroItem(u"Wait", {0x05, 0x00, 0x04, 0x00, 78, 0x03, 0xFD, 0x05, 0x06})});
  auto* main = new MainWindowStandIn();
  ASSERT_NE(main->Create(nullptr, u"main", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1300, 820), nullptr);
  macro::MarcoManger* manager = macro::MarcoManger::Open(main->GetHWND());
  ASSERT_NE(manager, nullptr);
  testsupport::DrainQtEvents();
  manager->NameList()->SelectItem(0);

  auto edit = [&](int row, const std::function<void(macro::MarcoEditDialog&, QWidget&)>& inDialog) {
    manager->StepList()->SelectItem(row, false);
    testsupport::RunEditStepDialog(
        app_->Backend(), [] { return macro::MarcoEdit::s_pInstance; },
        [&] { manager->GetPaintManager().SendNotify(manager->StepList(), u"menu_Content_Edit"); }, inDialog);
  };
  edit(0, [](macro::MarcoEditDialog& dialog, QWidget& widget) {
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(), dialog.Find(u"result_value"));
    auto* line = widget.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("78"));
    EXPECT_EQ(line->selectedText(), QStringLiteral("78"));
    testsupport::TypeIntoLineEdit(&widget, QStringLiteral("120"));
  });
  EXPECT_EQ(manager->StepList()->NodeAt(0)->stepValue, 120);
  edit(0, [](macro::MarcoEditDialog&, QWidget&) {});
  EXPECT_EQ(manager->StepList()->NodeAt(0)->stepValue, 120);
  // The Y row of a move opens with its own axis.
  edit(2, [](macro::MarcoEditDialog& dialog, QWidget& widget) {
    EXPECT_EQ(dialog.Find(u"result_value2")->GetText(), u"5");
    EXPECT_EQ(dialog.GetPaintManager().GetFocus(), dialog.Find(u"result_value2"));
    testsupport::TypeIntoLineEdit(&widget, QStringLiteral("9"));
  });
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data,
            (std::vector<uint8_t>{0x05, 0x00, 0x04, 0x00, 120, 0x03, 0xFD, 0x09, 0x06}));

  main->DestroyWindow();
  delete main;
  macro_file_writer::Flush();
  KeyboardMacroList.Set({});
  MacroDataRoot.Set({});
}

// The count field typed into as the user does: select the count, Backspace, type 7, click
// elsewhere. The field stays empty under the Backspace, and the macro repeats 7 times, never 17.
TEST_F(KeyboardMarcoEditQt, BackspaceThenSevenInTheCountRepeatsSevenTimes) {
  const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "KeyboardCountQt";
  std::filesystem::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  KeyboardMacroList.Set({MakeMacroItem(u"Rep", {0x05, 0x04, 0x81, 0x04, 0x01, 0x04, 0x06})});
  macro::MarcoManger* manager = OpenManager();
  ASSERT_NE(manager, nullptr);
  manager->NameList()->SelectItem(0);
  testsupport::DrainQtEvents();
  ASSERT_EQ(manager->Find(u"circle_edit")->GetText(), u"5");

  EXPECT_EQ(RetypeCount(*manager, QStringLiteral("7")), QString());
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"7");
  LeaveField(*manager);
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"7");
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data, (std::vector<uint8_t>{0x05, 0x06, 0x81, 0x04, 0x01, 0x04, 0x06}));
  // Emptied and left: 1.
  EXPECT_EQ(RetypeCount(*manager, QString()), QString());
  LeaveField(*manager);
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data, (std::vector<uint8_t>{0x05, 0x00, 0x81, 0x04, 0x01, 0x04, 0x06}));

  CloseManager();
  macro_file_writer::Flush();
  KeyboardMacroList.Set({});
  MacroDataRoot.Set({});
}

// A count typed for a macro whose bytes do not decode whole (no header can go before a byte the
// window shows no step for): no box while the user types and nothing stored; one box when the user
// leaves the field, which shows the count it showed for the macro again.
TEST_F(KeyboardMarcoEditQt, ACountForAMacroThatDoesNotDecodeWholeIsRefusedOnceWhenTheUserLeavesTheField) {
  const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "KeyboardCountRefusedQt";
  std::filesystem::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  const std::vector<uint8_t> bare = {0x81, 0x05, 0x99, 0x01, 0x05, 0x06};
  KeyboardMacroList.Set(
      {MakeMacroItem(u"Five", {0x05, 0x04, 0x81, 0x04, 0x01, 0x04, 0x06}), MakeMacroItem(u"Bare", bare)});
  macro::MarcoManger* manager = OpenManager();
  ASSERT_NE(manager, nullptr);
  manager->NameList()->SelectItem(0);
  manager->NameList()->SelectItem(1);
  testsupport::DrainQtEvents();
  ASSERT_EQ(manager->Find(u"circle_edit")->GetText(), u"5");

  AnswerMessageBoxes();
  RetypeCount(*manager, QStringLiteral("12"));
  testsupport::DrainQtEvents();
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"12");
  EXPECT_TRUE(boxes_.empty());
  LeaveField(*manager);
  answer_.stop();
  EXPECT_EQ(boxes_, std::vector<std::u16string>{LanguageText(u"*648")});
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"5");
  EXPECT_EQ(KeyboardMacroList.Copy()[1]->data, bare);
  macro_file_writer::Flush();
  EXPECT_FALSE(std::filesystem::exists(root / "Corvane_MacroBin" / "MacroKeyBoardData_R8x.hex"));

  CloseManager();
  macro_file_writer::Flush();
  KeyboardMacroList.Set({});
  MacroDataRoot.Set({});
}

// A count typed for a macro of a file kept as it is (it could not be read whole): no box while the
// user types and nothing stored; one box when the user leaves the field, which shows the macro's
// count again.
TEST_F(KeyboardMarcoEditQt, ACountForAMacroOfAKeptFileIsRefusedOnceWhenTheUserLeavesTheField) {
  const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "KeyboardCountKeptQt";
  std::filesystem::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  const std::optional<std::filesystem::path> file = MacroDataPath(u"\\", macro::MarcoManger::kMacroFile);
  ASSERT_TRUE(file);
  NoteLongerMacroFile(*file, true);
  const std::vector<uint8_t> five = {0x05, 0x04, 0x81, 0x04, 0x01, 0x04, 0x06};
  KeyboardMacroList.Set({MakeMacroItem(u"Five", five)});
  macro::MarcoManger* manager = OpenManager();
  ASSERT_NE(manager, nullptr);
  manager->NameList()->SelectItem(0);
  testsupport::DrainQtEvents();
  ASSERT_EQ(manager->Find(u"circle_edit")->GetText(), u"5");

  AnswerMessageBoxes();
  RetypeCount(*manager, QStringLiteral("12"));
  testsupport::DrainQtEvents();
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"12");
  EXPECT_TRUE(boxes_.empty());
  LeaveField(*manager);
  answer_.stop();
  EXPECT_EQ(boxes_, std::vector<std::u16string>{LanguageText(u"*642")});
  EXPECT_EQ(manager->Find(u"circle_edit")->GetText(), u"5");
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data, five);
  macro_file_writer::Flush();
  EXPECT_FALSE(std::filesystem::exists(*file));

  CloseManager();
  macro_file_writer::Flush();
  ForgetUnreadableMacroFilesForTest();
  KeyboardMacroList.Set({});
  MacroDataRoot.Set({});
}

}  // namespace
