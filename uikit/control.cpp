/*
 * Implements what controls have in common: storing state, reading layout attributes, passing on
 * events and painting. Most setters store a value and then ask for a repaint through Invalidate,
 * or for a new layout through NeedParentUpdate. Both requests end at the paint manager, so before
 * SetManager has linked the control they change nothing but the update flag. SetAttribute turns a
 * name and a value string into calls of these setters, so layouts and code mostly take the same
 * path. DoPaint draws the background, images, text and border from the stored state as virtual
 * steps.
 */
#include "uikit/control.h"

#include "platform/clock.h"
#include "uikit/image.h"
#include "uikit/paintmanager.h"
#include "uikit/render.h"
#include "uikit/resources.h"
#include "uikit/strutil.h"

namespace uikit {

CControlUI::CControlUI() = default;

// The derived part is already gone when this runs, so a virtual call the manager makes on the
// control reaches the CControlUI version.
CControlUI::~CControlUI() {
  if (m_pManager != nullptr) m_pManager->OnControlDestroyed(this);
}

LPCTSTR CControlUI::GetClass() const { return u"ControlUI"; }

void CControlUI::SetName(const CDuiString& name) {
  // The manager hears of real changes only; a control named before it joins a window raises no
  // NameChanged here.
  if (m_sName == name) return;
  m_sName = name;
  if (m_pManager != nullptr) m_pManager->NameChanged();
}

CDuiString CControlUI::GetText() const { return m_sText; }

void CControlUI::SetText(const CDuiString& text) {
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

// GetText is virtual, so a class that supplies its text in another way still gets it resolved
// here.
CDuiString CControlUI::GetDisplayText() const { return ResolveText(GetText()); }

CDuiString CControlUI::ResolveText(const CDuiString& text) const {
  // An empty text is returned as it is and is never looked up as an id.
  if (m_bResourceText && !text.empty()) return CResourceManager::GetInstance()->GetText(text);
  return text;
}

void CControlUI::SetResourceText(bool on) {
  m_bResourceText = on;
  Invalidate();
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // Taken before the flag changes, to compare effective visibility. With m_bInternVisible false,
  // IsVisible() is false before and after, so no layout is requested although m_bVisible changed.
  bool was = IsVisible();
  m_bVisible = visible;
  if (!visible && m_bFocused && m_pManager != nullptr) m_pManager->SetFocus(nullptr);
  if (IsVisible() != was) NeedParentUpdate();
}

// Unlike SetVisible, this asks for no layout or repaint; a caller that needs one must request it.
void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_bFocused && m_pManager != nullptr) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const {
  // A kept control answers from its own flag alone. The walk below reads the raw m_bEnabled of
  // each ancestor, so keeping a parent enabled does not shield its children: under a disabled
  // grandparent the kept parent is enabled and its ordinary child is not.
  if (m_bKeptEnabled) return m_bEnabled;
  for (const CControlUI* c = this; c != nullptr; c = c->m_pParent) {
    if (!c->m_bEnabled) return false;
  }
  return true;
}

void CControlUI::SetKeptEnabled(bool kept) {
  if (m_bKeptEnabled == kept) return;
  // Must be stored before the focus test below, because IsEnabled() depends on it.
  m_bKeptEnabled = kept;
  // Released inside a disabled parent, the control is disabled now and gives up the focus.
  if (!kept && m_pManager != nullptr && m_pManager->GetFocus() == this && !IsEnabled()) m_pManager->SetFocus(nullptr);
  Invalidate();
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  if (m_pManager != nullptr) {
    // The focus may sit on a descendant. Asking the focused control itself covers that, since its
    // IsEnabled() walks up through this control; a kept descendant still answers true and keeps
    // the focus. m_bEnabled must already hold the new value.
    CControlUI* focus = m_pManager->GetFocus();
    if (!enabled && focus != nullptr && !focus->IsEnabled()) m_pManager->SetFocus(nullptr);
  }
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager != nullptr) m_pManager->SetFocus(this);
}

void CControlUI::SetFocusedState(bool focused) {
  m_bFocused = focused;
  // The border colour depends on the focus, see PaintBorder.
  Invalidate();
}

void CControlUI::SetFloat(bool f) {
  if (m_bFloat == f) return;
  m_bFloat = f;
  NeedParentUpdate();
}

void CControlUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  // An inverted rectangle collapses to zero size at its left or top edge: left 10 and right 4
  // become left 10 and right 10.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (bNeedInvalidate && !(rc == m_rcItem)) {
    UiRect old = m_rcItem;
    m_rcItem = rc;
    // Both the area left behind and the new one need repainting, hence the union of the two
    // rectangles.
    if (m_pManager != nullptr) m_pManager->Invalidate(old.Union(rc));
  } else {
    m_rcItem = rc;
  }
  // Receiving a rectangle counts as being laid out, so the request made by NeedUpdate ends here,
  // even when the rectangle is unchanged.
  m_bUpdateNeeded = false;
}

void CControlUI::SetPadding(const UiRect& padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(UiSize xy) {
  m_cXY = xy;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  // A negative size is ignored and the previous one stays. Zero is accepted and makes EstimateSize
  // report 0, which leaves the size to the layout. The minimum and maximum setters refuse negative
  // values in the same way.
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

// Reports the fixed size only. The available size and the minimum and maximum are not applied
// here.
UiSize CControlUI::EstimateSize(UiSize) { return UiSize{Scale(m_cxyFixed.cx), Scale(m_cxyFixed.cy)}; }

int CControlUI::Scale(int value) const { return m_pManager != nullptr ? m_pManager->ScaleValue(value) : value; }

// A look setter asks for a repaint but no layout, because EstimateSize here does not depend on the
// look. In PaintBkColor, 0 means no background.
void CControlUI::SetBkColor(DWORD color) {
  m_dwBackColor = color;
  Invalidate();
}
void CControlUI::SetBkColor2(DWORD color) {
  m_dwBackColor2 = color;
  Invalidate();
}
void CControlUI::SetBkColor3(DWORD color) {
  m_dwBackColor3 = color;
  Invalidate();
}
void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  Invalidate();
}
void CControlUI::SetFocusBorderColor(DWORD color) {
  m_dwFocusBorderColor = color;
  Invalidate();
}
void CControlUI::SetBorderSize(int size) {
  m_nBorderSize = size;
  Invalidate();
}
void CControlUI::SetBorderRound(int round) {
  m_nBorderRound = round;
  Invalidate();
}
void CControlUI::SetBkImage(const CDuiString& image) {
  if (m_sBkImage == image) return;
  m_sBkImage = image;
  Invalidate();
}
void CControlUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}
void CControlUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}
void CControlUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}
void CControlUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}
void CControlUI::SetTextPadding(const UiRect& padding) {
  m_rcTextPadding = padding;
  Invalidate();
}
void CControlUI::SetShowHtml(bool show) {
  m_bShowHtml = show;
  Invalidate();
}

namespace {

// Applies "left", "center", "right", "top", "vcenter", "bottom" words to a DT_* style.
UINT ApplyAlignWords(UINT style, const CDuiString& value, bool vertical) {
  // Each pass skips separators, cuts out one word and goes on from its end. For "right | top" the
  // words are "right" and "top"; trailing separators give an empty word, which matches nothing.
  // Unknown words leave the style as it was.
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == u' ' || value[i] == u',' || value[i] == u'|')) ++i;
    size_t j = i;
    while (j < value.size() && value[j] != u' ' && value[j] != u',' && value[j] != u'|') ++j;
    CDuiString word = ToLowerAscii(std::u16string_view(value).substr(i, j - i));
    i = j;
    if (word == u"left") {
      // Left has no bit of its own: it is the state with neither DT_CENTER nor DT_RIGHT. Top works
      // the same way for the vertical bits.
      style &= ~(DT_CENTER | DT_RIGHT);
    } else if (word == u"right") {
      // The competing bit is cleared first, so a later word replaces an earlier one on the same
      // axis.
      style = (style & ~DT_CENTER) | DT_RIGHT;
    } else if (word == u"center" && !vertical) {
      style = (style & ~DT_RIGHT) | DT_CENTER;
    } else if (word == u"top") {
      style &= ~(DT_VCENTER | DT_BOTTOM);
    } else if (word == u"bottom") {
      style = (style & ~DT_VCENTER) | DT_BOTTOM;
    } else if (word == u"vcenter" || (word == u"center" && vertical)) {
      // The word "center" depends on the attribute it came from: "align" gives DT_CENTER, "valign"
      // gives DT_VCENTER.
      style = (style & ~DT_BOTTOM) | DT_VCENTER;
    }
  }
  return style;
}

}  // namespace

void CControlUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Names match in any ASCII case. Several setters are virtual, so a derived class's own version
  // runs from here too.
  const CDuiString n = ToLowerAscii(name);
  if (n == u"name") {
    SetName(value);
  } else if (n == u"text") {
    SetText(value);
  } else if (n == u"tooltip") {
    SetToolTip(value);
  } else if (n == u"userdata") {
    SetUserData(value);
  } else if (n == u"tag") {
    SetTag(static_cast<UINT_PTR>(ParseInt(value)));
  } else if (n == u"resourcetext") {
    SetResourceText(ParseBool(value));
  } else if (n == u"visible") {
    SetVisible(ParseBool(value));
  } else if (n == u"enabled") {
    SetEnabled(ParseBool(value));
  } else if (n == u"mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (n == u"keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (n == u"float") {
    SetFloat(ParseBool(value));
  } else if (n == u"pos") {
    // The rectangle is split into position and size: left 10, top 20, right 110, bottom 50 give
    // position (10, 20), width 100 and height 30. If right is less than left, the width is
    // negative and SetFixedWidth keeps the old one.
    UiRect r = ParseRect(value);
    SetFixedXY(UiSize{r.left, r.top});
    SetFixedWidth(r.right - r.left);
    SetFixedHeight(r.bottom - r.top);
  } else if (n == u"padding") {
    SetPadding(ParseRect(value));
  } else if (n == u"width") {
    SetFixedWidth(ParseInt(value));
  } else if (n == u"height") {
    SetFixedHeight(ParseInt(value));
  } else if (n == u"minwidth") {
    SetMinWidth(ParseInt(value));
  } else if (n == u"maxwidth") {
    SetMaxWidth(ParseInt(value));
  } else if (n == u"minheight") {
    SetMinHeight(ParseInt(value));
  } else if (n == u"maxheight") {
    SetMaxHeight(ParseInt(value));
  } else if (n == u"bkcolor" || n == u"bkcolor1") {
    SetBkColor(ParseColor(value));
  } else if (n == u"bkcolor2") {
    SetBkColor2(ParseColor(value));
  } else if (n == u"disabledbkcolor") {
    SetDisabledBkColor(ParseColor(value));
  } else if (n == u"bkcolor3") {
    SetBkColor3(ParseColor(value));
  } else if (n == u"gradient") {
    // A value other than "horizontal" selects the vertical gradient.
    m_bGradientHorizontal = EqualsNoCase(value, u"horizontal");
  } else if (n == u"bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (n == u"focusbordercolor") {
    SetFocusBorderColor(ParseColor(value));
  } else if (n == u"bordersize") {
    SetBorderSize(ParseInt(value));
  } else if (n == u"borderround") {
    SetBorderRound(ParseInt(value));
  } else if (n == u"bkimage") {
    SetBkImage(value);
  } else if (n == u"foreimage") {
    m_sForeImage = value;
    Invalidate();
  } else if (n == u"textcolor") {
    SetTextColor(ParseColor(value));
  } else if (n == u"disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (n == u"font") {
    SetFont(ParseInt(value));
  } else if (n == u"align") {
    // The alignment, ellipsis and line attributes start from the current style and change their
    // own bits, so their order in a layout does not matter.
    SetTextStyle(ApplyAlignWords(m_uTextStyle, value, false));
  } else if (n == u"valign") {
    SetTextStyle(ApplyAlignWords(m_uTextStyle, value, true));
  } else if (n == u"endellipsis") {
    SetTextStyle(ParseBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
  } else if (n == u"multiline" || n == u"wordbreak") {
    // The two flags are swapped together, so the style never asks for a single line and for word
    // breaks at once.
    SetTextStyle(ParseBool(value) ? ((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK)
                                  : ((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE));
  } else if (n == u"textpadding") {
    SetTextPadding(ParseRect(value));
  } else if (n == u"showhtml") {
    SetShowHtml(ParseBool(value));
  }
}

void CControlUI::ApplyAttributeList(const CDuiString& list) {
  for (auto& [name, value] : ParseAttributeList(list)) SetAttribute(name, value);
}

void CControlUI::Invalidate() {
  // A hidden control requests nothing. SetVisible(false) therefore depends on the parent update to
  // get the vacated area repainted.
  if (m_pManager != nullptr && IsVisible()) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
  // Stays set until SetPos runs. Without a manager this flag is the only trace of the request.
  m_bUpdateNeeded = true;
  if (m_pManager != nullptr) {
    m_pManager->NeedUpdate();
    m_pManager->Invalidate(m_rcItem);
  }
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent != nullptr) {
    // The parent hands out the rectangles, so it has to lay out again; a control without a parent
    // marks itself.
    m_pParent->NeedUpdate();
  } else {
    NeedUpdate();
  }
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // Both links are set before Init so that DoInit can already use the manager and the parent. Only
  // this control is linked here; a class with children has to pass the call on.
  m_pManager = pManager;
  m_pParent = pParent;
  if (bInit) Init();
}

void CControlUI::Init() {
  if (m_bInited) return;
  // Set before DoInit, so a nested Init call returns at once. Joining another window later does
  // not run DoInit again.
  m_bInited = true;
  DoInit();
}

CControlUI* CControlUI::HitTest(UiPoint pt) {
  // The enabled state plays no part: a disabled control is still hit and still covers what lies
  // behind it.
  if (!IsVisible() || !m_bMouseEnabled || !m_rcItem.Contains(pt)) return nullptr;
  return this;
}

void CControlUI::Event(TEventUI& event) {
  if (!OnEvent.empty() && !OnEvent(event)) return;
  DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_TIMER:
      SendNotify(u"timer", event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      SendNotify(u"mouseenter", event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSELEAVE:
      SendNotify(u"mouseleave", event.wParam, event.lParam);
      return;
    case UIEVENT_SCROLLWHEEL:
    case UIEVENT_CONTEXTMENU:
      // Handed to the parent's DoEvent, not its Event, so the parent's OnEvent callbacks do not
      // see it. It climbs while classes use this default and ends at a control without a parent.
      if (m_pParent != nullptr) m_pParent->DoEvent(event);
      return;
    default:
      return;
  }
}

void CControlUI::SendNotify(const CDuiString& type, WPARAM wParam, LPARAM lParam, bool async) {
  if (m_pManager != nullptr) m_pManager->SendNotify(this, type, wParam, lParam, async);
}

void CControlUI::DoPaint(Painter& painter, const UiRect& rcPaint) {
  // Later steps draw over earlier ones, so the border ends up on top of the text and images.
  if (!rcPaint.Intersects(m_rcItem)) return;
  PaintBkColor(painter);
  PaintBkImage(painter);
  PaintStatusImage(painter);
  PaintText(painter);
  PaintBorder(painter);
}

void CControlUI::SetDisabledBkColor(DWORD color) {
  m_dwDisabledBackColor = color;
  Invalidate();
}

void CControlUI::PaintBkColor(Painter& painter) {
  // The disabled colour replaces the whole background, gradients included.
  if (m_dwDisabledBackColor != 0 && !IsEnabled()) {
    painter.FillRect(m_rcItem, m_dwDisabledBackColor);
    return;
  }
  if (m_dwBackColor == 0) return;
  bool vertical = !m_bGradientHorizontal;
  if (m_dwBackColor2 != 0) {
    // The two halves share one edge, so there is neither gap nor overlap: top 0 and bottom 101
    // give 0 to 50 and 50 to 101. A third colour without a second is not used, and the fill is
    // then plain.
    if (m_dwBackColor3 != 0) {
      UiRect first = m_rcItem;
      UiRect second = m_rcItem;
      if (vertical) {
        first.bottom = second.top = (m_rcItem.top + m_rcItem.bottom) / 2;
      } else {
        first.right = second.left = (m_rcItem.left + m_rcItem.right) / 2;
      }
      painter.FillGradient(first, m_dwBackColor, m_dwBackColor2, vertical);
      painter.FillGradient(second, m_dwBackColor2, m_dwBackColor3, vertical);
    } else {
      painter.FillGradient(m_rcItem, m_dwBackColor, m_dwBackColor2, vertical);
    }
  } else {
    painter.FillRect(m_rcItem, m_dwBackColor);
  }
}

void CControlUI::PaintBkImage(Painter& painter) {
  if (!m_sBkImage.empty()) DrawImage(painter, m_sBkImage);
}

// Empty steps for derived classes to fill; the base control shows neither a state image nor its
// text.
void CControlUI::PaintStatusImage(Painter&) {}

void CControlUI::PaintText(Painter&) {}

void CControlUI::PaintBorder(Painter& painter) {
  if (m_nBorderSize <= 0) return;
  // A focus colour of 0 means none is set, and the normal border colour stays in use.
  DWORD color = (m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (color == 0) return;
  // A border whose scaled size comes to zero is still drawn 1 wide, so it does not vanish at small
  // scales.
  painter.DrawBorder(m_rcItem, Scale(m_nBorderSize) > 0 ? Scale(m_nBorderSize) : 1, color, Scale(m_nBorderRound));
}

bool CControlUI::DrawImage(Painter& painter, const CDuiString& description) {
  // The scale is a percentage; 100 leaves sizes unchanged when there is no manager.
  return DrawImageDescription(painter, m_rcItem, description, m_pManager != nullptr ? m_pManager->GetScale() : 100);
}

bool CControlUI::DrawImage(Painter& painter, const CDuiString& description, const UiRect& rc) {
  return DrawImageDescription(painter, rc, description, m_pManager != nullptr ? m_pManager->GetScale() : 100);
}

TFontInfo CControlUI::ResolveFont(int index) const {
  TFontInfo font;
  int scale = 100;
  if (m_pManager != nullptr) {
    // Copied, so scaling the size below does not alter the manager's own font entry.
    font = *m_pManager->GetFontInfo(index);
    scale = m_pManager->GetScale();
  }
  // Integer division drops the fraction: size 13 at scale 125 gives 1625 / 100 = 16.
  font.iSize = font.iSize * scale / 100;
  return font;
}

DWORD CControlUI::ResolveTextColor(DWORD color) const {
  if (color != 0) return color;
  return m_pManager != nullptr ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

void CControlUI::DrawTextIn(Painter& painter, const UiRect& rc, const CDuiString& text, DWORD color, int font,
                            UINT style, bool html) {
  if (text.empty()) return;
  TFontInfo info = ResolveFont(font);
  // Reported before the rectangle test, so the painter learns of a text even when there is no room
  // to draw it.
  painter.OnControlText(*this, rc, text, info, style, html);
  if (rc.IsEmpty()) return;
  // The colour is passed on as given; a caller that wants 0 to mean the default must use
  // ResolveTextColor first.
  if (html) {
    DrawHtmlText(painter, rc, text, info, color, style, m_pManager != nullptr ? m_pManager->GetScale() : 100);
  } else {
    painter.DrawText(rc, text, info, color, style);
  }
}

}  // namespace uikit
