#pragma once
// What the kit needs of a window system. The kit core keeps every window's state, its controls,
// its message queue and timers; a backend shows the windows, feeds user input into them as window
// messages and runs the event loops. Two backends exist: the headless one built into the core
// (tests, and any use before a real backend is installed) and the Qt one (uikit/qt/).

#include <cstdint>
#include <memory>

#include "uikit/types.h"

namespace uikit {

class CWindowWnd;
class CEditUI;

struct NativeWindowParams {
  HWND owner = nullptr;
  CDuiString title;
  DWORD style = 0;
  DWORD exStyle = 0;
  UiRect rect;            // screen rectangle of the client area
  bool dropDown = false;  // a combo drop-down: closes when the user clicks elsewhere
};

// The native side of one kit window.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void SetGeometry(const UiRect& screenRect) = 0;
  virtual UiRect GetGeometry() const = 0;
  virtual void Show(bool show, bool activate) = 0;
  virtual bool IsShown() const = 0;
  virtual void SetTitle(const CDuiString& title) = 0;
  virtual void Invalidate(const UiRect& clientRect) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void Minimize() {}
  virtual void Activate() {}
  // A native line editor over a focused kit edit. Return false when there is none; the edit then
  // takes the typed characters itself.
  virtual bool BeginTextEdit(CEditUI*) { return false; }
  // The edit's text, limits or rectangle changed by code while it is being edited.
  virtual void UpdateTextEdit(CEditUI*) {}
  virtual void EndTextEdit(CEditUI*) {}
};

struct FileDialogRequest {
  bool save = false;
  CDuiString title;
  CDuiString filterName;        // "Bin File"
  CDuiString filterPattern;     // "*.bin"
  CDuiString defaultExtension;  // "bin": appended to a saved name that has no extension
  CDuiString initialFolder;
  HWND owner = nullptr;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<NativeWindow> CreateNativeWindow(CWindowWnd& window, const NativeWindowParams& params) = 0;
  // Any thread: messages were posted; the UI thread should run ProcessPostedMessages soon.
  virtual void WakeUp() = 0;
  // UI thread: the earliest kit timer is due at `dueTick` (platform clock), UINT64_MAX for none.
  virtual void TimersChanged(uint64_t dueTick) = 0;
  // Runs until `window` is destroyed or the quit message arrives.
  virtual void RunModalLoop(CWindowWnd& window) = 0;
  // Runs until the quit message arrives; returns its code.
  virtual int RunMessageLoop() = 0;
  // The quit message was taken from the queue: the running loops end.
  virtual void OnQuit(int code) = 0;
  // The screen area windows may use (its width is the full-screen width).
  virtual UiRect GetWorkArea() const = 0;
  // Empty text when the user cancels.
  virtual CDuiString ShowFileDialog(const FileDialogRequest& request) = 0;
  // UI thread: the file at `path`, chosen with a file chooser, could not be written. The next
  // chooser does not open in its folder on the strength of that choice.
  virtual void FileNotWritten(const CDuiString& path) { (void)path; }
  virtual void SetCursorPos(UiPoint screen) { (void)screen; }
};

Backend& CurrentBackend();
// Installs a backend (not owned); nullptr restores the built-in headless one.
void SetBackend(Backend* backend);

}  // namespace uikit
