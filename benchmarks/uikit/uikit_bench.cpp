// Building, laying out and painting (offscreen, Qt painter) a 1310 x 749 window holding a few
// hundred controls of every common kind, with images from the test skin.
// Goals: a full layout under 1 ms, a full paint under 8 ms.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/qt/qtpainter.h"
#include "uikit/qt/render.h"
#include "uikit/uikit.h"

namespace {

using uikit::CDuiString;

// A main-window-like layout: caption, side panel, a page of 12 rows x 20 controls, a list of 40 rows.
std::string PageLayout() {
  // The raw string keeps the XML quotes unescaped, and quotes inside an attribute that itself
  // lists attributes are written as entities so that the outer value does not end early. Four
  // elements are still open below the window when this piece ends: the outer column, the body row
  // and the side panel are closed by later pieces, so the order of the appends matters.
  std::string xml = R"(<Window size="1310,749"><Font id="0" name="DejaVu Sans" size="13" default="true"/>
<Default name="Button" value="normalimage=&quot;file='Image\button.png' corner='3,3,3,3'&quot; textcolor=&quot;#FFFFFFFF&quot;"/>
<VerticalLayout bkcolor="#FFF4F6FA"><HorizontalLayout height="40" bkcolor="#FF2D4A7A" bkcolor2="#FF4A6FA8">
<Label text="Halberd" textcolor="#FFFFFFFF" textpadding="10,0,0,0"/><Button name="minbtn" width="40" text="_"/>
<Button name="closebtn" width="40" text="X"/></HorizontalLayout><HorizontalLayout>
<VerticalLayout width="200" bkcolor="#FFE8ECF2" inset="8,8,8,8" childpadding="6">)";
  // The image rectangle runs from 4,7 to 20,23, which is 16 x 16 and centred in the 30 high
  // option; a text padding of 26 starts the text 6 pixels to its right.
  for (int i = 0; i < 12; ++i) {
    xml += "<Option group=\"side\" height=\"30\" text=\"Tab " + std::to_string(i) +
           "\" selectedbkcolor=\"#FFBAE4FF\" normalimage=\"file='Image\\check.png' dest='4,7,20,23'\" "
           "selectedimage=\"file='Image\\checked.png' dest='4,7,20,23'\" textpadding=\"26,0,0,0\" align=\"left\"/>";
  }
  // Closes the side panel and opens the page column, which stays open for the rows and the list.
  xml += R"(</VerticalLayout><VerticalLayout inset="10,10,10,10" childpadding="4">)";
  for (int row = 0; row < 12; ++row) {
    xml += "<HorizontalLayout height=\"30\" childpadding=\"6\">";
    for (int col = 0; col < 20; ++col) {
      std::string id = std::to_string(row) + "_" + std::to_string(col);
      // Twenty columns over five kinds give four of each kind per row, so the 12 rows hold 48 of
      // each and 240 in total. Row 3, column 7 has remainder 2 and becomes check3_7.
      switch (col % 5) {
        case 0:
          xml += "<Label name=\"label" + id + "\" text=\"Stage " + id + "\" width=\"60\"/>";
          break;
        case 1:
          xml += "<Button name=\"button" + id + "\" text=\"Set\" width=\"50\"/>";
          break;
        case 2:
          xml +=
              "<CheckBox name=\"check" + id +
              "\" width=\"20\" normalimage=\"file='Image\\check.png'\" selectedimage=\"file='Image\\checked.png'\"/>";
          break;
        case 3:
          xml += "<Slider name=\"slider" + id +
                 "\" width=\"60\" value=\"30\" thumbimage=\"file='Image\\thumb.png'\" thumbsize=\"12,12\" "
                 "forecolor=\"#FF4A90E2\" bkcolor=\"#FFD0D8E0\"/>";
          break;
        default:
          xml += "<Edit name=\"edit" + id +
                 "\" text=\"800\" width=\"50\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FF808080\" "
                 "bordersize=\"1\"/>";
          break;
      }
    }
    xml += "</HorizontalLayout>";
  }
  // The item texts below carry inline markup, so the list is switched to itemshowhtml.
  xml +=
      R"(<List name="list" itemshowhtml="true" bkcolor="#FFFFFFFF" itemheight="22" bordercolor="#FF808080" bordersize="1">)";
  // The last number of the image tag cycles through 0 to 3, so item 6 gets 2. The angle brackets
  // are entities because a bare one would start an XML element.
  for (int i = 0; i < 40; ++i) {
    xml += "<ListLabelElement text=\"&lt;x 6&gt;{x 4}{i Image\\macroicons.png 4 " + std::to_string(i % 4) +
           "}{x 4}Step " + std::to_string(i) + "\"/>";
  }
  xml += "</List></VerticalLayout></HorizontalLayout></VerticalLayout></Window>";
  return xml;
}

// Hands the XML text itself to the base class through GetSkinFile. Instances live on the heap, and
// the benchmark that creates one destroys the window before deleting the object.
class BenchWindow : public uikit::WindowImplBase {
 public:
  explicit BenchWindow(CDuiString layout) : layout_(std::move(layout)) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"BenchWindow"; }
  CDuiString GetSkinFolder() override { return u""; }
  CDuiString GetSkinFile() override { return layout_; }

 private:
  CDuiString layout_;
};

// Setup shared by the benchmarks: the layout text is built and converted once here, so that cost
// stays out of the timed loops.
struct Fixture {
  Fixture() {
    uikit::qt::EnsureGuiApplication();
    uikit::SetResourcePath(platform::FromUtf8(std::string(HALBERD_SOURCE_DIR) + "/tests/uikit/skin/"));
    layout = platform::FromUtf8(PageLayout());
  }
  uikit::HeadlessHost host;
  CDuiString layout;
};

// The static is built on the first call, which each benchmark makes before its loop, so this setup
// is not timed.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Counts the control itself plus its descendants, so a leaf gives 1 and a row of 20 leaf controls
// gives 21. The pointer must not be null.
int CountControls(uikit::CControlUI* c) {
  int n = 1;
  for (int i = 0; i < c->GetChildCount(); ++i) n += CountControls(c->GetChildAt(i));
  return n;
}

// Times a window's whole life: creation, first layout, destruction and the host's pump all sit
// inside the loop.
void BM_BuildWindow(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    auto* w = new BenchWindow(f.layout);
    w->Create(nullptr, u"bench", uikit::WS_POPUP | uikit::WS_VISIBLE, 0);
    w->GetPaintManager().UpdateLayout();
    benchmark::DoNotOptimize(w->GetPaintManager().GetRoot());
    w->DestroyWindow();
    delete w;
    f.host.Pump();
  }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

void BM_Layout(benchmark::State& state) {
  Fixture& f = Shared();
  auto* w = new BenchWindow(f.layout);
  w->Create(nullptr, u"bench", uikit::WS_POPUP | uikit::WS_VISIBLE, 0);
  uikit::CPaintManagerUI& pm = w->GetPaintManager();
  pm.UpdateLayout();
  state.counters["controls"] = CountControls(pm.GetRoot());
  for (auto _ : state) {
    // Asks for a new layout before each pass, since the tree was already laid out before the loop.
    pm.NeedUpdate();
    pm.UpdateLayout();
  }
  w->DestroyWindow();
  delete w;
  f.host.Pump();
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

// Creation and layout happen before the loop; the timed part is clearing the image, setting up the
// painters and painting the full window.
void BM_PaintOffscreen(benchmark::State& state) {
  Fixture& f = Shared();
  auto* w = new BenchWindow(f.layout);
  w->Create(nullptr, u"bench", uikit::WS_POPUP | uikit::WS_VISIBLE, 0);
  uikit::CPaintManagerUI& pm = w->GetPaintManager();
  pm.UpdateLayout();
  QImage image(1310, 749, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    // Both painters are scoped to one iteration, so painting on the image has ended before the
    // next fill.
    QPainter painter(&image);
    uikit::qt::QtPainter kitPainter(painter);
    pm.Paint(kitPainter, uikit::UiRect{0, 0, 1310, 749});
  }
  w->DestroyWindow();
  delete w;
  f.host.Pump();
}
BENCHMARK(BM_PaintOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
