// The repeat-count and delay fields of a mouse macro page in the real Qt window (offscreen), typed
// into as the user does: select the number, Backspace, type the new one, click elsewhere. The field
// never turns empty into "1" under the user's fingers, and the macro gets the count typed. The loop
// options clicked as the user does: one refused is told and shows the page's option again; a count
// typed for a damaged macro, or for a macro of a file kept as it is, is refused once, when the user
// leaves the field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "macro/file_page.h"
#include "macro/macro_steps.h"
#include "page_area_window.h"
#include "tests/common/qt_harness.h"
#include "uikit/uikit.h"

namespace {

class CountFieldQt : public testsupport::QtAppTest {
 protected:
  CountFieldQt() : QtAppTest("macro_window_tests") {}
  void SetUp() override {
    QtAppTest::SetUp();
    const std::filesystem::path root = std::filesystem::path(HALBERD_TEST_TMP_DIR) / "CountFieldQt";
    std::filesystem::remove_all(root);
    ASSERT_TRUE(InitMacroDataRoot(root / "Corvane_MacroBin"));
  }
  void TearDown() override {
    answer_.stop();
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    macro_file_writer::Flush();
    ForgetUnreadableMacroFilesForTest();
    MacroFileListOf(DeviceModel::R8X_Driver).Set({});
    MacroDataRoot.Set({});
    QtAppTest::TearDown();
  }

  void Open(std::vector<uint8_t> data) {
    MacroFileListOf(DeviceModel::R8X_Driver).Set({MakeMacroItem(u"Rep", std::move(data))});
    window_ = new macrotest::PageAreaWindow<macro::MacroFilePage>(
        u"CountFieldHost", u"MacroPage", [] { return macro::CreateMacroFilePage(DeviceModel::R8X_Driver, nullptr); });
    ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
    page_ = window_->page;
    ASSERT_NE(page_, nullptr);
    widget_ = app_->Backend().WidgetOf(window_->GetHWND());
    ASSERT_NE(widget_, nullptr);
    testsupport::DrainQtEvents();
  }

  // Clicks into the field, selects its number, presses Backspace and types `typed`; returns what
  // the field showed right after the Backspace.
  QString Retype(std::u16string_view base, const QString& typed) {
    return testsupport::RetypeField(widget_, page_->Find(base), typed);
  }
  // The user clicks elsewhere: on the step list.
  void LeaveField() {
    testsupport::ClickControl(widget_, page_->Find(u"Marco_Content_list"));
    testsupport::DrainQtEvents();
  }

  std::vector<uint8_t> Data() { return MacroFileListOf(DeviceModel::R8X_Driver).Copy()[0]->data; }

  // From now on every message box that shows is read into boxes_ and closed with its OK button.
  void AnswerMessageBoxes() {
    QObject::connect(&answer_, &QTimer::timeout, [this] { testsupport::AnswerMessageBox(app_->Backend(), boxes_); });
    answer_.start(5);
  }

  macrotest::PageAreaWindow<macro::MacroFilePage>* window_ = nullptr;
  macro::MacroFilePage* page_ = nullptr;
  QWidget* widget_ = nullptr;
  QTimer answer_;
  std::vector<std::u16string> boxes_;
};

TEST_F(CountFieldQt, BackspaceThenSevenRepeatsSevenTimes) {
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::vector<macro::MacroStep> steps{{macro::kKeyPress, 0x04}, {macro::kKeyRelease, 0x04}};
  auto repeated = [&](int count) { return *macro::EncodeMacroSteps(driver, steps, {0, 1, count}); };
  Open(repeated(5));
  dynamic_cast<uikit::CListUI*>(page_->Find(u"Marco_Info_list"))->SelectItem(0);
  testsupport::DrainQtEvents();
  ASSERT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");

  EXPECT_EQ(Retype(u"circle_edit", QStringLiteral("7")), QString());
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"7");
  EXPECT_EQ(Data(), repeated(7));  // FD 06, never FD 10 (17)
  LeaveField();
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"7");
  EXPECT_EQ(Data(), repeated(7));

  // Emptied and left: 1, and the macro repeats once.
  EXPECT_EQ(Retype(u"circle_edit", QString()), QString());
  EXPECT_EQ(Data(), repeated(7));
  LeaveField();
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(Data(), repeated(1));
}

TEST_F(CountFieldQt, TheR8xDelayFieldTakesNewDigitsAfterBackspace) {
  Open({});
  testsupport::ClickControl(widget_, page_->Find(u"delay_setting"));
  testsupport::DrainQtEvents();
  ASSERT_TRUE(page_->Find(u"delay_edit")->IsEnabled());
  page_->Find(u"delay_edit")->SetText(u"40");
  EXPECT_EQ(Retype(u"delay_edit", QStringLiteral("9")), QString());
  EXPECT_EQ(page_->Find(u"delay_edit")->GetText(), u"9");
  LeaveField();
  EXPECT_EQ(page_->Find(u"delay_edit")->GetText(), u"9");
  Retype(u"delay_edit", QString());
  LeaveField();
  EXPECT_EQ(page_->Find(u"delay_edit")->GetText(), u"1");
}

// A damaged macro (its stored steps could not be read) keeps its bytes: a loop option clicked on it
// is refused in a message box, and both option groups show what they showed before the click.
TEST_F(CountFieldQt, ALoopOptionClickedOnADamagedMacroIsToldAndGoesBack) {
  Open({});
  const MacroItemPtr item = MacroFileListOf(DeviceModel::R8X_Driver).Copy()[0];
  const std::vector<uint8_t> undecodable(2016, 0x82);
  item->undecodable = undecodable;
  dynamic_cast<uikit::CListUI*>(page_->Find(u"Marco_Info_list"))->SelectItem(0);
  testsupport::DrainQtEvents();
  auto selected = [&](std::u16string_view base) {
    auto* option = dynamic_cast<uikit::COptionUI*>(page_->Find(base));
    return option != nullptr && option->IsSelected();
  };
  ASSERT_TRUE(selected(u"circle_setting"));
  ASSERT_TRUE(selected(u"circle_continue"));

  AnswerMessageBoxes();
  for (std::u16string_view option : {u"circle_all", u"circle_stop"}) {
    testsupport::ClickControl(widget_, page_->Find(option));
    testsupport::DrainQtEvents();
  }
  EXPECT_EQ(boxes_, std::vector<std::u16string>(2, LanguageText(u"*648")));
  EXPECT_TRUE(selected(u"circle_setting"));
  EXPECT_FALSE(selected(u"circle_all"));
  EXPECT_TRUE(selected(u"circle_continue"));
  EXPECT_FALSE(selected(u"circle_stop"));
  EXPECT_TRUE(page_->Find(u"circle_edit")->IsEnabled());
  EXPECT_EQ(item->undecodable, undecodable);
  EXPECT_TRUE(item->data.empty());
}

// A count typed for a damaged macro is no count while the user types: no box, nothing stored. The
// count left in the field is refused in one box, and the field shows the macro's count again;
// leaving by a click on another macro refuses it too, and that macro keeps its own count.
TEST_F(CountFieldQt, ACountTypedForADamagedMacroIsRefusedOnceWhenTheUserLeavesTheField) {
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::vector<macro::MacroStep> steps{{macro::kKeyPress, 0x04}, {macro::kKeyRelease, 0x04}};
  const std::vector<uint8_t> five = *macro::EncodeMacroSteps(driver, steps, {0, 1, 5});
  Open(five);
  const std::vector<uint8_t> undecodable(2016, 0x82);
  MacroItemPtr damaged = MakeMacroItem(u"Bad", {});
  damaged->undecodable = undecodable;
  MacroFileListOf(DeviceModel::R8X_Driver).Lock()->push_back(damaged);
  page_->FillMacroNameList();
  auto* names = dynamic_cast<uikit::CListUI*>(page_->Find(u"Marco_Info_list"));
  names->SelectItem(0);
  names->SelectItem(1);
  testsupport::DrainQtEvents();
  ASSERT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");
  AnswerMessageBoxes();

  EXPECT_EQ(Retype(u"circle_edit", QStringLiteral("12")), QString());
  testsupport::DrainQtEvents();
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"12");
  EXPECT_TRUE(boxes_.empty());
  LeaveField();
  EXPECT_EQ(boxes_, std::vector<std::u16string>{LanguageText(u"*648")});
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");

  // Typed again, and left by a click on the other macro.
  Retype(u"circle_edit", QStringLiteral("9"));
  testsupport::ClickControl(widget_, names->GetItemAt(0));
  testsupport::DrainQtEvents();
  EXPECT_EQ(boxes_, std::vector<std::u16string>(2, LanguageText(u"*648")));
  EXPECT_EQ(names->GetCurSel(), 0);
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");
  EXPECT_EQ(Data(), five);
  EXPECT_EQ(damaged->undecodable, undecodable);
  EXPECT_TRUE(damaged->data.empty());
}

// A count typed for a macro of a file kept as it is (it could not be read whole): no box while the
// user types and nothing stored; one box when the user leaves the field, which shows the macro's
// count again.
TEST_F(CountFieldQt, ACountTypedForAMacroOfAKeptFileIsRefusedOnceWhenTheUserLeavesTheField) {
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::vector<macro::MacroStep> steps{{macro::kKeyPress, 0x04}, {macro::kKeyRelease, 0x04}};
  const std::vector<uint8_t> five = *macro::EncodeMacroSteps(driver, steps, {0, 1, 5});
  const std::optional<std::filesystem::path> file = MacroDataPath(u"\\", driver.macroListFile);
  ASSERT_TRUE(file);
  NoteLongerMacroFile(*file, true);
  Open(five);
  auto* names = dynamic_cast<uikit::CListUI*>(page_->Find(u"Marco_Info_list"));
  names->SelectItem(0);
  testsupport::DrainQtEvents();
  ASSERT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");
  AnswerMessageBoxes();

  EXPECT_EQ(Retype(u"circle_edit", QStringLiteral("12")), QString());
  testsupport::DrainQtEvents();
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"12");
  EXPECT_TRUE(boxes_.empty());
  LeaveField();
  EXPECT_EQ(boxes_, std::vector<std::u16string>{LanguageText(u"*642")});
  EXPECT_EQ(page_->Find(u"circle_edit")->GetText(), u"5");
  // Clicked into again, the native field the user types into holds the kept count.
  testsupport::ClickControl(widget_, page_->Find(u"circle_edit"));
  auto* line = widget_->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), QStringLiteral("5"));
  LeaveField();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Data(), five);
  macro_file_writer::Flush();
  EXPECT_FALSE(std::filesystem::exists(*file));
}

}  // namespace
