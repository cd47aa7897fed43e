#pragma once
// CEditUI: a one-line text field. Text set by code raises nothing; each edit by the user raises
// "textchanged"; Enter raises "return". While the field has the focus a backend may lay a native
// line editor over it, which reports the user's edits through OnNativeTextChanged.

#include "uikit/label.h"

namespace uikit {

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  LPCTSTR GetClass() const override;
  bool IsFocusable() const override { return true; }

  void SetText(const CDuiString& text) override;

  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetMaxChar(UINT uMax);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordMode(bool on);
  char16_t GetPasswordChar() const { return m_cPasswordChar; }
  // Digits only; with allowLeadingMinus also one minus sign in front.
  bool IsNumberOnly() const { return m_bNumberOnly; }
  bool IsLeadingMinusAllowed() const { return m_bAllowMinus; }
  void SetNumberOnly(bool numberOnly, bool allowLeadingMinus = false);
  // Whether `text` is something the user may leave in the field (used by native editors).
  bool IsAcceptable(const CDuiString& text) const;
  // The whole text is selected when the field takes the focus, so that what the user types
  // replaces it (a field that opens holding a value to change).
  bool IsSelectAllOnFocus() const { return m_bSelectAllOnFocus; }
  void SetSelectAllOnFocus(bool on) { m_bSelectAllOnFocus = on; }

  DWORD GetNativeEditBkColor() const { return m_dwEditBkColor; }
  void SetNativeEditBkColor(DWORD color) { m_dwEditBkColor = color; }
  const CDuiString& GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const CDuiString& image);
  const CDuiString& GetHotImage() const { return m_sHotImage; }
  void SetHotImage(const CDuiString& image);
  const CDuiString& GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(const CDuiString& image);
  const CDuiString& GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(const CDuiString& image);

  // The user changed the text in the native editor (the whole new text).
  void OnNativeTextChanged(const CDuiString& text);
  // The user pressed Enter in the native editor.
  void OnNativeReturn();
  bool IsNativeEditing() const { return m_bNativeEditing; }

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void SetPos(UiRect rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(Painter& painter) override;
  void PaintText(Painter& painter) override;
  void OnDetach() override;

 private:
  void EndNativeEdit();

  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  char16_t m_cPasswordChar = u'*';
  bool m_bNumberOnly = false;
  bool m_bAllowMinus = false;
  bool m_bNativeEditing = false;
  bool m_bSelectAllOnFocus = false;
  // The text is selected whole (headless typing: the next character replaces it).
  bool m_bAllSelected = false;
  bool m_bHot = false;
  DWORD m_dwEditBkColor = 0xFFFFFFFF;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
};

}  // namespace uikit
