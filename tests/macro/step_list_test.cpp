// The step list control: its node tree (nesting, indentation, insertion and removal of subtrees)
// and the smooth wheel scrolling, played out in virtual time.

#include "macro/step_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/button.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace {

using macro::MarcoListNode;
using macro::MarcoListUI;

class ListHost : public uikit::WindowImplBase {
 public:
  uikit::LPCTSTR GetWindowClassName() const override { return u"ListHost"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    return u"<Window size=\"300,240\"><VerticalLayout><MarcoList name=\"steps\" height=\"200\" itemheight=\"20\" "
           u"vscrollbar=\"true\"/><Control/></VerticalLayout></Window>";
  }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override {
    if (className != u"MarcoList") return nullptr;
    list = new MarcoListUI();
    return list;
  }
  MarcoListUI* list = nullptr;
};

class MarcoListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<uikit::HeadlessHost>();
    window_ = new ListHost();
    ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 300, 240), nullptr);
    host_->Pump();
    list_ = window_->list;
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    window_->DestroyWindow();
    delete window_;
    host_->Pump();
  }
  // The rows' texts in row order.
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int i = 0; i < list_->GetCount(); ++i) rows.push_back(list_->GetItemAt(i)->GetText());
    return rows;
  }
  int ScrollPos() { return list_->GetScrollPos().cy; }

  std::unique_ptr<uikit::HeadlessHost> host_;
  ListHost* window_ = nullptr;
  MarcoListUI* list_ = nullptr;
};

TEST_F(MarcoListTest, NodesNestIndentAndKeepRowOrder) {
  MarcoListNode* a = list_->AddNode(u"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->level, 0);
  EXPECT_TRUE(a->expanded);
  EXPECT_EQ(a->parent, list_->GetRoot());
  EXPECT_EQ(list_->GetItemAt(0)->GetText(), u"<x 6>a");
  EXPECT_EQ(list_->NodeAt(0), a);
  MarcoListNode* b = list_->AddNode(u"b");
  MarcoListNode* a1 = list_->AddNode(u"a1", a);
  MarcoListNode* a1x = list_->AddNode(u"a1x", a1);
  MarcoListNode* a2 = list_->AddNode(u"a2", a);
  EXPECT_EQ(a1->level, 1);
  EXPECT_FALSE(a1->expanded);
  EXPECT_EQ(a1x->level, 2);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"<x 6>a", u"<x 6><x 24>a1", u"<x 6><x 24><x 24>a1x", u"<x 6><x 24>a2",
                                                 u"<x 6>b"}));
  // Rows below an expanded top-level row show; below a collapsed one they are hidden.
  EXPECT_TRUE(a1->row->IsVisible());
  EXPECT_FALSE(a1x->row->IsVisible());
  EXPECT_EQ(a->LastDescendant(), a2);
  EXPECT_EQ(b->LastDescendant(), b);
  EXPECT_EQ(list_->GetRoot()->children, (std::vector<MarcoListNode*>{a, b}));

  // A node's step and text.
  MarcoListUI::SetNodeText(b, u"B!", 42);
  EXPECT_EQ(b->text, u"B!");
  EXPECT_EQ(b->stepValue, 42);
  EXPECT_EQ(list_->GetItemAt(4)->GetText(), u"<x 6>B!");

  // Removing a row removes its subtree: a with a1, a1x and a2.
  EXPECT_TRUE(list_->RemoveAt(0));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"<x 6>B!"}));
  EXPECT_EQ(list_->GetRoot()->children, (std::vector<MarcoListNode*>{b}));
  EXPECT_FALSE(list_->RemoveAt(5));
  EXPECT_FALSE(list_->RemoveNode(list_->GetRoot()));
  EXPECT_FALSE(list_->RemoveNode(nullptr));

  list_->RemoveAll();
  EXPECT_EQ(list_->GetCount(), 0);
  MarcoListNode* fresh = list_->AddNode(u"fresh");
  EXPECT_EQ(fresh->level, 0);
  EXPECT_EQ(list_->NodeAt(0), fresh);
}

TEST_F(MarcoListTest, AFlatListTakesRowsAtAnIndex) {
  std::vector<MarcoListNode*> nodes;
  for (int i = 0; i < 5; ++i) nodes.push_back(list_->AddNode(std::u16string(1, u'0' + i)));
  MarcoListNode* inserted = list_->AddNodeAt(u"new", 2);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(list_->GetRoot()->children[2], inserted);
  EXPECT_EQ(list_->GetItemAt(2)->GetText(), u"<x 6>new");
  EXPECT_EQ(list_->GetRoot()->children.size(), 6u);
  EXPECT_EQ(list_->GetRoot()->children[3], nodes[2]);
  // A row index past the end is refused.
  EXPECT_EQ(list_->AddNodeAt(u"far", 99), nullptr);
  EXPECT_EQ(list_->GetCount(), 6);

  // A node taken out of the tree keeps its row until the list is refilled, and is freed with it.
  list_->GetRoot()->RemoveChild(nodes[4]);
  EXPECT_EQ(list_->GetRoot()->children.size(), 5u);
  EXPECT_EQ(list_->GetCount(), 6);
  EXPECT_TRUE(list_->RemoveAt(5));
  EXPECT_EQ(list_->GetCount(), 5);
}

TEST_F(MarcoListTest, OnlyLabelRowsAreTaken) {
  auto* button = new uikit::CButtonUI();
  EXPECT_FALSE(list_->Add(button));
  EXPECT_FALSE(list_->AddAt(button, 0));
  delete button;
  auto* row = new uikit::CListLabelElementUI();
  EXPECT_TRUE(list_->Add(row));
  EXPECT_EQ(list_->NodeAt(0), nullptr);
  EXPECT_TRUE(list_->RemoveAt(0));
  EXPECT_EQ(list_->GetCount(), 0);
}

TEST_F(MarcoListTest, HidingTheListLeavesItsRowsAsTheyAre) {
  MarcoListNode* a = list_->AddNode(u"a");
  MarcoListNode* hidden = list_->AddNode(u"x", list_->AddNode(u"a1", a));
  list_->SetVisible(false);
  MarcoListNode* added = list_->AddNode(u"added while hidden");
  list_->SetVisible(true);
  EXPECT_TRUE(list_->IsVisible());
  EXPECT_TRUE(a->row->IsVisible());
  EXPECT_TRUE(added->row->IsVisible());
  EXPECT_FALSE(hidden->row->IsVisible());
}

TEST_F(MarcoListTest, OneNotchScrollsSmoothlyAndStops) {
  for (int i = 0; i < 40; ++i) list_->AddNode(u"row");
  host_->Pump();
  ASSERT_GT(list_->GetScrollRange().cy, 100);
  host_->Wheel(list_, -1);
  EXPECT_EQ(list_->ScrollDelta(), -8);
  EXPECT_EQ(list_->TotalTicks(), 10u);
  std::vector<int> moves;
  int before = ScrollPos();
  for (int tick = 0; tick < 12; ++tick) {
    host_->AdvanceMs(50);
    moves.push_back(ScrollPos() - before);
    before = ScrollPos();
  }
  EXPECT_EQ(moves, (std::vector<int>{6, 5, 3, 2, 2, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ScrollPos(), 19);
  // The seventh tick, whose step is 0, ended the scroll.
  EXPECT_EQ(list_->ScrollDelta(), 0);
  EXPECT_EQ(list_->TotalTicks(), 0u);
}

TEST_F(MarcoListTest, NotchesAddUpAndTheRangeEndsTheScroll) {
  for (int i = 0; i < 40; ++i) list_->AddNode(u"row");
  host_->Pump();
  host_->Wheel(list_, -1);
  host_->Wheel(list_, -1);
  EXPECT_EQ(list_->ScrollDelta(), -16);
  EXPECT_EQ(list_->TotalTicks(), 20u);
  // A notch up five ticks into a scroll down: carry trunc(0.5625 * -16) = -9, then -9 + 12.
  for (int tick = 0; tick < 5; ++tick) host_->AdvanceMs(50);
  EXPECT_EQ(list_->RemainingTicks(), 15u);
  host_->Wheel(list_, 1);
  EXPECT_EQ(list_->ScrollDelta(), 3);
  EXPECT_EQ(list_->TotalTicks(), 5u);
  // Many notches: the delta is held to 100, 50 ticks.
  for (int n = 0; n < 30; ++n) host_->Wheel(list_, 1);
  EXPECT_EQ(list_->ScrollDelta(), 100);
  EXPECT_EQ(list_->TotalTicks(), 50u);
  for (int tick = 0; tick < 60; ++tick) host_->AdvanceMs(50);
  EXPECT_EQ(ScrollPos(), 0);
  EXPECT_EQ(list_->ScrollDelta(), 0);

  // At the bottom a notch down ends at the first tick.
  list_->SetScrollPos(uikit::UiSize{0, list_->GetScrollRange().cy});
  host_->Wheel(list_, -1);
  host_->AdvanceMs(50);
  EXPECT_EQ(list_->ScrollDelta(), 0);
  EXPECT_EQ(ScrollPos(), list_->GetScrollRange().cy);
}

}  // namespace
