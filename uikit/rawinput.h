#pragma once
// The seam between a backend's raw keyboard and mouse input and the program's input hook chain.
// The backend hands every key and mouse event to the installed hook before the kit dispatches it;
// the program connects the hook to its hook chain. A hook that returns true swallows the event.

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
  int button = 0;         // button events: 1 left, 2 right, 3 middle, 4 first side (X1), 5 second side (X2)
  UiPoint screen;         // mouse events: pointer position on the screen
  int wheelDelta = 0;     // wheel: 120 per notch away from the user
  uint64_t timeMs = 0;    // platform clock
};

using RawInputHook = std::function<bool(const RawInputEvent&)>;
// Installs the hook (empty to remove). Called on the UI thread.
void SetRawInputHook(RawInputHook hook);
// Called by backends: true when the hook swallowed the event.
bool DispatchRawInput(const RawInputEvent& event);

}  // namespace uikit
