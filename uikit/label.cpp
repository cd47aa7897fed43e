/*
 * Draws label text inside the scaled padding, in a colour chosen at paint time, where a disabled
 * label uses its own disabled colour if set, else the manager's.
 */
#include "uikit/label.h"

#include "uikit/paintmanager.h"

namespace uikit {

LPCTSTR CLabelUI::GetClass() const { return u"LabelUI"; }

DWORD CLabelUI::CurrentTextColor() const {
  if (!IsEnabled()) {
    if (m_dwDisabledTextColor != 0) return m_dwDisabledTextColor;
    return m_pManager != nullptr ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  }
  return ResolveTextColor(m_dwTextColor);
}

void CLabelUI::PaintText(Painter& painter) {
  CDuiString text = GetDisplayText();
  if (text.empty()) return;
  UiRect rc = m_rcItem;
  rc.Deflate(UiRect{Scale(m_rcTextPadding.left), Scale(m_rcTextPadding.top), Scale(m_rcTextPadding.right),
                    Scale(m_rcTextPadding.bottom)});
  DrawTextIn(painter, rc, text, CurrentTextColor(), m_iFont, m_uTextStyle, m_bShowHtml);
}

// Assigned rather than added, so the style flags inherited from the base class are dropped.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

LPCTSTR CTextUI::GetClass() const { return u"TextUI"; }

}  // namespace uikit
