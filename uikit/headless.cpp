/*
 * Runs the kit without a screen: windows are plain records, time is a virtual clock, and input is
 * sent as window messages. Each input method of HeadlessHost dispatches its messages and then
 * calls Pump, so timers and posted messages it set off are handled before it returns. Time moves
 * on through AdvanceMs, which stops at each timer on the way. Modal runs and file dialogs are
 * answered by handlers the host holds, and a window still open after its modal run is closed so
 * that the run ends.
 */
#include "uikit/headless.h"

#include "platform/trace.h"
#include "uikit/combo.h"
#include "uikit/paintmanager.h"
#include "uikit/runtime.h"

namespace uikit {

namespace {

// Remembers what it is told about geometry, title, visibility and enabling, and draws nothing, so
// Invalidate has no work to do.
class HeadlessWindow : public NativeWindow {
 public:
  explicit HeadlessWindow(const NativeWindowParams& params) : m_rect(params.rect), m_title(params.title) {}
  void SetGeometry(const UiRect& screenRect) override { m_rect = screenRect; }
  UiRect GetGeometry() const override { return m_rect; }
  void Show(bool show, bool) override { m_shown = show; }
  bool IsShown() const override { return m_shown; }
  void SetTitle(const CDuiString& title) override { m_title = title; }
  void Invalidate(const UiRect&) override {}
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  bool IsEnabled() const override { return m_enabled; }

 private:
  UiRect m_rect;
  CDuiString m_title;
  bool m_shown = false;
  bool m_enabled = true;
};

}  // namespace

// ---- HeadlessBackend ----

std::unique_ptr<NativeWindow> HeadlessBackend::CreateNativeWindow(CWindowWnd&, const NativeWindowParams& params) {
  return std::make_unique<HeadlessWindow>(params);
}

void HeadlessBackend::Pump() {
  // Work can create more work, so rounds go on until one finds nothing to do. The bound ends a
  // pump whose messages or due timers keep renewing themselves.
  for (int round = 0; round < 10000; ++round) {
    if (!PumpRound()) break;
  }
  runtime::ReapAll();
}

bool HeadlessBackend::PumpRound() {
  // Layout comes first, so that the timers and messages of this round meet controls at their
  // current positions.
  for (CWindowWnd* w : runtime::Windows()) {
    CPaintManagerUI* pm = w->GetPaintManager();
    if (pm != nullptr && w->IsWindowVisible()) pm->UpdateLayout();
  }
  // After a quit no more timers or messages are handled, and false ends the loop in Pump.
  if (runtime::QuitReceived()) return false;
  bool busy = false;
  if (runtime::NextTimerDue() <= platform::TickMs()) {
    runtime::FireDueTimers();
    busy = true;
  }
  if (runtime::HasPostedMessages()) {
    runtime::ProcessPostedMessages();
    busy = true;
  }
  runtime::ReapAll();
  return busy;
}

void HeadlessBackend::RunModalLoop(CWindowWnd& window) {
  // The handle is kept because pumping may destroy the window; looking it up afterwards shows
  // whether the object still exists.
  HWND h = window.GetHWND();
  Pump();
  if (CWindowWnd* w = runtime::Lookup(h)) {
    platform::Trace(u"uikit: no modal handler for \"" + CDuiString(w->GetWindowClassName()) + u"\"; closed");
    w->DestroyWindow();
    Pump();
  }
}

// Returns as soon as nothing is left to do instead of waiting for input; without a quit the result
// is 0.
int HeadlessBackend::RunMessageLoop() {
  Pump();
  return runtime::QuitReceived() ? runtime::QuitCode() : 0;
}

CDuiString HeadlessBackend::ShowFileDialog(const FileDialogRequest&) { return CDuiString(); }

// ---- HeadlessHost ----

HeadlessHost::HeadlessHost(platform::VirtualClock* clock) {
  // Without a clock from the caller the host makes and owns one. A clock passed in is only pointed
  // to, so it must outlive the host's use of it.
  if (clock == nullptr) {
    m_ownClock = std::make_unique<platform::ScopedVirtualClock>();
    m_clock = &m_ownClock->clock();
  } else {
    m_clock = clock;
  }
  // The quit state and the message queue are shared by the process; a quit left from an earlier
  // run would stop every pump at once.
  runtime::ResetQuit();
  runtime::ClearPostedMessages();
  SetBackend(this);
}

HeadlessHost::~HeadlessHost() {
  SetBackend(nullptr);
  runtime::ClearPostedMessages();
  runtime::ResetQuit();
}

// Moves from timer to timer instead of jumping, so each handler sees the time its timer was due.
// From 1000 with ms = 250 and a timer repeating every 100, it stops at 1100 and 1200; the next,
// 1300, lies beyond 1250, so the clock goes straight to 1250.
void HeadlessHost::AdvanceMs(uint64_t ms) {
  uint64_t target = platform::TickMs() + ms;
  Pump();
  for (;;) {
    uint64_t next = runtime::NextTimerDue();
    if (next > target) break;
    uint64_t now = platform::TickMs();
    if (next > now) m_clock->Advance(next - now);
    runtime::FireDueTimers();
    Pump();
  }
  uint64_t now = platform::TickMs();
  // A handler may have moved the clock past the target itself; the test keeps the unsigned
  // difference from wrapping.
  if (now < target) m_clock->Advance(target - now);
  Pump();
}

bool HeadlessHost::QuitReceived() const { return runtime::QuitReceived(); }

int HeadlessHost::QuitCode() const { return runtime::QuitCode(); }

void HeadlessHost::RunModalLoop(CWindowWnd& window) {
  HWND h = window.GetHWND();
  ++m_modalRuns;
  Pump();
  // The first pump may already have closed the window, and the handler must not receive a
  // reference to a destroyed one.
  if (m_modalHandler && runtime::IsAlive(h)) {
    // Called through a copy, so the handler can install another one, for a nested modal run for
    // example, without destroying itself while it runs.
    ModalHandler handler = m_modalHandler;
    handler(window);
  }
  Pump();
  if (CWindowWnd* w = runtime::Lookup(h)) {
    platform::Trace(u"uikit: the modal run of \"" + CDuiString(w->GetWindowClassName()) +
                    u"\" ended with the window open; closed");
    w->DestroyWindow();
    Pump();
  }
}

CDuiString HeadlessHost::ShowFileDialog(const FileDialogRequest& request) {
  m_lastFileRequest = request;
  return m_fileHandler ? m_fileHandler(request) : CDuiString();
}

HWND HeadlessHost::WindowOf(CControlUI* control) {
  if (control == nullptr || control->GetManager() == nullptr) return nullptr;
  return control->GetManager()->GetPaintWindow();
}

UiPoint HeadlessHost::CenterOf(CControlUI* control) {
  if (control == nullptr) return {};
  // Pending layout is done first, as the position could otherwise be out of date. The centre is
  // rounded by integer division: edges 10 and 31 give 20.
  if (control->GetManager() != nullptr) control->GetManager()->UpdateLayout();
  const UiRect& rc = control->GetPos();
  return UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void HeadlessHost::MouseMove(HWND hWnd, UiPoint pt) {
  runtime::DispatchWindowMessage(hWnd, WM_MOUSEMOVE, 0, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::MouseDown(HWND hWnd, UiPoint pt) {
  // The move comes first, as with a real mouse, so the control under the point is known before the
  // press. The 1 in the next message is the Windows flag for the left button being held.
  runtime::DispatchWindowMessage(hWnd, WM_MOUSEMOVE, 0, MakeLParam(pt.x, pt.y));
  runtime::DispatchWindowMessage(hWnd, WM_LBUTTONDOWN, 1, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::MouseUp(HWND hWnd, UiPoint pt) {
  runtime::DispatchWindowMessage(hWnd, WM_LBUTTONUP, 0, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::RightDown(HWND hWnd, UiPoint pt) {
  runtime::DispatchWindowMessage(hWnd, WM_MOUSEMOVE, 0, MakeLParam(pt.x, pt.y));
  runtime::DispatchWindowMessage(hWnd, WM_RBUTTONDOWN, 2, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::RightUp(HWND hWnd, UiPoint pt) {
  runtime::DispatchWindowMessage(hWnd, WM_RBUTTONUP, 0, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::Wheel(HWND hWnd, UiPoint pt, int notches) {
  // A notch is 120 units, carried as a signed 16-bit value in the high word: -1 gives -120, or
  // 0xFF88, and so 0xFF880000. The unsigned step stops the sign from spreading into higher bits.
  // Up to 273 notches fit either way.
  auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * 120));
  runtime::DispatchWindowMessage(hWnd, WM_MOUSEWHEEL, static_cast<WPARAM>(delta) << 16, MakeLParam(pt.x, pt.y));
  Pump();
}

void HeadlessHost::KeyDown(HWND hWnd, WPARAM vk) {
  runtime::DispatchWindowMessage(hWnd, WM_KEYDOWN, vk, 0);
  Pump();
}

void HeadlessHost::KeyUp(HWND hWnd, WPARAM vk) {
  runtime::DispatchWindowMessage(hWnd, WM_KEYUP, vk, 0);
  Pump();
}

void HeadlessHost::Char(HWND hWnd, char16_t ch) {
  runtime::DispatchWindowMessage(hWnd, WM_CHAR, ch, 0);
  Pump();
}

void HeadlessHost::Hover(CControlUI* control) { MouseMove(WindowOf(control), CenterOf(control)); }

void HeadlessHost::Unhover(HWND hWnd) {
  runtime::DispatchWindowMessage(hWnd, WM_MOUSELEAVE, 0, 0);
  Pump();
}

void HeadlessHost::Click(CControlUI* control) {
  HWND h = WindowOf(control);
  if (h == nullptr) return;
  // Window and point are taken before the press, because its handlers may move or delete the
  // control; the release then still goes to the same place.
  UiPoint pt = CenterOf(control);
  MouseDown(h, pt);
  MouseUp(h, pt);
}

void HeadlessHost::DoubleClick(CControlUI* control) {
  HWND h = WindowOf(control);
  if (h == nullptr) return;
  UiPoint pt = CenterOf(control);
  MouseDown(h, pt);
  MouseUp(h, pt);
  // Windows sends a double-click message in place of the second press, so the order is down, up,
  // double-click, up.
  runtime::DispatchWindowMessage(h, WM_LBUTTONDBLCLK, 1, MakeLParam(pt.x, pt.y));
  MouseUp(h, pt);
}

void HeadlessHost::RightClick(CControlUI* control) {
  HWND h = WindowOf(control);
  if (h == nullptr) return;
  UiPoint pt = CenterOf(control);
  RightDown(h, pt);
  RightUp(h, pt);
}

void HeadlessHost::Wheel(CControlUI* control, int notches) {
  HWND h = WindowOf(control);
  if (h == nullptr) return;
  Wheel(h, CenterOf(control), notches);
}

void HeadlessHost::TypeText(CControlUI* edit, const CDuiString& text) {
  HWND h = WindowOf(edit);
  if (h == nullptr) return;
  // The click gives the field the focus. In a CEditUI the characters then follow the present text,
  // unless the field selects everything on focus.
  Click(edit);
  for (char16_t ch : text) Char(h, ch);
}

void HeadlessHost::Drag(CControlUI* control, UiPoint from, UiPoint to, int steps) {
  HWND h = WindowOf(control);
  if (h == nullptr) return;
  MouseDown(h, from);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
    // target: 0 to 10 in 4 steps gives 2, 5, 7, 10. With steps at 0 the loop is skipped, so
    // nothing is divided by it.
    MouseMove(h, UiPoint{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  MouseUp(h, to);
}

void HeadlessHost::ChooseComboItem(CControlUI* control, int index) {
  auto* combo = dynamic_cast<CComboUI*>(control);
  if (combo == nullptr) return;
  Click(combo);
  HWND h = combo->GetDropHWND();
  // The click may open no list, and then there is nothing to choose from.
  if (h == nullptr) return;
  // The drop-down's rows are the shown items: a hidden item has no row to click.
  const int row = combo->ShownRowOf(index);
  if (row < 0) {
    // Closes the list again, so that a choice that cannot be made does not leave it open.
    KeyDown(h, VK_ESCAPE);
    return;
  }
  int rowHeight = combo->Scale(combo->GetListInfo()->nItemHeight);
  // Aims at the middle of the row, in the drop-down window's own coordinates: row 2 at a height of
  // 20 gives y = 50.
  UiPoint pt{4, row * rowHeight + rowHeight / 2};
  MouseDown(h, pt);
  MouseUp(h, pt);
}

}  // namespace uikit
