// Pictures of the keyboard page with a simulated keyboard and of its key dialog, painted offscreen,
// for a person to look at: build/test/screenshots/k27_*.png. Each picture is also checked for what
// it must show.

#include <QImage>

#include "k27_fixture.h"
#include "sim/k27/k27_layout.h"
#include "tests/common/screenshots.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"

namespace k27test {
namespace {

namespace layout = sim::k27;

constexpr uint32_t kAccent = 0xFFE8A33Du;

using testsupport::Shoot;

class KeyboardScreenshotTest : public KeyboardPageTest {
 protected:
  void SetUp() override {
    KeyboardPageTest::SetUp();
    uikit::qt::EnsureGuiApplication();
  }
  void TearDown() override {
    uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
    KeyboardPageTest::TearDown();
  }
  // The left edge, half way down, of a key button in the picture.
  static uint32_t KeyEdge(const QImage& image, uikit::CControlUI* key) {
    const uikit::UiRect r = key->GetPos();
    return image.pixel(r.left + 1, (r.top + r.bottom) / 2);
  }
};

TEST_F(KeyboardScreenshotTest, PageWithASimulatedKeyboard) {
  auto kb = PlugKeyboard();
  const size_t table0 = layout::ProfileTableAddress(0);
  kb->SetByte(table0 + 1, 0x04);   // F1 gives A
  kb->SetByte(table0 + 94, 0x28);  // the space bar ("KB_5E") gives Enter
  OpenConnected();
  const QImage page = Shoot(*window_, "k27_page.png");
  ASSERT_EQ(page.size(), QSize(1099, 700));
  // Changed keys carry the accent edge, the others do not.
  EXPECT_EQ(KeyEdge(page, Find("KB_01")), kAccent);
  EXPECT_EQ(KeyEdge(page, Find("KB_5E")), kAccent);
  EXPECT_NE(KeyEdge(page, Find("KB_00")), kAccent);
  EXPECT_NE(KeyEdge(page, Find("KB_02")), kAccent);
  // Every key lies inside the key grid, and no two keys overlap.
  const uikit::UiRect grid = Find("key_button_container")->GetPos();
  auto* keys = Find<uikit::CContainerUI>("key_button_container");
  ASSERT_EQ(keys->GetCount(), layout::kDefaultKeyCount);
  for (int i = 0; i < keys->GetCount(); ++i) {
    const uikit::UiRect a = keys->GetItemAt(i)->GetPos();
    EXPECT_TRUE(a.left >= grid.left && a.right <= grid.right && a.top >= grid.top && a.bottom <= grid.bottom) << i;
    for (int j = i + 1; j < keys->GetCount(); ++j) {
      const uikit::UiRect b = keys->GetItemAt(j)->GetPos();
      EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top) << i << " " << j;
    }
  }

  // The same page in the languages with the longest texts.
  for (const char* language : {"Germany", "Russian", "Thailand"}) {
    uikit::CResourceManager::GetInstance()->LoadLanguage(U(std::string("Languages\\") + language + ".xml"));
    window_->GetPaintManager().NeedUpdate();
    Pump();
    EXPECT_EQ(Shoot(*window_, std::string("k27_page_") + language + ".png").size(), QSize(1099, 700));
  }
}

TEST_F(KeyboardScreenshotTest, KeyDialogWithACapturedCombination) {
  QImage plain;
  QImage fn;
  uikit::UiRect label;
  RunDialog({0, false, u"KB_01"}, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "key_setting");
    ClickIn(d, "shift_check");
    Press('A');
    label = d.GetPaintManager().FindControl(u"result_key_value")->GetPos();
    plain = Shoot(d, "k27_key_dialog.png");
    ClickIn(d, "btn_cancel");
  });
  ASSERT_EQ(plain.size(), QSize(720, 480));
  // The captured combination shows in its box, in white on the box's colour.
  bool white = false;
  for (int x = label.left; x < label.right && !white; ++x) {
    for (int y = label.top; y < label.bottom && !white; ++y) white = plain.pixel(x, y) == 0xFFFFFFFFu;
  }
  EXPECT_TRUE(white);
  EXPECT_EQ(plain.pixel(label.left + 4, label.top + 4), 0xFF23262Bu);

  RunDialog({0, true, u"FN_1"}, [&](keyedit::KeyEdit& d) {
    ClickIn(d, "multimedia_setting");
    fn = Shoot(d, "k27_key_dialog_fn.png");
    ClickIn(d, "btn_cancel");
  });
  EXPECT_EQ(fn.size(), QSize(720, 480));
  EXPECT_NE(fn, plain);

  // The dialog in the languages with the longest texts.
  for (const char* language : {"Germany", "Russian", "Thailand", "EU-French"}) {
    uikit::CResourceManager::GetInstance()->LoadLanguage(U(std::string("Languages\\") + language + ".xml"));
    RunDialog({0, true, u"FN_1"}, [&](keyedit::KeyEdit& d) {
      ClickIn(d, "key_setting");
      EXPECT_EQ(Shoot(d, std::string("k27_key_dialog_") + language + ".png").size(), QSize(720, 480));
      ClickIn(d, "btn_cancel");
    });
  }
}

}  // namespace
}  // namespace k27test
