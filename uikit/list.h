#pragma once
// Lists: CListUI (rows stacked vertically, one selected row, "itemselect", "itemclick", "menu" on a
// right click) with rows CListLabelElementUI (a text, inline tags with the list's "itemshowhtml")
// and CListContainerElementUI (a row holding controls).

#include "uikit/container.h"

namespace uikit {

// Look of the rows, kept by the list (or the combo box) that owns them.
struct TListInfoUI {
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  UiRect rcTextPadding{4, 0, 4, 0};
  DWORD dwTextColor = 0;
  DWORD dwBkColor = 0;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0;
  DWORD dwDisabledTextColor = 0;
  DWORD dwLineColor = 0;
  CDuiString sBkImage;
  CDuiString sSelectedImage;
  CDuiString sHotImage;
  bool bShowHtml = false;
  int nItemHeight = 24;
  // Applies an item attribute ("itemfont", "itemtextcolor", ...); false when the name is not one.
  bool SetAttribute(const CDuiString& lowerName, const CDuiString& value);
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  // Selects row `iIndex` (-1: none); with bTriggerEvent "itemselect" is sent when the row changes.
  virtual bool SelectItem(int iIndex, bool bTriggerEvent = true) = 0;
  // Rows pass the events they do not use to their owner.
  virtual void DoEvent(TEventUI& event) = 0;
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int iIndex) = 0;
  virtual IListOwnerUI* GetOwner() const = 0;
  virtual void SetOwner(IListOwnerUI* pOwner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool bSelect = true, bool bTriggerEvent = true) = 0;
  virtual bool IsHot() const = 0;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  LPCTSTR GetClass() const override;
  bool IsFocusable() const override { return true; }

  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;
  bool SetItemIndex(CControlUI* pControl, int iIndex) override;

  TListInfoUI* GetListInfo() override { return &m_ListInfo; }
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int iIndex, bool bTriggerEvent = true) override;
  void DoEvent(TEventUI& event) override;

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  // Row look setters (the same as the "item..." attributes).
  void SetItemFont(int index);
  void SetItemTextColor(DWORD color);
  void SetSelectedItemTextColor(DWORD color);
  void SetSelectedItemBkColor(DWORD color);
  void SetHotItemTextColor(DWORD color);
  void SetHotItemBkColor(DWORD color);
  void SetItemShowHtml(bool show = true);
  bool IsItemShowHtml() const { return m_ListInfo.bShowHtml; }

 protected:
  void Reindex(int from);
  TListInfoUI m_ListInfo;
  int m_iCurSel = -1;
};

// The behaviour shared by list rows: selection on a click, hot state, events passed to the owner.
class CListElementUI : public CControlUI, public IListItemUI {
 public:
  LPCTSTR GetClass() const override;
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int iIndex) override { m_iIndex = iIndex; }
  IListOwnerUI* GetOwner() const override { return m_pOwner; }
  void SetOwner(IListOwnerUI* pOwner) override { m_pOwner = pOwner; }
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
  bool IsHot() const override { return m_bHot; }
  UiSize EstimateSize(UiSize szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(Painter& painter) override;
  void PaintStatusImage(Painter& painter) override;
  void PaintBorder(Painter& painter) override;

 protected:
  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  bool m_bHot = false;
};

class CListLabelElementUI : public CListElementUI {
 public:
  LPCTSTR GetClass() const override;
  void PaintText(Painter& painter) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
 public:
  LPCTSTR GetClass() const override;
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int iIndex) override { m_iIndex = iIndex; }
  IListOwnerUI* GetOwner() const override { return m_pOwner; }
  void SetOwner(IListOwnerUI* pOwner) override { m_pOwner = pOwner; }
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
  bool IsHot() const override { return m_bHot; }
  UiSize EstimateSize(UiSize szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(Painter& painter) override;

 protected:
  // Called when the hot or selected state changes.
  virtual void OnItemStateChanged() {}
  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  bool m_bHot = false;
};

// Shared by the row classes: the list-style reaction to an event. Returns true when it used it.
bool HandleListItemEvent(CControlUI& row, IListItemUI& item, TEventUI& event, bool& hot);
// The row background for the state of `item`.
void PaintListItemBackground(Painter& painter, CControlUI& row, IListItemUI& item);

}  // namespace uikit
