#pragma once
// The headless backend: kit windows without a window system. It is in force until a real backend
// is installed, and it is what tests drive through HeadlessHost:
//
//   platform::ScopedVirtualClock clock;     // or let the host make one
//   uikit::HeadlessHost host;               // installs itself for its lifetime
//   auto* frame = new MyFrame; frame->Create(nullptr, u"Frame", WS_POPUP | WS_VISIBLE, 0);
//   host.Pump();                            // layout, "windowinit", posted messages, queued notifications
//   host.Click(pm.FindControl(u"okbtn"));   // real mouse messages at the control's centre
//   host.AdvanceMs(50);                     // timers fire on the virtual clock in due order
//   host.SetModalHandler([&](CWindowWnd& dlg) { ...set texts, click buttons... });
//
// A modal run calls the modal handler with the window once its first layout is done; the run ends
// when the window is destroyed. A window the handler leaves open is closed with code 0.

#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "uikit/backend.h"
#include "uikit/control.h"
#include "uikit/window.h"

namespace uikit {

class HeadlessBackend : public Backend {
 public:
  std::unique_ptr<NativeWindow> CreateNativeWindow(CWindowWnd& window, const NativeWindowParams& params) override;
  void WakeUp() override {}
  void TimersChanged(uint64_t) override {}
  void RunModalLoop(CWindowWnd& window) override;
  int RunMessageLoop() override;
  void OnQuit(int) override {}
  UiRect GetWorkArea() const override { return m_workArea; }
  CDuiString ShowFileDialog(const FileDialogRequest& request) override;
  void SetCursorPos(UiPoint screen) override { m_cursor = screen; }

  // Lays out every shown window, delivers posted messages and queued notifications and frees
  // removed controls, until nothing is left to do (or the quit message arrived).
  void Pump();
  // One round of Pump, as one turn of a real message loop: lays out the shown windows, fires the
  // timers that are due, delivers the messages posted before the round (not those they post) and
  // frees removed controls. False when there was nothing to do or the quit message arrived.
  bool PumpRound();

 protected:
  UiRect m_workArea{0, 0, 1920, 1040};
  UiPoint m_cursor;
};

class HeadlessHost : public HeadlessBackend {
 public:
  // Uses `clock` for timers, or installs a virtual clock of its own when none is given.
  explicit HeadlessHost(platform::VirtualClock* clock = nullptr);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  platform::VirtualClock& Clock() { return *m_clock; }
  // Moves the virtual clock forward, firing the timers that fall due in order of their due times,
  // with a Pump after each.
  void AdvanceMs(uint64_t ms);

  bool QuitReceived() const;
  int QuitCode() const;

  using ModalHandler = std::function<void(CWindowWnd& window)>;
  void SetModalHandler(ModalHandler handler) { m_modalHandler = std::move(handler); }
  int ModalRunCount() const { return m_modalRuns; }
  void RunModalLoop(CWindowWnd& window) override;

  using FileDialogHandler = std::function<CDuiString(const FileDialogRequest& request)>;
  void SetFileDialogHandler(FileDialogHandler handler) { m_fileHandler = std::move(handler); }
  CDuiString ShowFileDialog(const FileDialogRequest& request) override;
  // The last request a file chooser was opened with.
  const FileDialogRequest& LastFileDialog() const { return m_lastFileRequest; }

  void SetWorkArea(const UiRect& area) { m_workArea = area; }
  UiPoint GetCursor() const { return m_cursor; }

  // ---- input, in client coordinates of a window; each ends with a Pump ----
  void MouseMove(HWND hWnd, UiPoint pt);
  void MouseDown(HWND hWnd, UiPoint pt);
  void MouseUp(HWND hWnd, UiPoint pt);
  void RightDown(HWND hWnd, UiPoint pt);
  void RightUp(HWND hWnd, UiPoint pt);
  void Wheel(HWND hWnd, UiPoint pt, int notches);  // positive: away from the user
  void KeyDown(HWND hWnd, WPARAM vk);
  void KeyUp(HWND hWnd, WPARAM vk);
  void Char(HWND hWnd, char16_t ch);
  // Mouse over a control's centre (enter), then away from the window (leave).
  void Hover(CControlUI* control);
  void Unhover(HWND hWnd);
  // A left click at the control's centre.
  void Click(CControlUI* control);
  void DoubleClick(CControlUI* control);
  // A right click at the control's centre.
  void RightClick(CControlUI* control);
  void Wheel(CControlUI* control, int notches);
  // Clicks the edit (giving it the focus) and types `text` character by character.
  void TypeText(CControlUI* edit, const CDuiString& text);
  // Drags from one point to another in steps, with the button held.
  void Drag(CControlUI* control, UiPoint from, UiPoint to, int steps = 4);
  // Opens a combo's drop-down and clicks item `index` in it; for a hidden item (which has no row
  // there) the drop-down is closed with Escape and nothing is chosen.
  void ChooseComboItem(CControlUI* combo, int index);

  // Window of a control (through its paint manager), or null.
  static HWND WindowOf(CControlUI* control);
  static UiPoint CenterOf(CControlUI* control);

 private:
  std::unique_ptr<platform::ScopedVirtualClock> m_ownClock;
  platform::VirtualClock* m_clock = nullptr;
  ModalHandler m_modalHandler;
  FileDialogHandler m_fileHandler;
  FileDialogRequest m_lastFileRequest;
  int m_modalRuns = 0;
};

}  // namespace uikit
