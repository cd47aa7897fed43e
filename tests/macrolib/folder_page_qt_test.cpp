// The folder page in a real Qt window (offscreen): the mouse opens files with their expanders (the
// first time with a rebuild), a click on a macro row shows its steps, and a right-click on the tree
// opens the name menu. Names typed into the real value dialog: a refused one is told in the message box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../macro/page_area_window.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "macro/value_dialog.h"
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

TEST_F(FolderPageQt, NewMacroAndNewFileTellWhatTheyRefuse) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(HALBERD_TEST_BIN_DIR).parent_path() / "macrolib_qt_data";
  fs::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root));
  MacroFolderStore_T417.Set({});
  window_ = new PageWindow(u"FolderPageWindow", u"FolderPage",
                           [] { return macrolib::CreateMacroFolderPage(DeviceModel::T417, nullptr); });
  ASSERT_NE(window_->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  window_->ShowWindow(true);
  QCoreApplication::processEvents();
  QWidget* widget = app_->Backend().WidgetOf(window_->GetHWND());
  ASSERT_NE(widget, nullptr);

  // Every message box that shows is read and closed with its OK button; every value dialog gets the
  // next of `typed` in its field, typed as the user types, and OK.
  std::vector<std::u16string> boxes;
  std::vector<int> modes;
  std::vector<QString> typed;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (uikit::WindowFromHandle(uikit::FindWindowByClass(u"MessageBox")) != nullptr) {
      testsupport::AnswerMessageBox(app_->Backend(), boxes);
      return;
    }
    auto* dialog = dynamic_cast<macro::MarcoEditDialog*>(
        uikit::WindowFromHandle(uikit::FindWindowByClass(macro::MacroTraitsOf(DeviceModel::T417).editClassName)));
    if (dialog == nullptr || typed.empty()) return;
    QWidget* dialogWidget = app_->Backend().WidgetOf(dialog->GetHWND());
    if (dialogWidget == nullptr || !dialogWidget->isVisible()) return;
    modes.push_back(dialog->Mode());
    testsupport::ClickControl(dialogWidget, dialog->Find(u"result_value"));
    testsupport::TypeIntoLineEdit(dialogWidget, typed.front());
    typed.erase(typed.begin());
    testsupport::ClickControl(dialogWidget, dialog->Find(u"btn_ok"));
  });
  answer.start(5);
  auto click = [&](std::u16string_view base) {
    MouseAt(widget, window_->page->Find(base), Qt::LeftButton);
    testsupport::DrainQtEvents();
  };

  // An empty tree: New Macro and Start Recording say what to do first; no dialog opens.
  click(u"AddMarcoButton");
  click(u"recordButton");
  EXPECT_TRUE(modes.empty());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], LanguageText(u"*629"));
  EXPECT_EQ(boxes[1], LanguageText(u"*628"));

  // New File from the tree's menu, under its own title: "../x" is refused and told; "Guns" is made.
  typed = {QStringLiteral("../x"), QStringLiteral("Guns")};
  for (int i = 0; i < 2; ++i) {
    window_->GetPaintManager().SendNotify(window_->page->Tree(), u"menu_Name_New_File", 0, 0, true);
    testsupport::DrainQtEvents();
  }
  EXPECT_EQ(modes, (std::vector<int>{macro::kModeNewFileName, macro::kModeNewFileName}));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], LanguageText(u"*632"));
  EXPECT_FALSE(fs::exists(root / "MacroMouseT417Data" / ".." / "x.hex"));
  ASSERT_EQ(MacroFolderStore_T417.Copy().count(u"Guns.hex"), 1u);

  // A macro name may hold what a file name may not.
  uikit::CTreeViewUI* tree = window_->page->Tree();
  ASSERT_EQ(tree->GetCount(), 1);
  MouseAt(widget, tree->GetNodeAt(0)->GetItemButton(), Qt::LeftButton);
  typed = {QStringLiteral("a/b:c")};
  click(u"AddMarcoButton");
  EXPECT_EQ(boxes.size(), 3u);
  ASSERT_EQ(MacroFolderStore_T417.Copy().at(u"Guns.hex").size(), 1u);
  EXPECT_EQ(MacroFolderStore_T417.Copy().at(u"Guns.hex")[0]->name, u"a/b:c");
  answer.stop();
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  MacroDataRoot.Set({});
  fs::remove_all(root);
}

// A repeat count typed into the real count field of a macro whose file is longer than the readers
// take: refused with the reason in the message box, the field shows the count kept, and neither the
// macro nor the file changes.
TEST_F(FolderPageQt, ACountTypedForAMacroOfALongerFileIsRefusedAndTheFieldShowsTheKeptCount) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(HALBERD_TEST_BIN_DIR).parent_path() / "macrolib_qt_longer";
  fs::remove_all(root);
  ASSERT_TRUE(InitMacroDataRoot(root));
  fs::create_directories(root / "MacroMouseT417Data");
  // 854 records of a macro of two key steps repeated twice: one more than 204800 bytes hold.
  const std::vector<uint8_t> steps = {0xFD, 0x02, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::T417);
  std::vector<uint8_t> old;
  for (int i = 0; i < 854; ++i) {
    const auto record = EncodeMacroRecord(*MakeMacroItem(u"m", steps), format.dataLen, format.nameLen);
    old.insert(old.end(), record.begin(), record.end());
  }
  {
    std::ofstream out(root / "MacroMouseT417Data" / "Old.hex", std::ios::binary);
    out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  }
  MacroFolderStore_T417.Set({});
  DataFileManager::GetInstance()->LoadMacroFolderFile_T417(
      platform::FromUtf8((root / "MacroMouseT417Data" / "Old.hex").string()), u"Old.hex");
  ASSERT_EQ(MacroFolderStore_T417.Copy().at(u"Old.hex").size(), 853u);
  window_ = new PageWindow(u"FolderPageWindow", u"FolderPage",
                           [] { return macrolib::CreateMacroFolderPage(DeviceModel::T417, nullptr); });
  ASSERT_NE(window_->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  window_->ShowWindow(true);
  QCoreApplication::processEvents();
  QWidget* widget = app_->Backend().WidgetOf(window_->GetHWND());
  ASSERT_NE(widget, nullptr);
  std::vector<std::u16string> boxes;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] { testsupport::AnswerMessageBox(app_->Backend(), boxes); });
  answer.start(5);

  // The file's expander, then its first macro: its steps and its count show.
  MouseAt(widget, window_->page->Tree()->GetNodeAt(0)->GetFolderButton(), Qt::LeftButton);
  MouseAt(widget, window_->page->Tree()->GetNodeAt(1)->GetItemButton(), Qt::LeftButton);
  ASSERT_EQ(window_->page->StepList()->GetCount(), 2);
  uikit::CControlUI* count = window_->page->Find(u"circle_edit");
  ASSERT_EQ(count->GetText(), u"2");

  MouseAt(widget, count, Qt::LeftButton);
  testsupport::TypeIntoLineEdit(widget, QStringLiteral("7"));
  testsupport::DrainQtEvents();
  // While typed, the count is no count yet: no box, and the field holds what was typed.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(count->GetText(), u"27");
  MouseAt(widget, window_->page->StepList(), Qt::LeftButton);
  testsupport::DrainQtEvents();
  EXPECT_EQ(boxes, std::vector<std::u16string>{LanguageText(u"*642")});
  EXPECT_EQ(count->GetText(), u"2");
  EXPECT_EQ(MacroFolderStore_T417.Copy().at(u"Old.hex")[0]->data, steps);
  answer.stop();
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  macro_file_writer::Flush();
  std::ifstream in(root / "MacroMouseT417Data" / "Old.hex", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), old);
  MacroDataRoot.Set({});
  ForgetUnreadableMacroFilesForTest();
  fs::remove_all(root);
}

}  // namespace
