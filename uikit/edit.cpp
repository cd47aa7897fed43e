/*
 * Keeps a one-line text in step between the control and a native line editor that may lie over it.
 * Focus asks the native window to begin editing; while m_bNativeEditing is set, changes of text,
 * limits or position are pushed to that editor and PaintText draws nothing. The user's edits come
 * back through OnNativeTextChanged or, without a native editor, as character and key events in
 * DoEvent. Losing the focus, detaching and destruction all end the editing through EndNativeEdit.
 */
#include "uikit/edit.h"

#include "uikit/backend.h"
#include "uikit/paintmanager.h"
#include "uikit/strutil.h"
#include "uikit/window.h"

namespace uikit {

namespace {

// Gives null when the control has no manager or the manager has no window yet, so each caller
// tests the result before using it.
NativeWindow* NativeOf(CPaintManagerUI* manager) {
  if (manager == nullptr) return nullptr;
  CWindowWnd* window = manager->GetWindow();
  return window != nullptr ? window->GetNativeWindow() : nullptr;
}

}  // namespace

CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_bResourceText = false;
}

CEditUI::~CEditUI() { EndNativeEdit(); }

LPCTSTR CEditUI::GetClass() const { return u"EditUI"; }

void CEditUI::SetText(const CDuiString& text) {
  CLabelUI::SetText(text);
  if (m_bNativeEditing) {
    if (NativeWindow* native = NativeOf(m_pManager)) native->UpdateTextEdit(this);
  }
}

void CEditUI::SetMaxChar(UINT uMax) {
  m_uMaxChar = uMax;
  if (m_bNativeEditing) {
    if (NativeWindow* native = NativeOf(m_pManager)) native->UpdateTextEdit(this);
  }
}

void CEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  Invalidate();
}

void CEditUI::SetPasswordMode(bool on) {
  m_bPasswordMode = on;
  Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly, bool allowLeadingMinus) {
  m_bNumberOnly = numberOnly;
  // The minus is kept only together with number-only mode: switching that mode off also clears the
  // permission.
  m_bAllowMinus = numberOnly && allowLeadingMinus;
  if (m_bNativeEditing) {
    if (NativeWindow* native = NativeOf(m_pManager)) native->UpdateTextEdit(this);
  }
}

// The length is counted in UTF-16 units. Empty text passes in every mode, so a field can be
// cleared. With the minus allowed, "-5" and a lone "-" pass, since "-" is a step towards "-5",
// while "5-" fails because its minus is at index 1.
bool CEditUI::IsAcceptable(const CDuiString& text) const {
  if (text.size() > m_uMaxChar) return false;
  if (!m_bNumberOnly) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') continue;
    if (c == u'-' && i == 0 && m_bAllowMinus) continue;
    return false;
  }
  return true;
}

void CEditUI::SetNormalImage(const CDuiString& image) {
  m_sNormalImage = image;
  Invalidate();
}
void CEditUI::SetHotImage(const CDuiString& image) {
  m_sHotImage = image;
  Invalidate();
}
void CEditUI::SetFocusedImage(const CDuiString& image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CEditUI::SetDisabledImage(const CDuiString& image) {
  m_sDisabledImage = image;
  Invalidate();
}

void CEditUI::OnNativeTextChanged(const CDuiString& text) {
  // Read-only can be switched on while the native editor is open, so its edits are refused here
  // too. Equal text is dropped so that an echo of the present text raises no "textchanged".
  if (m_bReadOnly || text == m_sText) return;
  // Stored directly and not through SetText, which would push the text back into the editor the
  // user is typing in.
  m_sText = text.size() > m_uMaxChar ? text.substr(0, m_uMaxChar) : text;
  Invalidate();
  SendNotify(u"textchanged");
}

void CEditUI::OnNativeReturn() { SendNotify(u"return"); }

void CEditUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"maxchar") {
    SetMaxChar(static_cast<UINT>(ParseInt(value)));
  } else if (n == u"readonly") {
    SetReadOnly(ParseBool(value));
  } else if (n == u"password") {
    SetPasswordMode(ParseBool(value));
  } else if (n == u"numberonly") {
    // Passes the present minus permission on, so an "allowminus" read earlier in the layout
    // survives a later numberonly="true".
    SetNumberOnly(ParseBool(value), m_bAllowMinus);
  } else if (n == u"allowminus") {
    // A true "allowminus" switches number-only mode on by itself; a false one leaves that mode as
    // it was and only forbids the minus.
    SetNumberOnly(m_bNumberOnly || ParseBool(value), ParseBool(value));
  } else if (n == u"nativebkcolor") {
    SetNativeEditBkColor(ParseColor(value));
  } else if (n == u"normalimage") {
    SetNormalImage(value);
  } else if (n == u"hotimage") {
    SetHotImage(value);
  } else if (n == u"focusedimage") {
    SetFocusedImage(value);
  } else if (n == u"disabledimage") {
    SetDisabledImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CEditUI::SetPos(UiRect rc, bool bNeedInvalidate) {
  // Compared before the base class receives the new rectangle; an unchanged position then costs
  // the native editor no update.
  bool moved = !(rc == m_rcItem);
  CLabelUI::SetPos(rc, bNeedInvalidate);
  if (moved && m_bNativeEditing) {
    if (NativeWindow* native = NativeOf(m_pManager)) native->UpdateTextEdit(this);
  }
}

void CEditUI::EndNativeEdit() {
  if (!m_bNativeEditing) return;
  // Cleared before the native call, so a call that comes back here during EndTextEdit returns at
  // once.
  m_bNativeEditing = false;
  if (NativeWindow* native = NativeOf(m_pManager)) native->EndTextEdit(this);
}

void CEditUI::OnDetach() { EndNativeEdit(); }

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bAllSelected = m_bSelectAllOnFocus;
      if (!m_bReadOnly && IsEnabled()) {
        if (NativeWindow* native = NativeOf(m_pManager)) {
          // The backend may decline; the flag then stays false, the control goes on painting its
          // own text and typing arrives as UIEVENT_CHAR.
          m_bNativeEditing = native->BeginTextEdit(this);
        }
      }
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bAllSelected = false;
      EndNativeEdit();
      Invalidate();
      return;
    case UIEVENT_CHAR: {
      // Typing that reaches the control itself (no native editor): append at the end.
      if (m_bReadOnly || !IsEnabled() || event.chKey < 0x20) return;
      // A selected text is replaced and any other is extended. In number-only mode with the minus
      // allowed, "-" typed after "12" gives "12-" and is refused, but over a selected "12" it
      // gives "-" and is taken. A refused character leaves text and selection alone.
      CDuiString text = (m_bAllSelected ? CDuiString() : m_sText) + event.chKey;
      if (!IsAcceptable(text)) return;
      m_bAllSelected = false;
      m_sText = text;
      Invalidate();
      SendNotify(u"textchanged");
      return;
    }
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN) {
        SendNotify(u"return");
      } else if (event.chKey == VK_BACK && !m_bReadOnly && IsEnabled() && !m_sText.empty()) {
        CDuiString text = m_bAllSelected ? CDuiString() : m_sText.substr(0, m_sText.size() - 1);
        m_bAllSelected = false;
        if (IsAcceptable(text)) {
          m_sText = text;
          Invalidate();
          SendNotify(u"textchanged");
        }
      }
      return;
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      Invalidate();
      break;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::PaintStatusImage(Painter& painter) {
  // One state is chosen, in the order disabled, focused, hot, so a focused field under the mouse
  // shows its focused image. If that state's image is unset or cannot be drawn, the normal image
  // is used.
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty() && DrawImage(painter, m_sDisabledImage)) return;
  } else if (m_bFocused) {
    if (!m_sFocusedImage.empty() && DrawImage(painter, m_sFocusedImage)) return;
  } else if (m_bHot) {
    if (!m_sHotImage.empty() && DrawImage(painter, m_sHotImage)) return;
  }
  if (!m_sNormalImage.empty()) DrawImage(painter, m_sNormalImage);
}

void CEditUI::PaintText(Painter& painter) {
  if (m_bNativeEditing) return;  // the native editor shows the text
  // One password character stands for each UTF-16 unit, so "abc" is drawn as "***"; m_sText itself
  // stays readable to callers.
  CDuiString text = m_bPasswordMode ? CDuiString(m_sText.size(), m_cPasswordChar) : m_sText;
  if (text.empty()) return;
  UiRect rc = m_rcItem;
  rc.Deflate(UiRect{Scale(m_rcTextPadding.left), Scale(m_rcTextPadding.top), Scale(m_rcTextPadding.right),
                    Scale(m_rcTextPadding.bottom)});
  DrawTextIn(painter, rc, text, CurrentTextColor(), m_iFont, m_uTextStyle, false);
}

}  // namespace uikit
