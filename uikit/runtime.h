#pragma once
// The kit's process-wide state, for backends and the kit itself: the window registry, the posted
// message queue, the timers on the platform clock, the dispatch depth (removed controls are freed
// when the outermost dispatch ends) and the list of paint managers.

#include <cstdint>
#include <vector>

#include "uikit/types.h"

namespace uikit {

class CWindowWnd;
class CControlUI;
class CPaintManagerUI;

// Kit-internal window messages (outside the program's numbers).
constexpr UINT kMsgAsyncNotify = 0xBF00;  // deliver the paint manager's queued notifications
constexpr UINT kMsgWindowInit = 0xBF01;   // send "windowinit"

namespace runtime {

HWND RegisterWindow(CWindowWnd* window);
void UnregisterWindow(HWND hWnd);
// UI thread: the live window of a handle, or null.
CWindowWnd* Lookup(HWND hWnd);
// Any thread.
bool IsAlive(HWND hWnd);
std::vector<CWindowWnd*> Windows();

// Any thread. A null window with WM_QUIT is the quit message.
void Post(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
bool HasPostedMessages();
// UI thread: delivers the messages posted before the call, in order. Stops at the quit message,
// which it records. Returns the number of messages taken from the queue.
int ProcessPostedMessages();
bool QuitReceived();
int QuitCode();
// Forgets a received quit message (tests, and a program that runs its loop again).
void ResetQuit();
// Drops every posted message (tests).
void ClearPostedMessages();

// Delivers one message to a window now, inside a dispatch.
LRESULT DispatchWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Timers (UI thread). Window timers deliver WM_TIMER; control timers deliver UIEVENT_TIMER.
void SetWindowTimer(HWND hWnd, UINT id, UINT elapseMs);
void KillWindowTimer(HWND hWnd, UINT id);
void KillWindowTimers(HWND hWnd);
bool SetControlTimer(CPaintManagerUI* pm, CControlUI* control, UINT id, UINT elapseMs);
bool KillControlTimer(CPaintManagerUI* pm, CControlUI* control, UINT id);
void KillControlTimers(CPaintManagerUI* pm, CControlUI* control);
void KillManagerTimers(CPaintManagerUI* pm);
// Platform tick of the earliest timer, UINT64_MAX when there is none.
uint64_t NextTimerDue();
// Fires every timer due at the current platform tick, each at most once; returns how many fired.
int FireDueTimers();

// Marks a dispatch: when the outermost one ends, removed controls are freed.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};
int DispatchDepth();

void RegisterManager(CPaintManagerUI* pm);
void UnregisterManager(CPaintManagerUI* pm);
const std::vector<CPaintManagerUI*>& Managers();
// Frees the removed controls of every window (outside any dispatch).
void ReapAll();

}  // namespace runtime
}  // namespace uikit
