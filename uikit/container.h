#pragma once
// Containers: CContainerUI (children over its whole client area), the vertical and horizontal
// layouts, and CTabLayoutUI (one child shown at a time).

#include <vector>

#include "uikit/control.h"

namespace uikit {

class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int iIndex) const = 0;
  virtual int GetItemIndex(CControlUI* pControl) const = 0;
  virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* pControl) = 0;
  virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
  // Removes the control and, when the container destroys its children (the default), frees it once
  // the event being handled is over.
  virtual bool Remove(CControlUI* pControl) = 0;
  virtual bool RemoveAt(int iIndex) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;

  CControlUI* GetItemAt(int iIndex) const override;
  int GetItemIndex(CControlUI* pControl) const override;
  bool SetItemIndex(CControlUI* pControl, int iIndex) override;
  int GetCount() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;

  // Whether removed children are freed (default true).
  bool IsAutoDestroy() const { return m_bAutoDestroy; }
  void SetAutoDestroy(bool b) { m_bAutoDestroy = b; }
  bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
  void SetDelayedDestroy(bool b) { m_bDelayedDestroy = b; }

  const UiRect& GetInset() const { return m_rcInset; }
  void SetInset(const UiRect& inset);
  int GetChildPadding() const { return m_iChildPadding; }
  void SetChildPadding(int padding);
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;
  void DoPaint(Painter& painter, const UiRect& rcPaint) override;
  void DoEvent(TEventUI& event) override;
  CControlUI* HitTest(UiPoint pt) override;
  int GetChildCount() const override { return static_cast<int>(m_items.size()); }
  CControlUI* GetChildAt(int i) const override { return GetItemAt(i); }

  // A descendant by name.
  CControlUI* FindSubControl(const CDuiString& name) const;

  // Vertical scrolling (attribute "vscrollbar"). Positions and ranges are in pixels.
  bool IsVScrollEnabled() const { return m_bVScrollEnabled; }
  void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
  UiSize GetScrollPos() const { return m_szScrollPos; }
  UiSize GetScrollRange() const { return m_szScrollRange; }
  void SetScrollPos(UiSize szPos);
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void HomeUp();
  void EndDown();
  // Scrolls so that `pControl` (a child) is in view.
  void EnsureVisible(CControlUI* pControl);

 protected:
  // The area children are laid out in: the rectangle less the inset (and the scroll bar).
  UiRect ContentRect() const;
  void SetFloatPos(int iIndex);
  void ReleaseChild(CControlUI* pControl);
  // Lays out scroll bar state after the children's content size is known.
  void UpdateScrollRange(int contentHeight, int viewHeight);
  UiRect ScrollBarRect() const;
  void PaintScrollBar(Painter& painter);

  std::vector<CControlUI*> m_items;
  UiRect m_rcInset;
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
  bool m_bVScrollEnabled = false;
  bool m_bScrollBarShown = false;
  UiSize m_szScrollPos;
  UiSize m_szScrollRange;
  int m_nScrollBarWidth = 8;
  DWORD m_dwScrollThumbColor = 0x80808080;
  bool m_bScrollDragging = false;
  int m_iScrollDragOffset = 0;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;
  // With "autoheight", a layout without a fixed height is as tall as its visible children (their
  // heights, paddings, the child padding and the inset), so rows that the program hides take no room.
  bool IsAutoHeight() const { return m_bAutoHeight; }
  void SetAutoHeight(bool on);
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  UiSize EstimateSize(UiSize szAvailable) override;

 private:
  bool m_bAutoHeight = false;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  // Shows child `iIndex` and hides the others; false for an index without a child.
  virtual bool SelectItem(int iIndex);
  bool SelectItem(CControlUI* pControl);
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;

 private:
  int m_iCurSel = -1;
  int m_iInitSel = 0;
};

}  // namespace uikit
