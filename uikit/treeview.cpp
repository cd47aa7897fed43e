/*
 * Keeps one tree in two forms that must agree: each node's list of children, and the view's flat
 * rows, which hold every attached subtree depth first with a parent above its children. Nodes
 * joined outside a view touch only the child lists; attaching the top one makes InsertRows give
 * the whole subtree its rows. A click on an expander travels through the node's handler to
 * OnFolderChanged, and ApplyExpand then shows or hides the rows below. Collapsing only hides rows,
 * so indexes do not move. A node's view pointer also decides who frees its children, so it has to
 * change together with the rows.
 */
#include "uikit/treeview.h"

#include <algorithm>

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

namespace {

// The expander: a check box that draws a small triangle when the layout gives it no images, in the
// colour its node's text has now (so it reads on the page's background, hot and selected too).
class CTreeExpanderUI : public CCheckBoxUI {
 public:
  LPCTSTR GetClass() const override { return u"CheckBoxUI"; }
  void PaintStatusImage(Painter& painter) override {
    // One image of the two is enough to leave all drawing to the base class; the triangle is for
    // an expander with neither.
    if (!m_sNormalImage.empty() || !m_sSelectedImage.empty()) {
      CCheckBoxUI::PaintStatusImage(painter);
      return;
    }
    // A leaf draws nothing, yet its expander stays in the row and keeps its width.
    auto* node = dynamic_cast<CTreeNodeUI*>(GetParent());
    if (node == nullptr || !node->IsHasChild()) return;
    int cx = (m_rcItem.left + m_rcItem.right) / 2;
    int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
    int s = Scale(4);
    const DWORD color = node->ExpanderColor();
    // Builds the triangle from s strips that shrink by two pixels each. With s = 4 and the centre
    // at (10, 10), the collapsed form fills columns x = 8 to 11 with heights 8, 6, 4 and 2; the
    // expanded form fills rows y = 8 to 11 with those widths.
    for (int k = 0; k < s; ++k) {
      if (IsSelected()) {  // collapsed: pointing right
        painter.FillRect(UiRect{cx - s / 2 + k, cy - s + k, cx - s / 2 + k + 1, cy + s - k}, color);
      } else {  // expanded: pointing down
        painter.FillRect(UiRect{cx - s + k, cy - s / 2 + k, cx + s - k, cy - s / 2 + k + 1}, color);
      }
    }
  }
};

}  // namespace

// ---- CTreeNodeUI ----

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* pParentNode) {
  // The four parts have to exist before anything else touches the node, since setting its level,
  // colour or text dereferences them without a null check.
  m_pIndent = new CLabelUI;
  m_pIndent->SetMouseEnabled(false);
  m_pIndent->SetVisible(false);  // level 0 has no indent (a width of 0 would mean "take what is left")
  m_pFolderButton = new CTreeExpanderUI;
  m_pFolderButton->SetFixedWidth(16);
  m_pCheckBox = new CCheckBoxUI;
  m_pCheckBox->SetFixedWidth(16);
  m_pCheckBox->SetVisible(false);
  m_pItemButton = new COptionUI;
  m_pItemButton->SetMouseEnabled(false);
  m_pItemButton->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  CContainerUI::AddAt(m_pIndent, 0);
  CContainerUI::AddAt(m_pFolderButton, 1);
  CContainerUI::AddAt(m_pCheckBox, 2);
  CContainerUI::AddAt(m_pItemButton, 3);
  // The view is looked up when the event arrives, not when the handler is set, because a node is
  // usually built before it joins a view. Outside a view a switch changes just the check state.
  m_pFolderButton->OnNotify += [this](TNotifyUI& msg) {
    if (m_pTreeView != nullptr) return m_pTreeView->OnFolderChanged(msg);
    return true;
  };
  // Comes last because a parent that is already in a view inserts this node's row at once, which
  // uses the parts made above.
  if (pParentNode != nullptr) pParentNode->AddChildNode(this);
}

CTreeNodeUI::~CTreeNodeUI() {
  // Outside a tree view the node owns its child nodes; inside one, the tree view's rows do.
  if (m_pTreeView == nullptr) {
    // The list is emptied before the deletes, so this node names no child that is being destroyed.
    // Each child without a view frees its own children the same way.
    auto children = std::move(m_aTreeNodes);
    m_aTreeNodes.clear();
    for (CTreeNodeUI* child : children) delete child;
  }
}

LPCTSTR CTreeNodeUI::GetClass() const { return u"TreeNodeUI"; }

bool CTreeNodeUI::Add(CControlUI* pControl) {
  if (auto* node = dynamic_cast<CTreeNodeUI*>(pControl)) return AddChildNode(node);
  return CContainerUI::Add(pControl);
}

// The index counts only for ordinary controls; a node is appended as the last child whatever index
// is given.
bool CTreeNodeUI::AddAt(CControlUI* pControl, int iIndex) {
  if (auto* node = dynamic_cast<CTreeNodeUI*>(pControl)) return AddChildNode(node);
  return CContainerUI::AddAt(pControl, iIndex);
}

bool CTreeNodeUI::Remove(CControlUI* pControl) {
  if (auto* node = dynamic_cast<CTreeNodeUI*>(pControl)) return RemoveChildNode(node);
  return CContainerUI::Remove(pControl);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* pNode) {
  if (pNode == nullptr || pNode == this) return false;
  int row = -1;
  // The row has to be worked out before the push below, as the new node would otherwise be its own
  // parent's last descendant and has no row yet. For a node in row 2 with leaves in rows 3 and 4,
  // the result is 5.
  if (m_pTreeView != nullptr) row = m_pTreeView->GetItemIndex(GetLastDescendant()) + 1;
  pNode->m_pParentTreeNode = this;
  pNode->SetTreeLevel(m_iTreeLevel + 1);
  m_aTreeNodes.push_back(pNode);
  if (m_pTreeView != nullptr) m_pTreeView->InsertRows(pNode, row);
  // The triangle is drawn only for nodes with children, so the first child changes how the
  // expander looks.
  if (m_aTreeNodes.size() == 1) m_pFolderButton->Invalidate();
  return true;
}

// Accepts direct children only; a deeper descendant gives false. Outside a view the child and its
// subtree are deleted here, so the caller's pointer is dead afterwards.
bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* pNode) {
  auto it = std::find(m_aTreeNodes.begin(), m_aTreeNodes.end(), pNode);
  if (it == m_aTreeNodes.end()) return false;
  m_aTreeNodes.erase(it);
  pNode->m_pParentTreeNode = nullptr;
  if (m_pTreeView != nullptr) {
    m_pTreeView->RemoveRows(pNode);
  } else {
    delete pNode;
  }
  return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
  if (index < 0 || index >= static_cast<int>(m_aTreeNodes.size())) return nullptr;
  return m_aTreeNodes[static_cast<size_t>(index)];
}

int CTreeNodeUI::GetTreeIndex() const {
  return m_pTreeView != nullptr ? m_pTreeView->GetItemIndex(const_cast<CTreeNodeUI*>(this)) : -1;
}

// A top-level node has no sibling list, so its position is found by counting the parentless rows
// above it. With rows A, A1 (child of A) and B, B gets 1. A parentless node outside a view gives
// -1.
int CTreeNodeUI::GetNodeIndex() const {
  if (m_pParentTreeNode != nullptr) {
    auto& siblings = m_pParentTreeNode->m_aTreeNodes;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
  }
  if (m_pTreeView == nullptr) return -1;
  int index = 0;
  for (int i = 0; i < m_pTreeView->GetCount(); ++i) {
    CTreeNodeUI* n = m_pTreeView->GetNodeAt(i);
    if (n == this) return index;
    if (n != nullptr && n->m_pParentTreeNode == nullptr) ++index;
  }
  return -1;
}

// Taking the last child at each level ends at the subtree's bottom row, because rows are kept
// depth first.
CTreeNodeUI* CTreeNodeUI::GetLastDescendant() {
  CTreeNodeUI* n = this;
  while (!n->m_aTreeNodes.empty()) n = n->m_aTreeNodes.back();
  return n;
}

// The expander's check state is the one record of this, stored inverted.
bool CTreeNodeUI::IsExpanded() const { return !m_pFolderButton->IsSelected(); }

void CTreeNodeUI::SetItemText(const CDuiString& text) { m_pItemButton->SetText(text); }

CDuiString CTreeNodeUI::GetItemText() const { return m_pItemButton->GetText(); }

// A colour of 0 means "not set" throughout, so each step falls through on it; a node without a
// window ends at opaque black.
DWORD CTreeNodeUI::ExpanderColor() const {
  if (const DWORD text = m_pItemButton->GetTextColor(); text != 0) return text;
  if (m_dwItemTextColor != 0) return m_dwItemTextColor;
  return m_pManager != nullptr ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

void CTreeNodeUI::SetItemTextColor(DWORD color) {
  m_dwItemTextColor = color;
  UpdateItemTextColor();
}
void CTreeNodeUI::SetItemHotTextColor(DWORD color) {
  m_dwItemHotTextColor = color;
  UpdateItemTextColor();
}
void CTreeNodeUI::SetSelItemTextColor(DWORD color) {
  m_dwSelItemTextColor = color;
  UpdateItemTextColor();
}
void CTreeNodeUI::SetSelItemHotTextColor(DWORD color) {
  m_dwSelItemHotTextColor = color;
  UpdateItemTextColor();
}

// Selection outranks hover, and an unset colour falls back a step. A hot selected row with no
// selected-hot colour takes the selected colour, and with neither set the plain one; the
// unselected hot colour is not used for it.
void CTreeNodeUI::UpdateItemTextColor() {
  DWORD color = m_dwItemTextColor;
  if (m_bSelected) {
    if (m_bHot && m_dwSelItemHotTextColor != 0) {
      color = m_dwSelItemHotTextColor;
    } else if (m_dwSelItemTextColor != 0) {
      color = m_dwSelItemTextColor;
    }
  } else if (m_bHot && m_dwItemHotTextColor != 0) {
    color = m_dwItemHotTextColor;
  }
  if (m_pItemButton->GetTextColor() != color) m_pItemButton->SetTextColor(color);
}

void CTreeNodeUI::OnItemStateChanged() { UpdateItemTextColor(); }

// The colour is chosen from m_bSelected, so the base class has to handle the selection first.
bool CTreeNodeUI::Select(bool bSelect, bool bTriggerEvent) {
  bool r = CListContainerElementUI::Select(bSelect, bTriggerEvent);
  UpdateItemTextColor();
  return r;
}

void CTreeNodeUI::SetVisibleFolderBtn(bool visible) { m_pFolderButton->SetVisible(visible); }

void CTreeNodeUI::SetVisibleCheckBtn(bool visible) { m_pCheckBox->SetVisible(visible); }

// Indents 16 per level, so level 3 gets 48, and renumbers the whole subtree, which keeps depths
// right when a branch is attached elsewhere.
void CTreeNodeUI::SetTreeLevel(int level) {
  m_iTreeLevel = level;
  m_pIndent->SetFixedWidth(level * 16);
  m_pIndent->SetVisible(level > 0);
  for (CTreeNodeUI* child : m_aTreeNodes) child->SetTreeLevel(level + 1);
}

// Names are compared in lower case, while the base class receives the original spelling. The four
// "attr" names pass a whole attribute list on to one part of the row.
void CTreeNodeUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"folderattr") {
    m_pFolderButton->ApplyAttributeList(value);
  } else if (n == u"itemattr") {
    m_pItemButton->ApplyAttributeList(value);
  } else if (n == u"checkboxattr") {
    m_pCheckBox->ApplyAttributeList(value);
  } else if (n == u"dotlineattr") {
    m_pIndent->ApplyAttributeList(value);
  } else if (n == u"itemtextcolor") {
    SetItemTextColor(ParseColor(value));
  } else if (n == u"itemhottextcolor") {
    SetItemHotTextColor(ParseColor(value));
  } else if (n == u"selitemtextcolor") {
    SetSelItemTextColor(ParseColor(value));
  } else if (n == u"selitemhottextcolor") {
    SetSelItemHotTextColor(ParseColor(value));
  } else if (n == u"visiblefolderbtn") {
    SetVisibleFolderBtn(ParseBool(value));
  } else if (n == u"visiblecheckbtn") {
    SetVisibleCheckBtn(ParseBool(value));
  } else if (n == u"expand") {
    // Switched without an event, so ApplyExpand does not run from here; rows inserted later read
    // this state in InsertRows.
    m_pFolderButton->Selected(!ParseBool(value), false);
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

// ---- CTreeViewUI ----

CTreeViewUI::CTreeViewUI() = default;

CTreeViewUI::~CTreeViewUI() = default;

LPCTSTR CTreeViewUI::GetClass() const { return u"TreeViewUI"; }

CTreeNodeUI* CTreeViewUI::GetNodeAt(int iIndex) const { return dynamic_cast<CTreeNodeUI*>(GetItemAt(iIndex)); }

bool CTreeViewUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

// Takes only nodes that are in no view yet, at a row from 0 to GetCount(). A node that still has a
// parent is unlinked first, since that parent's destructor would otherwise delete a node whose row
// is in this list.
bool CTreeViewUI::AddAt(CControlUI* pControl, int iIndex) {
  auto* node = dynamic_cast<CTreeNodeUI*>(pControl);
  if (node == nullptr || node->m_pTreeView != nullptr) return false;
  if (iIndex < 0 || iIndex > GetCount()) return false;
  if (node->m_pParentTreeNode != nullptr) {
    auto& siblings = node->m_pParentTreeNode->m_aTreeNodes;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    node->m_pParentTreeNode = nullptr;
  }
  node->SetTreeLevel(0);
  InsertRows(node, iIndex);
  return true;
}

// Inserts a parent before its children, so each child can read its parent's final visibility. A
// node with two leaves inserted at row 5 fills rows 5 to 7 and returns 8.
int CTreeViewUI::InsertRows(CTreeNodeUI* node, int row) {
  node->m_pTreeView = this;
  if (!m_bVisibleFolderBtn) node->SetVisibleFolderBtn(false);
  if (m_bVisibleCheckBtn) node->SetVisibleCheckBtn(true);
  // Calls the base class directly, because this class's AddAt refuses a node whose view is already
  // set.
  CListUI::AddAt(node, row);
  CTreeNodeUI* parent = node->m_pParentTreeNode;
  node->SetVisible(parent == nullptr || (parent->IsOwnVisible() && parent->IsExpanded()));
  ++row;
  for (CTreeNodeUI* child : node->m_aTreeNodes) row = InsertRows(child, row);
  return row;
}

void CTreeViewUI::RemoveRows(CTreeNodeUI* node) {
  std::vector<CTreeNodeUI*> subtree;
  std::vector<CTreeNodeUI*> stack{node};
  // Children are pushed in reverse so that they pop in row order: A with children B and D, where B
  // has child C, is collected as A, B, C, D.
  while (!stack.empty()) {
    CTreeNodeUI* n = stack.back();
    stack.pop_back();
    subtree.push_back(n);
    for (auto it = n->m_aTreeNodes.rbegin(); it != n->m_aTreeNodes.rend(); ++it) stack.push_back(*it);
  }
  CControlUI* selected = GetItemAt(GetCurSel());
  if (selected != nullptr && std::find(subtree.begin(), subtree.end(), selected) != subtree.end()) {
    SelectItem(-1, false);
  }
  // All links are cut before the first row goes. A node without a view deletes its listed children
  // on destruction, so a list left filled would free nodes that are still rows here.
  for (CTreeNodeUI* n : subtree) {
    n->m_aTreeNodes.clear();
    n->m_pTreeView = nullptr;
    n->m_pParentTreeNode = nullptr;
  }
  // Goes from the bottom row up, descendants before ancestors, and looks up each index afresh. The
  // base RemoveAt is needed, since the override would refuse nodes whose view is cleared.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    int index = GetItemIndex(*it);
    if (index >= 0) CListUI::RemoveAt(index);
  }
}

// Unlinks the node from its parent's list before the rows go, so the parent keeps no pointer to
// it. Null, other controls and nodes of another view give false.
bool CTreeViewUI::Remove(CControlUI* pControl) {
  auto* node = dynamic_cast<CTreeNodeUI*>(pControl);
  if (node == nullptr || node->m_pTreeView != this) return false;
  if (node->m_pParentTreeNode != nullptr) {
    auto& siblings = node->m_pParentTreeNode->m_aTreeNodes;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  }
  RemoveRows(node);
  return true;
}

bool CTreeViewUI::RemoveAt(int iIndex) { return Remove(GetItemAt(iIndex)); }

// Cuts the links of every node first, for the same reason as RemoveRows, and then drops all rows
// in one call.
void CTreeViewUI::RemoveAll() {
  for (int i = 0; i < GetCount(); ++i) {
    if (CTreeNodeUI* n = GetNodeAt(i)) {
      n->m_aTreeNodes.clear();
      n->m_pTreeView = nullptr;
      n->m_pParentTreeNode = nullptr;
    }
  }
  CListUI::RemoveAll();
}

// Visits collapsed branches too: a hidden child makes everything below it hidden, while its own
// check state stays. Reopening an ancestor therefore brings back the earlier layout, with inner
// collapsed nodes still closed.
void CTreeViewUI::ApplyExpand(CTreeNodeUI* node) {
  bool show = node->IsOwnVisible() && node->IsExpanded();
  for (CTreeNodeUI* child : node->m_aTreeNodes) {
    child->SetVisible(show);
    ApplyExpand(child);
  }
}

void CTreeViewUI::SetItemExpand(bool bExpand, CTreeNodeUI* pNode) {
  if (pNode == nullptr) {
    // Works on a copy of the rows, because switching an expander notifies receivers, and rows they
    // add must not shift the loop.
    std::vector<CTreeNodeUI*> rows;
    for (int i = 0; i < GetCount(); ++i) {
      if (CTreeNodeUI* n = GetNodeAt(i)) rows.push_back(n);
    }
    for (CTreeNodeUI* n : rows) {
      if (n->m_pTreeView == this) SetItemExpand(bExpand, n);
    }
    return;
  }
  if (pNode->m_pTreeView != this) return;
  pNode->m_pFolderButton->Selected(!bExpand, true);
  // Needed even after the event: an expander already in the wanted state need not send one, and
  // its rows may still be out of step after a silent "expand" attribute.
  if (pNode->m_pTreeView == this) ApplyExpand(pNode);
}

bool CTreeViewUI::OnFolderChanged(TNotifyUI& msg) {
  if (msg.sType != u"selectchanged") return true;
  CControlUI* sender = msg.pSender;
  auto* node = sender != nullptr ? dynamic_cast<CTreeNodeUI*>(sender->GetParent()) : nullptr;
  if (node == nullptr || node->m_pTreeView != this) return true;
  // Rows are updated before the notification, so receivers already see the new visibility.
  ApplyExpand(node);
  if (m_pManager != nullptr) m_pManager->SendNotify(this, u"Update_Macro_Name", GetItemIndex(node), 0, false);
  return true;
}

void CTreeViewUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"visiblefolderbtn") {
    SetVisibleFolderBtn(ParseBool(value));
  } else if (n == u"visiblecheckbtn") {
    SetVisibleCheckBtn(ParseBool(value));
  } else {
    CListUI::SetAttribute(name, value);
  }
}

}  // namespace uikit
