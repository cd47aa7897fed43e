// The "Device" drop-down of the real window (Qt, offscreen) with simulated devices plugged in: it
// offers the connected devices only, to the mouse and to the arrow keys, and follows an unplug.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>

#include "platform/simbus.h"
#include "tests/common/qt_main_window.h"
#include "uikit/combo.h"

namespace {

class DeviceDropDown : public testsupport::QtMainWindowTest {
 protected:
  DeviceDropDown() : QtMainWindowTest("app_ui_qt_tests", "T402,K27") {}

  uikit::CComboUI* Combo() const { return dynamic_cast<uikit::CComboUI*>(Find("device_combo")); }
  std::string Shown() const { return platform::ToUtf8(Combo()->GetText()); }
  int RowHeight() const { return Combo()->Scale(Combo()->GetListInfo()->nItemHeight); }

  // Opens the drop-down with a click on the combo; its widget, or null.
  QWidget* OpenDropDown() {
    Click("device_combo");
    if (!RunUntil([&] { return Combo()->GetDropHWND() != nullptr; }, 5000)) return nullptr;
    return app_->Backend().WidgetOf(Combo()->GetDropHWND());
  }
  // Clicks row `row` of the open drop-down `popup` and waits until it has closed.
  void ClickRow(QWidget* popup, int row) {
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, row * RowHeight() + RowHeight() / 2));
    ASSERT_TRUE(RunUntil([&] { return Combo()->GetDropHWND() == nullptr && Idle(); }, 5000))
        << "the drop-down did not close";
  }
  void Escape(QWidget* popup) {
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([&] { return Combo()->GetDropHWND() == nullptr; }, 5000)) << "the drop-down did not close";
  }
  // An arrow key to the window, where the combo has the focus.
  void Arrow(Qt::Key key) {
    QTest::keyClick(Widget(), key);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5000));
  }
};

TEST_F(DeviceDropDown, OffersTheConnectedDevicesOnly) {
  Open();
  ASSERT_NE(Combo(), nullptr);
  ASSERT_EQ(Combo()->GetCount(), 6);  // every model has its item
  EXPECT_EQ(Shown(), "K27");

  // Two rows: the keyboard and the T402; the second row is the mouse, not the R8X.
  QWidget* popup = OpenDropDown();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->height(), 2 * RowHeight() + 2);
  ClickRow(popup, 1);
  EXPECT_EQ(Shown(), "T402");
  EXPECT_TRUE(Find("device_Mouse_T402_page")->IsVisible());

  // The arrow keys of the focused combo move between the two only.
  ASSERT_EQ(frame_->GetPaintManager().GetFocus(), Combo());
  Arrow(Qt::Key_Up);
  EXPECT_EQ(Shown(), "K27");
  Arrow(Qt::Key_Down);
  EXPECT_EQ(Shown(), "T402");
  Arrow(Qt::Key_Down);
  EXPECT_EQ(Shown(), "T402");

  // The mouse unplugged: one row, the keyboard's, shown.
  const auto mouse = std::find_if(plugged_.begin(), plugged_.end(), [](const auto& p) { return p.model == "T402"; });
  ASSERT_NE(mouse, plugged_.end());
  ASSERT_TRUE(platform::simbus::Unplug(mouse->path));
  ASSERT_TRUE(RunUntil([&] { return Shown() == "K27" && Idle(); })) << "the window still shows " << Shown();
  popup = OpenDropDown();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->height(), RowHeight() + 2);
  Escape(popup);
  Arrow(Qt::Key_Down);
  EXPECT_EQ(Shown(), "K27");
}

}  // namespace
