// The control helpers on real UI kit controls in a headless window: macro tree rows, the
// report-rate icons of each model, and the keyboard's key count.

#include "app/ui/control_helpers.h"

#include <gtest/gtest.h>

#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace {

// A window built from an inline layout.
class LayoutWindow : public uikit::WindowImplBase {
 public:
  explicit LayoutWindow(std::u16string layout) : layout_(std::move(layout)) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"LayoutWindow"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  // The layout text itself is handed over where a skin file's name would go, so a test needs no
  // file.
  uikit::CDuiString GetSkinFile() override { return layout_; }
  void Notify(uikit::TNotifyUI&) override {}
  // Gives the tests the protected m_pm, through which they find controls by name.
  uikit::CPaintManagerUI* Manager() { return &m_pm; }

 private:
  std::u16string layout_;
};

class ControlHelpersTest : public apptest::AppTest {
 protected:
  void Open(std::u16string layout) {
    window_ = new LayoutWindow(std::move(layout));
    ASSERT_NE(window_->Create(nullptr, u"test", uikit::WS_POPUP | uikit::WS_VISIBLE, 0), nullptr);
    host_.Pump();
  }
  void TearDown() override {
    // A test may end without a window. The window goes before host_, which is destroyed with the
    // fixture after TearDown.
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    AppTest::TearDown();
  }
  // Rate 2 of T402 is result_report_icon_rate2_T402; n has to be a single digit, as it becomes one
  // character. Null comes back for a missing control or one that is no button.
  uikit::CButtonUI* Icon(int n, const char16_t* suffix) {
    std::u16string name =
        u"result_report_icon_rate" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"_" + suffix;
    return dynamic_cast<uikit::CButtonUI*>(window_->Manager()->FindControl(name));
  }

  uikit::HeadlessHost host_;
  LayoutWindow* window_ = nullptr;
};

TEST_F(ControlHelpersTest, MacroTreeRowsJoinTheirFileNode) {
  Open(uR"(<Window size="300,300"><TreeView name="tree"/></Window>)");
  auto* tree = dynamic_cast<uikit::CTreeViewUI*>(window_->Manager()->FindControl(u"tree"));
  ASSERT_NE(tree, nullptr);
  auto* file = new uikit::CTreeNodeUI;
  file->SetItemText(u"Default");
  tree->Add(file);
  // The three colours differ, so a mix-up of normal, hot and selected would show below.
  auto* first = AddMacroTreeNode(file, u"Reload", u"width=\"0\"", 0xFF111111, 0xFF222222, 0xFF333333);
  auto* second = AddMacroTreeNode(file, u"Burst", u"width=\"0\"", 0xFF111111, 0xFF222222, 0xFF333333);
  host_.Pump();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParentNode(), file);
  EXPECT_EQ(first->GetTreeLevel(), 1);
  EXPECT_EQ(first->GetItemText(), u"Reload");
  EXPECT_EQ(first->GetItemTextColor(), 0xFF111111u);
  EXPECT_EQ(first->GetItemHotTextColor(), 0xFF222222u);
  EXPECT_EQ(first->GetSelItemTextColor(), 0xFF333333u);
  // Index 0 is the file node itself; its rows follow in the order they were added.
  EXPECT_EQ(tree->GetNodeAt(1), first);
  EXPECT_EQ(tree->GetNodeAt(2), second);
  EXPECT_EQ(AddMacroTreeNode(nullptr, u"x", u"", 0, 0, 0), nullptr);
}

TEST_F(ControlHelpersTest, ReportRateIconsShowTheChosenRatePressedWithTheirOwnModelsImages) {
  std::u16string layout = uR"(<Window size="400,200"><VerticalLayout>)";
  for (const char16_t* suffix : {u"T402", u"T417"}) {
    // Each button gets a pair of images of its own, such as T402n1.png and T402p1.png, so a swap
    // or a mix of models can be seen in the names.
    for (int n = 1; n <= 4; ++n) {
      const std::u16string d(1, static_cast<char16_t>(u'0' + n));
      layout += u"<Button name=\"result_report_icon_rate" + d + u"_" + suffix + u"\" normalimage=\"" + suffix + u"n" +
                d + u".png\" pushedimage=\"" + suffix + u"p" + d + u".png\"/>";
    }
  }
  layout += u"</VerticalLayout></Window>";
  Open(layout);
  // The pairs are taken while the buttons still have their layout's images, because an update
  // exchanges the two.
  ASSERT_TRUE(TakeReportRateIconImages(u"T402", window_->Manager()));
  ASSERT_TRUE(TakeReportRateIconImages(u"T417", window_->Manager()));
  EXPECT_FALSE(TakeReportRateIconImages(u"T530", window_->Manager()));  // no icons of that model

  UpdateReportRateIcons(1, -1, u"T402", window_->Manager());
  // Rate 2 replaces rate 1: icon 1 gets its own pair back, and icon 2 shows its pushed image as
  // the normal one and the other way round.
  UpdateReportRateIcons(2, 1, u"T402", window_->Manager());
  EXPECT_EQ(Icon(1, u"T402")->GetNormalImage(), u"T402n1.png");
  EXPECT_EQ(Icon(1, u"T402")->GetPushedImage(), u"T402p1.png");
  EXPECT_EQ(Icon(2, u"T402")->GetNormalImage(), u"T402p2.png");
  EXPECT_EQ(Icon(2, u"T402")->GetPushedImage(), u"T402n2.png");

  UpdateReportRateIcons(3, -1, u"T417", window_->Manager());
  EXPECT_EQ(Icon(3, u"T417")->GetNormalImage(), u"T417p3.png");
  EXPECT_EQ(Icon(2, u"T417")->GetNormalImage(), u"T417n2.png");
  EXPECT_EQ(Icon(2, u"T402")->GetNormalImage(), u"T402p2.png");  // the other model's icons stay

  // Rate 5 has no icon: icon 2, chosen before, stays as it was.
  UpdateReportRateIcons(5, 0, u"T402", window_->Manager());
  EXPECT_EQ(Icon(2, u"T402")->GetNormalImage(), u"T402p2.png");
}

TEST_F(ControlHelpersTest, TheKeyboardsKeyCountComesFromItsKeyContainer) {
  Open(
      uR"(<Window size="300,100"><HorizontalLayout name="key_button_container">)"
      uR"(<Button name="a"/><Button name="b"/><Button name="c"/></HorizontalLayout></Window>)");
  EXPECT_EQ(KeyButtonCount(window_->Manager()), 3);
  EXPECT_EQ(KeyButtonCount(nullptr), std::nullopt);

  // A blank image but for one key: 0x29, the USB code for Escape, at 0x50, which comes out as
  // KB_00.
  std::vector<uint8_t> image(2048, 0);
  image[0x50] = 0x29;
  apptest::WriteFile(programFolder_ / "DefaultData_1.bin", image);
  DataFileManager* files = DataFileManager::GetInstance(window_->Manager());
  ASSERT_TRUE(files->LoadDefaultKeysProfile0());
  // The size follows the three buttons counted in the window, not the 2048 bytes of the image.
  EXPECT_EQ(KeyMapProfile0.Copy().size(), 3u);
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_00")->text, u"Esc");
  files->SetKeyCountSource({});  // the window goes away with the test
}

TEST_F(ControlHelpersTest, NoKeyContainerNoCount) {
  Open(uR"(<Window size="100,100"><VerticalLayout/></Window>)");
  // A window without the container gives no count, which is not the same as zero.
  EXPECT_EQ(KeyButtonCount(window_->Manager()), std::nullopt);
}

}  // namespace
