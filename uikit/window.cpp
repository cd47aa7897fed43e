/*
 * Implements the life of a kit window, from registering its handle to its final message, and the
 * path messages take to it. Create registers the handle, makes the backend window and delivers
 * WM_CREATE before showing anything; DestroyWindow undoes this in reverse and ends in
 * OnFinalMessage, where the object may delete itself. Messages go through DeliverMessage to the
 * virtual HandleMessage, which WindowImplBase extends with hooks, its paint manager and a control
 * tree built on WM_CREATE. Because handlers can destroy or delete the window, code that runs after
 * one works from saved handles looked up again in the runtime. The functions by handle at the end
 * forward to the same runtime, window methods and backend.
 */
#include "uikit/window.h"

#include <algorithm>

#include "platform/trace.h"
#include "uikit/dialogbuilder.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"
#include "uikit/strutil.h"

namespace uikit {

// Result of one modal run, shared between m_modal and the stack of ShowModal, so the code can
// still be read after the window object is deleted.
struct CWindowWnd::ModalState {
  // Stays 0 when the window is destroyed without a WM_CLOSE, which is then what ShowModal returns.
  UINT code = 0;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  if (m_hWnd != nullptr) {
    // Deleted while its window still exists: the window goes without further messages.
    HWND h = m_hWnd;
    // Cleared first so that SendMessage and PostMessage on this object do nothing during the
    // teardown. The derived part is already destroyed here, so an override of HandleMessage or
    // OnFinalMessage could not run any more.
    m_hWnd = nullptr;
    runtime::KillWindowTimers(h);
    m_native.reset();
    runtime::UnregisterWindow(h);
  }
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const UiRect& rc) {
  return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle, DWORD dwExStyle) {
  // WS_POPUP does not include WS_VISIBLE, so with a zero style Create leaves the window hidden
  // until ShowWindow or ShowModal.
  return Create(hwndParent, pstrWindowName, dwStyle != 0 ? dwStyle : WS_POPUP, dwExStyle);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy) {
  // A second Create on a live window changes nothing and returns the existing handle.
  if (m_hWnd != nullptr) return m_hWnd;
  // The handle has to exist before the backend window is made and WM_CREATE runs, since both
  // receive this object and OnCreate passes GetHWND() to the paint manager.
  m_hWnd = runtime::RegisterWindow(this);
  m_hOwner = runtime::IsAlive(hwndParent) ? hwndParent : nullptr;
  m_dwStyle = dwStyle;
  m_dwExStyle = dwExStyle;
  m_sTitle = pstrName != nullptr ? CDuiString(pstrName) : CDuiString();
  NativeWindowParams params;
  params.owner = m_hOwner;
  params.title = m_sTitle;
  params.style = dwStyle;
  params.exStyle = dwExStyle;
  params.rect = UiRect{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, 0, 0};
  // Default sizes become 0 here, which leaves the geometry empty until a WM_CREATE handler gives
  // it a size.
  params.rect.right = params.rect.left + (cx == CW_USEDEFAULT ? 0 : cx);
  params.rect.bottom = params.rect.top + (cy == CW_USEDEFAULT ? 0 : cy);
  params.dropDown = m_bDropDown;
  m_native = CurrentBackend().CreateNativeWindow(*this, params);
  // Kept locally because the WM_CREATE handler may destroy the window and even delete this object;
  // the IsAlive test below must not read a member.
  HWND h = m_hWnd;
  LRESULT created;
  {
    runtime::DispatchScope scope;
    created = DeliverMessage(WM_CREATE, 0, 0);
  }
  if (created == -1) {
    platform::Trace(u"uikit: window \"" + CDuiString(GetWindowClassName()) + u"\" refused its creation");
    // May delete this object through OnFinalMessage, so the trace comes before it and no member is
    // used after it.
    DestroyWindow();
    return nullptr;
  }
  if (!runtime::IsAlive(h)) return nullptr;
  // Still empty means neither the caller nor WM_CREATE set a size. The fallback keeps the
  // position: a window at (10, 20) gets the rectangle 10, 20, 410, 320.
  if (m_native && m_native->GetGeometry().IsEmpty()) {
    UiRect g = m_native->GetGeometry();
    m_native->SetGeometry(UiRect{g.left, g.top, g.left + 400, g.top + 300});
  }
  // Drop-downs and WS_EX_NOACTIVATE windows are shown without taking the focus from the current
  // window.
  if (dwStyle & WS_VISIBLE) ShowWindow(true, !m_bDropDown && (dwExStyle & WS_EX_NOACTIVATE) == 0);
  return h;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!m_native) return;
  m_native->Show(bShow, bTakeFocus);
  if (bShow && m_pPaintManager != nullptr) m_pPaintManager->Invalidate();
}

// Blocks in the backend's modal loop with the owner disabled. DeliverMessage stores the wParam of
// WM_CLOSE in the shared state, and the last WM_CLOSE delivered decides the result.
UINT CWindowWnd::ShowModal() {
  if (m_hWnd == nullptr || !runtime::IsAlive(m_hWnd)) return static_cast<UINT>(-1);
  HWND self = m_hWnd;
  HWND owner = m_hOwner;
  auto state = std::make_shared<ModalState>();
  m_modal = state;
  CWindowWnd* ownerWnd = runtime::Lookup(owner);
  // Remembered so that an owner that was already disabled, for example by another modal window, is
  // not enabled when this one ends.
  bool ownerWasEnabled = ownerWnd != nullptr && ownerWnd->IsWindowEnabled();
  if (ownerWnd != nullptr) ownerWnd->EnableWindow(false);
  ShowWindow(true, true);
  CurrentBackend().RunModalLoop(*this);
  // The window object may be gone now (a window may delete itself in OnFinalMessage).
  if (CWindowWnd* w = runtime::Lookup(self)) w->m_modal.reset();
  if (ownerWasEnabled) {
    // The owner is looked up again because it may have been destroyed while the loop ran.
    if (CWindowWnd* o = runtime::Lookup(owner)) o->EnableWindow(true);
  }
  return state->code;
}

void CWindowWnd::Close(UINT nRet) {
  // Posted rather than sent, so a handler of this window that calls Close can finish before the
  // window is destroyed.
  if (m_hWnd != nullptr) PostMessage(WM_CLOSE, nRet, 0);
}

// Tears the window down in a fixed order: owned windows, WM_DESTROY while the handle still works,
// paint manager, timers, backend window, registration, then WM_NCDESTROY with GetHWND() already
// null. Callers must not touch the object afterwards unless they know OnFinalMessage keeps it.
void CWindowWnd::DestroyWindow() {
  // m_bDestroying stops a second pass when a WM_DESTROY handler or an owned window calls
  // DestroyWindow again.
  if (m_hWnd == nullptr || m_bDestroying) return;
  m_bDestroying = true;
  HWND h = m_hWnd;
  // Windows it owns go first. Taken by handle: one of them may take another one with it (a menu
  // and its shadow), which then frees itself before the loop reaches it.
  std::vector<HWND> owned;
  for (CWindowWnd* w : runtime::Windows()) {
    if (w != this && w->m_hOwner == h) owned.push_back(w->m_hWnd);
  }
  for (HWND o : owned) {
    if (CWindowWnd* w = runtime::Lookup(o)) w->DestroyWindow();
  }
  {
    runtime::DispatchScope scope;
    DeliverMessage(WM_DESTROY, 0, 0);
  }
  if (m_pPaintManager != nullptr) m_pPaintManager->OnWindowDestroyed();
  runtime::KillWindowTimers(h);
  m_native.reset();
  runtime::UnregisterWindow(h);
  m_hWnd = nullptr;
  {
    runtime::DispatchScope scope;
    HandleMessage(WM_NCDESTROY, 0, 0);
  }
  // Reset before the final message because the object may not exist after it; one that survives
  // can be created again.
  m_bDestroying = false;
  OnFinalMessage(h);
}

void CWindowWnd::CenterWindow() {
  if (!m_native) return;
  UiRect rc = GetWindowRect();
  UiRect area = CurrentBackend().GetWorkArea();
  UiRect over = area;
  if (CWindowWnd* owner = runtime::Lookup(m_hOwner)) over = owner->GetWindowRect();
  int w = rc.GetWidth();
  int h = rc.GetHeight();
  int x = over.left + (over.GetWidth() - w) / 2;
  int y = over.top + (over.GetHeight() - h) / 2;
  // Right and bottom are limited before left and top, so an oversized window keeps its top left
  // corner visible. In a work area from 0 to 1000, a width of 300 centred to x = 850 moves to 700;
  // a width of 1200 centred to -100 goes to -200 and then to 0.
  if (x + w > area.right) x = area.right - w;
  if (y + h > area.bottom) y = area.bottom - h;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  MoveWindow(x, y, w, h, false);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!m_native) return;
  UiRect rc = m_native->GetGeometry();
  // Negative means keep the current extent, while 0 is taken as a real size: (-1, 200) turns 300 x
  // 100 into 300 x 200.
  if (cx < 0) cx = rc.GetWidth();
  if (cy < 0) cy = rc.GetHeight();
  MoveWindow(rc.left, rc.top, cx, cy, true);
}

void CWindowWnd::Minimize() {
  if (m_native) m_native->Minimize();
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return 0;
  return runtime::DispatchWindowMessage(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd != nullptr) runtime::Post(m_hWnd, uMsg, wParam, lParam);
}

// Timers hang on the handle and are dropped with it in DestroyWindow, so a window created again
// has to set them anew.
void CWindowWnd::SetTimer(UINT nIDEvent, UINT ms) { runtime::SetWindowTimer(m_hWnd, nIDEvent, ms); }

void CWindowWnd::KillTimer(UINT nIDEvent) { runtime::KillWindowTimer(m_hWnd, nIDEvent); }

void CWindowWnd::SetWindowText(const CDuiString& text) {
  // Create overwrites the title with its pstrName, so a text set before Create is lost.
  m_sTitle = text;
  if (m_native) m_native->SetTitle(text);
}

UiRect CWindowWnd::GetWindowRect() const { return m_native ? m_native->GetGeometry() : UiRect{}; }

UiRect CWindowWnd::GetClientRect() const {
  UiRect rc = GetWindowRect();
  return UiRect{0, 0, rc.GetWidth(), rc.GetHeight()};
}

// Applies the new rectangle first, so handlers of WM_MOVE and WM_SIZE already read it from
// GetWindowRect. Moving 0, 0, 100 x 50 to 10, 0, 100 x 80 delivers WM_MOVE with (10, 0), then
// WM_SIZE with (100, 80).
void CWindowWnd::MoveWindow(int x, int y, int cx, int cy, bool bRepaint) {
  if (!m_native) return;
  UiRect old = m_native->GetGeometry();
  // Negative extents count as 0, so the rectangle cannot turn inside out.
  UiRect rc{x, y, x + std::max(0, cx), y + std::max(0, cy)};
  // An unchanged rectangle sends no messages and causes no repaint, even with bRepaint set.
  if (rc == old) return;
  m_native->SetGeometry(rc);
  if (old.left != rc.left || old.top != rc.top) DeliverMessage(WM_MOVE, 0, MakeLParam(rc.left, rc.top));
  if (old.GetWidth() != rc.GetWidth() || old.GetHeight() != rc.GetHeight()) {
    DeliverMessage(WM_SIZE, 0, MakeLParam(rc.GetWidth(), rc.GetHeight()));
  }
  if (bRepaint && m_pPaintManager != nullptr) m_pPaintManager->Invalidate();
}

UiPoint CWindowWnd::ClientToScreen(UiPoint pt) const {
  UiRect rc = GetWindowRect();
  // With no native frame the client origin is the window's corner: client (5, 5) in a window at
  // (100, 50) is screen (105, 55).
  return UiPoint{pt.x + rc.left, pt.y + rc.top};
}

UiPoint CWindowWnd::ScreenToClient(UiPoint pt) const {
  UiRect rc = GetWindowRect();
  return UiPoint{pt.x - rc.left, pt.y - rc.top};
}

bool CWindowWnd::IsWindowVisible() const { return m_native && m_native->IsShown(); }

bool CWindowWnd::IsWindowEnabled() const { return m_native && m_native->IsEnabled(); }

void CWindowWnd::EnableWindow(bool enable) {
  if (!m_native) return;
  m_native->SetEnabled(enable);
  // Delivered on each call, even when the state did not change.
  DeliverMessage(WM_ENABLE, enable ? 1 : 0, 0);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_CLOSE:
      // The object may be deleted inside this call, so the return must not use members.
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system and masked off, so
      // SC_MINIMIZE + 2 still matches.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        Minimize();
      } else if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Goes through WM_CLOSE so that OnClose can intervene; its wParam of 0 makes ShowModal
        // return 0.
        PostMessage(WM_CLOSE);
      }
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::OnFinalMessage(HWND) {}

// The kit's own two messages end here and do not reach HandleMessage. Both are dropped quietly
// when there is no paint manager, and the window init also when no control tree is attached.
LRESULT CWindowWnd::DeliverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kMsgAsyncNotify) {
    if (m_pPaintManager != nullptr) m_pPaintManager->ProcessAsyncNotify(static_cast<uint64_t>(wParam));
    return 0;
  }
  if (uMsg == kMsgWindowInit) {
    if (m_pPaintManager != nullptr && m_pPaintManager->GetRoot() != nullptr) {
      m_pPaintManager->SendNotify(m_pPaintManager->GetRoot(), u"windowinit");
    }
    return 0;
  }
  // Stored before the handler runs, because handling WM_CLOSE may delete this object.
  if (uMsg == WM_CLOSE && m_modal) m_modal->code = static_cast<UINT>(wParam);
  return HandleMessage(uMsg, wParam, lParam);
}

// ---- WindowImplBase ----

WindowImplBase::~WindowImplBase() = default;

// Undoes the registrations of OnCreate, also after a refused creation, when the notifier was not
// added yet. An override that deletes the object has to call this first.
void WindowImplBase::OnFinalMessage(HWND) {
  m_pm.RemovePreMessageFilter(this);
  m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI&) {}

CControlUI* WindowImplBase::CreateControl(const CDuiString&) { return nullptr; }

LPCTSTR WindowImplBase::QueryControlText(LPCTSTR, LPCTSTR) { return nullptr; }

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// Binds the paint manager to the handle, builds the layout and attaches it. Handled messages stop
// in HandleMessage, so WM_CREATE does not go on to the paint manager.
LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = true;
  m_pm.Init(GetHWND());
  m_pm.AddPreMessageFilter(this);
  // Only an empty resource path is filled, so a path set earlier wins over this window's skin
  // folder.
  if (GetResourcePath().empty()) SetResourcePath(GetInstancePath() + GetSkinFolder());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
  if (root == nullptr) {
    platform::Trace(u"uikit: window \"" + CDuiString(GetWindowClassName()) + u"\" has no layout \"" + GetSkinFile() +
                    u"\"");
    // Makes Create destroy the window and return null.
    return -1;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  // Runs last so that an override finds the control tree attached and the notifier registered.
  InitWindow();
  return 0;
}

// Unhandled, WM_CLOSE travels on to the base class, which destroys the window. An override that
// sets bHandled to true keeps it open.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// Offers a message to the matching hook, then HandleCustomMessage, then the paint manager, then
// the base class; the first to handle it supplies the result.
LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // Starts true, so an override of OnCreate, OnClose or OnDestroy that leaves bHandled alone has
  // handled the message. HandleCustomMessage is entered with false, so there an override must set
  // true to stop the chain.
  bool bHandled = true;
  switch (uMsg) {
    case WM_CREATE:
      lRes = OnCreate(uMsg, wParam, lParam, bHandled);
      break;
    case WM_CLOSE:
      lRes = OnClose(uMsg, wParam, lParam, bHandled);
      break;
    case WM_DESTROY:
      lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
      break;
    default:
      bHandled = false;
      break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// ---- functions by handle ----

bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!runtime::IsAlive(hWnd)) return false;
  runtime::Post(hWnd, uMsg, wParam, lParam);
  return true;
}

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return runtime::DispatchWindowMessage(hWnd, uMsg, wParam, lParam);
}

// Addressed to no window; the exit code travels in wParam.
void PostQuitMessage(int nExitCode) { runtime::Post(nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0); }

bool IsWindow(HWND hWnd) { return runtime::IsAlive(hWnd); }

CWindowWnd* WindowFromHandle(HWND hWnd) { return runtime::Lookup(hWnd); }

bool GetWindowRect(HWND hWnd, UiRect* rc) {
  CWindowWnd* w = runtime::Lookup(hWnd);
  // On failure the caller's rectangle is left unchanged.
  if (w == nullptr || rc == nullptr) return false;
  *rc = w->GetWindowRect();
  return true;
}

bool GetClientRect(HWND hWnd, UiRect* rc) {
  CWindowWnd* w = runtime::Lookup(hWnd);
  if (w == nullptr || rc == nullptr) return false;
  *rc = w->GetClientRect();
  return true;
}

bool MoveWindow(HWND hWnd, int x, int y, int cx, int cy, bool bRepaint) {
  CWindowWnd* w = runtime::Lookup(hWnd);
  if (w == nullptr) return false;
  w->MoveWindow(x, y, cx, cy, bRepaint);
  // Tells only that the window exists, not that its rectangle changed.
  return true;
}

bool ClientToScreen(HWND hWnd, UiPoint* pt) {
  CWindowWnd* w = runtime::Lookup(hWnd);
  if (w == nullptr || pt == nullptr) return false;
  *pt = w->ClientToScreen(*pt);
  return true;
}

bool ScreenToClient(HWND hWnd, UiPoint* pt) {
  CWindowWnd* w = runtime::Lookup(hWnd);
  if (w == nullptr || pt == nullptr) return false;
  *pt = w->ScreenToClient(*pt);
  return true;
}

HWND FindWindowByClass(const CDuiString& className) {
  for (CWindowWnd* w : runtime::Windows()) {
    if (EqualsNoCase(w->GetWindowClassName(), className)) return w->GetHWND();
  }
  return nullptr;
}

// The pointers hold only until a window is destroyed, so code that runs handlers while walking the
// list should keep handles and look them up, as DestroyWindow does.
std::vector<CWindowWnd*> GetAllWindows() { return runtime::Windows(); }

int GetFullScreenWidth() { return CurrentBackend().GetWorkArea().GetWidth(); }

UiRect GetWorkArea() { return CurrentBackend().GetWorkArea(); }

void SetCursorPos(UiPoint screen) { CurrentBackend().SetCursorPos(screen); }

CDuiString ShowOpenFileDialog(const FileDialogRequest& request) {
  FileDialogRequest r = request;
  // Set on a copy, so the caller's own save flag has no effect and its request stays unchanged.
  r.save = false;
  return CurrentBackend().ShowFileDialog(r);
}

CDuiString ShowSaveFileDialog(const FileDialogRequest& request) {
  FileDialogRequest r = request;
  r.save = true;
  return CurrentBackend().ShowFileDialog(r);
}

}  // namespace uikit
