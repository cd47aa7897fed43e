// Taking the unreleased presses out of a recorded step list; the text of a step row.

#include "app/macros/recording_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/macros/step_row_text.h"
#include "app_test_support.h"

namespace {

// The step list's node as the clean-up sees it.
struct Node {
  int stepType = 0;
  int stepValue = 0;
  std::vector<Node*> children;
  // Erases the first match and does nothing when the child is absent. The node itself is not freed
  // here, because nodes_ in the fixture owns it.
  void RemoveChild(Node* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) children.erase(it);
  }
};

class RecordingCleanupTest : public apptest::AppTest {
 protected:
  // root_ keeps raw pointers and nodes_ the owning ones, so a node's address stays valid while
  // nodes_ grows and after its row has been removed.
  Node* Add(int type, int value) {
    nodes_.push_back(std::make_unique<Node>(Node{type, value, {}}));
    root_.children.push_back(nodes_.back().get());
    return nodes_.back().get();
  }
  std::vector<std::pair<int, int>> Steps() const {
    std::vector<std::pair<int, int>> steps;
    for (Node* n : root_.children) steps.emplace_back(n->stepType, n->stepValue);
    return steps;
  }
  Node root_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

// The counters are set by hand and have to match the rows. Key 0x04 has 5 presses and 1 release, a
// surplus of 4, so the last four of its five 0x82 rows go and the first stays. The 0xFE row, the
// releases and the balanced key 0x05 are untouched.
TEST_F(RecordingCleanupTest, AutoRepeatedPressesLoseTheirSurplusFromTheEnd) {
  Add(0x82, 0x04);
  Add(0xFE, 30);
  Add(0x82, 0x04);
  Add(0x82, 0x05);
  Add(0x82, 0x04);
  Add(0x02, 0x04);
  Add(0x82, 0x04);
  Add(0x82, 0x04);
  Add(0x02, 0x05);
  RecordKeyPressCounts.Set({{0x04, 5}, {0x05, 1}});
  RecordKeyReleaseCounts.Set({{0x04, 1}, {0x05, 1}});
  EXPECT_FALSE(RemoveUnreleasedPresses(&root_));
  EXPECT_EQ(Steps(),
            (std::vector<std::pair<int, int>>{{0x82, 0x04}, {0xFE, 30}, {0x82, 0x05}, {0x02, 0x04}, {0x02, 0x05}}));
}

// One press less two releases gives a negative surplus. No row may be removed for it, yet the
// result is false because the counts differ.
TEST_F(RecordingCleanupTest, MoreReleasesThanPressesRemoveNothingButReport) {
  Add(0x82, 0x04);
  Add(0x02, 0x04);
  Add(0x02, 0x04);
  RecordKeyPressCounts.Set({{0x04, 1}});
  RecordKeyReleaseCounts.Set({{0x04, 2}});
  EXPECT_FALSE(RemoveUnreleasedPresses(&root_));
  EXPECT_EQ(root_.children.size(), 3u);
}

TEST_F(RecordingCleanupTest, BalancedCountsRemoveNothing) {
  Add(0x81, 0x01);
  Add(0xA1, 0xA1);
  Add(0x21, 0x21);
  Add(0x01, 0x01);
  RecordKeyPressCounts.Set({{0x01, 1}});
  RecordKeyReleaseCounts.Set({{0x01, 1}});
  RecordButtonPressCounts.Set({{u"[*054]", 1}});
  RecordButtonReleaseCounts.Set({{u"[*054]", 1}});
  EXPECT_TRUE(RemoveUnreleasedPresses(&root_));
  EXPECT_EQ(root_.children.size(), 4u);
}

TEST_F(RecordingCleanupTest, ButtonsLoseOnlyPressRowsSoNoButtonStaysHeld) {
  Add(0xA8, 0xA8);
  Add(0x28, 0x28);
  Add(0xA8, 0xA8);
  Add(0xA1, 0xA1);
  Add(0x28, 0x28);
  // The first side button: two presses recorded, one release.
  RecordButtonPressCounts.Set({{u"[*078]", 2}, {u"[*054]", 1}});
  // [*054] has no entry here, which counts as zero releases, so its single 0xA1 press row goes.
  // [*078] has a surplus of one and loses the later 0xA8 row.
  RecordButtonReleaseCounts.Set({{u"[*078]", 1}});
  EXPECT_FALSE(RemoveUnreleasedPresses(&root_));
  EXPECT_EQ(Steps(), (std::vector<std::pair<int, int>>{{0xA8, 0xA8}, {0x28, 0x28}, {0x28, 0x28}}));
}

TEST_F(RecordingCleanupTest, NoListAndZeroCountsDoNothing) {
  RecordKeyPressCounts.Set({{0x04, 2}});
  // The node type is spelled out because it cannot be deduced from nullptr.
  EXPECT_FALSE(RemoveUnreleasedPresses<Node>(nullptr));
  Add(0x82, 0x04);
  // The count is the number of rows to take, so 0 leaves the matching row in place.
  RemoveKeyPressRows(0x04, 0, &root_);
  EXPECT_EQ(root_.children.size(), 1u);
}

TEST_F(RecordingCleanupTest, ClearEmptiesAllFourCounters) {
  RecordKeyPressCounts.Set({{1, 1}});
  RecordKeyReleaseCounts.Set({{1, 1}});
  RecordButtonPressCounts.Set({{u"x", 1}});
  RecordButtonReleaseCounts.Set({{u"x", 1}});
  ClearRecordCounters();
  EXPECT_TRUE(RecordKeyPressCounts.Copy().empty());
  EXPECT_TRUE(RecordKeyReleaseCounts.Copy().empty());
  EXPECT_TRUE(RecordButtonPressCounts.Copy().empty());
  EXPECT_TRUE(RecordButtonReleaseCounts.Copy().empty());
}

}  // namespace

namespace {

struct Row {
  std::u16string shown;
  int redraws = 0;
  void SetText(const std::u16string& t) { shown = t; }
  void Invalidate() { ++redraws; }
};

struct TextNode {
  std::u16string text;
  int stepValue = 0;
  int level = 0;
  Row* row = nullptr;
};

TEST(StepRowText, IndentsByLevelAndRedrawsTheRow) {
  Row row;
  // Level 2 gives the fixed <x 6> followed by two <x 24>, one for each level; level 0 leaves just
  // <x 6>.
  TextNode node{u"", 0, 2, &row};
  SetMarcoListNodeText(&node, u"100 ms", 100);
  EXPECT_EQ(node.text, u"100 ms");
  EXPECT_EQ(node.stepValue, 100);
  EXPECT_EQ(row.shown, u"<x 6><x 24><x 24>100 ms");
  EXPECT_EQ(row.redraws, 1);
  node.level = 0;
  SetMarcoListNodeText(&node, u"A", 4);
  EXPECT_EQ(row.shown, u"<x 6>A");
  // A node without a row still takes its new text.
  TextNode rowless{u"", 0, 0, nullptr};
  SetMarcoListNodeText(&rowless, u"B", 5);
  EXPECT_EQ(rowless.text, u"B");
  SetMarcoListNodeText<TextNode>(nullptr, u"C", 6);
}

}  // namespace
