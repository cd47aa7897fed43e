// Pictures of the R8X button dialog and the R8X rapid-fire panel in several languages, painted
// offscreen, for a person to look at: build/test/screenshots/r8x_*.png. Each picture is also checked
// for what it must show.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "keyedit/r8x_fire_key_edit.h"
#include "panel_host.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "r8x_fixture.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/treeview.h"

namespace r8xtest {
namespace {

namespace fs = std::filesystem;
using keyedit::KeyEdit_R8X;
using Driver = DialogDriver<KeyEdit_R8X>;

struct Language {
  const char* file;
  const char* tag;
};
const Language kLanguages[] = {{"English", "en"}, {"Germany", "de"}, {"Russian", "ru"}, {"Thailand", "th"}};

class R8xScreenshots : public R8xTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    R8xTest::SetUp();
    uikit::qt::EnsureGuiApplication();
    const std::string file = std::string("Languages\\") + GetParam().file + ".xml";
    uikit::CResourceManager::GetInstance()->LoadLanguage(platform::FromUtf8(file));
  }

  // Saves the window's picture and gives it back for checks.
  QImage Save(uikit::CWindowWnd& window, const std::string& name) {
    host_.Pump();
    const fs::path folder = fs::path(HALBERD_TEST_BIN_DIR).parent_path() / "screenshots";
    fs::create_directories(folder);
    const fs::path file = folder / ("r8x_" + name + "_" + GetParam().tag + ".png");
    EXPECT_TRUE(uikit::qt::SaveWindowPng(window, file.string())) << file;
    EXPECT_GT(fs::file_size(file), 10000u) << file;
    return uikit::qt::RenderWindow(window);
  }
  static QRgb At(const QImage& image, uikit::CControlUI* control) {
    const uikit::UiRect& r = control->GetPos();
    return image.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Pixels of a control's rectangle whose colour differs from its background: its text.
  static int InkIn(const QImage& image, uikit::CControlUI* control) {
    const uikit::UiRect& r = control->GetPos();
    const QRgb background = image.pixel(r.left + 2, r.top + 2);
    int ink = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
      for (int x = r.left + 1; x < r.right - 1; ++x) ink += image.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
  }
};

TEST_P(R8xScreenshots, ButtonDialog) {
  PlugAndRead();
  const MacroItemPtr aim = R8xMacro(u"Aim assist", 40);
  MacroFileList_R8X.Set({aim, R8xMacro(u"Reload", 20), R8xMacro(u"Grenade", 30)});
  DeviceMacroBuffers_R8X.Set({{289, aim}});
  SetStoreKey(0, 5, {6, 1, 0x21});
  HeldTasks tasks;
  RunDialog<KeyEdit_R8X>(host_, 0, 5, [&](Driver& d) {
    auto& window = d.Get();
    d.Click(u"user_defined_setting");
    d.Click(u"ctrl_check");
    platform::inputhook::FeedKey(platform::input::WM_KEYDOWN, 'G');
    QImage image = Save(window, "key_edit_keys");
    EXPECT_EQ(d.Text(u"current_value"), u"Aim assist");
    EXPECT_GT(InkIn(image, d.Find(u"current_value")), 50);
    EXPECT_GT(InkIn(image, d.Find(u"result_key_value")), 50);
    EXPECT_EQ(At(image, d.Find(u"btn_ok")), 0xFFFFB000u);

    d.Click(u"special_keys_setting");
    d.Select(u"result_special_keys_value", 2);
    image = Save(window, "key_edit_special");
    EXPECT_GT(InkIn(image, d.Find(u"result_special_keys_value")), 200);

    d.Click(u"base_macro_setting");
    d.Select(u"result_marco_file_value", 1);
    image = Save(window, "key_edit_macros");
    EXPECT_GT(InkIn(image, d.Find(u"result_marco_file_value")), 200);

    // Confirmed: the dialog waits for its device task and says so in place of its buttons.
    uikit::CControlUI* ok = d.Find(u"btn_ok");
    const uikit::UiRect okRect = ok->GetPos();
    d.Click(u"btn_ok");
    image = Save(window, "key_edit_working");
    EXPECT_TRUE(d.Visible(u"working_label"));
    EXPECT_GT(InkIn(image, d.Find(u"working_label")), 50);
    EXPECT_NE(image.pixel((okRect.left + okRect.right) / 2, okRect.top + 3), 0xFFFFB000u);
    tasks.RunNext();
    host_.Pump();
  });
}

TEST_P(R8xScreenshots, ButtonDialogMacroTree) {
  PlugAndRead();
  MacroFolderStore_R8X.Set(
      {{u"Aim.hex", {R8xMacro(u"Precise", 10), R8xMacro(u"Sweep", 12)}}, {u"Guns.hex", {R8xMacro(u"Burst", 14)}}});
  MacroFolderPageFlag_R8X = 1;
  RunDialog<KeyEdit_R8X>(host_, 0, 6, [&](Driver& d) {
    auto& window = d.Get();
    d.Click(u"base_macro_setting");
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value"));
    ASSERT_NE(tree, nullptr);
    tree->SetItemExpand(true, tree->GetNodeAt(0));
    const QImage image = Save(window, "key_edit_macro_tree");
    uikit::CTreeNodeUI* file = tree->GetNodeAt(0);
    uikit::CTreeNodeUI* macro = tree->GetNodeAt(1);
    ASSERT_EQ(macro->GetParentNode(), file);
    // The macros are indented under their file: their text starts a step to the right of the file's.
    const int fileText = file->GetItemButton()->GetPos().left;
    const int macroText = macro->GetItemButton()->GetPos().left;
    EXPECT_GE(macroText - fileText, 12) << fileText << " " << macroText;
    EXPECT_EQ(tree->GetNodeAt(2)->GetItemButton()->GetPos().left, macroText);
    // The expander is drawn in the tree's text colour, on the tree's own background (no grey square),
    // level with its text.
    const uikit::UiRect expander = file->GetFolderButton()->GetPos();
    const QRgb text = file->GetItemTextColor();
    const QRgb background = image.pixel(expander.left + 2, expander.top + 2);
    EXPECT_EQ(background, image.pixel(tree->GetPos().right - 20, tree->GetPos().bottom - 10));
    int inked = 0;
    int square = 0;
    // Inside the tree's border.
    for (int y = expander.top + 2; y < expander.bottom - 2; ++y) {
      for (int x = expander.left + 2; x < expander.right - 2; ++x) {
        inked += image.pixel(x, y) == text ? 1 : 0;
        square += image.pixel(x, y) == 0xFF505050u ? 1 : 0;
      }
    }
    EXPECT_GT(inked, 8);
    EXPECT_EQ(square, 0);
    EXPECT_EQ(expander.top, file->GetPos().top);
    EXPECT_EQ(expander.bottom, file->GetPos().bottom);
    // The collapsed file's expander too.
    const uikit::UiRect closed = tree->GetNodeAt(3)->GetFolderButton()->GetPos();
    int closedInk = 0;
    for (int y = closed.top; y < closed.bottom; ++y) {
      for (int x = closed.left; x < closed.right; ++x) closedInk += image.pixel(x, y) == text ? 1 : 0;
    }
    EXPECT_GT(closedInk, 8);
    d.Click(u"btn_cancel");
  });
}

TEST_P(R8xScreenshots, RapidFirePanel) {
  PlugAndRead();
  keyedittest::PanelHost window(u"FireMacroSettingPage_R8X", [](const uikit::CDuiString& cls) {
    return cls == u"FireMacroSettingPage_R8X" ? new keyedit::FireKeyEdit_R8X(nullptr) : nullptr;
  });
  window.Open();
  host_.Pump();
  auto* panel = keyedit::FireKeyEdit_R8X::s_pInstance;
  ASSERT_NE(panel, nullptr);
  panel->ShowFireKey(6);
  host_.Click(window.Find(u"fire_stop_check_2_R8X"));
  const QImage image = Save(window, "fire_panel");
  // Record 9's colour on stage 3's colour button; the edits show their numbers.
  EXPECT_EQ(At(image, window.Find(u"result_fire_color3_R8X")), 0xFF0000FFu);
  EXPECT_GT(InkIn(image, window.Find(u"result_fire_count3_R8X")), 10);
  EXPECT_GT(InkIn(image, window.Find(u"fire_stop_check_2_R8X")), 100);
  window.DestroyWindow();
  host_.Pump();
}

INSTANTIATE_TEST_SUITE_P(Languages, R8xScreenshots, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.tag); });

}  // namespace
}  // namespace r8xtest
