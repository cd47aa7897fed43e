/*
 * Binds one window to its tree of controls: window messages become control events, notifications
 * reach their receivers, and layout and painting run on demand. MessageHandler offers a message to
 * the filters first, then picks a control by hit test, pressed button or focus and calls its
 * Event. Handlers may change the tree or the receiver lists in mid-call, so loops walk copies and
 * pointers are checked again before use. DetachSubtree takes controls out of focus, hover, timers
 * and queued notifications, while AddDelayedCleanup holds controls until ReapObjects deletes them.
 * NeedUpdate only sets a flag; UpdateLayout does the work before painting and before most hit
 * tests.
 */
#include "uikit/paintmanager.h"

#include <algorithm>
#include <unordered_set>

#include "platform/clock.h"
#include "platform/trace.h"
#include "uikit/backend.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"
#include "uikit/strutil.h"
#include "uikit/window.h"

namespace uikit {

namespace {

// Percentage that a new manager starts with; SetAllScale changes it together with the managers
// that already exist.
int g_allScale = 100;

std::map<CDuiString, CDuiString>& SharedDefaults() {
  static std::map<CDuiString, CDuiString> shared;
  return shared;
}

// Pre-order walk of a subtree.
template <typename F>
void Walk(CControlUI* root, F&& f) {
  if (root == nullptr) return;
  // The explicit stack gets children last to first, so they are popped in order: for a root with A
  // and B, B is pushed before A, and A's whole subtree is visited before B. The callback must not
  // delete a control, since the walk still reads its children and holds its siblings.
  std::vector<CControlUI*> stack{root};
  while (!stack.empty()) {
    CControlUI* c = stack.back();
    stack.pop_back();
    // A false result ends the whole walk, not just this branch.
    if (!f(c)) return;
    for (int i = c->GetChildCount() - 1; i >= 0; --i) {
      if (CControlUI* child = c->GetChildAt(i)) stack.push_back(child);
    }
  }
}

}  // namespace

// ---- INotifyUI ----

INotifyUI::~INotifyUI() {
  // RemoveNotifier erases from m_registeredWith, so looping over the member itself would break the
  // iteration.
  auto managers = m_registeredWith;
  for (CPaintManagerUI* pm : managers) pm->RemoveNotifier(this);
}

// ---- CPaintManagerUI ----

CPaintManagerUI::CPaintManagerUI() : m_iScale(g_allScale) { runtime::RegisterManager(this); }

// The pointers are cleared before the tree is deleted, so a call that comes back in from a
// control's destructor finds no root, focus or hover instead of a half-destroyed control.
CPaintManagerUI::~CPaintManagerUI() {
  runtime::KillManagerTimers(this);
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
  delete root;
  auto delayed = std::move(m_aDelayedCleanup);
  m_aDelayedCleanup.clear();
  for (CControlUI* c : delayed) delete c;
  // Undoes the receivers' side of the registration. A receiver that outlives this manager would
  // otherwise call RemoveNotifier on a dead object from its own destructor.
  for (INotifyUI* n : m_aNotifiers) {
    auto& list = n->m_registeredWith;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  m_aNotifiers.clear();
  runtime::UnregisterManager(this);
  if (CWindowWnd* window = GetWindow()) {
    // The window may have been bound to another manager since, and that binding must stay.
    if (window->GetPaintManager() == this) window->BindPaintManager(nullptr);
  }
}

// The handle is stored even when no window is found for it yet, because GetWindow looks it up
// afresh on each call.
void CPaintManagerUI::Init(HWND hWnd) {
  m_hWndPaint = hWnd;
  if (CWindowWnd* window = runtime::Lookup(hWnd)) window->BindPaintManager(this);
}

// Not cached, so callers must test the result for null.
CWindowWnd* CPaintManagerUI::GetWindow() const { return runtime::Lookup(m_hWndPaint); }

// ---- tree ----

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  if (pControl == nullptr) return false;
  // The old tree is detached at once but deleted later, because this call may come from an event
  // handler of a control inside it. Attaching the current root again skips this step.
  if (m_pRoot != nullptr && m_pRoot != pControl) {
    CControlUI* old = m_pRoot;
    DetachSubtree(old);
    AddDelayedCleanup(old);
  }
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
  m_pRoot = pControl;
  m_bUpdateNeeded = true;
  // Makes UpdateLayout post kMsgWindowInit once more, so a replacing root gets its own init
  // message.
  m_bFirstLayout = true;
  return InitControls(pControl, nullptr);
}

// A null parent keeps the parent the control already has. The name index is marked stale on both
// sides of SetManager: a lookup made during the setup could rebuild it from a half-attached tree.
bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (pControl == nullptr) return false;
  m_bNameHashValid = false;
  pControl->SetManager(this, pParent != nullptr ? pParent : pControl->GetParent(), true);
  m_bNameHashValid = false;
  NeedUpdate();
  return true;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl) {
  if (pControl == nullptr) return;
  m_aDelayedCleanup.push_back(pControl);
}

void CPaintManagerUI::ReapObjects() {
  // A destructor may queue further controls, so batches are taken until none is left. Each batch
  // is moved to a local first, which keeps the loop valid while the member list grows.
  while (!m_aDelayedCleanup.empty()) {
    auto delayed = std::move(m_aDelayedCleanup);
    m_aDelayedCleanup.clear();
    for (CControlUI* c : delayed) delete c;
  }
}

// Climbs the parent chain, so a control counts as part of its own subtree; a null control or a
// null root gives false.
bool CPaintManagerUI::InSubtree(CControlUI* pControl, CControlUI* pRoot) const {
  for (CControlUI* c = pControl; c != nullptr; c = c->GetParent()) {
    if (c == pRoot) return true;
  }
  return false;
}

// Takes a subtree out of the window without deleting it; the caller still has to dispose of the
// controls. The focused one loses its state here without a KILLFOCUS event or a "killfocus"
// notification.
void CPaintManagerUI::DetachSubtree(CControlUI* pControl) {
  if (pControl == nullptr) return;
  // Collected up front because OnDetach may alter the tree, and because the same set then answers
  // the queue check below in one pass.
  std::unordered_set<CControlUI*> members;
  Walk(pControl, [&](CControlUI* c) {
    members.insert(c);
    return true;
  });
  for (CControlUI* c : members) {
    if (c == m_pFocus) {
      m_pFocus = nullptr;
      c->SetFocusedState(false);
    }
    if (c == m_pEventHover) m_pEventHover = nullptr;
    if (c == m_pEventClick) m_pEventClick = nullptr;
    if (c == m_pEventRClick) m_pEventRClick = nullptr;
    runtime::KillControlTimers(this, c);
    if (c->GetManager() == this) c->OnDetach();
  }
  DropQueued([&](const CControlUI* c) { return members.count(const_cast<CControlUI*>(c)) != 0; });
  if (pControl == m_pRoot) m_pRoot = nullptr;
  // Must come after the loop, whose OnDetach call depends on GetManager() still returning this
  // manager.
  pControl->SetManager(nullptr, nullptr, false);
  m_bNameHashValid = false;
  NeedUpdate();
}

// Forgets a control that is being destroyed. The pointer is only compared or passed on as a key
// here; none of the control's methods is called, as its derived parts may already be gone.
void CPaintManagerUI::OnControlDestroyed(CControlUI* pControl) {
  if (pControl == m_pFocus) m_pFocus = nullptr;
  if (pControl == m_pEventHover) m_pEventHover = nullptr;
  if (pControl == m_pEventClick) m_pEventClick = nullptr;
  if (pControl == m_pEventRClick) m_pEventRClick = nullptr;
  if (pControl == m_pRoot) m_pRoot = nullptr;
  runtime::KillControlTimers(this, pControl);
  DropQueued([&](const CControlUI* c) { return c == pControl; });
  m_bNameHashValid = false;
}

void CPaintManagerUI::NameChanged() { m_bNameHashValid = false; }

void CPaintManagerUI::RebuildNameIndex() const {
  m_mNameHash.clear();
  Walk(m_pRoot, [&](CControlUI* c) {
    // emplace keeps the first entry for a name, so with duplicates the first control in pre-order
    // wins, the same one FindSubControlByName would return from the root.
    if (!c->GetName().empty()) m_mNameHash.emplace(c->GetName(), c);
    return true;
  });
  m_bNameHashValid = true;
}

CControlUI* CPaintManagerUI::FindControl(const CDuiString& name) const {
  if (m_pRoot == nullptr || name.empty()) return nullptr;
  // Rebuilding waits until a lookup needs it, so adding many controls or renaming them costs one
  // walk instead of one per change.
  if (!m_bNameHashValid) RebuildNameIndex();
  auto it = m_mNameHash.find(name);
  return it == m_mNameHash.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(UiPoint pt) const {
  if (m_pRoot == nullptr) return nullptr;
  return m_pRoot->HitTest(pt);
}

// Searches the tree directly without the index. The parent itself is a candidate, and a null
// parent means the root. An empty name matches the first unnamed control, whereas FindControl
// returns null for it.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, const CDuiString& name) const {
  if (pParent == nullptr) pParent = m_pRoot;
  CControlUI* found = nullptr;
  Walk(pParent, [&](CControlUI* c) {
    if (c->GetName() == name) {
      found = c;
      return false;
    }
    return true;
  });
  return found;
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, const CDuiString& className, int index) const {
  if (pParent == nullptr) pParent = m_pRoot;
  CControlUI* found = nullptr;
  int seen = 0;
  Walk(pParent, [&](CControlUI* c) {
    // `seen` advances only on a class match, because && stops before it otherwise. With index 1
    // the first match compares 0 and the second compares 1 and is returned; a negative index finds
    // nothing.
    if (EqualsNoCase(c->GetClass(), className) && seen++ == index) {
      found = c;
      return false;
    }
    return true;
  });
  return found;
}

// ---- notifications ----

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier) {
  if (pNotifier == nullptr) return false;
  if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), pNotifier) != m_aNotifiers.end()) return false;
  m_aNotifiers.push_back(pNotifier);
  // Both sides record the registration, so whichever is destroyed first can remove itself from the
  // other.
  pNotifier->m_registeredWith.push_back(this);
  return true;
}

// Null is harmless: AddNotifier never stores it, so the search fails before the pointer is used.
bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier) {
  auto it = std::find(m_aNotifiers.begin(), m_aNotifiers.end(), pNotifier);
  if (it == m_aNotifiers.end()) return false;
  m_aNotifiers.erase(it);
  auto& list = pNotifier->m_registeredWith;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  return true;
}

// Overwrites the mouse position and the timestamp of the caller's message. An asynchronous message
// is copied into the queue, so the caller's object may go away; a synchronous one is passed on by
// reference.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool bAsync) {
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = static_cast<DWORD>(platform::TickMs());
  if (bAsync) {
    uint64_t seq;
    {
      std::lock_guard lock(m_asyncMutex);
      // Numbered under the same lock as the push, so the queue order and the numbers agree.
      seq = ++m_asyncSeq;
      m_aAsyncNotify.push_back(QueuedNotify{msg, seq});
    }
    // The posted message carries the number, which tells ProcessAsyncNotify how far to deliver.
    // Without a window handle the entry just stays queued until a later message covers it.
    if (m_hWndPaint != nullptr) runtime::Post(m_hWndPaint, kMsgAsyncNotify, static_cast<WPARAM>(seq), 0);
    return;
  }
  Deliver(msg);
}

// The sender's own OnNotify runs before the registered receivers, and all of them share one
// message object, so a change made by one is seen by the next.
void CPaintManagerUI::Deliver(TNotifyUI& msg) {
  TraceNotify(msg);
  if (msg.pSender != nullptr && !msg.pSender->OnNotify.empty()) msg.pSender->OnNotify(msg);
  // Copied after OnNotify, so receivers added there are included. Those added during the loop miss
  // this message, and those removed during it are skipped by the check below.
  auto notifiers = m_aNotifiers;
  for (INotifyUI* n : notifiers) {
    if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) == m_aNotifiers.end()) continue;
    n->Notify(msg);
  }
}

void CPaintManagerUI::TraceNotify(const TNotifyUI& msg) {
  // One line per notification, however many receivers it has: the sender's name, "----", the
  // type, and the two parameters when either is set ("----WRITE_T402DATA 0 8" for a broadcast).
  CDuiString line = (msg.pSender != nullptr ? msg.pSender->GetName() : CDuiString()) + u"----" + msg.sType;
  if (msg.wParam != 0 || msg.lParam != 0) {
    std::string numbers(1, ' ');
    numbers += std::to_string(msg.wParam);
    numbers += ' ';
    numbers += std::to_string(msg.lParam);
    line += platform::FromUtf8(numbers);
  }
  platform::Trace(line);
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, const CDuiString& type, WPARAM wParam, LPARAM lParam,
                                 bool bAsync) {
  TNotifyUI msg;
  msg.pSender = pControl;
  msg.sType = type;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

// Delivers the queued notifications numbered up to `upTo`. With 5, 6 and 7 queued and upTo 6, it
// delivers 5 and 6 and leaves 7 for its own message; a later call with 5 then finds nothing.
void CPaintManagerUI::ProcessAsyncNotify(uint64_t upTo) {
  std::vector<QueuedNotify> items;
  {
    std::lock_guard lock(m_asyncMutex);
    // The stable form keeps both halves in the order they were sent. Delivery happens after the
    // lock is released, because handlers may queue more notifications or detach controls, and both
    // take the same lock.
    auto split = std::stable_partition(m_aAsyncNotify.begin(), m_aAsyncNotify.end(),
                                       [&](const QueuedNotify& q) { return q.seq <= upTo; });
    items.assign(m_aAsyncNotify.begin(), split);
    m_aAsyncNotify.erase(m_aAsyncNotify.begin(), split);
  }
  // Lets DropQueued reach the batch while handlers run. The previous value is restored because a
  // handler may run a nested message loop that enters this method again, and `items` is a local
  // that must not stay referenced.
  std::vector<QueuedNotify>* outer = m_pDelivering;
  m_pDelivering = &items;
  for (size_t i = 0; i < items.size(); ++i) {
    // An entry whose sender left the window meanwhile was emptied by DropQueued.
    if (items[i].msg.sType.empty()) continue;
    // A copy, because DropQueued may empty the entry while receivers are still reading the
    // message.
    TNotifyUI msg = items[i].msg;
    // Also skips a sender that now belongs to another window. Messages without a sender go
    // through.
    if (msg.pSender != nullptr && msg.pSender->GetManager() != this) continue;
    Deliver(msg);
  }
  m_pDelivering = outer;
}

// Removes the notifications whose sender `gone` accepts; those without a sender stay. The
// predicate runs with the lock held, so it must not send notifications.
void CPaintManagerUI::DropQueued(const std::function<bool(const CControlUI*)>& gone) {
  std::lock_guard lock(m_asyncMutex);
  m_aAsyncNotify.erase(
      std::remove_if(m_aAsyncNotify.begin(), m_aAsyncNotify.end(),
                     [&](const QueuedNotify& q) { return q.msg.pSender != nullptr && gone(q.msg.pSender); }),
      m_aAsyncNotify.end());
  // Entries of the batch in delivery are blanked, not erased, because ProcessAsyncNotify is
  // stepping through it by index.
  if (m_pDelivering != nullptr) {
    for (auto& q : *m_pDelivering) {
      if (q.msg.pSender != nullptr && gone(q.msg.pSender)) {
        q.msg.pSender = nullptr;
        q.msg.sType.clear();
      }
    }
  }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter) {
  // Null and repeated filters are refused; the others are asked in the order they were added.
  if (pFilter == nullptr) return false;
  if (std::find(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end(), pFilter) != m_aPreMessageFilters.end()) {
    return false;
  }
  m_aPreMessageFilters.push_back(pFilter);
  return true;
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter) {
  auto it = std::find(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end(), pFilter);
  if (it == m_aPreMessageFilters.end()) return false;
  m_aPreMessageFilters.erase(it);
  return true;
}

// ---- timers ----

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
  return runtime::SetControlTimer(this, pControl, nTimerID, uElapse);
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
  return runtime::KillControlTimer(this, pControl, nTimerID);
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) { runtime::KillControlTimers(this, pControl); }

void CPaintManagerUI::RemoveAllTimers() { runtime::KillManagerTimers(this); }

// ---- focus ----

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
  if (pControl == m_pFocus) return;
  // A control of another window is refused, and the present focus stays as it is.
  if (pControl != nullptr && pControl->GetManager() != this) return;
  CControlUI* old = m_pFocus;
  // Cleared before the old control is told, so its handler may choose a focus of its own. If focus
  // moves from A to B and A's handler calls SetFocus(C), C takes it and the test for a null
  // m_pFocus below drops B.
  m_pFocus = nullptr;
  if (old != nullptr) {
    old->SetFocusedState(false);
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = old;
    event.ptMouse = m_ptLastMousePos;
    event.dwTimestamp = static_cast<DWORD>(platform::TickMs());
    old->Event(event);
    // The event handler may have taken the control out of the window; its notification is then
    // left out.
    if (old->GetManager() == this) SendNotify(old, u"killfocus");
  }
  if (pControl != nullptr && pControl->GetManager() == this && m_pFocus == nullptr) {
    m_pFocus = pControl;
    pControl->SetFocusedState(true);
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = pControl;
    event.ptMouse = m_ptLastMousePos;
    event.dwTimestamp = static_cast<DWORD>(platform::TickMs());
    pControl->Event(event);
    if (pControl->GetManager() == this && m_pFocus == pControl) SendNotify(pControl, u"setfocus");
  }
}

// ---- layout and painting ----

void CPaintManagerUI::NeedUpdate() {
  // Many changes in a row cause one repaint request. Code that must force a new request clears the
  // flag first, as SetScale and WM_SIZE do.
  if (m_bUpdateNeeded) return;
  m_bUpdateNeeded = true;
  Invalidate();
}

void CPaintManagerUI::UpdateLayout() {
  if (m_pRoot == nullptr) return;
  CWindowWnd* window = GetWindow();
  // The flag is cleared before SetPos, so a control that asks for an update during layout gets
  // another pass. Four passes at most keep controls that ask each time from looping forever; a
  // request still open then waits for the next call.
  for (int pass = 0; pass < 4 && m_bUpdateNeeded; ++pass) {
    m_bUpdateNeeded = false;
    UiSize client = GetClientSize();
    m_pRoot->SetPos(UiRect{0, 0, client.cx, client.cy}, false);
  }
  // A hidden window keeps m_bFirstLayout set, so the init message waits for the first layout while
  // visible. It is posted rather than sent, so it is handled after the current paint or message is
  // done.
  if (m_bFirstLayout && window != nullptr && window->IsWindowVisible()) {
    m_bFirstLayout = false;
    runtime::Post(m_hWndPaint, kMsgWindowInit, 0, 0);
  }
}

void CPaintManagerUI::Invalidate() {
  UiSize client = GetClientSize();
  Invalidate(UiRect{0, 0, client.cx, client.cy});
}

void CPaintManagerUI::Invalidate(const UiRect& rc) {
  if (rc.IsEmpty()) return;
  CWindowWnd* window = GetWindow();
  if (window != nullptr && window->GetNativeWindow() != nullptr) window->GetNativeWindow()->Invalidate(rc);
}

void CPaintManagerUI::Paint(Painter& painter, const UiRect& rcPaint) {
  // Brings rectangles up to date first, so that controls are not drawn at their old places.
  UpdateLayout();
  if (m_pRoot == nullptr) return;
  painter.PushClip(rcPaint);
  m_pRoot->DoPaint(painter, rcPaint);
  painter.PopClip();
}

UiSize CPaintManagerUI::GetClientSize() const {
  CWindowWnd* window = GetWindow();
  if (window != nullptr && window->GetNativeWindow() != nullptr) {
    UiRect rc = window->GetClientRect();
    return UiSize{rc.GetWidth(), rc.GetHeight()};
  }
  // Before a native window exists, the scaled design size stands in, so layout can already run.
  return GetInitSize();
}

UiSize CPaintManagerUI::GetInitSize() const {
  return UiSize{ScaleValue(m_szInitWindowSize.cx), ScaleValue(m_szInitWindowSize.cy)};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  // Stored unscaled and scaled on each use, so a later SetScale still applies to it.
  m_szInitWindowSize = UiSize{cx, cy};
  if (CWindowWnd* window = GetWindow()) window->ResizeClient(ScaleValue(cx), ScaleValue(cy));
}

// ---- scale ----

void CPaintManagerUI::SetScale(int percent) {
  if (percent <= 0 || percent == m_iScale) return;
  int old = m_iScale;
  m_iScale = percent;
  if (CWindowWnd* window = GetWindow()) {
    UiRect rc = window->GetClientRect();
    // Rescales the current size, not the design size, so a size the user chose is kept in
    // proportion. Multiplying comes first: 800 going from 100 to 150 gives 800 * 150 / 100 = 1200,
    // while 150 / 100 alone would truncate to 1.
    window->ResizeClient(rc.GetWidth() * percent / old, rc.GetHeight() * percent / old);
  }
  // With the flag still set NeedUpdate would return early and request no repaint.
  m_bUpdateNeeded = false;
  NeedUpdate();
}

void CPaintManagerUI::SetAllScale(int percent) {
  if (percent <= 0) return;
  g_allScale = percent;
  // A copy, because resizing a window can run handlers that create or destroy managers and so
  // change the live list.
  auto managers = runtime::Managers();
  for (CPaintManagerUI* pm : managers) pm->SetScale(percent);
}

int CPaintManagerUI::GetAllScale() { return g_allScale; }

// ---- fonts ----

void CPaintManagerUI::AddFont(int id, const CDuiString& face, int size, bool bold, bool underline, bool italic) {
  m_fonts[id] = TFontInfo{face, size, bold, underline, italic};
  Invalidate();
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
  auto it = m_fonts.find(id);
  // An unknown id falls back to the default font, so the result is never null. It points into the
  // manager's own storage, so callers must not keep it beyond the manager's life.
  return it == m_fonts.end() ? &m_defaultFont : &it->second;
}

std::vector<int> CPaintManagerUI::GetFontIds() const {
  std::vector<int> ids;
  for (auto& [id, f] : m_fonts) ids.push_back(id);
  return ids;
}

void CPaintManagerUI::SetDefaultFont(const CDuiString& face, int size, bool bold, bool underline, bool italic) {
  m_defaultFont = TFontInfo{face, size, bold, underline, italic};
  Invalidate();
}

// ---- default attribute lists ----

void CPaintManagerUI::AddDefaultAttributeList(const CDuiString& name, const CDuiString& list, bool shared) {
  if (shared) {
    SharedDefaults()[name] = list;
  } else {
    m_mDefaultAttrs[name] = list;
  }
}

// The window's own list wins over the shared one, even when it is empty; with neither, the result
// is empty.
CDuiString CPaintManagerUI::GetDefaultAttributeList(const CDuiString& name) const {
  auto it = m_mDefaultAttrs.find(name);
  if (it != m_mDefaultAttrs.end()) return it->second;
  auto& shared = SharedDefaults();
  auto s = shared.find(name);
  return s == shared.end() ? CDuiString() : s->second;
}

// Only the window's own list goes; a shared list of the same name then shows through again.
bool CPaintManagerUI::RemoveDefaultAttributeList(const CDuiString& name) { return m_mDefaultAttrs.erase(name) != 0; }

// ---- option groups ----

void CPaintManagerUI::AddOptionGroup(const CDuiString& group, CControlUI* pControl) {
  auto& members = m_mOptionGroups[group];
  // A control is entered once, however often it is added. The group holds plain pointers, so a
  // member must leave through RemoveOptionGroup before it is deleted.
  if (std::find(members.begin(), members.end(), pControl) == members.end()) members.push_back(pControl);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const CDuiString& group) const {
  auto it = m_mOptionGroups.find(group);
  return it == m_mOptionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const CDuiString& group, CControlUI* pControl) {
  auto it = m_mOptionGroups.find(group);
  if (it == m_mOptionGroups.end()) return;
  auto& members = it->second;
  members.erase(std::remove(members.begin(), members.end(), pControl), members.end());
  // Dropping the empty group makes pointers from GetOptionGroup invalid and makes that method
  // return null for the name from now on.
  if (members.empty()) m_mOptionGroups.erase(it);
}

// ---- messages ----

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // The copy and the check below let a filter remove itself or others while it runs. The first
  // filter that sets `handled` ends the round, and only its result reaches lRes.
  auto filters = m_aPreMessageFilters;
  for (IMessageFilterUI* f : filters) {
    if (std::find(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end(), f) == m_aPreMessageFilters.end()) {
      continue;
    }
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::SetHover(CControlUI* pControl, UiPoint pt) {
  if (pControl == m_pEventHover) return;
  CControlUI* old = m_pEventHover;
  // Set before any event goes out, so a leave handler that moves the hover again works on the new
  // state; the enter event is then sent only if pControl is still the hovered one.
  m_pEventHover = pControl;
  if (old != nullptr && old->GetManager() == this) {
    TEventUI event;
    event.Type = UIEVENT_MOUSELEAVE;
    event.pSender = old;
    event.ptMouse = pt;
    event.dwTimestamp = static_cast<DWORD>(platform::TickMs());
    old->Event(event);
  }
  if (pControl != nullptr && pControl->GetManager() == this && m_pEventHover == pControl) {
    TEventUI event;
    event.Type = UIEVENT_MOUSEENTER;
    event.pSender = pControl;
    event.ptMouse = pt;
    event.dwTimestamp = static_cast<DWORD>(platform::TickMs());
    pControl->Event(event);
  }
}

// Returns true only when a filter consumed the message. Events given to controls still return
// false and leave lRes untouched, so the caller carries on with its own handling.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (PreMessageHandler(uMsg, wParam, lParam, lRes)) return true;
  if (m_pRoot == nullptr) return false;
  auto makeEvent = [&](int type, CControlUI* sender, UiPoint pt) {
    TEventUI event;
    event.Type = type;
    event.pSender = sender;
    event.ptMouse = pt;
    event.dwTimestamp = static_cast<DWORD>(platform::TickMs());
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
  };
  auto hitEnabled = [&](UiPoint pt) -> CControlUI* {
    CControlUI* hit = FindControl(pt);
    // A disabled control gives null rather than its parent, so it blocks the mouse for what lies
    // behind it.
    return (hit != nullptr && hit->IsEnabled()) ? hit : nullptr;
  };
  switch (uMsg) {
    case WM_MOUSEMOVE: {
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      UpdateLayout();
      // From press to release the pressed control gets every move, even outside its rectangle, and
      // the hover stays frozen.
      if (m_pEventClick != nullptr) {
        TEventUI event = makeEvent(UIEVENT_MOUSEMOVE, m_pEventClick, pt);
        m_pEventClick->Event(event);
        return false;
      }
      CControlUI* hit = hitEnabled(pt);
      SetHover(hit, pt);
      if (hit != nullptr && hit->GetManager() == this) {
        TEventUI event = makeEvent(UIEVENT_MOUSEMOVE, hit, pt);
        hit->Event(event);
      }
      return false;
    }
    case WM_MOUSELEAVE:
      // Leaving the window during a drag keeps the hover, for the same reason as in the move case.
      if (m_pEventClick == nullptr) SetHover(nullptr, m_ptLastMousePos);
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      UpdateLayout();
      CControlUI* hit = hitEnabled(pt);
      if (hit == nullptr) {
        SetFocus(nullptr);
        return false;
      }
      SetHover(hit, pt);
      if (hit->GetManager() != this) return false;
      // The control, or the nearest parent that takes the focus (a list for its rows), gets it.
      CControlUI* focusable = hit;
      while (focusable != nullptr && !focusable->IsFocusable()) focusable = focusable->GetParent();
      // With no focusable ancestor this passes null and clears the focus.
      SetFocus(focusable);
      // Focus handlers may have removed the pressed control, so it is checked again before it
      // captures the mouse.
      if (hit->GetManager() != this) return false;
      m_pEventClick = hit;
      TEventUI event = makeEvent(uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, hit, pt);
      hit->Event(event);
      return false;
    }
    case WM_LBUTTONUP: {
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* target = m_pEventClick;
      // Cleared before the event, so a handler that opens a nested message loop does not run with
      // the mouse still captured. The event goes to the pressed control even if the release
      // happened elsewhere; the control can compare ptMouse with its own rectangle.
      m_pEventClick = nullptr;
      if (target != nullptr) {
        TEventUI event = makeEvent(UIEVENT_BUTTONUP, target, pt);
        target->Event(event);
      }
      return false;
    }
    case WM_RBUTTONDOWN: {
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      UpdateLayout();
      CControlUI* hit = hitEnabled(pt);
      if (hit == nullptr) return false;
      // Unlike the left button, this does not climb to a focusable parent, and the focus stays put
      // when the control takes none.
      if (hit->IsFocusable()) SetFocus(hit);
      if (hit->GetManager() != this) return false;
      m_pEventRClick = hit;
      TEventUI event = makeEvent(UIEVENT_RBUTTONDOWN, hit, pt);
      hit->Event(event);
      return false;
    }
    case WM_RBUTTONUP: {
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* target = m_pEventRClick;
      m_pEventRClick = nullptr;
      if (target != nullptr) {
        TEventUI event = makeEvent(UIEVENT_RBUTTONUP, target, pt);
        target->Event(event);
      }
      // The context menu request follows the release of the right button.
      UpdateLayout();
      // Searched anew after the release handler and a layout, so the menu request goes to what is
      // under the pointer now, which may not be the control that was pressed.
      CControlUI* hit = hitEnabled(pt);
      if (hit != nullptr) {
        TEventUI event = makeEvent(UIEVENT_CONTEXTMENU, hit, pt);
        hit->Event(event);
      }
      return false;
    }
    case WM_MOUSEWHEEL: {
      // Used without conversion, like the other mouse messages, so the caller must supply client
      // coordinates.
      UiPoint pt{GetXParam(lParam), GetYParam(lParam)};
      m_ptLastMousePos = pt;
      UpdateLayout();
      // The high word is signed: 0xFF88 must read as -120, not 65416.
      int delta = static_cast<int16_t>(HiWord(wParam));
      int notches = delta / 120;
      // Small deltas of fine wheels count as a full notch: 40 / 120 is 0 and becomes 1. A delta of
      // -240 gives -2, hence two SB_LINEDOWN events.
      if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
      for (int n = 0; n < (notches > 0 ? notches : -notches); ++n) {
        // Repeated for each notch, because a scroll step can bring another control under the
        // pointer or remove the last one.
        CControlUI* hit = hitEnabled(pt);
        if (hit == nullptr) break;
        TEventUI event = makeEvent(UIEVENT_SCROLLWHEEL, hit, pt);
        event.wParam = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
        event.lParam = 0;
        hit->Event(event);
      }
      return false;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: {
      CControlUI* focus = m_pFocus;
      if (focus == nullptr) return false;
      int type = UIEVENT_KEYDOWN;
      if (uMsg == WM_KEYUP || uMsg == WM_SYSKEYUP) type = UIEVENT_KEYUP;
      if (uMsg == WM_CHAR) type = UIEVENT_CHAR;
      TEventUI event = makeEvent(type, focus, m_ptLastMousePos);
      // For WM_CHAR this is a UTF-16 unit, for the key messages a virtual key code.
      event.chKey = static_cast<char16_t>(wParam);
      focus->Event(event);
      return false;
    }
    case WM_SIZE:
      // Forces a repaint request even if a layout is already pending.
      m_bUpdateNeeded = false;
      NeedUpdate();
      return false;
    default:
      return false;
  }
}

// Quiets the manager when its window goes; the control tree itself stays. Queued notifications are
// dropped because they wait for messages posted to this window. The focused control gets its
// KILLFOCUS event, but no "killfocus" notification is sent.
void CPaintManagerUI::OnWindowDestroyed() {
  runtime::KillManagerTimers(this);
  {
    std::lock_guard lock(m_asyncMutex);
    m_aAsyncNotify.clear();
  }
  if (m_pFocus != nullptr) {
    CControlUI* old = m_pFocus;
    m_pFocus = nullptr;
    old->SetFocusedState(false);
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = old;
    old->Event(event);
  }
  m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
}

// ---- statics ----

void CPaintManagerUI::SetInstancePath(const CDuiString& path) { uikit::SetInstancePath(path); }
// The uikit:: prefix selects the free function; without it the name would find this member and the
// call would recurse forever.
CDuiString CPaintManagerUI::GetInstancePath() { return uikit::GetInstancePath(); }
void CPaintManagerUI::SetResourcePath(const CDuiString& path) { uikit::SetResourcePath(path); }
CDuiString CPaintManagerUI::GetResourcePath() { return uikit::GetResourcePath(); }

CDuiString CPaintManagerUI::GetLanguageText(const CDuiString& id) {
  return CResourceManager::GetInstance()->GetText(id);
}

int CPaintManagerUI::MessageLoop() { return CurrentBackend().RunMessageLoop(); }

void CPaintManagerUI::Term() { runtime::ReapAll(); }

// This is the live list, so copy it before doing anything that may create or destroy managers.
const std::vector<CPaintManagerUI*>& CPaintManagerUI::GetAllManagers() { return runtime::Managers(); }

}  // namespace uikit
