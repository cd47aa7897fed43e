// Key capture in the real window: the T402 button dialog shown by the Qt backend (offscreen), with
// keys and clicks given to its widget by QTest as a user's keyboard and mouse would. The keys reach
// the dialog's capture through the platform's hook chain; OK composes the record and the page's
// write puts it into the simulated mouse.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "keyedit/key_edit.h"
#include "keyedit_fixture.h"
#include "platform/inputhook.h"
#include "tests/common/qt_harness.h"
#include "uikit/button.h"
#include "uikit/headless.h"
#include "uikit/list.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"

namespace keyedittest {
namespace {

using keyedit::KeyEdit_T402;

class KeyCaptureInTheRealWindow : public T402Test {
 protected:
  void SetUp() override {
    T402Test::SetUp();
    app_ = testsupport::StartQtApplication("keyedit_qt_tests");
  }
  void TearDown() override {
    QCoreApplication::processEvents();
    app_.reset();
    T402Test::TearDown();
  }

  // Runs the dialog for `key` of profile 0 with `script` inside its modal run, on the dialog's widget.
  bool Run(int key, const std::function<void(KeyEdit_T402&, QWidget&)>& script) {
    DeviceSettings_T402.Lock()->KeyMode = 0;
    KeyEdit_T402 dialog(nullptr, 0, key);
    QTimer::singleShot(0, [&] {
      QWidget* widget = app_->Backend().WidgetOf(dialog.GetHWND());
      ASSERT_NE(widget, nullptr);
      dialog.GetPaintManager().UpdateLayout();
      script(dialog, *widget);
      if (uikit::IsWindow(dialog.GetHWND())) dialog.Close(2);  // a failed script leaves no open run
    });
    return dialog.ShowKeyDialog();
  }
  // A click of the left button on a control of the dialog, as Qt delivers it to the widget.
  static void ClickOn(KeyEdit_T402& dialog, QWidget& widget, const char16_t* name) {
    uikit::CControlUI* control = dialog.GetPaintManager().FindControl(name);
    ASSERT_NE(control, nullptr) << platform::ToUtf8(name);
    const uikit::UiPoint p = uikit::HeadlessHost::CenterOf(control);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  }
  static std::u16string TextOf(KeyEdit_T402& dialog, const char16_t* name) {
    uikit::CControlUI* control = dialog.GetPaintManager().FindControl(name);
    return control != nullptr ? control->GetText() : u"<missing>";
  }

  std::unique_ptr<uikit::qt::QtApplication> app_;
};

TEST_F(KeyCaptureInTheRealWindow, AKeyPressedInTheDialogIsCapturedAndWritten) {
  PlugAndRead();
  struct Case {
    const char* what;
    int key;                     // Qt key
    Qt::KeyboardModifiers held;  // held while the key is pressed (never captured themselves)
    const char16_t* box;         // a modifier box ticked first, or null
    std::u16string text;         // the capture box afterwards
    std::array<int, 4> record;   // the button's record after OK
  };
  const Case cases[] = {
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, nullptr, u"S", {2, 0, 0, 0x16}},
      {"Ctrl+S with the Ctrl box", Qt::Key_S, Qt::ControlModifier, u"ctrl_check_T402", u"Ctrl+S", {2, 1, 0, 0x16}},
      {"a", Qt::Key_A, Qt::NoModifier, nullptr, u"A", {2, 0, 0, 0x04}},
      {"F5 with the Shift box", Qt::Key_F5, Qt::NoModifier, u"shift_check_T402", u"Shift+F5", {2, 2, 0, 0x3E}},
  };
  const std::array<int, 4> factory = StoreKey(0, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetKey(0, 4, factory);
    std::u16string shown;
    const bool confirmed = Run(4, [&](KeyEdit_T402& dialog, QWidget& widget) {
      ClickOn(dialog, widget, u"user_defined_setting_T402");
      ASSERT_TRUE(dialog.IsKeyHookInstalled());
      if (c.box != nullptr) ClickOn(dialog, widget, c.box);
      QTest::keyClick(&widget, static_cast<Qt::Key>(c.key), c.held);
      shown = TextOf(dialog, u"result_key_value_T402");
      ClickOn(dialog, widget, u"btn_ok_T402");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(platform::ToUtf8(shown), platform::ToUtf8(c.text));
    EXPECT_EQ(StoreKey(0, 4), c.record);
    // The page's write (kind 3) puts the record into the mouse.
    ASSERT_TRUE(Dll().WriteProfileKey_T402(0, 4));
    EXPECT_EQ(MouseKey(0, 4), c.record);
  }
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);  // each dialog removed its hook
}

// A button that holds a key opens on the key category with its key and boxes; OK keeps it.
TEST_F(KeyCaptureInTheRealWindow, TheDialogOpensOnTheKeyTheButtonHolds) {
  PlugAndRead();
  SetKey(0, 4, {2, 1, 0, 0x16});
  std::u16string shown;
  bool ctrl = false;
  const bool confirmed = Run(4, [&](KeyEdit_T402& dialog, QWidget& widget) {
    auto* category =
        dynamic_cast<uikit::COptionUI*>(dialog.GetPaintManager().FindControl(u"user_defined_setting_T402"));
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->IsSelected());
    EXPECT_TRUE(dialog.IsKeyHookInstalled());
    auto* box = dynamic_cast<uikit::COptionUI*>(dialog.GetPaintManager().FindControl(u"ctrl_check_T402"));
    ctrl = box != nullptr && box->IsSelected();
    shown = TextOf(dialog, u"result_key_value_T402");
    ClickOn(dialog, widget, u"btn_ok_T402");
  });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(ctrl);
  EXPECT_EQ(platform::ToUtf8(shown), "Ctrl+S");
  EXPECT_EQ(StoreKey(0, 4), (std::array<int, 4>{2, 1, 0, 0x16}));
}

TEST_F(KeyCaptureInTheRealWindow, KeysOutsideTheKeyCategoryAreNotCaptured) {
  PlugAndRead();
  std::u16string shown;
  Run(4, [&](KeyEdit_T402& dialog, QWidget& widget) {
    ClickOn(dialog, widget, u"user_defined_setting_T402");
    ClickOn(dialog, widget, u"special_keys_setting_T402");
    EXPECT_FALSE(dialog.IsKeyHookInstalled());
    QTest::keyClick(&widget, Qt::Key_B);
    shown = TextOf(dialog, u"result_key_value_T402");
    EXPECT_EQ(dialog.Capture().Code(), 0);
  });
  EXPECT_EQ(platform::ToUtf8(shown), "");
}

// The category lists in the real window: a list whose rows hold none of the button's function
// opens at its top when its category is clicked (the search for the current function does not
// leave it scrolled to its last row); a current function low in a list shows its row.
TEST_F(KeyCaptureInTheRealWindow, ACategoryListOpensAtItsTopUnlessOneOfItsRowsIsCurrent) {
  PlugAndRead();
  SetKey(0, 4, {2, 0x01, 0x00, 0x06});  // Ctrl+C: every category list is searched for it
  Run(4, [&](KeyEdit_T402& dialog, QWidget& widget) {
    ClickOn(dialog, widget, u"special_keys_setting_T402");
    auto* list = dynamic_cast<uikit::CListUI*>(dialog.GetPaintManager().FindControl(u"result_special_keys_value_T402"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsVisible());
    dialog.GetPaintManager().UpdateLayout();
    ASSERT_GT(list->GetScrollRange().cy, 0);  // more rows than the list shows
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_GE(list->GetItemAt(0)->GetPos().top, list->GetPos().top);
  });

  SetKey(0, 4, {12, 0x00, 0, 0});  // a special function low in the list
  Run(4, [&](KeyEdit_T402& dialog, QWidget&) {
    auto* list = dynamic_cast<uikit::CListUI*>(dialog.GetPaintManager().FindControl(u"result_special_keys_value_T402"));
    ASSERT_NE(list, nullptr);
    dialog.GetPaintManager().UpdateLayout();
    const int row = list->GetCurSel();
    ASSERT_GE(row, 0);
    EXPECT_GT(list->GetScrollPos().cy, 0);
    EXPECT_GE(list->GetItemAt(row)->GetPos().top, list->GetPos().top);
    EXPECT_LE(list->GetItemAt(row)->GetPos().bottom, list->GetPos().bottom);
  });
}

}  // namespace
}  // namespace keyedittest
