/*
 * Maps a value between a minimum and a maximum to pixels and, for the slider, maps the pointer
 * back to a value. The progress part paints the filled share of its rectangle, and the slider
 * draws its thumb over that. During a drag, DoEvent marks the slider as captured and writes the
 * value directly, while SetValue from outside is ignored until release. Both directions of the
 * slider's mapping use the same scaled thumb size and travel, so they have to be changed together.
 */
#include "uikit/slider.h"

#include <algorithm>
#include <cmath>

#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

LPCTSTR CProgressUI::GetClass() const { return u"ProgressUI"; }

void CProgressUI::SetHorizontal(bool horizontal) {
  m_bHorizontal = horizontal;
  Invalidate();
}

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  // Only a value that falls outside the new bound is moved; no notification is sent.
  if (m_nValue < m_nMin) m_nValue = m_nMin;
  Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
  m_nMax = max;
  if (m_nValue > m_nMax) m_nValue = m_nMax;
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  // std::clamp needs its lower bound first, so the bounds are ordered here. A minimum of 100 with
  // a maximum of 0 still accepts 0 to 100.
  value = std::clamp(value, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
}

void CProgressUI::SetForeImage(const CDuiString& image) {
  m_sForeImage = image;
  Invalidate();
}

void CProgressUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"hor") {
    SetHorizontal(ParseBool(value));
  } else if (n == u"min") {
    SetMinValue(ParseInt(value));
  } else if (n == u"max") {
    SetMaxValue(ParseInt(value));
  } else if (n == u"value") {
    SetValue(ParseInt(value));
  } else if (n == u"forecolor") {
    m_dwForeColor = ParseColor(value);
    Invalidate();
  } else if (n == u"disabledforecolor") {
    m_dwDisabledForeColor = ParseColor(value);
    Invalidate();
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

UiRect CProgressUI::FilledRect() const {
  UiRect rc = m_rcItem;
  int span = m_nMax - m_nMin;
  // An empty or reversed range has no meaningful share, so the result is an empty rectangle and
  // PaintStatusImage draws no fill.
  if (span <= 0) return UiRect{rc.left, rc.top, rc.left, rc.top};
  if (m_bHorizontal) {
    // Multiplies before dividing to keep precision, in 64 bits to avoid overflow. With a range of
    // 0 to 100, a value of 25 and a width of 200, the filled part is 50 pixels wide.
    rc.right = rc.left + static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * rc.GetWidth() / span);
  } else {
    // A vertical bar grows upwards, so the bottom edge stays and the top edge moves.
    rc.top = rc.bottom - static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * rc.GetHeight() / span);
  }
  return rc;
}

void CProgressUI::PaintStatusImage(Painter& painter) {
  UiRect filled = FilledRect();
  if (filled.IsEmpty()) return;
  // A disabled colour of 0 means none was given, and the normal one is used.
  const DWORD fore = (!IsEnabled() && m_dwDisabledForeColor != 0) ? m_dwDisabledForeColor : m_dwForeColor;
  if (fore != 0) painter.FillRect(filled, fore);
  if (!m_sForeImage.empty()) {
    // The filled part is set as a clip and not passed as the target, so a growing value uncovers
    // more of the image. The clip must be popped again before anything else is painted.
    painter.PushClip(filled);
    DrawImage(painter, m_sForeImage);
    painter.PopClip();
  }
}

// ---- CSliderUI ----

LPCTSTR CSliderUI::GetClass() const { return u"SliderUI"; }

void CSliderUI::SetValue(int value) {
  // Keeps program updates from pulling the thumb away from the pointer. The drag code therefore
  // assigns m_nValue itself.
  if (m_uButtonState & UISTATE_CAPTURED) return;
  CProgressUI::SetValue(value);
}

void CSliderUI::SetThumbSize(UiSize size) {
  m_szThumb = size;
  Invalidate();
}

void CSliderUI::SetThumbImage(const CDuiString& image) {
  m_sThumbImage = image;
  Invalidate();
}
void CSliderUI::SetThumbHotImage(const CDuiString& image) {
  m_sThumbHotImage = image;
  Invalidate();
}
void CSliderUI::SetThumbPushedImage(const CDuiString& image) {
  m_sThumbPushedImage = image;
  Invalidate();
}

UiRect CSliderUI::GetThumbRect() const {
  int tw = Scale(m_szThumb.cx);
  int th = Scale(m_szThumb.cy);
  int span = m_nMax - m_nMin;
  if (m_bHorizontal) {
    // The thumb's left edge moves over the width minus the thumb, so the thumb stays inside at
    // both ends. With a width of 210, a scaled thumb of 10 and a value of 50 in 0 to 100, the
    // travel is 200 and the offset 100.
    int travel = m_rcItem.GetWidth() - tw;
    int left =
        m_rcItem.left + (span > 0 ? static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * travel / span) : 0);
    int top = (m_rcItem.top + m_rcItem.bottom - th) / 2;
    return UiRect{left, top, left + tw, top + th};
  }
  int travel = m_rcItem.GetHeight() - th;
  // Vertical sliders have their minimum at the bottom, so the offset is subtracted.
  int top = m_rcItem.bottom - th -
            (span > 0 ? static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * travel / span) : 0);
  int left = (m_rcItem.left + m_rcItem.right - tw) / 2;
  return UiRect{left, top, left + tw, top + th};
}

// The inverse of GetThumbRect, taking the pointer as the centre of the thumb. With a width of 210,
// a scaled thumb of 10 and a range of 0 to 100, a pointer 105 pixels from the left gives (105 - 5)
// / 200 = 0.5, so 50.
int CSliderUI::ValueAt(UiPoint pt) const {
  int span = m_nMax - m_nMin;
  if (span <= 0) return m_nMin;
  double ratio;
  if (m_bHorizontal) {
    int tw = Scale(m_szThumb.cx);
    int travel = m_rcItem.GetWidth() - tw;
    const int halfThumb = tw / 2;  // whole pixels, as the thumb is drawn
    // A thumb as large as the slider leaves no travel; the ratio is then 0, which gives the
    // minimum and avoids dividing by zero.
    ratio = travel > 0 ? static_cast<double>(pt.x - m_rcItem.left - halfThumb) / travel : 0.0;
  } else {
    int th = Scale(m_szThumb.cy);
    int travel = m_rcItem.GetHeight() - th;
    const int halfThumb = th / 2;
    ratio = travel > 0 ? static_cast<double>(m_rcItem.bottom - pt.y - halfThumb) / travel : 0.0;
  }
  // A drag may leave the control, and positions beyond either end count as that end.
  ratio = std::clamp(ratio, 0.0, 1.0);
  return m_nMin + static_cast<int>(std::lround(ratio * span));
}

void CSliderUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"thumbimage") {
    SetThumbImage(value);
  } else if (n == u"thumbhotimage") {
    SetThumbHotImage(value);
  } else if (n == u"thumbpushedimage") {
    SetThumbPushedImage(value);
  } else if (n == u"thumbsize") {
    SetThumbSize(ParseSize(value));
  } else if (n == u"thumbcolor") {
    m_dwThumbColor = ParseColor(value);
  } else if (n == u"step") {
    SetChangeStep(ParseInt(value));
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

void CSliderUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
        // Pressing on the thumb leaves the value alone; pressing beside it moves the thumb there
        // at once, and the drag goes on from that point.
        if (!GetThumbRect().Contains(event.ptMouse)) {
          int v = ValueAt(event.ptMouse);
          if (v != m_nValue) {
            m_nValue = v;
            SendNotify(u"valuechanging");
          }
        }
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        int v = ValueAt(event.ptMouse);
        if (v != m_nValue) {
          m_nValue = v;
          Invalidate();
          SendNotify(u"valuechanging");
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Released before the notification, so a handler of "valuechanged" can call SetValue and
        // have it take effect.
        m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        // The release position decides the final value, and "valuechanged" is sent even when it
        // equals the value before the drag.
        m_nValue = ValueAt(event.ptMouse);
        Invalidate();
        SendNotify(u"valuechanged");
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      if (IsEnabled() && !(m_uButtonState & UISTATE_CAPTURED)) {
        int before = m_nValue;
        // Uses the base setter for its clamping. At 99 with a step of 5 and a maximum of 100 the
        // value becomes 100 and is notified; a further step up changes nothing and sends nothing.
        CProgressUI::SetValue(m_nValue + (event.wParam == SB_LINEUP ? m_nStep : -m_nStep));
        if (m_nValue != before) SendNotify(u"valuechanged");
      }
      return;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      // Breaks instead of returning, so the base class also handles the pointer entering and
      // leaving.
      break;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      break;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::PaintStatusImage(Painter& painter) {
  CProgressUI::PaintStatusImage(painter);
  UiRect thumb = GetThumbRect();
  const CDuiString* image = &m_sThumbImage;
  // The pushed image comes before the hot one. A state without its own image falls through to the
  // next choice and finally to the normal image.
  if ((m_uButtonState & UISTATE_CAPTURED) && !m_sThumbPushedImage.empty()) {
    image = &m_sThumbPushedImage;
  } else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty()) {
    image = &m_sThumbHotImage;
  }
  if (!image->empty()) {
    if (IsEnabled()) {
      DrawImage(painter, *image, thumb);
    } else {
      // A disabled slider shows its thumb faded.
      const CDuiString faded =
          image->find(u'=') != CDuiString::npos ? *image + u" fade='90'" : u"file='" + *image + u"' fade='90'";
      // A string with '=' is taken as an attribute list and gets the fade appended; a bare name
      // such as thumb.png becomes file='thumb.png' fade='90'.
      DrawImage(painter, faded, thumb);
    }
  } else if (m_dwThumbColor != 0) {
    painter.FillRect(thumb, m_dwThumbColor);
  }
}

}  // namespace uikit
