#pragma once
// CComboUI: a drop-down choice. Its items are list rows (CListLabelElementUI with a text and user
// data); it shows the selected item's text and opens a drop-down window of the items when clicked.
// Choosing an item sends "itemselect" while the drop-down is still open, then closes it. A hidden
// item (SetVisible(false)) stays in the combo but is left out of the drop-down, and the arrow keys
// step over it.

#include "uikit/list.h"

namespace uikit {

class CComboDropWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  LPCTSTR GetClass() const override;
  bool IsFocusable() const override { return true; }

  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;

  TListInfoUI* GetListInfo() override { return &m_ListInfo; }
  int GetCurSel() const override { return m_iCurSel; }
  // Selects item `iIndex`; -1 selects no item and sends nothing. With bTriggerEvent "itemselect"
  // (wParam the new index, lParam the old one) is sent when the selection changes.
  bool SelectItem(int iIndex, bool bTriggerEvent = true) override;
  void DoEvent(TEventUI& event) override;

  // Whether `item` shows in the drop-down: it is not hidden itself.
  static bool IsShownItem(const CControlUI* item);
  // How many items the drop-down shows.
  int GetShownCount() const;
  // The index of the item on row `row` of the drop-down, or -1.
  int ItemOfShownRow(int row) const;
  // The drop-down row of item `index`, or -1 when it is hidden (or there is no such item).
  int ShownRowOf(int index) const;

  // The selected item's text, or the combo's own text when no item is selected.
  CDuiString GetText() const override;
  // Opens the drop-down (what a click does).
  bool Activate();
  CComboDropWnd* GetDropWindow() const { return m_pDropWnd; }
  // Handle of the open drop-down window, or null.
  HWND GetDropHWND() const;
  UiSize GetDropBoxSize() const { return m_szDropBox; }
  void SetDropBoxSize(UiSize size) { m_szDropBox = size; }

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;
  CControlUI* HitTest(UiPoint pt) override;
  void DoPaint(Painter& painter, const UiRect& rcPaint) override;
  void PaintStatusImage(Painter& painter) override;
  void PaintText(Painter& painter) override;

 private:
  friend class CComboDropWnd;
  void Reindex(int from);
  // The first shown item after `from` going by `step` (1 or -1), or -1.
  int NextShownItem(int from, int step) const;
  TListInfoUI m_ListInfo;
  int m_iCurSel = -1;
  UINT m_uButtonState = 0;
  UiSize m_szDropBox{0, 150};
  CComboDropWnd* m_pDropWnd = nullptr;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  DWORD m_dwArrowColor = 0xFF606060;
};

}  // namespace uikit
