/*
 * Keeps a tree of nodes beside the rows of a uikit list and turns wheel notches into a timed
 * scroll. m_nodes owns the nodes and also answers whether a pointer from a row's tag or a caller
 * still names a live one, so it is asked before such a pointer is followed. Adding gives the row
 * to the list first and links the node only when the list took it; removing takes the row out
 * first and frees the node last. The wheel branch of DoEvent sets the scroll counters and the
 * timer branch uses them up.
 */
#include "macro/step_list.h"

#include <algorithm>
#include <cmath>

#include "app/macros/step_row_text.h"
#include "uikit/paintmanager.h"

namespace macro {

namespace {
constexpr char16_t kLabelRowClass[] = u"ListLabelElementUI";

bool IsLabelRow(const uikit::CControlUI* control) {
  return control != nullptr && std::u16string_view(control->GetClass()) == kLabelRowClass;
}
}  // namespace

// Only unlinks: the child's own parent pointer stays set and m_nodes still owns it.
void MarcoListNode::RemoveChild(MarcoListNode* child) {
  auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) children.erase(it);
}

MarcoListNode* MarcoListNode::LastDescendant() {
  MarcoListNode* node = this;
  while (!node->children.empty()) node = node->children.back();
  return node;
}

MarcoListUI::MarcoListUI() {
  m_ListInfo.bShowHtml = true;
  ResetTree();
}

MarcoListUI::~MarcoListUI() {
  // The rows go with the kit's list after this; they keep no pointer that is used again.
  m_pRoot = nullptr;
  m_nodes.clear();
}

void MarcoListUI::ResetTree() {
  m_nodes.clear();
  auto root = std::make_unique<MarcoListNode>();
  root->level = -1;
  root->expanded = true;
  // The raw pointer is taken before the unique_ptr moves into the map. The root is a map entry
  // too, so the parent checks in the add methods accept it.
  m_pRoot = root.get();
  m_nodes.emplace(m_pRoot, std::move(root));
}

std::u16string MarcoListUI::IndentedText(int level, const std::u16string& text) { return StepRowIndent(level) + text; }

void MarcoListUI::SetNodeText(MarcoListNode* node, const std::u16string& text, int value) {
  SetMarcoListNodeText(node, text, value);
}

MarcoListNode* MarcoListUI::NewNode(const std::u16string& text, MarcoListNode* parent,
                                    uikit::CListLabelElementUI*& row) {
  auto node = std::make_unique<MarcoListNode>();
  // The root's level of -1 makes its children level 0, which start unfolded; anything deeper
  // starts folded.
  node->level = parent->level + 1;
  node->expanded = node->level == 0;
  node->text = text;
  row = new uikit::CListLabelElementUI();
  row->SetResourceText(false);
  row->SetText(IndentedText(node->level, text));
  row->SetTag(reinterpret_cast<uikit::UINT_PTR>(node.get()));
  node->row = row;
  MarcoListNode* raw = node.get();
  m_nodes.emplace(raw, std::move(node));
  return raw;
}

void MarcoListUI::FreeNode(MarcoListNode* node) { m_nodes.erase(node); }

// The new row goes right behind the parent's subtree. With the parent at row 3 and its descendants
// at 4 and 5 it becomes row 6; with no children, row 4. A parent that is no longer in m_nodes
// counts as the root.
MarcoListNode* MarcoListUI::AddNode(const std::u16string& text, MarcoListNode* parent) {
  if (parent == nullptr || m_nodes.count(parent) == 0) parent = m_pRoot;
  int index = 0;
  if (!parent->children.empty()) {
    MarcoListNode* last = parent->LastDescendant();
    const int at = last->row != nullptr ? GetItemIndex(last->row) : -1;
    index = at >= 0 ? at + 1 : GetCount();
  } else if (parent != m_pRoot) {
    const int at = parent->row != nullptr ? GetItemIndex(parent->row) : -1;
    index = at >= 0 ? at + 1 : GetCount();
  }
  return AddNodeAt(text, index, parent);
}

MarcoListNode* MarcoListUI::AddNodeAt(const std::u16string& text, int index, MarcoListNode* parent) {
  if (parent == nullptr || m_nodes.count(parent) == 0) parent = m_pRoot;
  uikit::CListLabelElementUI* row = nullptr;
  MarcoListNode* node = NewNode(text, parent, row);
  // A row below a folded or hidden parent starts hidden; top-level rows start shown.
  const bool shown = parent == m_pRoot || (parent->expanded && (parent->row == nullptr || parent->row->IsVisible()));
  // Nothing is linked yet when the list refuses, so freeing the node and the row leaves the tree
  // as it was.
  if (!CListUI::AddAt(row, index)) {
    FreeNode(node);
    delete row;
    return nullptr;
  }
  // Set after adding: a list that is hidden at this moment must not hide its rows for good.
  row->SetInternVisible(shown);
  node->parent = parent;
  if (parent == m_pRoot) {
    // In a flat list the row index is also the child position. Where nested rows make it larger,
    // it is cut to the end: index 5 with 2 children gives 2. The max comes before the cast because
    // a negative int would become a huge size_t.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), parent->children.size());
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), node);
  } else {
    // Below a row: the children stay in row order behind the parent's row.
    size_t at = 0;
    // The new row is already in the list, so later siblings have moved down by one. With siblings
    // once at 4 and 7 and index 6, they are now at 4 and 8, and the node goes between them.
    while (at < parent->children.size() && parent->children[at]->row != nullptr &&
           GetItemIndex(parent->children[at]->row) < index) {
      ++at;
    }
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), node);
  }
  return node;
}

bool MarcoListUI::RemoveNode(MarcoListNode* node) {
  if (node == nullptr || node == m_pRoot || m_nodes.count(node) == 0) return false;
  while (!node->children.empty()) {
    MarcoListNode* child = node->children.back();
    // A child that RemoveNode refuses must be unlinked by hand, or this loop would never end.
    if (!RemoveNode(child)) node->RemoveChild(child);
  }
  if (node->row != nullptr) {
    const int index = GetItemIndex(node->row);
    // The base version is called by name: this class's RemoveAt would find the node still in
    // m_nodes and call RemoveNode again without end.
    if (index >= 0) CListUI::RemoveAt(index);
  }
  if (node->parent != nullptr) node->parent->RemoveChild(node);
  FreeNode(node);
  return true;
}

MarcoListNode* MarcoListUI::NodeAt(int index) const {
  uikit::CControlUI* row = GetItemAt(index);
  if (!IsLabelRow(row)) return nullptr;
  auto* node = reinterpret_cast<MarcoListNode*>(row->GetTag());
  // The lookup compares the pointer without following it, so a row added without a node may carry
  // a tag of another kind.
  if (node == nullptr || m_nodes.count(node) == 0) return nullptr;
  return node;
}

bool MarcoListUI::Add(uikit::CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool MarcoListUI::AddAt(uikit::CControlUI* pControl, int iIndex) {
  if (!IsLabelRow(pControl)) return false;
  return CListUI::AddAt(pControl, iIndex);
}

bool MarcoListUI::RemoveAt(int iIndex) {
  uikit::CControlUI* row = GetItemAt(iIndex);
  if (!IsLabelRow(row)) return false;
  MarcoListNode* node = NodeAt(iIndex);
  if (node == nullptr) return CListUI::RemoveAt(iIndex);
  return RemoveNode(node);
}

void MarcoListUI::RemoveAll() {
  // The rows leave before their nodes are freed. Node pointers held by callers are invalid
  // afterwards.
  CListUI::RemoveAll();
  ResetTree();
}

// The container's versions would pass the visibility on to every row, showing the rows of folded
// nodes: only the control's own visibility changes.
void MarcoListUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
}

void MarcoListUI::SetInternVisible(bool visible) { CControlUI::SetInternVisible(visible); }

// For a delta of 8 over 10 ticks, 9 remaining gives 0.81 * 8 = 6.48, so 6; 3 remaining gives 0.72,
// so 0.
int MarcoListUI::NextStep() const {
  if (m_uTotalTicks == 0) return 0;
  const double share = static_cast<double>(m_uRemainingTicks) / static_cast<double>(m_uTotalTicks);
  return static_cast<int>(share * share * static_cast<double>(m_iScrollDelta));
}

void MarcoListUI::StopScroll() {
  m_iScrollDelta = 0;
  m_uTotalTicks = 0;
  m_uRemainingTicks = 0;
  if (m_pManager != nullptr) m_pManager->KillTimer(this, kScrollTimer);
}

void MarcoListUI::DoEvent(uikit::TEventUI& event) {
  const bool mouseEvent = event.Type > uikit::UIEVENT__MOUSEBEGIN && event.Type < uikit::UIEVENT__MOUSEEND;
  if (!IsMouseEnabled() && mouseEvent) {
    // The list passes it to the parent, or handles it as a plain layout when there is none.
    CListUI::DoEvent(event);
    return;
  }
  if (event.Type == uikit::UIEVENT_TIMER && event.wParam == kScrollTimer) {
    if (m_uRemainingTicks == 0) {
      StopScroll();
      return;
    }
    --m_uRemainingTicks;
    const int step = NextStep();
    const uikit::UiSize pos = GetScrollPos();
    const uikit::UiSize range = GetScrollRange();
    // A positive step scrolls up and a negative one down. Reaching the end in that direction stops
    // the scroll, and so does a step cut to 0: one notch from rest moves 6, 5, 3, 2, 2 and 1
    // pixels, then ends with 3 ticks unused.
    if ((step > 0 && pos.cy != 0) || (step < 0 && pos.cy != range.cy)) {
      SetScrollPos(uikit::UiSize{pos.cx, pos.cy - step});
      return;
    }
    StopScroll();
    return;
  }
  if (event.Type == uikit::UIEVENT_SCROLLWHEEL) {
    // What the running scroll would move next is carried over. A notch against the direction
    // counts 12 instead of 8: straight after an upward notch, 8 - 12 = -4 turns the scroll around,
    // where 8 - 8 would only halt it.
    const int carry = NextStep();
    if (event.wParam == uikit::SB_LINEUP) {
      m_iScrollDelta = carry + (m_iScrollDelta >= 0 ? 8 : 12);
    } else if (event.wParam == uikit::SB_LINEDOWN) {
      m_iScrollDelta = carry + (m_iScrollDelta > 0 ? -12 : -8);
    }
    m_iScrollDelta = std::clamp(m_iScrollDelta, -100, 100);
    // Read before the totals are overwritten, since a total of 0 is what marks the timer as
    // stopped.
    const bool running = m_uTotalTicks != 0;
    // The root is cut to a whole number before multiplying: a delta of 8 gives 5 * 2 = 10 ticks,
    // and the limit of 100 gives 50.
    m_uTotalTicks = m_uRemainingTicks = 5u * static_cast<unsigned>(std::sqrt(std::abs(m_iScrollDelta)));
    // A running timer goes on: its next tick works with the new numbers.
    if (!running && m_pManager != nullptr) m_pManager->SetTimer(this, kScrollTimer, kScrollIntervalMs);
    return;
  }
  CListUI::DoEvent(event);
}

}  // namespace macro
