/*
 * Turns mouse and key events into button state, clicks and selection. Mouse events set bits in
 * m_uButtonState, which the paint and text colour methods read to pick a look, and a press that is
 * released inside the button ends in the virtual Activate, which sends "click". An option extends
 * Activate to change its selection as well, and finds the others of its group through the paint
 * manager, where it is registered under its group name. That registration has to follow each
 * change of manager or group name.
 */
#include "uikit/button.h"

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

// ---- CButtonUI ----

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCTSTR CButtonUI::GetClass() const { return u"ButtonUI"; }

// Space, Return and a mouse release all end here. The result tells COptionUI::Activate whether it
// may go on to change the selection.
bool CButtonUI::Activate() {
  if (!IsEnabled()) return false;
  SendNotify(u"click");
  return true;
}

void CButtonUI::SetNormalImage(const CDuiString& image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const CDuiString& image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const CDuiString& image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(const CDuiString& image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const CDuiString& image) {
  m_sDisabledImage = image;
  Invalidate();
}
void CButtonUI::SetHotTextColor(DWORD color) {
  m_dwHotTextColor = color;
  Invalidate();
}
void CButtonUI::SetPushedTextColor(DWORD color) {
  m_dwPushedTextColor = color;
  Invalidate();
}
void CButtonUI::SetFocusedTextColor(DWORD color) {
  m_dwFocusedTextColor = color;
  Invalidate();
}
void CButtonUI::SetHotBkColor(DWORD color) {
  m_dwHotBkColor = color;
  Invalidate();
}

void CButtonUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Names match without regard to ASCII case; one that is not known here goes to the label in its
  // original spelling.
  const CDuiString n = ToLowerAscii(name);
  if (n == u"normalimage") {
    SetNormalImage(value);
  } else if (n == u"hotimage") {
    SetHotImage(value);
  } else if (n == u"pushedimage") {
    SetPushedImage(value);
  } else if (n == u"focusedimage") {
    SetFocusedImage(value);
  } else if (n == u"disabledimage") {
    SetDisabledImage(value);
  } else if (n == u"hottextcolor") {
    SetHotTextColor(ParseColor(value));
  } else if (n == u"pushedtextcolor") {
    SetPushedTextColor(ParseColor(value));
  } else if (n == u"focusedtextcolor") {
    SetFocusedTextColor(ParseColor(value));
  } else if (n == u"hotbkcolor") {
    SetHotBkColor(ParseColor(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) Activate();
      return;
    case UIEVENT_BUTTONDOWN:
    // A double click counts as another press, so the release after it can send a second "click".
    case UIEVENT_DBLCLICK:
      if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
        // CAPTURED remembers that the press began here and lasts until the release; PUSHED is the
        // visible part and comes and goes as the pointer crosses the edge.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        UINT old = m_uButtonState;
        if (m_rcItem.Contains(event.ptMouse)) {
          m_uButtonState |= UISTATE_PUSHED;
        } else {
          m_uButtonState &= ~UISTATE_PUSHED;
        }
        // Moves that leave the pushed state as it was cause no repaint.
        if (old != m_uButtonState) Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // The bits are cleared before Activate, so a receiver of "click" finds the button already
        // released. A release outside clears them too but sends nothing.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (m_rcItem.Contains(event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      // Hover events go on to the label as well, while press, move, release and key events end in
      // this method.
      break;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::PaintBkColor(Painter& painter) {
  // A colour of 0 means not set, here and in the text colours below.
  if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor != 0 && IsEnabled()) {
    painter.FillRect(m_rcItem, m_dwHotBkColor);
    return;
  }
  CLabelUI::PaintBkColor(painter);
}

void CButtonUI::PaintStatusImage(Painter& painter) {
  // Just one state is tried before the normal image. A pushed button without a pushed image shows
  // the normal one, even when it is also hot and has a hot image. A state image that fails to draw
  // falls back the same way.
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty() && DrawImage(painter, m_sDisabledImage)) return;
  } else if (m_uButtonState & UISTATE_PUSHED) {
    if (!m_sPushedImage.empty() && DrawImage(painter, m_sPushedImage)) return;
  } else if (m_uButtonState & UISTATE_HOT) {
    if (!m_sHotImage.empty() && DrawImage(painter, m_sHotImage)) return;
  } else if (m_bFocused) {
    if (!m_sFocusedImage.empty() && DrawImage(painter, m_sFocusedImage)) return;
  }
  if (!m_sNormalImage.empty()) DrawImage(painter, m_sNormalImage);
}

DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    // Unlike the images, each state is tested together with its colour, so a pushed button with no
    // pushed colour can still take the hot or the focused one.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor != 0) return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor != 0) return m_dwHotTextColor;
    if (m_bFocused && m_dwFocusedTextColor != 0) return m_dwFocusedTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

// ---- COptionUI ----

COptionUI::~COptionUI() {
  // The manager's group list holds plain pointers, so the option has to leave it before it goes
  // away.
  if (m_pManager != nullptr && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPCTSTR COptionUI::GetClass() const { return u"OptionUI"; }

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // The old manager's group is left before the base call, while m_pManager still points to the old
  // manager.
  if (m_pManager != nullptr && m_pManager != pManager && !m_sGroupName.empty()) {
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
  }
  CButtonUI::SetManager(pManager, pParent, bInit);
  if (m_pManager != nullptr && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::OnDetach() {
  if (m_pManager != nullptr && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // "click" has already gone out, so its receivers still read the old selection. In a group a
  // click can only select: clicking the selected option again leaves it selected.
  if (!m_sGroupName.empty()) {
    Selected(true);
  } else {
    Selected(!m_bSelected);
  }
  return true;
}

void COptionUI::SetGroup(const CDuiString& group) {
  if (group == m_sGroupName) return;
  // The name is the key of the registration, so the option leaves under the old name before it
  // takes the new one.
  if (m_pManager != nullptr && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = group;
  if (m_pManager != nullptr && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  if (m_bSelected == bSelected) return;
  // The state changes before the group is visited. With A selected, selecting B marks B, then
  // calls A.Selected(false), which skips the group loop because A is no longer selected. Receivers
  // get A with 0 and then B with 1, and B already reads as selected during A's notification.
  m_bSelected = bSelected;
  if (m_bSelected) {
    m_uButtonState |= UISTATE_SELECTED;
  } else {
    m_uButtonState &= ~UISTATE_SELECTED;
  }
  CPaintManagerUI* manager = m_pManager;
  if (manager != nullptr) {
    if (m_bSelected && !m_sGroupName.empty()) {
      if (const auto* group = manager->GetOptionGroup(m_sGroupName)) {
        // The loop runs over a copy, because a receiver of the nested "selectchanged" may add
        // options to the group or remove them.
        auto members = *group;
        for (CControlUI* member : members) {
          auto* other = static_cast<COptionUI*>(member);
          if (other != this && other->IsSelected()) other->Selected(false, bTriggerEvent);
        }
      }
    }
    if (bTriggerEvent) manager->SendNotify(this, u"selectchanged", m_bSelected ? 1 : 0, 0);
  }
  Invalidate();
}

void COptionUI::SetSelectedImage(const CDuiString& image) {
  m_sSelectedImage = image;
  Invalidate();
}
void COptionUI::SetSelectedHotImage(const CDuiString& image) {
  m_sSelectedHotImage = image;
  Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD color) {
  m_dwSelectedTextColor = color;
  Invalidate();
}
void COptionUI::SetSelectedBkColor(DWORD color) {
  m_dwSelectedBkColor = color;
  Invalidate();
}

void COptionUI::SetSelectedText(const CDuiString& text) {
  m_sSelectedText = text;
  Invalidate();
}

CDuiString COptionUI::GetDisplayText() const {
  if (m_bSelected && !m_sSelectedText.empty()) return ResolveText(m_sSelectedText);
  return CButtonUI::GetDisplayText();
}

void COptionUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"selectedtext") {
    SetSelectedText(value);
  } else if (n == u"group") {
    SetGroup(value);
  } else if (n == u"selected") {
    // Setting the state by attribute sends no "selectchanged". It still clears the other options
    // if the manager and the group name are already set.
    Selected(ParseBool(value), false);
  } else if (n == u"selectedimage") {
    SetSelectedImage(value);
  } else if (n == u"selectedhotimage") {
    SetSelectedHotImage(value);
  } else if (n == u"selectedtextcolor") {
    SetSelectedTextColor(ParseColor(value));
  } else if (n == u"selectedbkcolor") {
    SetSelectedBkColor(ParseColor(value));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintBkColor(Painter& painter) {
  // The selected colour wins over the hover colour, and is used while disabled too.
  if (m_bSelected && m_dwSelectedBkColor != 0) {
    painter.FillRect(m_rcItem, m_dwSelectedBkColor);
    return;
  }
  CButtonUI::PaintBkColor(painter);
}

void COptionUI::PaintStatusImage(Painter& painter) {
  bool drawn = false;
  // A disabled option with a disabled image leaves the choice to the button; without one it keeps
  // its selected image, so its state stays readable.
  if (m_bSelected && !(!IsEnabled() && !m_sDisabledImage.empty())) {
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty()) drawn = DrawImage(painter, m_sSelectedHotImage);
    // Also reached when the hot variant is missing or fails to draw.
    if (!drawn && !m_sSelectedImage.empty()) drawn = DrawImage(painter, m_sSelectedImage);
  }
  if (!drawn) CButtonUI::PaintStatusImage(painter);
  // Drawn last, so it lies over whichever state image was chosen.
  if (!m_sForeImage.empty()) DrawImage(painter, m_sForeImage);
}

DWORD COptionUI::CurrentTextColor() const {
  if (IsEnabled() && m_bSelected && m_dwSelectedTextColor != 0) return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

LPCTSTR CCheckBoxUI::GetClass() const { return u"CheckBoxUI"; }

}  // namespace uikit
