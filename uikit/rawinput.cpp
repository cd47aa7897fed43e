/*
 * Passes each raw input event to the installed hook or, when there is none, translates it into the
 * keyboard or mouse record that the platform's hook chain takes. The hook's or chain's answer goes
 * back to the caller as the swallowed flag.
 */
#include "uikit/rawinput.h"

#include "platform/inputcodes.h"
#include "platform/inputhook.h"

namespace uikit {

namespace {

// A function-local static is built on first use, so it is ready even during static initialisation
// elsewhere.
RawInputHook& Hook() {
  static RawInputHook hook;
  return hook;
}

// Low-level hooks report the side of a modifier; a backend that does not know it reports the left.
uint32_t SidedKey(WPARAM vk) {
  switch (vk) {
    case VK_SHIFT:
      return static_cast<uint32_t>(VK_LSHIFT);
    case VK_CONTROL:
      return static_cast<uint32_t>(VK_LCONTROL);
    case VK_MENU:
      return static_cast<uint32_t>(VK_LMENU);
    default:
      return static_cast<uint32_t>(vk);
  }
}

// Keys that sit on the extended part of a PC keyboard.
bool IsExtendedKey(WPARAM vk) {
  switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetRawInputHook(RawInputHook hook) { Hook() = std::move(hook); }

bool DispatchRawInput(const RawInputEvent& event) {
  // Runs a copy, so a hook may call SetRawInputHook without destroying the function being
  // executed.
  RawInputHook hook = Hook();
  return hook ? hook(event) : FeedInputHookChain(event);
}

bool FeedInputHookChain(const RawInputEvent& event) {
  namespace hook = platform::inputhook;
  namespace in = platform::input;
  // Keeps the low 32 bits, so the time wraps after about 49.7 days.
  const auto time = static_cast<uint32_t>(event.timeMs);
  switch (event.kind) {
    case RawInputEvent::Kind::KeyDown:
    case RawInputEvent::Kind::KeyUp: {
      // A key without a virtual key code is not fed to the chain and counts as not swallowed.
      if (event.virtualKey == 0) return false;
      hook::KeyboardHookData data;
      data.vkCode = SidedKey(event.virtualKey);
      data.scanCode = event.scanCode;
      data.time = time;
      if (event.kind == RawInputEvent::Kind::KeyUp) data.flags |= in::LLKHF_UP;
      if (event.altDown) data.flags |= in::LLKHF_ALTDOWN;
      // Tests the sided code: a plain VK_CONTROL has become the left key and gets no extended
      // flag, while VK_RCONTROL does.
      if (IsExtendedKey(data.vkCode)) data.flags |= in::LLKHF_EXTENDED;
      return hook::FeedKeyboardEvent(event.message, data);
    }
    case RawInputEvent::Kind::MouseMove:
    case RawInputEvent::Kind::ButtonDown:
    case RawInputEvent::Kind::ButtonUp:
    case RawInputEvent::Kind::Wheel: {
      hook::MouseHookData data;
      data.x = event.screen.x;
      data.y = event.screen.y;
      data.time = time;
      if (event.kind == RawInputEvent::Kind::Wheel) {
        // The signed distance goes into the high word: 120 gives 0x00780000 and -120 gives
        // 0xFF880000.
        data.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(event.wheelDelta))) << 16;
      } else if (event.button == 4 || event.button == 5) {
        data.mouseData = static_cast<uint32_t>(event.button == 4 ? in::XBUTTON1 : in::XBUTTON2) << 16;
      }
      return hook::FeedMouseEvent(event.message, data);
    }
  }
  return false;
}

}  // namespace uikit
