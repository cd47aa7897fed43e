#pragma once
// Buttons: CButtonUI ("click" when released over it), COptionUI (selected state, option groups,
// "selectchanged") and its check box form CCheckBoxUI.

#include "uikit/label.h"

namespace uikit {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCTSTR GetClass() const override;
  bool IsFocusable() const override { return true; }

  // What a click does: sends "click". False when the button is disabled.
  virtual bool Activate();

  const CDuiString& GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const CDuiString& image);
  const CDuiString& GetHotImage() const { return m_sHotImage; }
  void SetHotImage(const CDuiString& image);
  const CDuiString& GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(const CDuiString& image);
  const CDuiString& GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(const CDuiString& image);
  const CDuiString& GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(const CDuiString& image);
  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetHotTextColor(DWORD color);
  DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
  void SetPushedTextColor(DWORD color);
  DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
  void SetFocusedTextColor(DWORD color);
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  void SetHotBkColor(DWORD color);
  UINT GetButtonState() const { return m_uButtonState; }

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(Painter& painter) override;
  void PaintStatusImage(Painter& painter) override;
  DWORD CurrentTextColor() const override;

 protected:
  UINT m_uButtonState = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
  DWORD m_dwHotBkColor = 0;
};

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  LPCTSTR GetClass() const override;
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;

  // A click sends "click" first, then selects the option (in a group) or toggles it.
  bool Activate() override;

  const CDuiString& GetGroup() const { return m_sGroupName; }
  void SetGroup(const CDuiString& group);
  bool IsSelected() const { return m_bSelected; }
  // Changes the state. Selecting an option of a group clears the group's selected option first.
  // With bTriggerEvent, "selectchanged" goes to every receiver inside this call, for the option that
  // loses its selection before the one that gains it; nothing is sent when the state stays the same.
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);

  const CDuiString& GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(const CDuiString& image);
  const CDuiString& GetSelectedHotImage() const { return m_sSelectedHotImage; }
  void SetSelectedHotImage(const CDuiString& image);
  DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
  void SetSelectedTextColor(DWORD color);
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedBkColor(DWORD color);
  // The text shown while selected (attribute "selectedtext"; empty: the text in both states), for a
  // switch whose label says its state ("Lighting on" / "Lighting off").
  const CDuiString& GetSelectedText() const { return m_sSelectedText; }
  void SetSelectedText(const CDuiString& text);
  CDuiString GetDisplayText() const override;

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void PaintBkColor(Painter& painter) override;
  void PaintStatusImage(Painter& painter) override;
  DWORD CurrentTextColor() const override;
  void OnDetach() override;

 protected:
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedBkColor = 0;
  CDuiString m_sSelectedText;
};

class CCheckBoxUI : public COptionUI {
 public:
  LPCTSTR GetClass() const override;
  void SetCheck(bool bCheck, bool bTriggerEvent = true) { Selected(bCheck, bTriggerEvent); }
  bool GetCheck() const { return IsSelected(); }
};

}  // namespace uikit
