#pragma once
// CProgressUI (a value between min and max shown as a filled part) and CSliderUI (a draggable thumb:
// "valuechanging" while it is dragged and the value changes, "valuechanged" when it is let go).

#include "uikit/label.h"

namespace uikit {

class CProgressUI : public CLabelUI {
 public:
  LPCTSTR GetClass() const override;
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int min);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int max);
  int GetValue() const { return m_nValue; }
  virtual void SetValue(int value);
  const CDuiString& GetForeImage() const { return m_sForeImage; }
  void SetForeImage(const CDuiString& image);
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void PaintStatusImage(Painter& painter) override;

 protected:
  // The filled part of the rectangle for the current value.
  UiRect FilledRect() const;
  bool m_bHorizontal = true;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  DWORD m_dwForeColor = 0;
  DWORD m_dwDisabledForeColor = 0;  // the filled part while disabled (0: the fore colour)
};

class CSliderUI : public CProgressUI {
 public:
  LPCTSTR GetClass() const override;
  // Ignored while the user drags the thumb.
  void SetValue(int value) override;
  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step) { m_nStep = step; }
  UiSize GetThumbSize() const { return m_szThumb; }
  void SetThumbSize(UiSize size);
  UiRect GetThumbRect() const;
  bool IsDragging() const { return (m_uButtonState & UISTATE_CAPTURED) != 0; }
  void SetThumbImage(const CDuiString& image);
  void SetThumbHotImage(const CDuiString& image);
  void SetThumbPushedImage(const CDuiString& image);
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(Painter& painter) override;

 private:
  int ValueAt(UiPoint pt) const;
  UINT m_uButtonState = 0;
  int m_nStep = 1;
  UiSize m_szThumb{10, 10};
  CDuiString m_sThumbImage;
  CDuiString m_sThumbHotImage;
  CDuiString m_sThumbPushedImage;
  DWORD m_dwThumbColor = 0xFF606060;
};

}  // namespace uikit
