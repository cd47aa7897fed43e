// The tree view: rows in tree order, expand and collapse, "Update_Macro_Name" with row indexes that
// count collapsed rows, and a tree rebuilt from inside its own expander's notification.

#include <gtest/gtest.h>

#include "fixture.h"

namespace uikit::testing {
namespace {

using Log = std::vector<std::string>;

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new LayoutWindow(uR"(<Window size="300,300"><TreeView name="tree" itemheight="20"/></Window>)");
    ASSERT_NE(window->Open(), nullptr);
    host.Pump();
    tree = window->Find<CTreeViewUI>(u"tree");
    Fill({{u"A", {u"a1", u"a2"}}, {u"B", {u"b1"}}, {u"C", {}}});
    window->log.clear();
    window->onNotify = [this](TNotifyUI& msg) {
      if (msg.sType == u"Update_Macro_Name") updates.emplace_back(msg.wParam, msg.lParam);
    };
  }
  void TearDown() override {
    window->DestroyWindow();
    delete window;
  }
  void Fill(const std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>>& files) {
    for (auto& [file, macros] : files) {
      auto* node = new CTreeNodeUI;
      node->SetItemText(file);
      node->SetName(file);
      tree->Add(node);
      for (const char16_t* m : macros) {
        auto* child = new CTreeNodeUI;
        child->SetItemText(m);
        child->SetName(m);
        node->AddChildNode(child);
      }
    }
  }
  std::vector<std::string> Texts(bool visibleOnly) {
    std::vector<std::string> out;
    for (int i = 0; i < tree->GetCount(); ++i) {
      CTreeNodeUI* n = tree->GetNodeAt(i);
      if (!visibleOnly || n->IsVisible()) out.push_back(platform::ToUtf8(n->GetItemText()));
    }
    return out;
  }

  HeadlessHost host;
  LayoutWindow* window = nullptr;
  CTreeViewUI* tree = nullptr;
  std::vector<std::pair<WPARAM, LPARAM>> updates;
};

TEST_F(Tree, RowsFollowTreeOrderWithLevelsAndParents) {
  EXPECT_EQ(Texts(false), (std::vector<std::string>{"A", "a1", "a2", "B", "b1", "C"}));
  CTreeNodeUI* b1 = tree->GetNodeAt(4);
  EXPECT_EQ(b1->GetTreeLevel(), 1);
  EXPECT_EQ(b1->GetParentNode(), tree->GetNodeAt(3));
  EXPECT_EQ(b1->GetTreeIndex(), 4);
  EXPECT_EQ(tree->GetNodeAt(3)->GetNodeIndex(), 1);
  // A child added later goes right after its parent's last descendant.
  auto* a3 = new CTreeNodeUI;
  a3->SetItemText(u"a3");
  tree->GetNodeAt(0)->AddChildNode(a3);
  EXPECT_EQ(Texts(false), (std::vector<std::string>{"A", "a1", "a2", "a3", "B", "b1", "C"}));
  // Removing a node removes its subtree.
  tree->Remove(tree->GetNodeAt(0));
  host.Pump();
  EXPECT_EQ(Texts(false), (std::vector<std::string>{"B", "b1", "C"}));
}

TEST_F(Tree, CollapsingEveryNodeSwitchesEachExpanderWithItsNotifications) {
  tree->SetItemExpand(false, nullptr);
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "B", "C"}));
  // Each row's expander changes: "selectchanged" then "Update_Macro_Name" with its row, in row order.
  // The tree view's own handler runs first, as the expander's callback, then the receivers.
  EXPECT_EQ(
      window->Only({"selectchanged", "Update_Macro_Name"}),
      (Log{"Update_Macro_Name:tree", "selectchanged:", "Update_Macro_Name:tree",
           "selectchanged:", "Update_Macro_Name:tree", "selectchanged:", "Update_Macro_Name:tree",
           "selectchanged:", "Update_Macro_Name:tree", "selectchanged:", "Update_Macro_Name:tree", "selectchanged:"}));
  std::vector<std::pair<WPARAM, LPARAM>> rows{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  EXPECT_EQ(updates, rows);
  // Collapsing again changes nothing and sends nothing.
  updates.clear();
  tree->SetItemExpand(false, nullptr);
  EXPECT_TRUE(updates.empty());
}

TEST_F(Tree, AClickOnAnExpanderSendsUpdateMacroNameAtOnceWithTheRowOfItsNode) {
  tree->SetItemExpand(false, nullptr);
  updates.clear();
  window->log.clear();
  CTreeNodeUI* b = tree->GetNodeAt(3);  // row 3 although rows 1 and 2 are hidden
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"Update_Macro_Name") {
      updates.emplace_back(msg.wParam, msg.lParam);
      EXPECT_EQ(msg.pSender, tree);
    }
  };
  // At once: delivered before the expander's switch returns, with nothing pumped.
  b->GetFolderButton()->Activate();
  EXPECT_EQ(updates, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 0}}));
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "B", "b1", "C"}));
  // And by a real click.
  updates.clear();
  window->log.clear();
  host.Click(b->GetFolderButton());
  EXPECT_EQ(updates, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 0}}));
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(window->Only({"click", "selectchanged", "Update_Macro_Name"}),
            (Log{"click:", "Update_Macro_Name:tree", "selectchanged:"}));
}

TEST_F(Tree, ATreeRebuiltInsideItsExpandersNotificationStaysValid) {
  tree->SetItemExpand(false, nullptr);
  bool guard = false;
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != u"Update_Macro_Name" || guard) return;
    // What a folder page does: rebuild everything, keep the clicked file expanded.
    std::u16string keep = tree->GetNodeAt(static_cast<int>(msg.wParam))->GetItemText();
    tree->RemoveAll();
    Fill({{u"A", {u"a1", u"a2"}}, {u"B", {u"b1"}}, {u"C", {}}});
    guard = true;
    tree->SetItemExpand(false, nullptr);
    for (int i = 0; i < tree->GetCount(); ++i) {
      if (tree->GetNodeAt(i)->GetItemText() == keep) tree->SetItemExpand(true, tree->GetNodeAt(i));
    }
  };
  host.Click(tree->GetNodeAt(0)->GetFolderButton());
  host.Pump();
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "a1", "a2", "B", "C"}));
  EXPECT_EQ(tree->GetCurSel(), -1);
  // The new rows work: clicking another expander now just expands it.
  host.Click(tree->GetNodeAt(3)->GetFolderButton());
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "a1", "a2", "B", "b1", "C"}));
}

TEST_F(Tree, NodesAddedUnderACollapsedNodeStayHiddenAndRowsSelectOnClick) {
  tree->SetItemExpand(false, tree->GetNodeAt(0));
  auto* a3 = new CTreeNodeUI;
  a3->SetItemText(u"a3");
  tree->GetNodeAt(0)->AddChildNode(a3);
  EXPECT_FALSE(a3->IsVisible());
  window->log.clear();
  host.Click(tree->GetNodeAt(4));  // "B": rows of collapsed "A" still count
  EXPECT_EQ(tree->GetCurSel(), 4);
  EXPECT_EQ(window->Only({"itemselect"}), (Log{"itemselect:tree"}));
}

TEST_F(Tree, NodeTextColoursFollowTheRowState) {
  CTreeNodeUI* a = tree->GetNodeAt(0);
  a->SetItemTextColor(0xFF111111);
  a->SetItemHotTextColor(0xFF222222);
  a->SetSelItemTextColor(0xFF333333);
  EXPECT_EQ(a->GetItemButton()->GetTextColor(), 0xFF111111u);
  host.Hover(a);
  EXPECT_EQ(a->GetItemButton()->GetTextColor(), 0xFF222222u);
  tree->SelectItem(0, false);
  EXPECT_EQ(a->GetItemButton()->GetTextColor(), 0xFF333333u);
}

}  // namespace
}  // namespace uikit::testing
