#pragma once
// ColorPicker: the program's one modal colour dialog. The caller hands in a colour (0xAARRGGBB);
// the user picks on a hue/saturation field, a lightness slider or three decimal edits; OK gives
// the colour back, its top byte left as the caller had it.
//
//   uint32_t color = 0xFF102030;
//   if ((new ColorPicker(owner))->ShowColorDialog(&color)) { ... }   // the dialog deletes itself

#include <atomic>
#include <cstdint>

#include "pages/color/color_convert.h"
#include "uikit/uikit.h"

class ColorPicker : public uikit::WindowImplBase {
 public:
  explicit ColorPicker(uikit::HWND owner);

  // Runs the dialog modally over the owner and deletes it. True when the user pressed OK; the
  // caller's colour then holds red, green and blue of the choice (its top byte unchanged).
  bool ShowColorDialog(uint32_t* color);

  uikit::LPCTSTR GetWindowClassName() const override { return u"ColorPicker"; }
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // 16 from a left-button press on the field until its release there, else 0 (all pickers).
  static std::atomic<int> s_iDragFlag;

  float Hue() const { return m_fH; }
  float Saturation() const { return m_fS; }
  float Lightness() const { return m_fL; }

 protected:
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override { return u"XML\\ColorPicker.xml"; }

 private:
  void SetRgb(uint8_t red, uint8_t green, uint8_t blue);
  void SetHsl(float h, float s, float l);
  void MoveLocator();
  void ShowCurrentColor(uint32_t argb);
  bool OnFieldEvent(const uikit::TEventUI& event);
  // Picks the colour at `pt`, held to the field; returns the point used (false without a field).
  bool Pick(uikit::UiPoint pt, uikit::UiPoint* picked = nullptr);
  // Centres the locator on `pt` (window client coordinates, inside the field).
  void PlaceLocatorAt(uikit::UiPoint pt);
  void OnEditChanged(uikit::CControlUI& edit);

  uikit::HWND m_hOwner;
  float m_fS = 0;
  float m_fH = 0;
  float m_fL = 0;
  uint8_t m_red = 0;
  uint8_t m_green = 0;
  uint8_t m_blue = 0;
  uint32_t m_dwColorIn = 0;
};
