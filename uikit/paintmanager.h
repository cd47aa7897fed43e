#pragma once
// CPaintManagerUI: one per window. It owns the window's control tree, finds controls by name and by
// point, turns window messages into control events, delivers notifications to the window's
// receivers (at once or queued), runs control timers, keeps the focus, the fonts, the named default
// attribute lists and the scale, and paints the tree through a Painter.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "uikit/control.h"
#include "uikit/notify.h"
#include "uikit/painter.h"
#include "uikit/types.h"

namespace uikit {

class CWindowWnd;

enum UILIB_RESOURCETYPE { UILIB_FILE = 1, UILIB_ZIP, UILIB_RESOURCE, UILIB_ZIPRESOURCE };

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Binds the manager to a window (the window then paints and dispatches through it).
  void Init(HWND hWnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  CWindowWnd* GetWindow() const;

  // ---- control tree ----
  bool AttachDialog(CControlUI* pControl);
  CControlUI* GetRoot() const { return m_pRoot; }
  // Joins `pControl` (and its children) to this window and runs their DoInit.
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  // A control removed from its container: it leaves the window now and is freed later, after the
  // event being handled (so a control may remove itself or its parents from its own event).
  void AddDelayedCleanup(CControlUI* pControl);
  // Frees the controls waiting in the delayed clean-up.
  void ReapObjects();
  // Forgets everything that points into `pControl`'s subtree (focus, hover, capture, timers, queued
  // notifications, option groups, the name index). Called when a subtree leaves the window.
  void DetachSubtree(CControlUI* pControl);
  void OnControlDestroyed(CControlUI* pControl);
  void NameChanged();

  // First control named `name` in the window's tree (layout order), or null.
  CControlUI* FindControl(const CDuiString& name) const;
  // The control at a client point.
  CControlUI* FindControl(UiPoint pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, const CDuiString& name) const;
  CControlUI* FindSubControlByClass(CControlUI* pParent, const CDuiString& className, int index = 0) const;

  // ---- notifications ----
  bool AddNotifier(INotifyUI* pNotifier);
  bool RemoveNotifier(INotifyUI* pNotifier);
  // Delivers to the sender's OnNotify callbacks, then to every receiver in registration order.
  // With async, the notification is queued and delivered later on the UI thread (any thread may
  // queue); its sender must still be in the window then, or it is dropped.
  void SendNotify(TNotifyUI& msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, const CDuiString& type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool bAsync = false);
  bool AddPreMessageFilter(IMessageFilterUI* pFilter);
  bool RemovePreMessageFilter(IMessageFilterUI* pFilter);

  // ---- timers (driven by the platform clock) ----
  bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
  bool KillTimer(CControlUI* pControl, UINT nTimerID);
  void KillTimer(CControlUI* pControl);
  void RemoveAllTimers();

  // ---- focus and mouse ----
  CControlUI* GetFocus() const { return m_pFocus; }
  // Moves the focus: "killfocus" to the control losing it, then "setfocus" to the one gaining it.
  void SetFocus(CControlUI* pControl);
  CControlUI* GetHover() const { return m_pEventHover; }
  CControlUI* GetCapture() const { return m_pEventClick; }
  UiPoint GetMousePos() const { return m_ptLastMousePos.load(); }

  // ---- layout and painting ----
  void NeedUpdate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays the tree out in the client rectangle when something asked for it. The first layout of a
  // shown window queues "windowinit".
  void UpdateLayout();
  void Invalidate();
  void Invalidate(const UiRect& rc);
  void Paint(Painter& painter, const UiRect& rcPaint);
  UiSize GetClientSize() const;
  // The layout's window size, scaled.
  UiSize GetInitSize() const;
  void SetInitSize(int cx, int cy);
  const UiRect& GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const UiRect& rc) { m_rcCaption = rc; }
  const UiSize& GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = UiSize{cx, cy}; }
  UiSize GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = UiSize{cx, cy}; }
  UiSize GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = UiSize{cx, cy}; }
  bool IsLayered() const { return m_bLayered; }
  void SetLayered(bool layered) { m_bLayered = layered; }

  // ---- scale (percent) ----
  int GetScale() const { return m_iScale; }
  // Sets this window's scale; the window keeps its top-left corner and grows by the same factor.
  void SetScale(int percent);
  int ScaleValue(int value) const { return value * m_iScale / 100; }
  // Sets the scale of every window, existing and future.
  static void SetAllScale(int percent);
  static int GetAllScale();

  // ---- fonts ----
  // Adds or replaces font `id`.
  void AddFont(int id, const CDuiString& face, int size, bool bold, bool underline, bool italic);
  // Font `id`, or the default font when there is none of that id (never null).
  const TFontInfo* GetFontInfo(int id) const;
  bool HasFont(int id) const { return m_fonts.count(id) != 0; }
  std::vector<int> GetFontIds() const;
  const TFontInfo& GetDefaultFontInfo() const { return m_defaultFont; }
  void SetDefaultFont(const CDuiString& face, int size, bool bold, bool underline, bool italic);
  void RemoveAllFonts() { m_fonts.clear(); }

  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }
  DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
  void SetDefaultSelectedBkColor(DWORD c) { m_dwDefaultSelectedBkColor = c; }

  // ---- named default attribute lists ("Default" elements of layouts) ----
  // A list named after a kit class ("Button") applies to every control of that class built afterwards.
  void AddDefaultAttributeList(const CDuiString& name, const CDuiString& list, bool shared = false);
  // This window's list of that name, else the shared one, else an empty text.
  CDuiString GetDefaultAttributeList(const CDuiString& name) const;
  bool RemoveDefaultAttributeList(const CDuiString& name);

  // ---- option groups ----
  void AddOptionGroup(const CDuiString& group, CControlUI* pControl);
  const std::vector<CControlUI*>* GetOptionGroup(const CDuiString& group) const;
  void RemoveOptionGroup(const CDuiString& group, CControlUI* pControl);

  // ---- window messages ----
  // Runs the pre-message filters, then turns mouse, key and focus messages into control events.
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // Delivers the queued notifications up to number `upTo` (done by the window when the kit's queue
  // message arrives; each queued notification posts one, so they keep their place among the window's
  // posted messages).
  void ProcessAsyncNotify(uint64_t upTo = UINT64_MAX);
  // Called by the window when it is destroyed.
  void OnWindowDestroyed();

  // ---- resources (shared by every window) ----
  static void SetInstancePath(const CDuiString& path);
  static CDuiString GetInstancePath();
  static void SetResourcePath(const CDuiString& path);
  static CDuiString GetResourcePath();
  static void SetResourceType(UILIB_RESOURCETYPE type) { (void)type; }
  // The language text of an id ("*088"), or the id itself.
  static CDuiString GetLanguageText(const CDuiString& id);

  // Runs the message loop until the quit message; returns its code.
  static int MessageLoop();
  // Ends the kit: frees what is left in the delayed clean-ups.
  static void Term();
  static const std::vector<CPaintManagerUI*>& GetAllManagers();

 private:
  // Traces the notification once and hands it to the sender's callbacks and every receiver.
  void Deliver(TNotifyUI& msg);
  static void TraceNotify(const TNotifyUI& msg);
  // Drops queued notifications whose sender `gone` names.
  void DropQueued(const std::function<bool(const CControlUI*)>& gone);
  void SetHover(CControlUI* pControl, UiPoint pt);
  void RebuildNameIndex() const;
  bool InSubtree(CControlUI* pControl, CControlUI* pRoot) const;
  void EndCapture();

  HWND m_hWndPaint = nullptr;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventRClick = nullptr;
  // Written by input on the UI thread; read also by queued notifications sent from other threads.
  std::atomic<UiPoint> m_ptLastMousePos{UiPoint{-1, -1}};
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  bool m_bLayered = false;
  int m_iScale = 100;

  std::vector<INotifyUI*> m_aNotifiers;
  std::vector<IMessageFilterUI*> m_aPreMessageFilters;
  std::mutex m_asyncMutex;
  struct QueuedNotify {
    TNotifyUI msg;
    uint64_t seq;
  };
  std::vector<QueuedNotify> m_aAsyncNotify;
  uint64_t m_asyncSeq = 0;
  std::vector<QueuedNotify>* m_pDelivering = nullptr;
  std::vector<CControlUI*> m_aDelayedCleanup;
  mutable std::unordered_map<CDuiString, CControlUI*> m_mNameHash;
  mutable bool m_bNameHashValid = false;
  std::map<CDuiString, std::vector<CControlUI*>> m_mOptionGroups;

  std::map<int, TFontInfo> m_fonts;
  TFontInfo m_defaultFont{u"DejaVu Sans", 12, false, false, false};
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
  std::map<CDuiString, CDuiString> m_mDefaultAttrs;

  UiSize m_szInitWindowSize;
  UiRect m_rcCaption;
  UiSize m_szRoundCorner;
  UiSize m_szMinWindow;
  UiSize m_szMaxWindow;
};

}  // namespace uikit
