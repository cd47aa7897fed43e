/*
 * Turns a stream of key messages into a key code with its display text, and converts the modifier
 * boxes to text and bits. Between messages OnKeyMessage remembers the key held down, the time of
 * the last captured key, and whether a second key may still join it. Seed fills the same fields
 * from a stored code.
 */
#include "keyedit/key_capture.h"

#include "app/keys/key_codes.h"
#include "platform/inputcodes.h"

namespace keyedit {

bool IsModifierKey(uint32_t vk) {
  namespace in = platform::input;
  return vk == in::VK_LSHIFT || vk == in::VK_RSHIFT || vk == in::VK_LCONTROL || vk == in::VK_RCONTROL ||
         vk == in::VK_LMENU || vk == in::VK_RMENU || vk == in::VK_LWIN || vk == in::VK_RWIN;
}

bool KeyCapture::OnKeyMessage(uint32_t message, uint32_t vk, int64_t nowMs) {
  namespace in = platform::input;
  if (message == in::WM_KEYUP || message == in::WM_SYSKEYUP) {
    // Releasing the key lets it count again, so pressing A twice within the window gives A+A.
    if (vk == heldKey_) heldKey_ = 0;
    return false;
  }
  if (message != in::WM_KEYDOWN && message != in::WM_SYSKEYDOWN) return false;
  if (IsModifierKey(vk)) return false;
  // A key held down repeats its key-down; only the first one is a press.
  if (vk == heldKey_) return false;
  heldKey_ = vk;

  // Presses at 0 and 300 ms form a pair; presses at 0 and 500 ms give two separate codes.
  const bool first = !hasLastKey_ || nowMs - lastKeyMs_ >= kTwoKeyWindowMs;
  lastKeyMs_ = nowMs;
  hasLastKey_ = true;
  const int key = VirtualKeyToKeyCode(static_cast<int>(vk));
  if (first) {
    code_ = key;
    text_ = GetKeyName(key);
  } else {
    const int previous = code_ & 0xFF;
    // The earlier key moves to the high byte: 4 followed by 5 gives 0x0405.
    code_ = (previous << 8) | key;
    text_ = GetKeyName(previous) + u"+" + GetKeyName(key);
    hasLastKey_ = false;  // a third key starts a new code
  }
  return true;
}

void KeyCapture::Seed(int code) {
  code_ = code;
  const int first = (code >> 8) & 0xFF;
  const int second = code & 0xFF;
  text_ = first != 0 ? GetKeyName(first) + u"+" + GetKeyName(second) : (second != 0 ? GetKeyName(second) : u"");
  hasLastKey_ = false;
  heldKey_ = 0;
}

std::u16string WithModifierPrefixes(const std::u16string& keyText, const ModifierBoxes& boxes) {
  std::u16string text = keyText;
  if (boxes.ctrl) text = u"Ctrl+" + text;
  if (boxes.alt) text = u"Alt+" + text;
  if (boxes.shift) text = u"Shift+" + text;
  if (boxes.win) text = u"Win+" + text;
  return text;
}

namespace {

std::u16string RemoveAll(std::u16string text, const std::u16string& part) {
  if (part.empty()) return text;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

}  // namespace

std::u16string ToggleModifierText(const std::u16string& text, const std::u16string& name, bool tickedBefore) {
  if (!tickedBefore) return text.empty() ? name : name + u"+" + text;
  const std::u16string withPlus = name + u"+";
  // Clearing "Ctrl" turns "Alt+Ctrl+A" into "Alt+A"; a lone "Ctrl" has no plus and is removed by
  // the bare name below.
  if (text.find(withPlus) != std::u16string::npos) return RemoveAll(text, withPlus);
  return RemoveAll(text, name);
}

// The bits do not follow the field order of ModifierBoxes: Shift is 2 and Alt is 4, although alt
// is declared before shift.
uint8_t ModifierBits(const ModifierBoxes& boxes) {
  uint8_t bits = 0;
  if (boxes.ctrl) bits |= 1;
  if (boxes.shift) bits |= 2;
  if (boxes.alt) bits |= 4;
  if (boxes.win) bits |= 8;
  return bits;
}

}  // namespace keyedit
