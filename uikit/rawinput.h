#pragma once
// The seam between a backend's raw keyboard and mouse input and the program's input hook chain.
// The backend hands every key and mouse event of the program's own windows to DispatchRawInput
// before the kit dispatches it. By default the event goes on to the platform's low-level hook chain
// (platform/inputhook.h), where key capture and macro recording see it; a test may install a hook
// of its own instead. A hook that returns true swallows the event: the window does not see it.

#include <cstdint>
#include <functional>

#include "uikit/types.h"

namespace uikit {

struct RawInputEvent {
  enum class Kind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel };
  Kind kind = Kind::KeyDown;
  UINT message = 0;       // the window message of the event: WM_KEYDOWN, WM_SYSKEYUP, WM_LBUTTONDOWN, ...
  WPARAM virtualKey = 0;  // key events: the virtual key (VK_* numbering; left/right modifiers told apart)
  uint32_t scanCode = 0;  // key events: the native scan code when known
  bool altDown = false;   // key events: an Alt key is held
  int button = 0;         // button events: 1 left, 2 right, 3 middle, 4 first side (X1), 5 second side (X2)
  UiPoint screen;         // mouse events: pointer position on the screen
  int wheelDelta = 0;     // wheel: 120 per notch away from the user
  uint64_t timeMs = 0;    // platform clock
};

using RawInputHook = std::function<bool(const RawInputEvent&)>;
// Installs a hook in place of the platform chain (empty restores the platform chain). UI thread.
void SetRawInputHook(RawInputHook hook);
// Called by backends: true when the hook (or the platform chain) swallowed the event.
bool DispatchRawInput(const RawInputEvent& event);
// Hands the event to the platform's hook chain as the low-level hooks receive it: key events with
// the side-specific virtual key (a modifier whose side is unknown counts as the left one), the scan
// code and the up, Alt and extended flags; mouse events with the screen position, the X button in
// the high word of the mouse data, or the wheel distance there. True when a hook swallowed it.
bool FeedInputHookChain(const RawInputEvent& event);

}  // namespace uikit
