/*
 * Runs a modal box and turns the way it was closed into a bool. ShowMessage creates the window and
 * blocks in the modal loop; InitWindow places it and fills its labels, and Notify ends the loop
 * with a close code. ShowPlainMessageBox goes the same way after setting the fields of the plain
 * variant.
 */
#include "app/ui/message_box.h"

#include "uikit/uikit.h"

namespace {
constexpr uikit::UINT kClosedWithOk = 1;
constexpr uikit::UINT kClosedWithCancel = 2;
}  // namespace

WarrningMessage::WarrningMessage(uikit::HWND owner, std::u16string text) : m_hOwner(owner), m_text(std::move(text)) {}

WarrningMessage::~WarrningMessage() = default;

uikit::LPCTSTR WarrningMessage::GetWindowClassName() const { return u"MessageBox"; }

uikit::CDuiString WarrningMessage::GetSkinFolder() { return u"res\\Skin\\"; }

uikit::CDuiString WarrningMessage::GetSkinFile() { return u"XML\\MessageBox.xml"; }

bool WarrningMessage::ShowMessage() {
  // Zero matches neither close code, so a failed Create also returns false.
  uikit::UINT code = 0;
  if (Create(m_hOwner, u"MessageBox", uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
             uikit::CW_USEDEFAULT) != nullptr) {
    code = ShowModal();
  }
  // A window that still exists (the modal run ended otherwise) goes with the object.
  if (GetHWND() != nullptr) DestroyWindow();
  // The result is in a local, so it outlives the object; no member may be touched from here on.
  delete this;
  return code == kClosedWithOk;
}

void WarrningMessage::InitWindow() {
  const uikit::UiSize size = m_pm.GetInitSize();
  uikit::UiRect over = uikit::GetWorkArea();
  if (uikit::IsWindow(m_hOwner)) uikit::GetWindowRect(m_hOwner, &over);
  // Centres the box: an owner at left 100, 800 wide, and a box 300 wide give 100 + 500 / 2 = 350.
  MoveWindow(over.left + (over.GetWidth() - size.cx) / 2, over.top + (over.GetHeight() - size.cy) / 2, size.cx, size.cy,
             false);
  if (uikit::CControlUI* label = m_pm.FindControl(u"label_display")) label->SetText(m_text);
  if (m_plain) {
    if (uikit::CControlUI* caption = m_pm.FindControl(u"label_caption")) caption->SetText(m_caption);
    if (uikit::CControlUI* cancel = m_pm.FindControl(u"btn_cancel")) cancel->SetVisible(false);
  }
}

void WarrningMessage::Notify(uikit::TNotifyUI& msg) {
  if (msg.sType != u"click" || msg.pSender == nullptr) return;
  const uikit::CDuiString& name = msg.pSender->GetName();
  if (name == u"btn_ok") {
    Close(kClosedWithOk);
  } else if (name == u"btn_cancel" || name == u"btn_colse") {
    Close(kClosedWithCancel);
  }
}

void ShowPlainMessageBox(uikit::HWND owner, const std::u16string& text, const std::u16string& caption) {
  auto* box = new WarrningMessage(owner, text);
  // InitWindow reads both fields, so they are set before ShowMessage creates the window.
  box->m_plain = true;
  box->m_caption = caption;
  box->ShowMessage();
}
