#pragma once
// MarcoListUI: the step list of every macro page (and the lists of the keyboard's macro manager).
// A list of label rows that keeps, beside the rows, a tree of MarcoListNode: every row added through
// it carries its node in its tag, the node carries the row's step (type and value) and its plain
// text, and the row shows the text indented by the node's level ("<x 6>", then "<x 24>" per level).
// The macro pages use it as a flat list: the root's children are the rows in order.
//
// The list owns every node it made until the node's row goes (RemoveAt, RemoveNode, RemoveAll), also
// a node that was taken out of the tree with MarcoListNode::RemoveChild (its row stays until the
// list is refilled).
//
// The mouse wheel scrolls smoothly: a notch sets a scroll delta (8 pixels, more while a scroll
// runs) that timer 10 plays out over 5 * sqrt(|delta|) ticks of 50 ms, each tick moving by
// (remaining / total)^2 * delta pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uikit/list.h"

namespace macro {

// A row's node. The list's names keep the spelling of the layouts' control tag "MarcoList".
struct MarcoListNode {
  std::vector<MarcoListNode*> children;  // in row order
  MarcoListNode* parent = nullptr;
  int level = 0;  // -1 for the root, 0 for a top-level row, parent's level + 1 below
  bool expanded = false;
  int stepType = 0;
  int stepValue = 0;
  std::u16string text;                        // the row's text without its indentation
  uikit::CListLabelElementUI* row = nullptr;  // none for the root

  // Removes the first occurrence of `child` from the children (nothing else happens to it).
  void RemoveChild(MarcoListNode* child);
  // Follows the last child down to a node without children (a childless node is its own).
  MarcoListNode* LastDescendant();
};

class MarcoListUI : public uikit::CListUI {
 public:
  static constexpr uikit::UINT kScrollTimer = 10;
  static constexpr uikit::UINT kScrollIntervalMs = 50;

  MarcoListUI();
  ~MarcoListUI() override;

  // The root node: its children are the top-level rows in row order.
  MarcoListNode* GetRoot() const { return m_pRoot; }

  // Adds a row as the last descendant of `parent` (the root when null). The caller sets the
  // node's step type and value. Null when the list refused the row.
  MarcoListNode* AddNode(const std::u16string& text, MarcoListNode* parent = nullptr);
  // Adds a row at `index` of the list and its node at the same position among the parent's children
  // (meant for the top-level rows of a flat list). Null when refused.
  MarcoListNode* AddNodeAt(const std::u16string& text, int index, MarcoListNode* parent = nullptr);
  // Removes a node, its subtree and their rows. False for null and for the root.
  bool RemoveNode(MarcoListNode* node);

  // Replaces a node's step value and text, and shows the text at the node's indentation.
  static void SetNodeText(MarcoListNode* node, const std::u16string& text, int value);
  // "<x 6>", then "<x 24>" once per level above 0, then `text`.
  static std::u16string IndentedText(int level, const std::u16string& text);

  // The node a row at `index` carries, or null.
  MarcoListNode* NodeAt(int index) const;

  // ---- the kit's list, replaced ----
  // Only label rows ("ListLabelElementUI") are taken; they are added without a node.
  bool Add(uikit::CControlUI* pControl) override;
  bool AddAt(uikit::CControlUI* pControl, int iIndex) override;
  // Removes the row at the index with its node and the node's subtree; false without a label row.
  bool RemoveAt(int iIndex) override;
  // Removes every row and node and starts a new root.
  void RemoveAll() override;
  // Set only the list's own visibility: the rows keep the visibility AddNode gave them.
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void DoEvent(uikit::TEventUI& event) override;

  // The running smooth scroll (all 0 at rest).
  int ScrollDelta() const { return m_iScrollDelta; }
  unsigned TotalTicks() const { return m_uTotalTicks; }
  unsigned RemainingTicks() const { return m_uRemainingTicks; }

 private:
  MarcoListNode* NewNode(const std::u16string& text, MarcoListNode* parent, uikit::CListLabelElementUI*& row);
  void FreeNode(MarcoListNode* node);
  void ResetTree();
  void StopScroll();
  // The step the running scroll makes next: trunc((remaining / total)^2 * delta).
  int NextStep() const;

  MarcoListNode* m_pRoot = nullptr;
  std::unordered_map<MarcoListNode*, std::unique_ptr<MarcoListNode>> m_nodes;
  int m_iScrollDelta = 0;
  unsigned m_uTotalTicks = 0;
  unsigned m_uRemainingTicks = 0;
};

}  // namespace macro
