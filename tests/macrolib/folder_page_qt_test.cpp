// The folder page in a real Qt window (offscreen): the mouse opens files with their expanders (the
// first time with a rebuild), a click on a macro row shows its steps, and a right-click on the tree
// opens the name menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <string>

#include "../macro/page_area_window.h"
#include "app/stores/shared_stores.h"
#include "macrolib/model_pages.h"
#include "platform/trace.h"
#include "tests/common/qt_harness.h"
#include "uikit/headless.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace {

using PageWindow = macrotest::PageAreaWindow<macrolib::MacroFolderPage>;

class FolderPageQt : public testsupport::QtAppTest {
 protected:
  FolderPageQt() : QtAppTest("macrolib_window_tests") {}
  void TearDown() override {
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    QtAppTest::TearDown();
    MacroFolderStore_T417.Set({});
  }

  static void MouseAt(QWidget* widget, uikit::CControlUI* control, Qt::MouseButton button) {
    testsupport::ClickControl(widget, control, button);
    QCoreApplication::processEvents();
  }
  static int VisibleTopLevels() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
    return n;
  }

  PageWindow* window_ = nullptr;
};

TEST_F(FolderPageQt, ExpandersRowsAndTheMenuThroughTheMouse) {
  const std::vector<uint8_t> steps = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  MacroFolderStore_T417.Set({{u"A.hex", {MakeMacroItem(u"a1", steps)}},
                             {u"B.hex", {MakeMacroItem(u"b1", {0x00}), MakeMacroItem(u"b2", steps)}}});
  window_ = new PageWindow(u"FolderPageWindow", u"FolderPage",
                           [] { return macrolib::CreateMacroFolderPage(DeviceModel::T417, nullptr); });
  ASSERT_NE(window_->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  window_->ShowWindow(true);
  QCoreApplication::processEvents();
  QWidget* widget = app_->Backend().WidgetOf(window_->GetHWND());
  ASSERT_NE(widget, nullptr);
  uikit::CTreeViewUI* tree = window_->page->Tree();
  ASSERT_EQ(tree->GetCount(), 5);
  EXPECT_FALSE(tree->GetNodeAt(3)->IsOwnVisible());

  // B's expander: the tree is rebuilt with B alone open.
  MouseAt(widget, tree->GetNodeAt(2)->GetFolderButton(), Qt::LeftButton);
  tree = window_->page->Tree();
  EXPECT_TRUE(window_->page->TreeUpdateGuard());
  EXPECT_TRUE(tree->GetNodeAt(3)->IsOwnVisible());
  EXPECT_TRUE(tree->GetNodeAt(4)->IsOwnVisible());
  EXPECT_FALSE(tree->GetNodeAt(1)->IsOwnVisible());

  // A click on b2's row (its text, or where a file's expander would be) selects it and shows its steps.
  MouseAt(widget, tree->GetNodeAt(4)->GetFolderButton(), Qt::LeftButton);
  EXPECT_EQ(tree->GetCurSel(), 4);
  EXPECT_EQ(window_->page->StepList()->GetCount(), 2);

  // A right-click on the tree opens the name menu (with its shadow).
  const int before = VisibleTopLevels();
  MouseAt(widget, tree->GetNodeAt(3), Qt::RightButton);
  EXPECT_GT(VisibleTopLevels(), before);
}

}  // namespace
