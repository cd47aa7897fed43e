/*
 * Shows a popup centred over the main window until the job-ended message closes it; the object
 * then deletes itself once its window is gone, so it must be created with new.
 */
#include "app/ui/readprogress.h"

#include "app/ui/mainframe.h"
#include "app/ui/mainframe_messages.h"

ReadProgress::ReadProgress(MainFrame* owner) : m_pOwner(owner) {}

uikit::LPCTSTR ReadProgress::GetWindowClassName() const { return u"ReadProgress"; }

uikit::CDuiString ReadProgress::GetSkinFolder() { return u"res\\Skin\\"; }

uikit::CDuiString ReadProgress::GetSkinFile() { return u"XML\\ProgressBox.xml"; }

void ReadProgress::InitWindow() {
  // The layout's size, centred over the owner.
  const uikit::UiSize size = m_pm.GetInitSize();
  uikit::UiRect over = uikit::GetWorkArea();
  if (m_pOwner != nullptr && m_pOwner->GetHWND() != nullptr) over = m_pOwner->GetWindowRect();
  // With an owner narrower than the popup the offset is negative: (200 - 300) / 2 = -50 overhangs
  // both sides equally.
  const int left = over.left + (over.GetWidth() - size.cx) / 2;
  const int top = over.top + (over.GetHeight() - size.cy) / 2;
  MoveWindow(left, top, size.cx, size.cy, false);
}

uikit::LRESULT ReadProgress::HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) {
  if (uMsg == mainframe::kMsgJobEnded) Close(1);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void ReadProgress::OnFinalMessage(uikit::HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // Comes last, because the base class call above still needs the object.
  delete this;
}
