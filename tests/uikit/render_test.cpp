// Painting: the demo layout with every control kind rendered offscreen to a PNG, and the exact
// pixels of the painter's nine-slice images, tags and clipping.

#include "uikit/qt/render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <set>

#include "demo.h"
#include "uikit/qt/qtpainter.h"

namespace uikit::testing {
namespace {

std::string TmpPath(const std::string& name) {
  std::filesystem::create_directories(HALBERD_TEST_TMP_DIR);
  return std::string(HALBERD_TEST_TMP_DIR) + "/" + name;
}

TEST(Render, DemoLayoutWithEveryControlKindIsPaintedToAPng) {
  ScopedDemoSkin skin;
  HeadlessHost host;
  CResourceManager::GetInstance()->ResetLanguage();
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml"));
  auto* window = new DemoWindow;
  ASSERT_NE(window->Open(), nullptr);
  host.Pump();
  // Some state worth seeing: a selected row, a checked box, a collapsed file, a hovered button.
  window->Find<CListUI>(u"list")->SelectItem(1, false);
  window->Find<CCheckBoxUI>(u"check")->SetCheck(true, false);
  window->Find<CComboUI>(u"combo")->SelectItem(1, false);
  auto* tree = window->Find<CTreeViewUI>(u"tree");
  tree->SetItemExpand(false, tree->GetNodeAt(3));
  tree->SelectItem(1, false);
  host.Hover(window->Find(u"okbtn"));

  std::string path = TmpPath("demo.png");
  ASSERT_TRUE(qt::SaveWindowPng(*window, path));
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(640, 480));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 50u);
  // The window background, the caption bar and the selected list row have their colours.
  EXPECT_EQ(image.pixel(2, 2), qRgb(0xF4, 0xF6, 0xFA));
  QColor caption = image.pixelColor(300, 10);
  EXPECT_GT(caption.blue(), caption.red());
  UiRect row = window->Find(u"row1")->GetPos();
  EXPECT_EQ(image.pixel(row.right - 10, row.top + 3), qRgb(0xBA, 0xE4, 0xFF));
  // The second tab (red) is not shown; the page's float control is.
  for (int y = 300; y < 470; y += 7) {
    for (int x = 230; x < 630; x += 7) ASSERT_NE(image.pixel(x, y), qRgb(0xFF, 0, 0));
  }
  UiRect floatRect = window->Find(u"page_float")->GetPos();
  EXPECT_EQ(image.pixel(floatRect.left + 3, floatRect.top + 3), qRgb(0x30, 0x70, 0xC0));
  window->DestroyWindow();
  delete window;
  CResourceManager::GetInstance()->ResetLanguage();
}

ImageData Quadrants() {
  // 4 x 4: corners red, green, blue, white; edges grey; the middle 2 x 2 black.
  ImageData image;
  image.width = 4;
  image.height = 4;
  image.pixels.assign(16, 0xFF808080);
  image.pixels[0] = 0xFFFF0000;
  image.pixels[3] = 0xFF00FF00;
  image.pixels[12] = 0xFF0000FF;
  image.pixels[15] = 0xFFFFFFFF;
  for (int i : {5, 6, 9, 10}) image.pixels[static_cast<size_t>(i)] = 0xFF000000;
  return image;
}

TEST(QtPainterPixels, NineSliceKeepsTheCornersAndStretchesTheMiddle) {
  qt::EnsureGuiApplication();
  ImageData source = Quadrants();
  QImage target(12, 12, QImage::Format_ARGB32);
  target.fill(Qt::transparent);
  {
    QPainter p(&target);
    qt::QtPainter painter(p);
    painter.DrawImage(source, UiRect{0, 0, 12, 12}, UiRect{0, 0, 4, 4}, UiRect{1, 1, 1, 1}, 255, false, false, false);
  }
  EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(11, 0), 0xFF00FF00u);
  EXPECT_EQ(target.pixel(0, 11), 0xFF0000FFu);
  EXPECT_EQ(target.pixel(11, 11), 0xFFFFFFFFu);
  EXPECT_EQ(target.pixel(1, 0), 0xFF808080u);  // the top edge stretched
  EXPECT_EQ(target.pixel(6, 6), 0xFF000000u);  // the middle stretched

  // With "hole" the middle stays empty; a clip keeps everything inside it.
  target.fill(Qt::transparent);
  {
    QPainter p(&target);
    qt::QtPainter painter(p);
    painter.PushClip(UiRect{0, 0, 6, 12});
    painter.DrawImage(source, UiRect{0, 0, 12, 12}, UiRect{0, 0, 4, 4}, UiRect{1, 1, 1, 1}, 255, true, false, false);
    painter.PopClip();
  }
  EXPECT_EQ(qAlpha(target.pixel(5, 5)), 0);
  EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(target.pixel(11, 0)), 0);  // outside the clip
}

TEST(QtPainterPixels, InlineTagsPlaceGapsAndImageTiles) {
  ScopedDemoSkin skin;
  qt::EnsureGuiApplication();
  QImage target(60, 18, QImage::Format_ARGB32);
  target.fill(Qt::white);
  {
    QPainter p(&target);
    qt::QtPainter painter(p);
    // A 10 pixel gap, then tile 2 (blue) of the four icons, then tile 0 (red).
    DrawHtmlText(painter, UiRect{0, 0, 60, 18}, u"<x 10>{i Image\\macroicons.png 4 2}{i Image\\macroicons.png 4 0}",
                 TFontInfo{}, 0xFF000000, DT_LEFT | DT_VCENTER | DT_SINGLELINE, 100);
  }
  EXPECT_EQ(target.pixel(5, 9), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(10 + 9, 9), qRgb(60, 90, 220));
  EXPECT_EQ(target.pixel(28 + 9, 9), qRgb(220, 60, 60));
  EXPECT_EQ(StripHtmlTags(u"<x 6>{x 4}{i Image\\macroicons.png 18 2}{x 4}Key <b> 50 ms"), u"Key <b> 50 ms");
}

}  // namespace
}  // namespace uikit::testing

namespace uikit::testing {
namespace {

// A disabled slider paints its filled part in its disabled colour and a disabled colour button its
// disabled background, so a control that takes no input looks so; enabled again, they look as before.
TEST(Render, DisabledSlidersAndColourButtonsLookDisabled) {
  HeadlessHost host;
  auto* window = new LayoutWindow(
      uR"(<Window size="200,60"><VerticalLayout bkcolor="#FF000000">
  <Slider name="slider" height="20" min="0" max="10" value="10" forecolor="#FFE8452C" bkcolor="#FF3A414E"
          disabledforecolor="#FF4A505C" thumbcolor="#00000000"/>
  <Button name="swatch" height="20" bkcolor="#FFFF0000" disabledbkcolor="#FF2A2F38"/>
  <Control/>
</VerticalLayout></Window>)");
  ASSERT_NE(window->Open(), nullptr);
  host.Pump();
  auto pixels = [&] {
    QImage image = qt::RenderWindow(*window);
    return std::pair<QRgb, QRgb>{image.pixel(100, 10), image.pixel(100, 30)};
  };
  EXPECT_EQ(pixels(), (std::pair<QRgb, QRgb>{0xFFE8452C, 0xFFFF0000}));
  window->Find(u"slider")->SetEnabled(false);
  window->Find(u"swatch")->SetEnabled(false);
  EXPECT_EQ(pixels(), (std::pair<QRgb, QRgb>{0xFF4A505C, 0xFF2A2F38}));
  window->Find(u"slider")->SetEnabled(true);
  window->Find(u"swatch")->SetEnabled(true);
  EXPECT_EQ(pixels(), (std::pair<QRgb, QRgb>{0xFFE8452C, 0xFFFF0000}));
  window->DestroyWindow();
  delete window;
}

// A switch says its state: its selected text while selected, its text otherwise.
TEST(Render, ASwitchShowsItsSelectedTextWhileSelected) {
  HeadlessHost host;
  auto* window = new LayoutWindow(
      uR"(<Window size="200,40"><VerticalLayout>
  <CheckBox name="power" height="20" text="Lighting off" selectedtext="Lighting on" resourcetext="false"/>
  <Control/>
</VerticalLayout></Window>)");
  ASSERT_NE(window->Open(), nullptr);
  host.Pump();
  auto* power = window->Find<CCheckBoxUI>(u"power");
  EXPECT_EQ(power->GetDisplayText(), u"Lighting off");
  host.Click(power);
  EXPECT_TRUE(power->GetCheck());
  EXPECT_EQ(power->GetDisplayText(), u"Lighting on");
  EXPECT_EQ(power->GetText(), u"Lighting off");  // the text itself stays
  power->SetCheck(false, false);
  EXPECT_EQ(power->GetDisplayText(), u"Lighting off");
  window->DestroyWindow();
  delete window;
}

}  // namespace
}  // namespace uikit::testing
