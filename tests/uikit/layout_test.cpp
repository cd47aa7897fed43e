// Layout computation, hit testing, visibility and enabled state passed down, scrolling, scale.

#include <gtest/gtest.h>

#include "fixture.h"

namespace uikit::testing {
namespace {

// Opens small XML layouts in a headless window and checks where controls land, which one the mouse
// hits, and how visibility, enabled state, scrolling and scale act on them. InWindow wraps each
// body in a 200 x 100 window, LayoutWindow builds it on Open, and controls are then looked up by
// name. Pumping the host after opening, hiding or rescaling lets the pending layout run before
// positions are read.
struct LayoutCase {
  const char* what;
  const char16_t* layout;  // the window's root control, laid out in 200 x 100
  // Edges are left, top, right, bottom in window coordinates, not relative to the parent. Controls
  // left out of the list are not checked.
  std::vector<std::pair<const char16_t*, UiRect>> expected;
};

CDuiString InWindow(const char16_t* body) { return CDuiString(uR"(<Window size="200,100">)") + body + u"</Window>"; }

// Fixed sizes, insets and gaps come off first and the flexible children share the rest. In the
// first case 100 - 20 - 30 leaves 50, so "b" and "d" get 25 each. With insets of 5 and a gap of 4,
// "b" gets 100 - 10 - 20 - 4 = 66, from 29 to 95.
TEST(Layout, ComputesChildRectangles) {
  // Some less obvious results: a capped child does not pass on the room it gives up, so "b"
  // follows directly at 10. The autoheight group is 2 + 10 + 4 + 10 + 2 = 28 high, because a
  // hidden row costs neither its height nor a gap. A float's pos holds edges, not a size: a box at
  // 10,10 moves 5,6,25,16 to 15,16,35,26.
  const LayoutCase cases[] = {
      {"vertical: fixed heights, the rest shared",
       uR"(<VerticalLayout><Control name="a" height="20"/><Control name="b"/><Control name="c" height="30"/>
           <Control name="d"/></VerticalLayout>)",
       {{u"a", {0, 0, 200, 20}}, {u"b", {0, 20, 200, 45}}, {u"c", {0, 45, 200, 75}}, {u"d", {0, 75, 200, 100}}}},
      {"vertical: inset and child padding",
       uR"(<VerticalLayout inset="10,5,10,5" childpadding="4"><Control name="a" height="20"/><Control name="b"/>
           </VerticalLayout>)",
       {{u"a", {10, 5, 190, 25}}, {u"b", {10, 29, 190, 95}}}},
      {"vertical: a child's own padding and fixed width",
       uR"(<VerticalLayout><Control name="a" height="20" width="50" padding="5,2,5,2"/><Control name="b" height="10"/>
           </VerticalLayout>)",
       {{u"a", {5, 2, 55, 22}}, {u"b", {0, 24, 200, 34}}}},
      {"vertical: maximum height of a shared child",
       uR"(<VerticalLayout><Control name="a" maxheight="10"/><Control name="b" height="20"/></VerticalLayout>)",
       {{u"a", {0, 0, 200, 10}}, {u"b", {0, 10, 200, 30}}}},
      {"vertical: an autoheight group is as tall as its visible rows",
       uR"(<VerticalLayout><VerticalLayout name="g" autoheight="true" inset="0,2,0,2" childpadding="4">
           <Control name="r1" height="10"/><Control name="r2" height="10" visible="false"/><Control name="r3" height="10"/>
           </VerticalLayout><Control name="next" height="10"/></VerticalLayout>)",
       {{u"g", {0, 0, 200, 28}}, {u"r3", {0, 16, 200, 26}}, {u"next", {0, 28, 200, 38}}}},
      {"horizontal: fixed widths, the rest shared",
       uR"(<HorizontalLayout><Control name="a" width="50"/><Control name="b"/><Control name="c" width="30" height="40"/>
           </HorizontalLayout>)",
       {{u"a", {0, 0, 50, 100}}, {u"b", {50, 0, 170, 100}}, {u"c", {170, 0, 200, 40}}}},
      {"float: position relative to the parent",
       uR"(<VerticalLayout inset="10,10,10,10"><Container name="box" height="60">
           <Control name="f" float="true" pos="5,6,25,16"/></Container></VerticalLayout>)",
       {{u"box", {10, 10, 190, 70}}, {u"f", {15, 16, 35, 26}}}},
      {"hidden children take no room",
       uR"(<VerticalLayout><Control name="a" height="20" visible="false"/><Control name="b" height="20"/>
           </VerticalLayout>)",
       {{u"b", {0, 0, 200, 20}}}},
      {"tab layout: the selected child fills it",
       uR"(<TabLayout name="tabs" selectedid="1" inset="2,2,2,2"><Control name="t0"/><Control name="t1"/></TabLayout>)",
       {{u"t1", {2, 2, 198, 98}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own host and window, so no focus, hover or layout state carries over.
    HeadlessHost host;
    auto* w = new LayoutWindow(InWindow(c.layout));
    ASSERT_NE(w->Open(), nullptr);
    host.Pump();
    for (auto& [name, rect] : c.expected) {
      CControlUI* control = w->Find(name);
      ASSERT_NE(control, nullptr) << platform::ToUtf8(name);
      EXPECT_EQ(control->GetPos(), rect) << platform::ToUtf8(name);
    }
    w->DestroyWindow();
    delete w;
  }
}

// Leaves opening to the tests, as each needs its own layout. The window stays null until Open is
// called, which TearDown checks before destroying it.
class LayoutWindowTest : public ::testing::Test {
 protected:
  void Open(const char16_t* body) {
    window = new LayoutWindow(InWindow(body));
    ASSERT_NE(window->Open(), nullptr);
    host.Pump();
  }
  void TearDown() override {
    if (window != nullptr) {
      window->DestroyWindow();
      delete window;
    }
  }
  HeadlessHost host;
  LayoutWindow* window = nullptr;
};

TEST_F(LayoutWindowTest, HitTestingFindsTheTopmostDeepestMouseControl) {
  Open(
      uR"(<VerticalLayout name="root">
      <HorizontalLayout name="row" height="50">
        <Button name="btn" width="50"/>
        <Label name="passive" width="50" mouse="false"/>
        <Container name="box" width="100" mousechild="false"><Button name="inner"/></Container>
      </HorizontalLayout>
      <Container name="stack" height="50">
        <Control name="under"/>
        <Control name="over" float="true" pos="0,0,20,20"/>
      </Container>
    </VerticalLayout>)");
  CPaintManagerUI& pm = window->GetPaintManager();
  struct HitCase {
    UiPoint at;
    const char16_t* expected;
  };
  // The row holds btn at x 0 to 50, passive at 50 to 100 and box at 100 to 200. The stack starts
  // at y 50, so 5,55 lies 5 pixels inside it and within the 20 x 20 float.
  const HitCase cases[] = {
      {{10, 10}, u"btn"},    {{60, 10}, u"row"},  // a control without mouse input lets its parent have it
      {{150, 10}, u"box"},   {{5, 55}, u"over"},  // children of "box" do not take the mouse; floats lie on top
      {{100, 80}, u"under"},
  };
  for (const auto& c : cases) {
    CControlUI* hit = pm.FindControl(c.at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetName(), c.expected) << c.at.x << "," << c.at.y;
  }
  // Hiding the float gives its area back to the control below it, and a point outside the window
  // hits nothing.
  window->Find(u"over")->SetVisible(false);
  host.Pump();
  EXPECT_EQ(pm.FindControl(UiPoint{5, 55})->GetName(), u"under");
  EXPECT_EQ(pm.FindControl(UiPoint{500, 500}), nullptr);
}

TEST_F(LayoutWindowTest, VisibilityAndEnabledStatePassDownToChildren) {
  Open(
      uR"(<VerticalLayout><VerticalLayout name="panel"><Button name="inner" height="20"/>
      <Button name="off" height="20" enabled="false"/></VerticalLayout></VerticalLayout>)");
  auto* panel = window->Find<CContainerUI>(u"panel");
  auto* inner = window->Find(u"inner");
  auto* off = window->Find(u"off");
  panel->SetVisible(false);
  // IsVisible takes the ancestors into account, while IsOwnVisible reports just the control's own
  // flag. Hiding the panel therefore needs no change in its children and showing it again restores
  // them.
  EXPECT_FALSE(inner->IsVisible());
  EXPECT_TRUE(inner->IsOwnVisible());
  panel->SetVisible(true);
  EXPECT_TRUE(inner->IsVisible());

  panel->SetEnabled(false);
  EXPECT_FALSE(inner->IsEnabled());
  panel->SetEnabled(true);
  EXPECT_TRUE(inner->IsEnabled());
  EXPECT_FALSE(off->IsEnabled());  // its own state survives the panel's

  // A disabled control gets no click.
  panel->SetEnabled(false);
  // Drops what was logged before, so a click found below could only come from the disabled button.
  window->log.clear();
  host.Click(inner);
  EXPECT_TRUE(window->Only({"click"}).empty());
}

TEST_F(LayoutWindowTest, ScrollPositionMovesTheRowsAndStaysInRange) {
  Open(
      uR"(<List name="list" itemheight="20">
      <ListLabelElement name="r0"/><ListLabelElement/><ListLabelElement/><ListLabelElement/><ListLabelElement/>
      <ListLabelElement/><ListLabelElement/><ListLabelElement/><ListLabelElement/><ListLabelElement name="r9"/>
    </List>)");
  auto* list = window->Find<CListUI>(u"list");
  EXPECT_EQ(list->GetScrollRange().cy, 100);  // 10 rows of 20 in 100 pixels
  list->SetScrollPos(UiSize{0, 30});
  // Positions already include the scroll offset: the first row moves from 0 to -30.
  EXPECT_EQ(window->Find(u"r0")->GetPos().top, -30);
  // Values past either end are clamped, not refused: 1000 becomes 100, which puts the last row's
  // bottom at 200 - 100 = 100, and -5 becomes 0.
  list->SetScrollPos(UiSize{0, 1000});
  EXPECT_EQ(list->GetScrollPos().cy, 100);
  EXPECT_EQ(window->Find(u"r9")->GetPos().bottom, 100);
  list->SetScrollPos(UiSize{0, -5});
  EXPECT_EQ(list->GetScrollPos().cy, 0);
  // The wheel over the list scrolls it.
  host.Wheel(list, -1);
  // Only the direction is checked; the distance of one wheel step is left open.
  EXPECT_GT(list->GetScrollPos().cy, 0);
}

TEST(Scale, OneHundredFiftyPercentScalesTheWindowAndTheLayout) {
  HeadlessHost host;
  auto* w =
      new LayoutWindow(InWindow(uR"(<VerticalLayout inset="10,10,10,10"><Control name="a" height="20"/>
      </VerticalLayout>)"));
  ASSERT_NE(w->Open(), nullptr);
  host.Pump();
  // The scale is set through a static call and reaches the window that is already open.
  CPaintManagerUI::SetAllScale(150);
  host.Pump();
  EXPECT_EQ(w->GetClientRect(), (UiRect{0, 0, 300, 150}));
  EXPECT_EQ(w->GetPaintManager().GetInitSize(), (UiSize{300, 150}));
  // The inset of 10 becomes 15 and the height of 20 becomes 30, giving 15 to 45 down and 15 to 300
  // - 15 = 285 across.
  EXPECT_EQ(w->Find(u"a")->GetPos(), (UiRect{15, 15, 285, 45}));
  // Going back to 100 must restore the exact first rectangle. It also keeps the shared scale from
  // reaching later tests.
  CPaintManagerUI::SetAllScale(100);
  host.Pump();
  EXPECT_EQ(w->Find(u"a")->GetPos(), (UiRect{10, 10, 190, 30}));
  w->DestroyWindow();
  delete w;
}

}  // namespace
}  // namespace uikit::testing
