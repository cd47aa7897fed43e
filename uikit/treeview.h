#pragma once
// Trees: CTreeViewUI (a list whose rows are CTreeNodeUI in tree order) and CTreeNodeUI (a row with
// an indent, an expander check box, an optional check box and the item text).
//
// The expander is checked while its node is collapsed. Switching it ("selectchanged") expands or
// collapses the node and then sends "Update_Macro_Name" at once to every receiver of the window,
// with the tree view as sender, the node's row index (collapsed rows count) as wParam and 0 as lParam.

#include <vector>

#include "uikit/button.h"
#include "uikit/list.h"

namespace uikit {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
 public:
  explicit CTreeNodeUI(CTreeNodeUI* pParentNode = nullptr);
  ~CTreeNodeUI() override;
  LPCTSTR GetClass() const override;

  // A CTreeNodeUI becomes a child node; any other control joins the row's content.
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  // Appends a child node (inserted in the tree view right after this node's last descendant).
  bool AddChildNode(CTreeNodeUI* pNode);
  bool RemoveChildNode(CTreeNodeUI* pNode);

  int GetTreeLevel() const { return m_iTreeLevel; }
  CTreeNodeUI* GetParentNode() const { return m_pParentTreeNode; }
  CTreeViewUI* GetTreeView() const { return m_pTreeView; }
  int GetCountChild() const { return static_cast<int>(m_aTreeNodes.size()); }
  CTreeNodeUI* GetChildNode(int index) const;
  bool IsHasChild() const { return !m_aTreeNodes.empty(); }
  // Row of this node in its tree view, or -1.
  int GetTreeIndex() const;
  // Position among its parent's children (top-level nodes: among the top-level nodes).
  int GetNodeIndex() const;
  // The last node of this node's subtree (itself when it has no children).
  CTreeNodeUI* GetLastDescendant();
  bool IsExpanded() const;

  // The colour the expander's triangle is drawn in: the node's text colour as it shows now (item,
  // hot or selected), else the window's default text colour.
  DWORD ExpanderColor() const;

  void SetItemText(const CDuiString& text);
  CDuiString GetItemText() const;
  CDuiString GetText() const override { return GetItemText(); }
  void SetText(const CDuiString& text) override { SetItemText(text); }

  void SetItemTextColor(DWORD color);
  DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  void SetItemHotTextColor(DWORD color);
  DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
  void SetSelItemTextColor(DWORD color);
  DWORD GetSelItemTextColor() const { return m_dwSelItemTextColor; }
  void SetSelItemHotTextColor(DWORD color);
  DWORD GetSelItemHotTextColor() const { return m_dwSelItemHotTextColor; }

  CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
  CCheckBoxUI* GetCheckBox() const { return m_pCheckBox; }
  COptionUI* GetItemButton() const { return m_pItemButton; }
  void SetVisibleFolderBtn(bool visible);
  void SetVisibleCheckBtn(bool visible);

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  bool Select(bool bSelect = true, bool bTriggerEvent = true) override;

 protected:
  void OnItemStateChanged() override;

 private:
  friend class CTreeViewUI;
  void SetTreeLevel(int level);
  void UpdateItemTextColor();

  CTreeViewUI* m_pTreeView = nullptr;
  CTreeNodeUI* m_pParentTreeNode = nullptr;
  std::vector<CTreeNodeUI*> m_aTreeNodes;
  int m_iTreeLevel = 0;
  CLabelUI* m_pIndent = nullptr;
  CCheckBoxUI* m_pFolderButton = nullptr;
  CCheckBoxUI* m_pCheckBox = nullptr;
  COptionUI* m_pItemButton = nullptr;
  DWORD m_dwItemTextColor = 0;
  DWORD m_dwItemHotTextColor = 0;
  DWORD m_dwSelItemTextColor = 0;
  DWORD m_dwSelItemHotTextColor = 0;
};

class CTreeViewUI : public CListUI {
 public:
  CTreeViewUI();
  ~CTreeViewUI() override;
  LPCTSTR GetClass() const override;

  // Appends a top-level node (and its subtree) as the last rows.
  bool Add(CControlUI* pControl) override;
  // Inserts a top-level node (and its subtree) at row `iIndex`.
  bool AddAt(CControlUI* pControl, int iIndex) override;
  // Removes a node with its subtree.
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;

  CTreeNodeUI* GetNodeAt(int iIndex) const;
  // Expands (true) or collapses a node by switching its expander (with its "selectchanged" when the
  // state changes); with no node, every row is switched in row order.
  void SetItemExpand(bool bExpand, CTreeNodeUI* pNode = nullptr);
  // The expander's notification handler (see the header comment).
  virtual bool OnFolderChanged(TNotifyUI& msg);
  // Expanders of nodes added from now on are shown (true) or hidden.
  void SetVisibleFolderBtn(bool visible) { m_bVisibleFolderBtn = visible; }
  bool GetVisibleFolderBtn() const { return m_bVisibleFolderBtn; }
  void SetVisibleCheckBtn(bool visible) { m_bVisibleCheckBtn = visible; }
  bool GetVisibleCheckBtn() const { return m_bVisibleCheckBtn; }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 private:
  friend class CTreeNodeUI;
  // Inserts the rows of `node` and its subtree at `row`; returns the row after them.
  int InsertRows(CTreeNodeUI* node, int row);
  // Takes the rows of `node`'s subtree out of the list; frees them when `destroy`.
  void RemoveRows(CTreeNodeUI* node);
  // Shows or hides the rows below `node` by the expanded states on their way up.
  void ApplyExpand(CTreeNodeUI* node);
  bool m_bVisibleFolderBtn = true;
  bool m_bVisibleCheckBtn = false;
};

}  // namespace uikit
