#pragma once
// Windows of the kit. CWindowWnd is a window with a message handler (HandleMessage) and a final
// message; WindowImplBase builds its control tree from a layout of the skin folder and is the base
// of the program's dialogs and main window.
//
// Messages: a window gets WM_CREATE while it is created, the program's own numbers through
// PostMessage/SendMessage, WM_CLOSE from Close, WM_DESTROY and WM_NCDESTROY when it goes (then
// OnFinalMessage, after which the object may delete itself), and the input messages of its backend.

#include <functional>
#include <memory>
#include <vector>

#include "uikit/backend.h"
#include "uikit/notify.h"
#include "uikit/paintmanager.h"
#include "uikit/types.h"

namespace uikit {

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Creates the window: `hwndParent` is its owner (it stays above it and is centred on it),
  // CW_USEDEFAULT sizes come from the layout. Returns null when WM_CREATE refused the window.
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const UiRect& rc);
  // A popup window of the default size.
  HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0);

  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Runs the window modally (its owner takes no input meanwhile) and returns the code of Close,
  // or 0 when it was closed otherwise, or (UINT)-1 when the window does not exist.
  UINT ShowModal();
  // Closes the window with a result for ShowModal (posts WM_CLOSE with nRet).
  void Close(UINT nRet = IDOK);
  // Destroys the window now (WM_DESTROY, WM_NCDESTROY, OnFinalMessage).
  void DestroyWindow();
  // Centres the window over its owner, or over the work area when it has none.
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);
  void Minimize();

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  void PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Window timers: WM_TIMER with the id every `ms` milliseconds.
  void SetTimer(UINT nIDEvent, UINT ms);
  void KillTimer(UINT nIDEvent);

  void SetWindowText(const CDuiString& text);
  const CDuiString& GetWindowText() const { return m_sTitle; }
  // Screen rectangle of the window (its client area: kit windows have no native frame).
  UiRect GetWindowRect() const;
  UiRect GetClientRect() const;
  void MoveWindow(int x, int y, int cx, int cy, bool bRepaint = true);
  UiPoint ClientToScreen(UiPoint pt) const;
  UiPoint ScreenToClient(UiPoint pt) const;
  HWND GetOwner() const { return m_hOwner; }
  DWORD GetStyle() const { return m_dwStyle; }
  DWORD GetExStyle() const { return m_dwExStyle; }
  bool IsWindowVisible() const;
  bool IsWindowEnabled() const;
  void EnableWindow(bool enable);

  // The backend's side of the window, or null before Create and after destruction.
  NativeWindow* GetNativeWindow() const { return m_native.get(); }
  // The paint manager bound to this window (CPaintManagerUI::Init), or null.
  CPaintManagerUI* GetPaintManager() const { return m_pPaintManager; }
  void BindPaintManager(CPaintManagerUI* pm) { m_pPaintManager = pm; }

  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual LPCTSTR GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd);

  // Kit-internal: delivers one message to HandleMessage (keeping the close code of WM_CLOSE).
  LRESULT DeliverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

 protected:
  // Makes the next Create a drop-down popup (closes when the user clicks elsewhere).
  void SetDropDownStyle(bool on = true) { m_bDropDown = on; }

 private:
  struct ModalState;
  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  CDuiString m_sTitle;
  std::unique_ptr<NativeWindow> m_native;
  CPaintManagerUI* m_pPaintManager = nullptr;
  std::shared_ptr<ModalState> m_modal;
  bool m_bDestroying = false;
  bool m_bDropDown = false;
};

// Message-map helper base of the window classes (kept for their shape; it adds nothing).
class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override;

  virtual void InitWindow() {}
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(const CDuiString& pstrClass) override;
  LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // The program's own messages; bHandled true stops the kit's handling.
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

  CPaintManagerUI& GetPaintManager() { return m_pm; }

 protected:
  virtual CDuiString GetSkinFolder() = 0;
  virtual CDuiString GetSkinFile() = 0;
  virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }

  CPaintManagerUI m_pm;
};

// ---- window functions by handle (any window of the kit) ----

// Posts a message to a window's queue; safe from any thread. Nothing happens when the window is gone.
bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers a message at once (UI thread only); 0 when the window is gone.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Posts the quit message that ends the message loop; safe from any thread.
void PostQuitMessage(int nExitCode);
bool IsWindow(HWND hWnd);
CWindowWnd* WindowFromHandle(HWND hWnd);
bool GetWindowRect(HWND hWnd, UiRect* rc);
bool GetClientRect(HWND hWnd, UiRect* rc);
bool MoveWindow(HWND hWnd, int x, int y, int cx, int cy, bool bRepaint = true);
bool ClientToScreen(HWND hWnd, UiPoint* pt);
bool ScreenToClient(HWND hWnd, UiPoint* pt);
// The first live window whose class name equals `className` without regard to case.
HWND FindWindowByClass(const CDuiString& className);
// Every live window, oldest first.
std::vector<CWindowWnd*> GetAllWindows();
// Width of the screen's work area (the full-screen width of the window system).
int GetFullScreenWidth();
UiRect GetWorkArea();
// Moves the mouse pointer (screen coordinates).
void SetCursorPos(UiPoint screen);

// File choosers. Empty text when the user cancels.
CDuiString ShowOpenFileDialog(const FileDialogRequest& request);
CDuiString ShowSaveFileDialog(const FileDialogRequest& request);

}  // namespace uikit
