// The R8X button dialog and rapid-fire panel in real windows of the Qt backend (offscreen): a modal
// run driven by Qt mouse events, and typing into the native line edit of a rapid-fire edit, whose
// out-of-range value is held and shown there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "keyedit/r8x_fire_key_edit.h"
#include "panel_host.h"
#include "r8x_fixture.h"
#include "tests/common/qt_harness.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"

namespace r8xtest {
namespace {

// Fixture that puts the simulated R8X devices behind a live Qt application. The tests reach a
// window's QWidget through the backend, send it synthetic mouse and key events, and drain the
// event queue so that the effects have landed before they check anything.
class R8xQt : public R8xDevices {
 protected:
  void SetUp() override {
    R8xDevices::SetUp();
    app_ = testsupport::StartQtApplication("keyedit_r8x_tests");
    // Quit state and posted messages live outside the fixture, so what an earlier test left there
    // is cleared before this one runs a loop.
    uikit::runtime::ResetQuit();
    uikit::runtime::ClearPostedMessages();
  }
  void TearDown() override {
    // Events still queued are handled while the application exists; only then is it destroyed, and
    // the devices after it.
    ProcessEvents();
    app_.reset();
    R8xDevices::TearDown();
  }
  static void ProcessEvents() { testsupport::DrainQtEvents(); }
  QWidget* WidgetOf(uikit::CWindowWnd& w) { return app_->Backend().WidgetOf(w.GetHWND()); }
  static QPoint Center(uikit::CControlUI* control) {
    const uikit::UiPoint p = uikit::HeadlessHost::CenterOf(control);
    return QPoint(p.x, p.y);
  }
  // The events go straight to the widget in a real click's order. The buttons argument is the
  // state after each event, so the press carries the left button and the release carries none.
  static void Click(QWidget* widget, QPoint at) {
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  static void Type(QObject* target, const QString& text) {
    for (QChar c : text) {
      // Only digits and a minus sign suit this: '3' becomes Qt::Key_0 + 3, and any other character
      // is sent as the minus key.
      const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Minus;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
  }

  std::unique_ptr<uikit::qt::QtApplication> app_;
};

TEST_F(R8xQt, TheDialogRunsModallyInARealWindowAndTakesClicks) {
  PlugAndRead();
  keyedit::KeyEdit_R8X dialog(nullptr, 0, 3);
  bool shown = false;
  // Queued before ShowKeyDialog blocks, so the dialog's own modal loop runs it. The captured
  // locals outlive it, and `shown` proves afterwards that it ran.
  QTimer::singleShot(0, [&] {
    QWidget* widget = WidgetOf(dialog);
    ASSERT_NE(widget, nullptr);
    shown = widget->isVisible();
    EXPECT_EQ(widget->size(), QSize(800, 580));
    auto find = [&](const std::u16string& name) { return dialog.GetPaintManager().FindControl(name); };
    Click(widget, Center(find(u"multimedia_setting_R8X")));
    ProcessEvents();
    auto* list = dynamic_cast<uikit::CListUI*>(find(u"result_multimedia_value_R8X"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsVisible());
    Click(widget, Center(list->GetItemAt(3)));
    ProcessEvents();
    EXPECT_EQ(list->GetCurSel(), 3);
    // Ends the modal run as confirmed, which lets ShowKeyDialog below return true.
    Click(widget, Center(find(u"btn_ok_R8X")));
  });
  EXPECT_TRUE(dialog.ShowKeyDialog());
  EXPECT_TRUE(shown);
  EXPECT_EQ(StoreKey(0, 3), (std::array<int, 3>{3, 0x00, 0xCD}));  // play/pause
}

TEST_F(R8xQt, ARapidFireEditHeldToItsRangeShowsTheHeldValueInItsLineEdit) {
  PlugAndRead();
  keyedittest::PanelHost window(u"FireMacroSettingPage_R8X", [](const uikit::CDuiString& cls) {
    return cls == u"FireMacroSettingPage_R8X" ? new keyedit::FireKeyEdit_R8X(nullptr) : nullptr;
  });
  window.Open();
  ProcessEvents();
  keyedit::FireKeyEdit_R8X::s_pInstance->ShowDefaultFireKey();
  QWidget* widget = WidgetOf(window);
  ASSERT_NE(widget, nullptr);
  uikit::CControlUI* count = window.Find(u"result_fire_count1_R8X");
  Click(widget, Center(count));
  ProcessEvents();
  // The native edit is looked for only after the click on the count control has been processed.
  auto* line = widget->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->isVisible());
  // With the old text selected, the first typed digit replaces it, so the edit receives exactly
  // 300.
  line->selectAll();
  Type(line, QStringLiteral("300"));
  ProcessEvents();
  EXPECT_EQ(line->text(), QStringLiteral("256"));
  EXPECT_EQ(count->GetText(), u"256");
  // The count is stored one below what is shown: 300 is held to 256 and kept as 255, which still
  // fits in a byte. The device's memory must hold the same byte.
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireRecords.at(0).Script[2], 255);
  EXPECT_EQ(mouse_->Byte(sim::r8x::FireRecordAddress(0) + 7 + 2), 255);
  // The window is destroyed and its remaining events drained while the host object is still in
  // scope.
  window.DestroyWindow();
  ProcessEvents();
}

}  // namespace
}  // namespace r8xtest
