/*
 * Carries messages, timers and cleanup for the windows of the process. Posted messages wait in a
 * locked queue until ProcessPostedMessages hands them to DispatchWindowMessage, which looks the
 * handle up and delivers to the window; due window timers take the same way, while control timers
 * go straight to the control's Event. Both deliveries run inside a DispatchScope, and when the
 * outermost scope ends the paint managers free their removed controls. The registry and the queue
 * have their own mutexes; the timers, the depth counter and the manager list have none and rely on
 * staying on one thread.
 */
#include "uikit/runtime.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "platform/clock.h"
#include "uikit/backend.h"
#include "uikit/control.h"
#include "uikit/paintmanager.h"
#include "uikit/window.h"

namespace uikit::runtime {

namespace {

// Handles are counter values, not addresses. They start above null and are not handed out again
// after a window is unregistered, so an old handle finds nothing rather than a newer window.
struct Registry {
  std::mutex mutex;
  std::map<uintptr_t, CWindowWnd*> windows;
  uintptr_t nextId = 0x100;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

struct Posted {
  HWND hWnd;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
};

// The quit state shares the mutex with the messages, so it can be read from a thread other than
// the one that processes the queue.
struct Queue {
  std::mutex mutex;
  std::deque<Posted> messages;
  bool quit = false;
  int quitCode = 0;
};

Queue& GetQueue() {
  static Queue queue;
  return queue;
}

// A window timer has hWnd set and a null control; a control timer has pm and control set and a
// null hWnd. The seq value identifies one entry even when the vector moves it, and orders timers
// that are due at the same tick.
struct Timer {
  HWND hWnd = nullptr;
  CPaintManagerUI* pm = nullptr;
  CControlUI* control = nullptr;
  UINT id = 0;
  UINT elapse = 0;
  uint64_t due = 0;
  uint64_t seq = 0;
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}
uint64_t g_timerSeq = 0;
int g_depth = 0;

std::vector<CPaintManagerUI*>& ManagerList() {
  static std::vector<CPaintManagerUI*> managers;
  return managers;
}

// Tells the backend the new earliest due tick, so it has to run after the timer list has been
// changed.
void TimersChanged() { CurrentBackend().TimersChanged(NextTimerDue()); }

}  // namespace

HWND RegisterWindow(CWindowWnd* window) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  uintptr_t id = r.nextId++;
  r.windows[id] = window;
  return reinterpret_cast<HWND>(id);
}

void UnregisterWindow(HWND hWnd) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.windows.erase(reinterpret_cast<uintptr_t>(hWnd));
}

CWindowWnd* Lookup(HWND hWnd) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(reinterpret_cast<uintptr_t>(hWnd));
  return it == r.windows.end() ? nullptr : it->second;
}

bool IsAlive(HWND hWnd) { return hWnd != nullptr && Lookup(hWnd) != nullptr; }

std::vector<CWindowWnd*> Windows() {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<CWindowWnd*> out;
  for (auto& [id, w] : r.windows) out.push_back(w);
  return out;
}

void Post(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  {
    Queue& q = GetQueue();
    std::lock_guard lock(q.mutex);
    q.messages.push_back(Posted{hWnd, uMsg, wParam, lParam});
  }
  // Called after the queue lock is released, so a backend that looks at the queue from here does
  // not deadlock.
  CurrentBackend().WakeUp();
}

bool HasPostedMessages() {
  Queue& q = GetQueue();
  std::lock_guard lock(q.mutex);
  return !q.messages.empty();
}

int ProcessPostedMessages() {
  Queue& q = GetQueue();
  size_t count;
  {
    std::lock_guard lock(q.mutex);
    if (q.quit) return 0;
    // Fixes how many messages this call may take. With three queued, a message posted by the first
    // handler waits for the next call, so handlers that keep posting cannot hold the loop here.
    count = q.messages.size();
  }
  int delivered = 0;
  for (size_t i = 0; i < count; ++i) {
    Posted m;
    {
      std::lock_guard lock(q.mutex);
      // A handler may have cleared the queue or processed it in a nested call, leaving fewer
      // messages than were counted.
      if (q.messages.empty()) break;
      m = q.messages.front();
      q.messages.pop_front();
    }
    // The lock is already released here, because a handler that posts a message would otherwise
    // lock the same non-recursive mutex twice.
    ++delivered;
    if (m.hWnd == nullptr && m.uMsg == WM_QUIT) {
      {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quitCode = static_cast<int>(m.wParam);
      }
      CurrentBackend().OnQuit(static_cast<int>(m.wParam));
      // Messages behind the quit message stay queued, and later calls deliver nothing until
      // ResetQuit is called.
      break;
    }
    DispatchWindowMessage(m.hWnd, m.uMsg, m.wParam, m.lParam);
  }
  return delivered;
}

bool QuitReceived() {
  Queue& q = GetQueue();
  std::lock_guard lock(q.mutex);
  return q.quit;
}

int QuitCode() {
  Queue& q = GetQueue();
  std::lock_guard lock(q.mutex);
  return q.quitCode;
}

void ResetQuit() {
  Queue& q = GetQueue();
  std::lock_guard lock(q.mutex);
  q.quit = false;
  q.quitCode = 0;
}

void ClearPostedMessages() {
  Queue& q = GetQueue();
  std::lock_guard lock(q.mutex);
  q.messages.clear();
}

LRESULT DispatchWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* window = Lookup(hWnd);
  if (window == nullptr) return 0;
  // Destroyed only after DeliverMessage has returned, so controls removed by the handler outlive
  // the code that is still running in them.
  DispatchScope scope;
  return window->DeliverMessage(uMsg, wParam, lParam);
}

// ---- timers ----

void SetWindowTimer(HWND hWnd, UINT id, UINT elapseMs) {
  if (hWnd == nullptr) return;
  // Replaces a timer with the same id. The new entry gets a new seq, so a snapshot of the old one
  // held by FireDueTimers no longer matches.
  KillWindowTimer(hWnd, id);
  uint64_t now = platform::TickMs();
  // An interval of 0 is treated as 1 ms, so the timer becomes due at a later tick than the current
  // one.
  Timers().push_back(Timer{hWnd, nullptr, nullptr, id, elapseMs, now + std::max<UINT>(elapseMs, 1), ++g_timerSeq});
  TimersChanged();
}

void KillWindowTimer(HWND hWnd, UINT id) {
  auto& t = Timers();
  auto before = t.size();
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const Timer& e) { return e.control == nullptr && e.hWnd == hWnd && e.id == id; }),
          t.end());
  if (t.size() != before) TimersChanged();
}

void KillWindowTimers(HWND hWnd) {
  auto& t = Timers();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& e) { return e.control == nullptr && e.hWnd == hWnd; }),
          t.end());
  TimersChanged();
}

bool SetControlTimer(CPaintManagerUI* pm, CControlUI* control, UINT id, UINT elapseMs) {
  if (pm == nullptr || control == nullptr) return false;
  auto& t = Timers();
  uint64_t now = platform::TickMs();
  uint64_t due = now + std::max<UINT>(elapseMs, 1);
  // Unlike a window timer, a control timer is updated in place and keeps its seq.
  for (auto& e : t) {
    if (e.pm == pm && e.control == control && e.id == id) {
      // Setting a running timer again keeps it running with the new interval.
      e.elapse = elapseMs;
      e.due = due;
      TimersChanged();
      return true;
    }
  }
  t.push_back(Timer{nullptr, pm, control, id, elapseMs, due, ++g_timerSeq});
  TimersChanged();
  return true;
}

bool KillControlTimer(CPaintManagerUI* pm, CControlUI* control, UINT id) {
  auto& t = Timers();
  auto before = t.size();
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const Timer& e) { return e.pm == pm && e.control == control && e.id == id; }),
          t.end());
  bool killed = t.size() != before;
  if (killed) TimersChanged();
  return killed;
}

void KillControlTimers(CPaintManagerUI* pm, CControlUI* control) {
  auto& t = Timers();
  auto before = t.size();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& e) { return e.pm == pm && e.control == control; }),
          t.end());
  if (t.size() != before) TimersChanged();
}

void KillManagerTimers(CPaintManagerUI* pm) {
  auto& t = Timers();
  auto before = t.size();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& e) { return e.pm == pm; }), t.end());
  if (t.size() != before) TimersChanged();
}

uint64_t NextTimerDue() {
  uint64_t next = UINT64_MAX;
  for (auto& e : Timers()) next = std::min(next, e.due);
  return next;
}

int FireDueTimers() {
  uint64_t now = platform::TickMs();
  // Handlers may set or kill timers, so the due ones are copied before any handler runs.
  std::vector<Timer> due;
  for (auto& e : Timers()) {
    if (e.due <= now) due.push_back(e);
  }
  std::sort(due.begin(), due.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  int fired = 0;
  for (auto& d : due) {
    Timer* live = nullptr;
    for (auto& e : Timers()) {
      if (e.seq == d.seq) live = &e;
    }
    // Skips a timer that an earlier handler in this round killed, or set again so that it is now
    // due later.
    if (live == nullptr || live->due > now) continue;
    live->due += std::max<UINT>(live->elapse, 1);
    // Missed periods are dropped, not made up. With an interval of 50 and a due tick of 100,
    // firing at 120 gives 150 next; firing at 230 finds 150 already past and gives 280.
    if (live->due <= now) live->due = now + std::max<UINT>(live->elapse, 1);
    // The handler may grow or shrink the timer list and leave live dangling, so only the copy is
    // used from here on.
    Timer copy = *live;
    ++fired;
    if (copy.control != nullptr) {
      DispatchScope scope;
      TEventUI event;
      event.Type = UIEVENT_TIMER;
      event.pSender = copy.control;
      event.dwTimestamp = static_cast<DWORD>(now);
      event.ptMouse = copy.pm->GetMousePos();
      event.wParam = copy.id;
      copy.control->Event(event);
    } else {
      DispatchWindowMessage(copy.hWnd, WM_TIMER, copy.id, 0);
    }
  }
  TimersChanged();
  return fired;
}

// ---- dispatch depth ----

DispatchScope::DispatchScope() { ++g_depth; }

DispatchScope::~DispatchScope() {
  // Nested dispatches only lower the count. Freeing at an inner level could destroy a control
  // whose handler is still on the stack.
  if (--g_depth == 0) ReapAll();
}

int DispatchDepth() { return g_depth; }

void RegisterManager(CPaintManagerUI* pm) { ManagerList().push_back(pm); }

void UnregisterManager(CPaintManagerUI* pm) {
  auto& m = ManagerList();
  m.erase(std::remove(m.begin(), m.end(), pm), m.end());
}

const std::vector<CPaintManagerUI*>& Managers() { return ManagerList(); }

void ReapAll() {
  if (g_depth > 0) return;
  // Reaping may register or unregister managers, so the loop walks a copy and checks that each
  // pointer is still listed before using it.
  auto managers = ManagerList();
  for (CPaintManagerUI* pm : managers) {
    auto& live = ManagerList();
    if (std::find(live.begin(), live.end(), pm) != live.end()) pm->ReapObjects();
  }
}

}  // namespace uikit::runtime
