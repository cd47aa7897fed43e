/*
 * Implements the combo box and its drop-down. The items are children of the combo but are never
 * laid out in it: Activate opens a popup window with its own paint manager, whose single body
 * control draws them as rows and maps the mouse back to an item. A choice there goes to
 * SelectItem, which updates the selection and sends "itemselect". Hidden items take no row, so row
 * numbers and item indexes differ and are converted by the combo. Combo and popup point at each
 * other, and whichever ends first clears the other's pointer.
 */
#include "uikit/combo.h"

#include <algorithm>

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"
#include "uikit/window.h"

namespace uikit {

// The drop-down: a popup window whose one control draws the combo's items.
class CComboDropBody : public CControlUI {
 public:
  // The owner is borrowed. Detach clears it when the combo dies first, so each method here that
  // uses it tests it for null.
  explicit CComboDropBody(CComboUI* owner) : m_pOwner(owner) {}
  LPCTSTR GetClass() const override { return u"ComboBodyUI"; }
  void Detach() { m_pOwner = nullptr; }
  int ItemHeight() const { return m_pOwner != nullptr ? Scale(m_pOwner->GetListInfo()->nItemHeight) : 24; }
  // The item under `pt`: the drop-down's rows are the items that are not hidden, in order.
  int ItemAt(UiPoint pt) const {
    if (m_pOwner == nullptr || !m_rcItem.Contains(pt)) return -1;
    // The scroll offset is added because the rows are drawn shifted up by it. With rows 20 high
    // and a scroll of 40, a point 5 below the top gives (5 + 40) / 20 = 2, the third shown row.
    // The lower bound of 1 prevents a division by zero.
    int row = (pt.y - m_rcItem.top + m_iScroll) / std::max(1, ItemHeight());
    return m_pOwner->ItemOfShownRow(row);
  }
  void Choose(int index);
  void DoEvent(TEventUI& event) override {
    if (m_pOwner == nullptr) return;
    switch (event.Type) {
      case UIEVENT_MOUSEMOVE: {
        int hot = ItemAt(event.ptMouse);
        if (hot != m_iHot) {
          m_iHot = hot;
          Invalidate();
        }
        return;
      }
      case UIEVENT_MOUSELEAVE:
        m_iHot = -1;
        Invalidate();
        return;
      case UIEVENT_BUTTONUP:
        // A release outside the rows gives -1, which Choose ignores, leaving the drop-down open.
        Choose(ItemAt(event.ptMouse));
        return;
      case UIEVENT_SCROLLWHEEL: {
        int total = m_pOwner->GetShownCount() * ItemHeight();
        // Each wheel event moves one row, and the offset stops where the last row meets the bottom
        // edge. Ten rows of 20 in a body 102 high give a range of 98; when all rows fit, the range
        // is 0.
        int range = std::max(0, total - m_rcItem.GetHeight());
        m_iScroll = std::clamp(m_iScroll + (event.wParam == SB_LINEUP ? -ItemHeight() : ItemHeight()), 0, range);
        Invalidate();
        return;
      }
      default:
        return;
    }
  }
  void DoPaint(Painter& painter, const UiRect& rcPaint) override {
    // The white ground shows through rows whose background colour is 0, as those are not filled.
    painter.FillRect(m_rcItem, 0xFFFFFFFF);
    if (m_pOwner == nullptr) return;
    const TListInfoUI* info = m_pOwner->GetListInfo();
    int h = ItemHeight();
    int shown = 0;
    for (int i = 0; i < m_pOwner->GetCount(); ++i) {
      CControlUI* item = m_pOwner->GetItemAt(i);
      if (!CComboUI::IsShownItem(item)) continue;
      // Placed by the count of shown items, while i stays the item index that the selection and
      // m_iHot are compared with.
      UiRect row{m_rcItem.left, m_rcItem.top + shown * h - m_iScroll, m_rcItem.right,
                 m_rcItem.top + (shown + 1) * h - m_iScroll};
      // Counted before the clip test, so a row outside rcPaint still takes its place.
      ++shown;
      if (!row.Intersects(rcPaint)) continue;
      bool selected = i == m_pOwner->GetCurSel();
      bool hot = i == m_iHot;
      // Selection wins over hover. For these two a colour of 0 selects a built-in one.
      DWORD bk = selected ? (info->dwSelectedBkColor != 0 ? info->dwSelectedBkColor : 0xFFBAE4FF)
                          : (hot ? (info->dwHotBkColor != 0 ? info->dwHotBkColor : 0xFFE9F5FF) : info->dwBkColor);
      if (bk != 0) painter.FillRect(row, bk);
      DWORD color = ResolveTextColor(info->dwTextColor);
      // Disabled comes first, then selected, then hot. A selected row with no selected text colour
      // takes the hot text colour under the mouse, though its background stays the selected one.
      if (!item->IsEnabled()) {
        color = info->dwDisabledTextColor != 0 ? info->dwDisabledTextColor : 0xFFA7A6AA;
      } else if (selected && info->dwSelectedTextColor != 0) {
        color = info->dwSelectedTextColor;
      } else if (hot && info->dwHotTextColor != 0) {
        color = info->dwHotTextColor;
      }
      UiRect text = row;
      text.Deflate(UiRect{Scale(info->rcTextPadding.left), Scale(info->rcTextPadding.top),
                          Scale(info->rcTextPadding.right), Scale(info->rcTextPadding.bottom)});
      DrawTextIn(painter, text, item->GetDisplayText(), color, info->nFont, info->uTextStyle, info->bShowHtml);
    }
    // Drawn last, so the row backgrounds do not cover it.
    painter.DrawBorder(m_rcItem, 1, 0xFF808080, 0);
  }

 private:
  CComboUI* m_pOwner;
  // An item index, not a row number; -1 for none.
  int m_iHot = -1;
  // How far the rows are shifted up, in scaled units like the row height.
  int m_iScroll = 0;
};

// Created with new and deleted by itself in OnFinalMessage, so other code closes it and does not
// delete it.
class CComboDropWnd : public CWindowWnd {
 public:
  explicit CComboDropWnd(CComboUI* owner) : m_pOwner(owner) {}
  LPCTSTR GetWindowClassName() const override { return u"ComboWnd"; }
  void Open() {
    CPaintManagerUI* ownerPm = m_pOwner->GetManager();
    HWND ownerWnd = ownerPm != nullptr ? ownerPm->GetPaintWindow() : nullptr;
    UiRect rc = m_pOwner->GetPos();
    UiPoint topLeft{rc.left, rc.bottom};
    uikit::ClientToScreen(ownerWnd, &topLeft);
    int itemHeight = m_pOwner->Scale(m_pOwner->GetListInfo()->nItemHeight);
    // An empty list still gets the height of one row. Three shown items of 20 give 62.
    int height = std::max(1, m_pOwner->GetShownCount()) * itemHeight + 2;
    UiSize box = m_pOwner->GetDropBoxSize();
    // The box height is only an upper limit, while a box width replaces the combo's width. A value
    // of 0 leaves either unset.
    if (box.cy > 0) height = std::min(height, m_pOwner->Scale(box.cy));
    int width = box.cx > 0 ? m_pOwner->Scale(box.cx) : rc.GetWidth();
    UiRect work = uikit::GetWorkArea();
    // With no room below, the popup moves above the combo. If the combo spans 700 to 720 on
    // screen, the popup is 100 high and the work area ends at 800, then 820 is too low, and 720 -
    // (100 + 20) = 600 makes it end at the combo's top.
    if (topLeft.y + height > work.bottom) topLeft.y -= height + rc.GetHeight();
    // The drop-down flag is among the parameters a native window is created with, so it is set
    // before Create.
    SetDropDownStyle();
    Create(ownerWnd, u"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, topLeft.x, topLeft.y, width, height);
  }
  void DetachOwner() {
    // Window and body each hold the owner pointer, so both have to be cleared.
    m_pOwner = nullptr;
    if (m_pBody != nullptr) m_pBody->Detach();
  }
  CComboUI* GetOwner() const { return m_pOwner; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      m_pm.Init(GetHWND());
      // The popup has its own paint manager, so scale and fonts are copied from the combo's. The
      // fonts keep their ids, because the list's font number is looked up in this manager when the
      // rows are drawn.
      m_pm.SetScale(m_pOwner != nullptr && m_pOwner->GetManager() != nullptr ? m_pOwner->GetManager()->GetScale()
                                                                             : 100);
      if (m_pOwner != nullptr && m_pOwner->GetManager() != nullptr) {
        const TFontInfo& f = m_pOwner->GetManager()->GetDefaultFontInfo();
        m_pm.SetDefaultFont(f.sFontName, f.iSize, f.bBold, f.bUnderline, f.bItalic);
        for (int id : m_pOwner->GetManager()->GetFontIds()) {
          const TFontInfo* fi = m_pOwner->GetManager()->GetFontInfo(id);
          m_pm.AddFont(id, fi->sFontName, fi->iSize, fi->bBold, fi->bUnderline, fi->bItalic);
        }
      }
      m_pBody = new CComboDropBody(m_pOwner);
      m_pm.AttachDialog(m_pBody);
      return 0;
    }
    // Losing the focus or pressing Escape closes the popup without touching the selection.
    if (uMsg == WM_KILLFOCUS) {
      Close(IDCANCEL);
      return 0;
    }
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
      Close(IDCANCEL);
      return 0;
    }
    LRESULT lRes = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  void OnFinalMessage(HWND) override {
    // Lets the combo open a new drop-down later. After DetachOwner there is no combo left to tell.
    if (m_pOwner != nullptr) m_pOwner->m_pDropWnd = nullptr;
    delete this;
  }

 private:
  CComboUI* m_pOwner;
  CComboDropBody* m_pBody = nullptr;
  CPaintManagerUI m_pm;
};

void CComboDropBody::Choose(int index) {
  if (m_pOwner == nullptr || index < 0) return;
  CControlUI* item = m_pOwner->GetItemAt(index);
  // Clicking a disabled item does nothing, and the drop-down stays open.
  if (item == nullptr || !item->IsEnabled()) return;
  // Copied before the close, so the selection below does not depend on m_pOwner still being set.
  CComboUI* owner = m_pOwner;
  HWND wnd = m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
  // The close is queued first, so whatever a receiver queues on "itemselect" arrives after the
  // drop-down has closed; "itemselect" itself comes while it is still open.
  if (CWindowWnd* w = WindowFromHandle(wnd)) w->Close(IDOK);
  owner->SelectItem(index, true);
}

// ---- CComboUI ----

CComboUI::CComboUI() {
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  // The right padding keeps the text clear of the default arrow, which reaches from 13 to 5 units
  // left of the edge.
  m_rcTextPadding = UiRect{4, 0, 16, 0};
}

CComboUI::~CComboUI() {
  if (m_pDropWnd != nullptr) {
    CComboDropWnd* drop = m_pDropWnd;
    // The popup can outlive the combo, as its close is queued. It is detached first, so that its
    // remaining messages and OnFinalMessage do not reach a destroyed combo.
    m_pDropWnd = nullptr;
    drop->DetachOwner();
    drop->Close(IDCANCEL);
  }
}

LPCTSTR CComboUI::GetClass() const { return u"ComboUI"; }

// Rows store their own index, so those from the first changed position on are renumbered after an
// insertion or removal. Children that are not list items are skipped.
void CComboUI::Reindex(int from) {
  for (int i = from < 0 ? 0 : from; i < GetCount(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) item->SetIndex(i);
  }
}

bool CComboUI::IsShownItem(const CControlUI* item) { return item != nullptr && item->IsOwnVisible(); }

int CComboUI::GetShownCount() const {
  int count = 0;
  for (int i = 0; i < GetCount(); ++i) {
    if (IsShownItem(GetItemAt(i))) ++count;
  }
  return count;
}

int CComboUI::ItemOfShownRow(int row) const {
  if (row < 0) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    // The row is counted down on shown items only. For A, hidden B and C, row 1 drops to 0 at A, B
    // is passed over, and C is returned as index 2.
    if (IsShownItem(GetItemAt(i)) && row-- == 0) return i;
  }
  return -1;
}

int CComboUI::ShownRowOf(int index) const {
  // The inverse of ItemOfShownRow; a hidden item has no row and gives -1.
  if (index < 0 || index >= GetCount() || !IsShownItem(GetItemAt(index))) return -1;
  int row = 0;
  for (int i = 0; i < index; ++i) {
    if (IsShownItem(GetItemAt(i))) ++row;
  }
  return row;
}

int CComboUI::NextShownItem(int from, int step) const {
  // The search leaves out `from` itself and does not wrap. From -1 a step of 1 starts at the first
  // item, while a step of -1 finds nothing. The step must not be 0.
  for (int i = from + step; i >= 0 && i < GetCount(); i += step) {
    if (IsShownItem(GetItemAt(i))) return i;
  }
  return -1;
}

bool CComboUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CComboUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  if (auto* item = dynamic_cast<IListItemUI*>(pControl)) item->SetOwner(this);
  // The selection follows its item, not its position: with item 2 selected, inserting at 1 or at 2
  // makes it 3.
  if (m_iCurSel >= iIndex) ++m_iCurSel;
  Reindex(iIndex);
  return true;
}

bool CComboUI::Remove(CControlUI* pControl) {
  int index = GetItemIndex(pControl);
  return index >= 0 && RemoveAt(index);
}

bool CComboUI::RemoveAt(int iIndex) {
  if (!CContainerUI::RemoveAt(iIndex)) return false;
  Reindex(iIndex);
  // With item 3 selected, removing item 1 makes the selection 2. Removing the selected item itself
  // leaves none selected and sends no "itemselect".
  if (iIndex < m_iCurSel) {
    --m_iCurSel;
  } else if (iIndex == m_iCurSel) {
    m_iCurSel = -1;
  }
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  // Cleared before the items go, so the index does not point at an item that is being removed.
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

bool CComboUI::SelectItem(int iIndex, bool bTriggerEvent) {
  // Choosing the selected item again counts as success but sends nothing.
  if (iIndex == m_iCurSel) return true;
  int old = m_iCurSel;
  if (m_iCurSel >= 0) {
    if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(m_iCurSel))) item->Select(false, false);
    // The old selection is given up before the new index is checked, so a negative index clears it
    // and returns false, and so does an index that yields no item.
    m_iCurSel = -1;
  }
  Invalidate();
  if (iIndex < 0) return false;
  CControlUI* control = GetItemAt(iIndex);
  if (control == nullptr) return false;
  m_iCurSel = iIndex;
  if (auto* item = dynamic_cast<IListItemUI*>(control)) item->Select(true, false);
  // Sent once the new selection is in place, so a receiver reads the new text from GetText. It
  // carries the new index and the old one, which is -1 if nothing was selected.
  if (bTriggerEvent) SendNotify(u"itemselect", static_cast<WPARAM>(m_iCurSel), old);
  return true;
}

CDuiString CComboUI::GetText() const {
  if (m_iCurSel >= 0) {
    if (CControlUI* item = GetItemAt(m_iCurSel)) return item->GetText();
  }
  return m_sText;
}

HWND CComboUI::GetDropHWND() const { return m_pDropWnd != nullptr ? m_pDropWnd->GetHWND() : nullptr; }

bool CComboUI::Activate() {
  // A non-null m_pDropWnd means a drop-down is open or still closing, so there is at most one for
  // a combo.
  if (!IsEnabled() || m_pDropWnd != nullptr) return false;
  if (m_pManager == nullptr || m_pManager->GetPaintWindow() == nullptr) return false;
  m_pDropWnd = new CComboDropWnd(this);
  CComboDropWnd* drop = m_pDropWnd;
  drop->Open();
  // If no window came into being, the pointer is cleared so that a later Activate can try again.
  if (!IsWindow(drop->GetHWND()) && m_pDropWnd == drop) m_pDropWnd = nullptr;
  return true;
}

void CComboUI::DoEvent(TEventUI& event) {
  // Events that rows pass to their owner.
  if (event.pSender != this && event.pSender != nullptr && event.Type != UIEVENT_TIMER) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED;
        Invalidate();
        Activate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_uButtonState &= ~UISTATE_PUSHED;
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      // The arrows step over hidden items, as the drop-down leaves them out.
      if (event.chKey == VK_UP || event.chKey == VK_DOWN) {
        const int next = NextShownItem(m_iCurSel, event.chKey == VK_UP ? -1 : 1);
        // At either end there is no next item and the selection stays. The keys change it without
        // opening the drop-down, and receivers are told as they are for a choice made there.
        if (next >= 0) SelectItem(next, true);
      } else if (event.chKey == VK_RETURN || event.chKey == VK_SPACE) {
        Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      break;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      break;
    case UIEVENT_SCROLLWHEEL:
      CControlUI::DoEvent(event);
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CComboUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  // The list settings get the first look at each name, already in lower case.
  if (m_ListInfo.SetAttribute(n, value)) {
    Invalidate();
  } else if (n == u"dropboxsize") {
    m_szDropBox = ParseSize(value);
  } else if (n == u"normalimage") {
    m_sNormalImage = value;
  } else if (n == u"hotimage") {
    m_sHotImage = value;
  } else if (n == u"pushedimage") {
    m_sPushedImage = value;
  } else if (n == u"focusedimage") {
    m_sFocusedImage = value;
  } else if (n == u"disabledimage") {
    m_sDisabledImage = value;
  } else if (n == u"arrowcolor") {
    m_dwArrowColor = ParseColor(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CComboUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  // The items live in the drop-down; the combo itself lays nothing out.
  CControlUI::SetPos(rc, bNeedInvalidate);
}

CControlUI* CComboUI::HitTest(UiPoint pt) {
  if (!IsVisible() || !m_bMouseEnabled || !m_rcItem.Contains(pt)) return nullptr;
  // The items have no place inside the combo, so a hit is the combo itself and never a child.
  return this;
}

// Goes past the container's painting, as the items are drawn by the drop-down.
void CComboUI::DoPaint(Painter& painter, const UiRect& rcPaint) { CControlUI::DoPaint(painter, rcPaint); }

void CComboUI::PaintStatusImage(Painter& painter) {
  const CDuiString* image = &m_sNormalImage;
  // Each state is tested together with its image, so a pushed combo without a pushed image can
  // still show its hot or focused one, and the normal image is the last resort.
  if (!IsEnabled() && !m_sDisabledImage.empty()) {
    image = &m_sDisabledImage;
  } else if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.empty()) {
    image = &m_sPushedImage;
  } else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty()) {
    image = &m_sHotImage;
  } else if (m_bFocused && !m_sFocusedImage.empty()) {
    image = &m_sFocusedImage;
  }
  if (!image->empty() && DrawImage(painter, *image)) return;
  // No image: a small arrow on the right.
  int cx = m_rcItem.right - Scale(9);
  int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
  // The arrow is built from rows one pixel high, each a pixel shorter on both sides than the one
  // above. Where Scale(4) is 4, the widths are 8, 6, 4 and 2, which makes it point down.
  for (int k = 0; k < Scale(4); ++k) {
    painter.FillRect(UiRect{cx - Scale(4) + k, cy - Scale(2) + k, cx + Scale(4) - k, cy - Scale(2) + k + 1},
                     m_dwArrowColor);
  }
}

void CComboUI::PaintText(Painter& painter) {
  CDuiString text;
  if (m_iCurSel >= 0) {
    if (CControlUI* item = GetItemAt(m_iCurSel)) text = item->GetDisplayText();
  } else {
    // With nothing selected, the combo's own text is shown and can serve as a prompt.
    text = GetDisplayText();
  }
  if (text.empty()) return;
  UiRect rc = m_rcItem;
  rc.Deflate(UiRect{Scale(m_rcTextPadding.left), Scale(m_rcTextPadding.top), Scale(m_rcTextPadding.right),
                    Scale(m_rcTextPadding.bottom)});
  // The combo's own text colour comes before the list's, and a font number below 0 likewise means
  // the list's font.
  DWORD color = IsEnabled() ? ResolveTextColor(m_dwTextColor != 0 ? m_dwTextColor : m_ListInfo.dwTextColor)
                            : (m_pManager != nullptr ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  DrawTextIn(painter, rc, text, color, m_iFont >= 0 ? m_iFont : m_ListInfo.nFont, m_uTextStyle, m_ListInfo.bShowHtml);
}

}  // namespace uikit
