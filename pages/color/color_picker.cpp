/*
 * Runs a modal colour dialog whose state is held twice, as hue, saturation and lightness and as
 * red, green and blue bytes. Field picks and slider moves change the first and derive the bytes;
 * typed numbers change the bytes and derive the first. Each path then refreshes the controls that
 * show the other form. ShowColorDialog reads the bytes back once the modal loop ends with OK.
 */
#include "pages/color/color_picker.h"

#include <algorithm>
#include <cmath>

#include "pages/common/control_name.h"

std::atomic<int> ColorPicker::s_iDragFlag{0};

namespace {

constexpr int kDragging = 16;

// Packs red into the high position, so Rgb(0x10, 0x20, 0x30) is 0x102030 with a zero top byte.
// RgbToHsl wants the opposite order, hence the RedLow calls around it.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

}  // namespace

ColorPicker::ColorPicker(uikit::HWND owner) : m_hOwner(owner) {}

// The object must come from new, since it deletes itself on every path, even when the window could
// not be created. The caller must not touch it afterwards.
bool ColorPicker::ShowColorDialog(uint32_t* color) {
  m_dwColorIn = color != nullptr ? *color : 0xFF000000u;
  bool confirmed = false;
  if (Create(m_hOwner, u"colorpicker", uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) != nullptr) {
    confirmed = ShowModal() == uikit::IDOK;
  }
  // Has to come before the delete, as it reads members. On cancel the caller's colour stays
  // untouched.
  if (confirmed && color != nullptr) *color = (*color & 0xFF000000u) | Rgb(m_red, m_green, m_blue);
  delete this;
  return confirmed;
}

void ColorPicker::InitWindow() {
  if (uikit::CControlUI* field = m_pm.FindControl(u"color_rainbow_control")) {
    field->OnEvent += [this](uikit::TEventUI& event) {
      OnFieldEvent(event);
      return true;  // the field goes on handling its own events
    };
  }
  const uikit::UiSize size = m_pm.GetInitSize();
  uikit::UiRect owner;
  // Centres the dialog on its owner: an owner 800 wide starting at 100 and a dialog 300 wide give
  // a left edge of 350. Without an owner rectangle it goes to the origin.
  if (uikit::GetWindowRect(m_hOwner, &owner)) {
    MoveWindow(owner.left + (owner.GetWidth() - size.cx) / 2, owner.top + (owner.GetHeight() - size.cy) / 2, size.cx,
               size.cy, false);
  } else {
    MoveWindow(0, 0, size.cx, size.cy, false);
  }
  SetRgb(static_cast<uint8_t>(m_dwColorIn >> 16), static_cast<uint8_t>(m_dwColorIn >> 8),
         static_cast<uint8_t>(m_dwColorIn));
  const pages::Hsl hsl = pages::RgbToHsl(pages::RedLow(m_dwColorIn));
  SetHsl(hsl.H, hsl.S, hsl.L);
  // The preview is forced opaque, whatever top byte the caller passed in.
  ShowCurrentColor(0xFF000000u | (m_dwColorIn & 0x00FFFFFFu));
}

void ColorPicker::SetRgb(uint8_t red, uint8_t green, uint8_t blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
  const std::pair<const char16_t*, uint8_t> edits[] = {{u"r_edit", red}, {u"g_edit", green}, {u"b_edit", blue}};
  for (const auto& [name, value] : edits) {
    if (uikit::CControlUI* edit = m_pm.FindControl(name)) edit->SetText(pages::DecimalText(value));
  }
}

// Takes over a colour that came from outside the field, so the slider, the gradient and the
// locator all have to follow.
void ColorPicker::SetHsl(float h, float s, float l) {
  m_fH = h;
  m_fS = s;
  m_fL = l;
  if (auto* slider = dynamic_cast<uikit::CSliderUI*>(m_pm.FindControl(u"color_lightness_slider"))) {
    // Truncates, so a lightness of 0.5 puts the slider at 127. m_fL keeps the exact value.
    slider->SetValue(static_cast<int>(l * 255));
  }
  if (uikit::CControlUI* gradient = m_pm.FindControl(u"color_lightness_control")) {
    // Lightness 0.5 shows the hue and saturation at their strongest; the real lightness would tint
    // the gradient itself.
    gradient->SetBkColor2(pages::HslToRgb(h, s, 0.5f, 0xFF000000u));
  }
  MoveLocator();
}

void ColorPicker::MoveLocator() {
  uikit::CControlUI* field = m_pm.FindControl(u"color_rainbow_control");
  uikit::CControlUI* locator = m_pm.FindControl(u"color_location_control");
  if (field == nullptr || locator == nullptr) return;
  const int W = field->GetFixedWidth();
  const int Ht = field->GetFixedHeight();
  const int w = locator->GetFixedWidth();
  const int h = locator->GetFixedHeight();
  // Hue runs left to right and saturation bottom to top. In a field 200 wide, hue 180 with a
  // locator 10 wide gives x = 100 - 5 = 95; saturation 1 puts the centre on the top edge.
  const int x = static_cast<int>(W * m_fH / 360.0f) - w / 2;
  const int y = static_cast<int>(Ht - m_fS * Ht) - h / 2;
  locator->SetFixedXY(uikit::UiSize{x, y});
  locator->NeedParentUpdate();
  locator->Invalidate();
}

void ColorPicker::ShowCurrentColor(uint32_t argb) {
  if (uikit::CControlUI* current = m_pm.FindControl(u"current_color_control")) current->SetBkColor(argb);
}

bool ColorPicker::OnFieldEvent(const uikit::TEventUI& event) {
  uikit::CControlUI* locator = m_pm.FindControl(u"color_location_control");
  switch (event.Type) {
    case uikit::UIEVENT_BUTTONDOWN:
      // The locator stays hidden during the drag and is placed again on release, before it is
      // shown.
      if (locator != nullptr) locator->SetVisible(false);
      s_iDragFlag = kDragging;
      Pick(event.ptMouse);
      break;
    case uikit::UIEVENT_MOUSEMOVE:
      // Moves count only after a press on the field; plain hovering must not change the colour.
      if (s_iDragFlag & kDragging) Pick(event.ptMouse);
      break;
    case uikit::UIEVENT_BUTTONUP:
      if (s_iDragFlag & kDragging) {
        // The locator goes where the colour was taken: on the point held to the field (the hue of
        // the right edge, 360, counts as 0 and would put it on the left edge).
        uikit::UiPoint picked;
        if (Pick(event.ptMouse, &picked)) PlaceLocatorAt(picked);
        if (locator != nullptr) locator->SetVisible(true);
        s_iDragFlag = 0;
      }
      break;
    default:
      break;
  }
  return true;
}

void ColorPicker::PlaceLocatorAt(uikit::UiPoint pt) {
  uikit::CControlUI* field = m_pm.FindControl(u"color_rainbow_control");
  uikit::CControlUI* locator = m_pm.FindControl(u"color_location_control");
  if (field == nullptr || locator == nullptr) return;
  const uikit::UiRect rc = field->GetPos();
  const int w = locator->GetFixedWidth();
  const int h = locator->GetFixedHeight();
  // Positions are relative to the field, so its origin is subtracted: a point at x = 150 in a
  // field starting at 40, with a locator 10 wide, gives 150 - 5 - 40 = 105.
  locator->SetFixedXY(uikit::UiSize{pt.x - w / 2 - rc.left, pt.y - h / 2 - rc.top});
  locator->NeedParentUpdate();
  locator->Invalidate();
}

bool ColorPicker::Pick(uikit::UiPoint pt, uikit::UiPoint* picked) {
  uikit::CControlUI* field = m_pm.FindControl(u"color_rainbow_control");
  if (field == nullptr) return false;
  const uikit::UiRect rc = field->GetPos();
  // A field without area gives no colour (and no division by zero).
  if (rc.GetWidth() <= 0 || rc.GetHeight() <= 0) return false;
  // Both edges are included, so the full range of saturation can be reached. The area check above
  // also guarantees the ordered bounds that std::clamp requires.
  const int x = std::clamp(pt.x, rc.left, rc.right);
  const int y = std::clamp(pt.y, rc.top, rc.bottom);
  if (picked != nullptr) *picked = uikit::UiPoint{x, y};
  if (x != pt.x || y != pt.y) {
    // The pointer cannot leave the field while dragging.
    uikit::SetCursorPos(ClientToScreen(uikit::UiPoint{x, y}));
  }
  // In a field 200 wide, a point 50 from the left gives 360 * 50 / 200 = 90 degrees.
  m_fH = 360.0f * static_cast<float>(x - rc.left) / static_cast<float>(rc.GetWidth());
  if (m_fH >= 360.0f) m_fH = 0.0f;
  m_fS = static_cast<float>(rc.bottom - y) / static_cast<float>(rc.GetHeight());
  // Lightness is kept from the slider or the last typed colour. At lightness 0 every point
  // therefore gives black, and at 1 white.
  const uint32_t color = pages::HslToRgb(m_fH, m_fS, m_fL, 0xFF000000u);
  ShowCurrentColor(color);
  // The members already hold the picked hue and saturation, so SetHsl is not called here; the
  // locator is placed by the release handler instead.
  SetRgb(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color));
  if (uikit::CControlUI* gradient = m_pm.FindControl(u"color_lightness_control")) {
    gradient->SetBkColor2(pages::HslToRgb(m_fH, m_fS, 0.5f, 0xFF000000u));
  }
  return true;
}

void ColorPicker::OnEditChanged(uikit::CControlUI& edit) {
  int value = pages::ParseDecimal(edit.GetText());
  // Larger numbers are held to 255 and the edit is rewritten to match: typing 300 shows 255. An
  // empty edit parses as 0.
  if (value > 255) {
    value = 255;
    edit.SetText(u"255");
  }
  const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
  const uikit::CDuiString& name = edit.GetName();
  if (name == u"r_edit") {
    m_red = byte;
  } else if (name == u"g_edit") {
    m_green = byte;
  } else {
    m_blue = byte;
  }
  // A grey has no hue, so equal channels such as 128, 128, 128 give hue and saturation 0 and send
  // the locator to the bottom left.
  const pages::Hsl hsl = pages::RgbToHsl(pages::RedLow(Rgb(m_red, m_green, m_blue)));
  SetHsl(hsl.H, hsl.S, hsl.L);
  ShowCurrentColor(0xFF000000u | Rgb(m_red, m_green, m_blue));
}

void ColorPicker::Notify(uikit::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const uikit::CDuiString& name = msg.pSender->GetName();
  if (msg.sType == u"click") {
    if (name == u"okbtn") {
      // This code is what ShowModal hands back, and ShowColorDialog accepts the choice only for
      // it.
      Close(uikit::IDOK);
    } else if (name == u"cancelbtn" || name == u"closebtn") {
      Close(uikit::IDCANCEL);
    }
  } else if (msg.sType == u"valuechanged") {
    if (name == u"color_lightness_slider") {
      auto* slider = dynamic_cast<uikit::CProgressUI*>(msg.pSender);
      if (slider == nullptr) return;
      // Maps 0 to 255 onto 0 to 1. Hue and saturation come from the members, not from the rounded
      // bytes.
      m_fL = static_cast<float>(slider->GetValue()) / 255.0f;
      const uint32_t color = pages::HslToRgb(m_fH, m_fS, m_fL, 0xFF000000u);
      ShowCurrentColor(color);
      SetRgb(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color));
    }
  } else if (msg.sType == u"textchanged") {
    if (name == u"r_edit" || name == u"g_edit" || name == u"b_edit") OnEditChanged(*msg.pSender);
  }
}
