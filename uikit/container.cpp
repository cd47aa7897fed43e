/*
 * Owns child controls for the UI tree and turns one rectangle into positions, painting and events
 * for them. SetPos() is the centre: it stores the rectangle, derives the content area from inset
 * and scroll bar, and places the children; DoPaint(), HitTest() and EnsureVisible() then work from
 * those stored positions. The layouts replace SetPos() with their own placement and share the
 * child list, float placement and scroll state. Changes to children or spacing ask for a new
 * layout through NeedUpdate(), while scrolling lays out at once. Insets, paddings and minimum and
 * maximum sizes are stored unscaled and go through Scale() before they meet pixel rectangles.
 */
#include "uikit/container.h"

#include <algorithm>

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children leave with their container; nothing may point at them afterwards.
  auto items = std::move(m_items);
  // A moved-from vector has an unspecified content, so clear() makes sure the list is empty before
  // child destructors run.
  m_items.clear();
  for (CControlUI* item : items) {
    if (m_bAutoDestroy) {
      // Here children are deleted directly, without the delayed cleanup that ReleaseChild() may
      // use.
      delete item;
    } else if (m_pManager != nullptr) {
      m_pManager->DetachSubtree(item);
    }
  }
}

LPCTSTR CContainerUI::GetClass() const { return u"ContainerUI"; }

// An index outside the list gives null, which RemoveAt() and SetFloatPos() rely on as their range
// check.
CControlUI* CContainerUI::GetItemAt(int iIndex) const {
  if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(iIndex)];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i] == pControl) return static_cast<int>(i);
  }
  return -1;
}

// Moves an existing child. `iIndex` is its final position, counted after it has been taken out:
// moving the first of A, B, C to index 2 gives B, C, A. Ownership and parent stay as they are.
bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex) {
  int current = GetItemIndex(pControl);
  if (current < 0 || iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return false;
  m_items.erase(m_items.begin() + current);
  m_items.insert(m_items.begin() + iIndex, pControl);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

bool CContainerUI::Add(CControlUI* pControl) { return AddAt(pControl, static_cast<int>(m_items.size())); }

// Inserts before the child now at `iIndex`; an index equal to the count appends. On false the
// control has not been taken into the list, so it still belongs to the caller.
bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
  if (pControl == nullptr || pControl == this) return false;
  if (iIndex < 0 || iIndex > static_cast<int>(m_items.size())) return false;
  m_items.insert(m_items.begin() + iIndex, pControl);
  if (m_pManager != nullptr) {
    m_pManager->InitControls(pControl, this);
  } else {
    // Without a manager the child still needs its parent link; the manager follows when
    // SetManager() later walks down the tree.
    pControl->SetManager(nullptr, this, false);
  }
  // A child added to a hidden container must take over that state, since SetInternVisible()
  // otherwise reaches children only when the container's own visibility changes.
  if (!IsVisible()) pControl->SetInternVisible(false);
  NeedUpdate();
  return true;
}

// Expects a control already taken out of m_items. It is detached from the manager first, so that
// the manager is done with the subtree before any deletion. Without auto-destroy it stops there
// and the caller owns the control; with a manager and delayed destroy the deletion is queued, so a
// control may be removed while its own event is being handled.
void CContainerUI::ReleaseChild(CControlUI* pControl) {
  if (m_pManager != nullptr) m_pManager->DetachSubtree(pControl);
  if (!m_bAutoDestroy) return;
  if (m_pManager != nullptr && m_bDelayedDestroy) {
    m_pManager->AddDelayedCleanup(pControl);
  } else {
    delete pControl;
  }
}

bool CContainerUI::Remove(CControlUI* pControl) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  // The qualified call bypasses an overridden RemoveAt(), so a derived class that keeps its own
  // index has to update it in Remove() as well.
  return CContainerUI::RemoveAt(index);
}

bool CContainerUI::RemoveAt(int iIndex) {
  CControlUI* control = GetItemAt(iIndex);
  if (control == nullptr) return false;
  // Erased before the release, because the control may be deleted in ReleaseChild() and must not
  // be reachable through the list by then.
  m_items.erase(m_items.begin() + iIndex);
  NeedUpdate();
  ReleaseChild(control);
  return true;
}

void CContainerUI::RemoveAll() {
  // The list is emptied before the first release, so code that runs during a release sees a
  // container without children. The scroll position goes back to the top as well.
  auto items = std::move(m_items);
  m_items.clear();
  m_szScrollPos = UiSize{};
  for (CControlUI* item : items) ReleaseChild(item);
  NeedUpdate();
}

void CContainerUI::SetInset(const UiRect& inset) {
  m_rcInset = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}

void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  // Children receive what IsVisible() reports after the base call, not the `visible` argument.
  // Their own visible setting is left alone, so a child hidden by the program stays hidden when
  // the container is shown again.
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  CControlUI::SetManager(pManager, pParent, bInit);
  // The children get this container as parent whatever `pParent` is; nested containers repeat the
  // step for their own children.
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->SetManager(pManager, this, bInit);
}

void CContainerUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"inset") {
    SetInset(ParseRect(value));
  } else if (n == u"childpadding") {
    SetChildPadding(ParseInt(value));
  } else if (n == u"mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else if (n == u"vscrollbar") {
    EnableScrollBar(ParseBool(value), false);
  } else if (n == u"hscrollbar") {
    // Horizontal scrolling is not offered; the attribute is accepted and ignored.
  } else if (n == u"scrollbarwidth") {
    m_nScrollBarWidth = ParseInt(value);
  } else if (n == u"scrollthumbcolor") {
    m_dwScrollThumbColor = ParseColor(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// Depends on m_bScrollBarShown, so a layout that changes the flag must call this again. An inset
// larger than the rectangle gives an empty area, not a negative one: width 10 with 8 on both sides
// yields left 8 and right 2, and right is raised to 8.
UiRect CContainerUI::ContentRect() const {
  UiRect rc = m_rcItem;
  UiRect inset{Scale(m_rcInset.left), Scale(m_rcInset.top), Scale(m_rcInset.right), Scale(m_rcInset.bottom)};
  rc.Deflate(inset);
  if (m_bScrollBarShown) rc.right -= Scale(m_nScrollBarWidth);
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

// A float is placed relative to the whole item rectangle, ignoring inset and scroll position, and
// takes the size it estimates for itself. It therefore stays in place while the other children
// scroll.
void CContainerUI::SetFloatPos(int iIndex) {
  CControlUI* control = GetItemAt(iIndex);
  if (control == nullptr) return;
  UiSize xy = control->GetFixedXY();
  UiSize sz = control->EstimateSize(UiSize{m_rcItem.GetWidth(), m_rcItem.GetHeight()});
  int left = m_rcItem.left + Scale(xy.cx);
  int top = m_rcItem.top + Scale(xy.cy);
  control->SetPos(UiRect{left, top, left + sz.cx, top + sz.cy}, false);
}

// The children share the content area and may overlap. A fixed size smaller than the area left by
// the padding is kept at the top left; a larger one is cut to the area, and 0 fills it.
void CContainerUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  m_bScrollBarShown = false;
  UiRect content = ContentRect();
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(static_cast<int>(i));
      continue;
    }
    UiRect r = content;
    const UiRect& pad = item->GetPadding();
    r.left += Scale(pad.left);
    r.top += Scale(pad.top);
    r.right -= Scale(pad.right);
    r.bottom -= Scale(pad.bottom);
    UiSize sz = item->EstimateSize(UiSize{r.GetWidth(), r.GetHeight()});
    if (sz.cx > 0 && r.left + sz.cx < r.right) r.right = r.left + sz.cx;
    if (sz.cy > 0 && r.top + sz.cy < r.bottom) r.bottom = r.top + sz.cy;
    item->SetPos(r, false);
  }
}

// Paints from back to front: own background, image and text, then the children in list order, then
// scroll bar and border, which thus stay on top of the children.
void CContainerUI::DoPaint(Painter& painter, const UiRect& rcPaint) {
  if (!rcPaint.Intersects(m_rcItem)) return;
  PaintBkColor(painter);
  PaintBkImage(painter);
  PaintStatusImage(painter);
  PaintText(painter);
  if (!m_items.empty()) {
    UiRect content = ContentRect().Intersect(rcPaint);
    UiRect whole = m_rcItem.Intersect(rcPaint);
    for (CControlUI* item : m_items) {
      if (!item->IsVisible()) continue;
      // Floats may reach into the inset, so they are clipped to the whole item rectangle; other
      // children stop at the content area, which hides rows scrolled partly out of view.
      const UiRect& clip = item->IsFloat() ? whole : content;
      if (!clip.Intersects(item->GetPos())) continue;
      painter.PushClip(clip);
      item->DoPaint(painter, clip);
      painter.PopClip();
    }
  }
  PaintScrollBar(painter);
  PaintBorder(painter);
}

CControlUI* CContainerUI::HitTest(UiPoint pt) {
  if (!IsVisible() || !m_rcItem.Contains(pt)) return nullptr;
  // Tested before the children, so that a float lying over the scroll bar does not take its
  // clicks.
  if (m_bScrollBarShown && ScrollBarRect().Contains(pt)) return this;
  if (m_bMouseChildEnabled) {
    UiRect content = ContentRect();
    // Goes backwards because later children are painted over earlier ones; the topmost one under
    // the point wins.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      CControlUI* item = *it;
      if (!item->IsVisible()) continue;
      if (!item->IsFloat() && !content.Contains(pt)) continue;
      if (CControlUI* hit = item->HitTest(pt)) return hit;
    }
  }
  // With the mouse disabled the container lets the point through, yet its children were still
  // asked above.
  return m_bMouseEnabled ? this : nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (m_bScrollBarShown) {
    UiRect bar = ScrollBarRect();
    if (event.Type == UIEVENT_BUTTONDOWN && bar.Contains(event.ptMouse)) {
      m_bScrollDragging = true;
      int view = bar.GetHeight();
      // The total is the content height seen by the bar, view plus range. With view 100, range 300
      // and position 150, the total is 400, the thumb starts 37 below the top of the bar and is 25
      // high.
      int total = view + m_szScrollRange.cy;
      int thumbTop = bar.top + (total > 0 ? m_szScrollPos.cy * view / total : 0);
      int thumbHeight = total > 0 ? std::max(Scale(16), view * view / total) : view;
      if (event.ptMouse.y >= thumbTop && event.ptMouse.y < thumbTop + thumbHeight) {
        // Keeps the point where the thumb was grabbed under the pointer. A press beside the thumb
        // uses half its height instead, which centres the thumb on the pointer.
        m_iScrollDragOffset = event.ptMouse.y - thumbTop;
      } else {
        m_iScrollDragOffset = thumbHeight / 2;
      }
      event.Type = UIEVENT_MOUSEMOVE;  // jump the thumb to the pointer at once
    }
    if (event.Type == UIEVENT_MOUSEMOVE && m_bScrollDragging) {
      int view = bar.GetHeight();
      int total = view + m_szScrollRange.cy;
      int thumbTop = event.ptMouse.y - m_iScrollDragOffset - bar.top;
      // Inverse of the thumb position: a thumb top of 50 in a view of 100 with total 400 gives
      // position 200. Pointers beyond the ends need no check here, since SetScrollPos() clamps.
      SetScrollPos(UiSize{m_szScrollPos.cx, view > 0 ? thumbTop * total / view : 0});
      return;
    }
    if (event.Type == UIEVENT_BUTTONUP && m_bScrollDragging) {
      m_bScrollDragging = false;
      return;
    }
  }
  // The wheel event is consumed only when there is something to scroll; otherwise it goes on to
  // the base class.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScrollEnabled && m_szScrollRange.cy > 0) {
    if (event.wParam == SB_LINEUP) {
      LineUp();
    } else if (event.wParam == SB_LINEDOWN) {
      LineDown();
    }
    return;
  }
  CControlUI::DoEvent(event);
}

// With a manager its lookup is used. Without one the search is depth first: a child is compared
// before its own descendants, and the first match is returned.
CControlUI* CContainerUI::FindSubControl(const CDuiString& name) const {
  if (m_pManager != nullptr) return m_pManager->FindSubControlByName(const_cast<CContainerUI*>(this), name);
  for (CControlUI* item : m_items) {
    if (item->GetName() == name) return item;
    if (auto* c = dynamic_cast<CContainerUI*>(item)) {
      if (CControlUI* found = c->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

// The horizontal flag is ignored. Switching the bar off also returns to the top, so no offset is
// left that the user could not scroll away.
void CContainerUI::EnableScrollBar(bool bEnableVertical, bool) {
  m_bVScrollEnabled = bEnableVertical;
  if (!bEnableVertical) m_szScrollPos = UiSize{};
  NeedUpdate();
}

// Only the vertical part counts; `cx` is ignored. The value is clamped to the range of the last
// layout, so the line, page and end functions can pass targets beyond the ends. An unchanged
// position returns early and saves the layout.
void CContainerUI::SetScrollPos(UiSize szPos) {
  int cy = std::clamp(szPos.cy, 0, std::max(0, m_szScrollRange.cy));
  if (cy == m_szScrollPos.cy) return;
  m_szScrollPos.cy = cy;
  // Lay the children out again at once, so positions read after the call are current.
  SetPos(m_rcItem, false);
  Invalidate();
}

void CContainerUI::LineUp() { SetScrollPos(UiSize{0, m_szScrollPos.cy - Scale(30)}); }
void CContainerUI::LineDown() { SetScrollPos(UiSize{0, m_szScrollPos.cy + Scale(30)}); }
void CContainerUI::PageUp() { SetScrollPos(UiSize{0, m_szScrollPos.cy - ContentRect().GetHeight()}); }
void CContainerUI::PageDown() { SetScrollPos(UiSize{0, m_szScrollPos.cy + ContentRect().GetHeight()}); }
void CContainerUI::HomeUp() { SetScrollPos(UiSize{0, 0}); }
void CContainerUI::EndDown() { SetScrollPos(UiSize{0, m_szScrollRange.cy}); }

// Scrolls by the smallest distance that brings the near edge into view: with content from 0 to 100
// and a child from 110 to 130, the position grows by 30. The top edge is tested first, so a child
// that starts above the view is aligned at its top.
void CContainerUI::EnsureVisible(CControlUI* pControl) {
  if (pControl == nullptr || !m_bVScrollEnabled) return;
  // Rows added since the last layout have no place yet.
  if (m_pManager != nullptr && m_pManager->IsUpdateNeeded()) m_pManager->UpdateLayout();
  UiRect content = ContentRect();
  const UiRect& r = pControl->GetPos();
  if (r.top < content.top) {
    SetScrollPos(UiSize{0, m_szScrollPos.cy - (content.top - r.top)});
  } else if (r.bottom > content.bottom) {
    SetScrollPos(UiSize{0, m_szScrollPos.cy + (r.bottom - content.bottom)});
  }
}

// Called during layout, before children are placed. When the content shrinks, the old position may
// exceed the new range and is pulled back, so the view does not end below the last child.
void CContainerUI::UpdateScrollRange(int contentHeight, int viewHeight) {
  m_szScrollRange.cy = std::max(0, contentHeight - viewHeight);
  if (m_szScrollPos.cy > m_szScrollRange.cy) m_szScrollPos.cy = m_szScrollRange.cy;
  if (m_szScrollPos.cy < 0) m_szScrollPos.cy = 0;
}

// Leaves out the test of m_bScrollBarShown, so callers check the flag themselves. The bar lies in
// the strip that ContentRect() cuts off at the right.
UiRect CContainerUI::ScrollBarRect() const {
  UiRect rc = m_rcItem;
  rc.Deflate(UiRect{Scale(m_rcInset.left), Scale(m_rcInset.top), Scale(m_rcInset.right), Scale(m_rcInset.bottom)});
  rc.left = rc.right - Scale(m_nScrollBarWidth);
  return rc;
}

void CContainerUI::PaintScrollBar(Painter& painter) {
  if (!m_bScrollBarShown) return;
  UiRect bar = ScrollBarRect();
  int view = bar.GetHeight();
  int total = view + m_szScrollRange.cy;
  if (total <= 0) return;
  int thumbHeight = std::max(Scale(16), view * view / total);
  int top = bar.top + m_szScrollPos.cy * view / total;
  // The minimum thumb height can push the thumb past the end: view 100, total 1000 and position
  // 900 give top 90 and height 16, so top is moved back to 84.
  if (top + thumbHeight > bar.bottom) top = bar.bottom - thumbHeight;
  painter.FillRect(UiRect{bar.left + 1, top, bar.right - 1, top + thumbHeight}, m_dwScrollThumbColor);
}

// ---- vertical layout ----

LPCTSTR CVerticalLayoutUI::GetClass() const { return u"VerticalLayoutUI"; }

void CVerticalLayoutUI::SetAutoHeight(bool on) {
  m_bAutoHeight = on;
  NeedParentUpdate();
}

void CVerticalLayoutUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (EqualsNoCase(name, u"autoheight")) {
    SetAutoHeight(ParseBool(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// Computes a height only with auto-height on and no height from the base class. The children's own
// visibility is used, so the result does not depend on whether this layout is hidden at the
// moment. With no child to count, the height is the top and bottom inset.
UiSize CVerticalLayoutUI::EstimateSize(UiSize szAvailable) {
  UiSize sz = CContainerUI::EstimateSize(szAvailable);
  if (!m_bAutoHeight || sz.cy > 0) return sz;
  int height = Scale(m_rcInset.top) + Scale(m_rcInset.bottom);
  int count = 0;
  for (CControlUI* item : m_items) {
    if (!item->IsOwnVisible() || item->IsFloat()) continue;
    height += item->EstimateSize(szAvailable).cy + Scale(item->GetPadding().top) + Scale(item->GetPadding().bottom);
    ++count;
  }
  if (count > 1) height += (count - 1) * Scale(m_iChildPadding);
  sz.cy = height;
  return sz;
}

namespace {

// Keeps the measured size of a child between the two passes of SetPos(), so hidden and floating
// children are sorted out once and sizes are estimated once. A `cross` of 0 means the child fills
// the other axis.
struct Slot {
  CControlUI* control;
  int size;  // along the layout axis, 0 = adjustable
  int cross;
};

}  // namespace

// Works in two passes. The first adds up fixed heights, paddings and gaps and counts the
// adjustable children; the second shares the remaining height among those and stacks the children
// from the top.
void CVerticalLayoutUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  m_bScrollBarShown = false;
  UiRect content = ContentRect();
  // Measure.
  int fixedTotal = 0;
  int adjustable = 0;
  int count = 0;
  std::vector<Slot> slots;
  slots.reserve(m_items.size());
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(static_cast<int>(i));
      continue;
    }
    UiSize sz = item->EstimateSize(UiSize{content.GetWidth(), content.GetHeight()});
    int h = sz.cy;
    if (h == 0) {
      ++adjustable;
      fixedTotal += Scale(item->GetMinHeight());
    } else {
      // std::clamp needs a lower bound not above the upper one; the inner std::max ensures this
      // when the minimum exceeds the maximum, and the minimum then wins.
      h = std::clamp(h, Scale(item->GetMinHeight()),
                     std::max(Scale(item->GetMinHeight()), Scale(item->GetMaxHeight())));
      fixedTotal += h;
    }
    fixedTotal += Scale(item->GetPadding().top) + Scale(item->GetPadding().bottom);
    slots.push_back(Slot{item, h, sz.cx});
    ++count;
  }
  if (count > 1) fixedTotal += (count - 1) * Scale(m_iChildPadding);
  int available = content.GetHeight();
  int expand = 0;
  if (adjustable > 0) expand = std::max(0, available - fixedTotal) / adjustable;
  // A scrollable list shows the bar when its content is taller than the view.
  int contentHeight = fixedTotal + expand * adjustable;
  if (m_bVScrollEnabled) {
    // True only when the fixed part alone is too tall, since the shared-out height never exceeds
    // what is left. The content area is then taken again because the bar narrows it; its height,
    // and so `available`, stays the same.
    if (contentHeight > available) {
      m_bScrollBarShown = true;
      content = ContentRect();
    }
    UpdateScrollRange(contentHeight, available);
  } else {
    m_szScrollRange = UiSize{};
    m_szScrollPos = UiSize{};
  }
  // Place.
  int y = content.top - m_szScrollPos.cy;
  // Integer division loses pixels, and the last adjustable child gets them: 100 shared by three
  // gives 33, 33 and 34.
  int remainder = adjustable > 0 ? std::max(0, available - fixedTotal) - expand * adjustable : 0;
  int adjustSeen = 0;
  for (auto& slot : slots) {
    CControlUI* item = slot.control;
    const UiRect& pad = item->GetPadding();
    int h = slot.size;
    if (h == 0) {
      h = expand;
      ++adjustSeen;
      if (adjustSeen == adjustable) h += remainder;
      h = std::clamp(h, Scale(item->GetMinHeight()),
                     std::max(Scale(item->GetMinHeight()), Scale(item->GetMaxHeight())));
    }
    y += Scale(pad.top);
    int left = content.left + Scale(pad.left);
    int right = content.right - Scale(pad.right);
    int w = slot.cross;
    if (w > 0) {
      w = std::clamp(w, Scale(item->GetMinWidth()), std::max(Scale(item->GetMinWidth()), Scale(item->GetMaxWidth())));
      // A narrower child keeps its width at the left and a wider one is cut at the content edge.
      // When the paddings leave a negative width, the child's own width is used instead.
      if (left + w < right || right < left) right = left + w;
    }
    item->SetPos(UiRect{left, y, right, y + h}, false);
    y += h + Scale(pad.bottom) + Scale(m_iChildPadding);
  }
}

// ---- horizontal layout ----

LPCTSTR CHorizontalLayoutUI::GetClass() const { return u"HorizontalLayoutUI"; }

// Same two passes as the vertical layout with the axes swapped, but without scrolling: the range
// is cleared, and children that do not fit run on past the right edge, where painting clips them.
void CHorizontalLayoutUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  m_bScrollBarShown = false;
  m_szScrollRange = UiSize{};
  UiRect content = ContentRect();
  int fixedTotal = 0;
  int adjustable = 0;
  int count = 0;
  std::vector<Slot> slots;
  slots.reserve(m_items.size());
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(static_cast<int>(i));
      continue;
    }
    UiSize sz = item->EstimateSize(UiSize{content.GetWidth(), content.GetHeight()});
    int w = sz.cx;
    if (w == 0) {
      ++adjustable;
      fixedTotal += Scale(item->GetMinWidth());
    } else {
      w = std::clamp(w, Scale(item->GetMinWidth()), std::max(Scale(item->GetMinWidth()), Scale(item->GetMaxWidth())));
      fixedTotal += w;
    }
    fixedTotal += Scale(item->GetPadding().left) + Scale(item->GetPadding().right);
    slots.push_back(Slot{item, w, sz.cy});
    ++count;
  }
  if (count > 1) fixedTotal += (count - 1) * Scale(m_iChildPadding);
  int available = content.GetWidth();
  int expand = adjustable > 0 ? std::max(0, available - fixedTotal) / adjustable : 0;
  int remainder = adjustable > 0 ? std::max(0, available - fixedTotal) - expand * adjustable : 0;
  int adjustSeen = 0;
  int x = content.left;
  for (auto& slot : slots) {
    CControlUI* item = slot.control;
    const UiRect& pad = item->GetPadding();
    int w = slot.size;
    if (w == 0) {
      w = expand;
      ++adjustSeen;
      // The last adjustable child takes the pixels lost in the division, so the row ends flush
      // with the content area.
      if (adjustSeen == adjustable) w += remainder;
      w = std::clamp(w, Scale(item->GetMinWidth()), std::max(Scale(item->GetMinWidth()), Scale(item->GetMaxWidth())));
    }
    x += Scale(pad.left);
    int top = content.top + Scale(pad.top);
    int bottom = content.bottom - Scale(pad.bottom);
    int h = slot.cross;
    if (h > 0) {
      h = std::clamp(h, Scale(item->GetMinHeight()),
                     std::max(Scale(item->GetMinHeight()), Scale(item->GetMaxHeight())));
      if (top + h < bottom || bottom < top) bottom = top + h;
    }
    item->SetPos(UiRect{x, top, x + w, bottom}, false);
    x += w + Scale(pad.right) + Scale(m_iChildPadding);
  }
}

// ---- tab layout ----

LPCTSTR CTabLayoutUI::GetClass() const { return u"TabLayoutUI"; }

bool CTabLayoutUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

// Keeps m_iCurSel on the same child: with 1 selected, an insertion at 0 makes it 2. While nothing
// is selected, the child arriving at index m_iInitSel becomes the current one; the others are
// hidden as they are added.
bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  if (m_iCurSel >= 0 && iIndex <= m_iCurSel) ++m_iCurSel;
  if (m_iCurSel < 0 && iIndex == m_iInitSel) {
    m_iCurSel = iIndex;
  } else {
    pControl->SetVisible(false);
  }
  return true;
}

// The index is looked up before the removal, as the control may be gone afterwards. Removing an
// earlier child shifts the selection down by one. Removing the selected one shows its successor,
// or the new last child: taking index 2 of three selects 1.
bool CTabLayoutUI::Remove(CControlUI* pControl) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  bool wasSelected = index == m_iCurSel;
  CContainerUI::RemoveAt(index);
  if (index < m_iCurSel) {
    --m_iCurSel;
  } else if (wasSelected) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1));
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  // Back to no selection, so the next child added at m_iInitSel is shown again.
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex) {
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  m_iCurSel = iIndex;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
  NeedParentUpdate();
  NeedUpdate();
  return true;
}

// A control that is not a child has index -1, which the overload rejects with false.
bool CTabLayoutUI::SelectItem(CControlUI* pControl) { return SelectItem(GetItemIndex(pControl)); }

void CTabLayoutUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (EqualsNoCase(name, u"selectedid")) {
    m_iInitSel = ParseInt(value);
    // The attribute may come before the children exist. The index is remembered in m_iInitSel and
    // the selection stays at -1, so with a value of 2 the first two children added are hidden and
    // the third is shown.
    if (!SelectItem(m_iInitSel)) m_iCurSel = -1;
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// The visible page fills the content area less its padding; its own fixed size is not consulted,
// unlike in CContainerUI::SetPos().
void CTabLayoutUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  UiRect content = ContentRect();
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(GetItemIndex(item));
      continue;
    }
    UiRect r = content;
    const UiRect& pad = item->GetPadding();
    r.Deflate(UiRect{Scale(pad.left), Scale(pad.top), Scale(pad.right), Scale(pad.bottom)});
    item->SetPos(r, false);
  }
}

}  // namespace uikit
