/*
 * Implements a vertical list with at most one selected row, and the event handling and painting
 * its rows share. The list holds the current index and the common look, while each row holds its
 * own index, owner and selected flag; adding, moving and removing rows must keep the two sides in
 * step. A click goes from the row's DoEvent to HandleListItemEvent, then to the row's Select,
 * which calls the owner's SelectItem, and that deselects the old row and sends "itemselect". Rows
 * read colours, font and padding from the owner's TListInfoUI each time they paint, so a change
 * there needs no visit to the rows.
 */
#include "uikit/list.h"

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

// Names are compared exactly, so the caller must pass them in lower case, as CListUI::SetAttribute
// does.
bool TListInfoUI::SetAttribute(const CDuiString& n, const CDuiString& value) {
  if (n == u"itemfont") {
    nFont = ParseInt(value);
  } else if (n == u"itemalign") {
    // Both flags are cleared first, so a value other than center or right means left.
    uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (EqualsNoCase(value, u"center")) uTextStyle |= DT_CENTER;
    if (EqualsNoCase(value, u"right")) uTextStyle |= DT_RIGHT;
  } else if (n == u"itemendellipsis") {
    uTextStyle = ParseBool(value) ? (uTextStyle | DT_END_ELLIPSIS) : (uTextStyle & ~DT_END_ELLIPSIS);
  } else if (n == u"itemtextpadding") {
    rcTextPadding = ParseRect(value);
  } else if (n == u"itemtextcolor") {
    dwTextColor = ParseColor(value);
  } else if (n == u"itembkcolor") {
    dwBkColor = ParseColor(value);
  } else if (n == u"itemselectedtextcolor") {
    dwSelectedTextColor = ParseColor(value);
  } else if (n == u"itemselectedbkcolor") {
    dwSelectedBkColor = ParseColor(value);
  } else if (n == u"itemhottextcolor") {
    dwHotTextColor = ParseColor(value);
  } else if (n == u"itemhotbkcolor") {
    dwHotBkColor = ParseColor(value);
  } else if (n == u"itemdisabledtextcolor") {
    dwDisabledTextColor = ParseColor(value);
  } else if (n == u"itemlinecolor") {
    dwLineColor = ParseColor(value);
  } else if (n == u"itembkimage") {
    sBkImage = value;
  } else if (n == u"itemselectedimage") {
    sSelectedImage = value;
  } else if (n == u"itemhotimage") {
    sHotImage = value;
  } else if (n == u"itemshowhtml") {
    bShowHtml = ParseBool(value);
  } else if (n == u"itemheight") {
    nItemHeight = ParseInt(value);
  } else {
    return false;
  }
  return true;
}

// ---- CListUI ----

CListUI::CListUI() { m_bVScrollEnabled = true; }

LPCTSTR CListUI::GetClass() const { return u"ListUI"; }

// A row passes its stored index to the owner when it is selected, so this must run after each
// change of order. Children that are not list items get no index but still count as positions.
void CListUI::Reindex(int from) {
  for (int i = from < 0 ? 0 : from; i < GetCount(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) item->SetIndex(i);
  }
}

bool CListUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CListUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CVerticalLayoutUI::AddAt(pControl, iIndex)) return false;
  if (auto* item = dynamic_cast<IListItemUI*>(pControl)) {
    item->SetOwner(this);
    // A row that arrives already selected is deselected, otherwise the list could show two
    // selected rows while m_iCurSel knows of one.
    if (item->IsSelected()) item->Select(false, false);
  }
  // Keeps the same row selected: with row 2 selected, an insertion at 1 makes it row 3. With no
  // selection, -1 stays as it is.
  if (m_iCurSel >= iIndex) ++m_iCurSel;
  Reindex(iIndex);
  return true;
}

bool CListUI::SetItemIndex(CControlUI* pControl, int iIndex) {
  int old = GetItemIndex(pControl);
  if (!CVerticalLayoutUI::SetItemIndex(pControl, iIndex)) return false;
  // The selection follows its row, and no event is sent. With row 2 selected, moving row 0 to 3
  // makes it 1, and moving row 4 to 1 makes it 3.
  if (m_iCurSel == old) {
    m_iCurSel = iIndex;
  } else if (old < m_iCurSel && iIndex >= m_iCurSel) {
    --m_iCurSel;
  } else if (old > m_iCurSel && iIndex <= m_iCurSel) {
    ++m_iCurSel;
  }
  Reindex(0);
  return true;
}

bool CListUI::Remove(CControlUI* pControl) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  return RemoveAt(index);
}

bool CListUI::RemoveAt(int iIndex) {
  CControlUI* control = GetItemAt(iIndex);
  if (control == nullptr) return false;
  // The owner link is cut before the base class takes the row out; `control` is not used after
  // that call.
  if (auto* item = dynamic_cast<IListItemUI*>(control)) item->SetOwner(nullptr);
  if (!CVerticalLayoutUI::RemoveAt(iIndex)) return false;
  // Done before a new row is selected, because selecting relies on each row's stored index being
  // right.
  Reindex(iIndex);
  if (iIndex < m_iCurSel) {
    --m_iCurSel;
  } else if (iIndex == m_iCurSel) {
    // The row that takes the removed row's place, else the row before it, becomes selected.
    m_iCurSel = -1;
    // The selection had to be reset to -1 first: the new row often has the same index, and
    // SelectItem would return early without marking it. When the last of four rows goes, the
    // candidate is row 2.
    int candidate = iIndex < GetCount() ? iIndex : GetCount() - 1;
    // The search only goes towards the top, passing over hidden and disabled rows. If none
    // qualifies, nothing stays selected.
    for (int i = candidate; i >= 0; --i) {
      CControlUI* c = GetItemAt(i);
      if (c != nullptr && c->IsVisible() && c->IsEnabled() && dynamic_cast<IListItemUI*>(c) != nullptr) {
        SelectItem(i, true);
        break;
      }
    }
  }
  return true;
}

void CListUI::RemoveAll() {
  m_iCurSel = -1;
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) item->SetOwner(nullptr);
  }
  CVerticalLayoutUI::RemoveAll();
}

// Selecting the current row again succeeds without an event. Otherwise the old row is deselected
// before the new one is checked, so -1 or a refused row leaves no selection, returns false and
// sends nothing.
bool CListUI::SelectItem(int iIndex, bool bTriggerEvent) {
  if (iIndex == m_iCurSel) return true;
  int old = m_iCurSel;
  if (m_iCurSel >= 0) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(m_iCurSel))) item->Select(false, false);
    m_iCurSel = -1;
  }
  if (iIndex < 0) return false;
  CControlUI* control = GetItemAt(iIndex);
  auto* item = dynamic_cast<IListItemUI*>(control);
  if (item == nullptr || !control->IsVisible() || !control->IsEnabled()) return false;
  // Set before the row is told: its Select calls back into this method, which then returns at once
  // because the index already matches.
  m_iCurSel = iIndex;
  item->Select(true, false);
  EnsureVisible(control);
  // Sent last, when list and row agree. It carries the new index and the previous one, -1 if there
  // was none.
  if (bTriggerEvent) SendNotify(u"itemselect", static_cast<WPARAM>(m_iCurSel), old);
  return true;
}

void CListUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    // A list that ignores the mouse lets its parent handle the event, as if the list were not
    // there.
    if (m_pParent != nullptr) {
      m_pParent->DoEvent(event);
    } else {
      CVerticalLayoutUI::DoEvent(event);
    }
    return;
  }
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_UP || event.chKey == VK_DOWN) {
        int step = event.chKey == VK_UP ? -1 : 1;
        // Walks on until a row accepts the selection, so hidden and disabled rows are skipped.
        // With nothing selected, Down starts at row 0, while Up starts at -2 and does nothing. The
        // key counts as used either way.
        for (int i = m_iCurSel + step; i >= 0 && i < GetCount(); i += step) {
          if (SelectItem(i, true)) break;
        }
        return;
      }
      break;
    case UIEVENT_CONTEXTMENU:
      SendNotify(u"menu", event.wParam, event.lParam);
      return;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Only the item attributes are matched in lower case; the base class gets the name as it was
  // written.
  const CDuiString n = ToLowerAscii(name);
  if (m_ListInfo.SetAttribute(n, value)) {
    // An attribute such as "itemheight" changes row sizes, so more than a repaint is needed. The
    // setters below touch only the look and just invalidate.
    NeedUpdate();
  } else if (n == u"header") {
    // Lists have no header row here; the attribute is accepted and ignored.
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

void CListUI::SetItemFont(int index) {
  m_ListInfo.nFont = index;
  Invalidate();
}
void CListUI::SetItemTextColor(DWORD color) {
  m_ListInfo.dwTextColor = color;
  Invalidate();
}
void CListUI::SetSelectedItemTextColor(DWORD color) {
  m_ListInfo.dwSelectedTextColor = color;
  Invalidate();
}
void CListUI::SetSelectedItemBkColor(DWORD color) {
  m_ListInfo.dwSelectedBkColor = color;
  Invalidate();
}
void CListUI::SetHotItemTextColor(DWORD color) {
  m_ListInfo.dwHotTextColor = color;
  Invalidate();
}
void CListUI::SetHotItemBkColor(DWORD color) {
  m_ListInfo.dwHotBkColor = color;
  Invalidate();
}
void CListUI::SetItemShowHtml(bool show) {
  m_ListInfo.bShowHtml = show;
  Invalidate();
}

// ---- shared row behaviour ----

bool HandleListItemEvent(CControlUI& row, IListItemUI& item, TEventUI& event, bool& hot) {
  // A true result ends the row's handling; false lets the row's base class see the event too.
  // `hot` is the row's own flag, changed in place.
  IListOwnerUI* owner = item.GetOwner();
  bool mouseEvent = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
  if (!row.IsMouseEnabled() && mouseEvent) {
    // The owner gets the event in place of the row, and without an owner it is dropped.
    if (owner != nullptr) owner->DoEvent(event);
    return true;
  }
  CPaintManagerUI* manager = row.GetManager();
  switch (event.Type) {
    // Swallowed so that the base class does not react to them; a left click takes effect on
    // release.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONUP:
      return true;
    case UIEVENT_BUTTONUP:
      // Releasing the button outside the row cancels the click.
      if (row.IsEnabled() && row.GetPos().Contains(event.ptMouse)) {
        // "itemclick" goes out before the selection changes and also for a row already selected,
        // where no "itemselect" follows.
        if (manager != nullptr) manager->SendNotify(&row, u"itemclick");
        item.Select(true, true);
      }
      return true;
    case UIEVENT_DBLCLICK:
      if (row.IsEnabled() && manager != nullptr) manager->SendNotify(&row, u"itemactivate");
      return true;
    case UIEVENT_RBUTTONDOWN:
      if (row.IsEnabled()) item.Select(true, true);
      return true;
    case UIEVENT_MOUSEENTER:
      if (row.IsEnabled()) {
        hot = true;
        row.Invalidate();
      }
      // Not marked as used, so the base class can keep its own track of the mouse.
      return false;
    case UIEVENT_MOUSELEAVE:
      hot = false;
      row.Invalidate();
      return false;
    case UIEVENT_KEYDOWN:
    case UIEVENT_SCROLLWHEEL:
    case UIEVENT_CONTEXTMENU:
      // This is how the arrow keys move the selection, and a right click sends "menu", even when a
      // row receives the event first.
      if (owner != nullptr) {
        owner->DoEvent(event);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void PaintListItemBackground(Painter& painter, CControlUI& row, IListItemUI& item) {
  IListOwnerUI* owner = item.GetOwner();
  if (owner == nullptr) return;
  const TListInfoUI* info = owner->GetListInfo();
  DWORD color = info->dwBkColor;
  const CDuiString* image = &info->sBkImage;
  // Selected outranks hot, so the mouse over the selected row changes nothing. A state without an
  // image of its own keeps the normal one.
  if (item.IsSelected()) {
    color = info->dwSelectedBkColor != 0
                ? info->dwSelectedBkColor
                : (row.GetManager() != nullptr ? row.GetManager()->GetDefaultSelectedBkColor() : 0xFFBAE4FF);
    if (!info->sSelectedImage.empty()) image = &info->sSelectedImage;
  } else if (item.IsHot() && row.IsEnabled()) {
    // With no hot colour set, the normal row colour stays.
    if (info->dwHotBkColor != 0) color = info->dwHotBkColor;
    if (!info->sHotImage.empty()) image = &info->sHotImage;
  }
  if (color != 0) painter.FillRect(row.GetPos(), color);
  if (!image->empty()) row.DrawImage(painter, *image);
  if (info->dwLineColor != 0) {
    const UiRect& rc = row.GetPos();
    // The separator is the bottom pixel row inside the item: for a bottom edge of 48 it covers 47
    // to 48. It is drawn last, over colour and image.
    painter.FillRect(UiRect{rc.left, rc.bottom - 1, rc.right, rc.bottom}, info->dwLineColor);
  }
}

// ---- CListElementUI ----

LPCTSTR CListElementUI::GetClass() const { return u"ListElementUI"; }

bool CListElementUI::Select(bool bSelect, bool bTriggerEvent) {
  if (m_bSelected == bSelect) return true;
  // Set before the owner is called, because SelectItem calls Select on this row again and the
  // check above then stops the loop. Deselecting does not inform the owner, so from outside go
  // through the list's SelectItem.
  m_bSelected = bSelect;
  if (bSelect && m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex, bTriggerEvent);
  Invalidate();
  return true;
}

UiSize CListElementUI::EstimateSize(UiSize szAvailable) {
  UiSize sz = CControlUI::EstimateSize(szAvailable);
  // Zero means the row has no height of its own, and the list's common height applies.
  if (sz.cy == 0 && m_pOwner != nullptr) sz.cy = Scale(m_pOwner->GetListInfo()->nItemHeight);
  return sz;
}

void CListElementUI::DoEvent(TEventUI& event) {
  if (HandleListItemEvent(*this, *this, event, m_bHot)) return;
  CControlUI::DoEvent(event);
}

void CListElementUI::PaintBkColor(Painter& painter) {
  // The row's own background goes first, so a list colour for the current state covers it.
  CControlUI::PaintBkColor(painter);
  PaintListItemBackground(painter, *this, *this);
}

// Left empty on purpose: the state is shown by PaintListItemBackground instead.
void CListElementUI::PaintStatusImage(Painter&) {}

void CListElementUI::PaintBorder(Painter& painter) { CControlUI::PaintBorder(painter); }

LPCTSTR CListLabelElementUI::GetClass() const { return u"ListLabelElementUI"; }

void CListLabelElementUI::PaintText(Painter& painter) {
  CDuiString text = GetDisplayText();
  if (text.empty()) return;
  // Gives a row without an owner the default padding, style and font.
  TListInfoUI fallback;
  const TListInfoUI* info = m_pOwner != nullptr ? m_pOwner->GetListInfo() : &fallback;
  DWORD color = ResolveTextColor(m_dwTextColor != 0 ? m_dwTextColor : info->dwTextColor);
  // Disabled comes first, then selected, then hot. The row's own colour beats the list's normal
  // colour but not a state colour set on the list.
  if (!IsEnabled()) {
    color = info->dwDisabledTextColor != 0
                ? info->dwDisabledTextColor
                : (m_pManager != nullptr ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  } else if (m_bSelected && info->dwSelectedTextColor != 0) {
    color = info->dwSelectedTextColor;
  } else if (m_bHot && info->dwHotTextColor != 0) {
    color = info->dwHotTextColor;
  }
  UiRect rc = m_rcItem;
  rc.Deflate(UiRect{Scale(info->rcTextPadding.left), Scale(info->rcTextPadding.top), Scale(info->rcTextPadding.right),
                    Scale(info->rcTextPadding.bottom)});
  // A font of 0 or more set on the row wins; a negative one means unset.
  int font = m_iFont >= 0 ? m_iFont : info->nFont;
  DrawTextIn(painter, rc, text, color, font, info->uTextStyle, info->bShowHtml || m_bShowHtml);
}

// ---- CListContainerElementUI ----

LPCTSTR CListContainerElementUI::GetClass() const { return u"ListContainerElementUI"; }

bool CListContainerElementUI::Select(bool bSelect, bool bTriggerEvent) {
  if (m_bSelected == bSelect) return true;
  m_bSelected = bSelect;
  if (bSelect && m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex, bTriggerEvent);
  // The hook runs after the owner has been updated, so on a click an override already sees the new
  // current row.
  OnItemStateChanged();
  Invalidate();
  return true;
}

UiSize CListContainerElementUI::EstimateSize(UiSize szAvailable) {
  // Calls CControlUI directly, passing over the layout's own version, and then applies the same
  // height rule as the plain rows.
  UiSize sz = CControlUI::EstimateSize(szAvailable);
  if (sz.cy == 0 && m_pOwner != nullptr) sz.cy = Scale(m_pOwner->GetListInfo()->nItemHeight);
  return sz;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  bool wasHot = m_bHot;
  bool used = HandleListItemEvent(*this, *this, event, m_bHot);
  // Compared around the call so that the hook runs only on a real change, and before the layout
  // sees the event.
  if (wasHot != m_bHot) OnItemStateChanged();
  if (used) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(Painter& painter) {
  CHorizontalLayoutUI::PaintBkColor(painter);
  PaintListItemBackground(painter, *this, *this);
}

}  // namespace uikit
