#pragma once
// The low-level keyboard and mouse hook chain. Key capture and macro recording install a hook
// procedure that sees every key or mouse event the program receives before the window does, and
// that passes it on with CallNextHook. The UI backend hands every event to FeedKeyboardEvent or
// FeedMouseEvent; tests inject events the same way.
//
// Order: the hook installed last is called first, then each CallNextHook calls the next older one.
// A hook that returns without calling CallNextHook ends the walk, and a nonzero result swallows the
// event (the backend then drops it). A hook may remove itself, or any other hook, from inside its
// own call: the event goes on to the hooks still installed. Hooks installed during a walk see the
// next event, not the current one.
//
// Hooks are installed, removed and fed on the UI thread; the registry itself is thread-safe.

#include <cstdint>
#include <functional>

#include "platform/inputcodes.h"

namespace platform::inputhook {

// What a low-level keyboard hook receives with each key message.
struct KeyboardHookData {
  uint32_t vkCode = 0;    // virtual-key code (platform::input::VK_...)
  uint32_t scanCode = 0;  // hardware scan code
  uint32_t flags = 0;     // platform::input::LLKHF_... bits
  uint32_t time = 0;      // milliseconds of the event, as platform::TickMs, truncated to 32 bits
  uintptr_t extraInfo = 0;
};

// What a low-level mouse hook receives with each mouse message.
struct MouseHookData {
  int32_t x = 0;  // pointer position in screen coordinates
  int32_t y = 0;
  // X buttons: XBUTTON1 or XBUTTON2 in the high word; wheel: the signed distance in the high word.
  uint32_t mouseData = 0;
  uint32_t flags = 0;
  uint32_t time = 0;
  uintptr_t extraInfo = 0;
};

// A hook procedure gets the hook code (HC_ACTION), the message and the event's data (never null
// when fed through this module; a procedure should still accept null, as other senders may pass it).
using KeyboardHookProc = std::function<intptr_t(int code, uint32_t message, const KeyboardHookData* data)>;
using MouseHookProc = std::function<intptr_t(int code, uint32_t message, const MouseHookData* data)>;

// Identifies an installed hook; 0 is never a valid handle.
using HookHandle = uintptr_t;

// Installs a hook at the head of its chain. Returns its handle, or 0 for an empty procedure.
HookHandle InstallKeyboardHook(KeyboardHookProc proc);
HookHandle InstallMouseHook(MouseHookProc proc);

// Removes a hook of either chain. True when it was installed; false for 0 or an unknown handle.
bool RemoveHook(HookHandle hook);

// Passes the event on to the next hook of the chain that is being walked on this thread and
// returns its result; 0 at the end of the chain or when called outside a hook procedure.
// `hook` is the caller's own handle (it may already be removed); the walk, not the handle, says
// which hook comes next.
intptr_t CallNextHook(HookHandle hook, int code, uint32_t message, const KeyboardHookData* data);
intptr_t CallNextHook(HookHandle hook, int code, uint32_t message, const MouseHookData* data);

// Walks the chain for one event with code HC_ACTION. Returns true when a hook swallowed the event
// (the head of the chain returned nonzero); false with no hooks installed.
bool FeedKeyboardEvent(uint32_t message, const KeyboardHookData& data);
bool FeedMouseEvent(uint32_t message, const MouseHookData& data);

// Conveniences for the backend and tests: fill the time from platform::TickMs; a key-up message
// (WM_KEYUP, WM_SYSKEYUP) also gets LLKHF_UP.
bool FeedKey(uint32_t message, uint32_t vkCode, uint32_t scanCode = 0, uint32_t flags = 0);
bool FeedMouse(uint32_t message, int32_t x, int32_t y, uint32_t mouseData = 0);

// Number of installed hooks of each chain (for tests that check a page removed its hooks).
int KeyboardHookCount();
int MouseHookCount();

}  // namespace platform::inputhook
