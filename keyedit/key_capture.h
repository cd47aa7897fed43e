#pragma once
// Key capture of the button dialogs: the keys the user presses while the dialog has the keyboard
// become one key code, or a two-key code when the second key follows within 500 ms. The modifier
// keys themselves are never captured; the dialog's four boxes give the modifiers instead.

#include <cstdint>
#include <string>

namespace keyedit {

// Modifier boxes of the dialog, in the order their prefixes are put in front of the key text.
struct ModifierBoxes {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool win = false;
};

class KeyCapture {
 public:
  // Two keys pressed less than this many milliseconds apart make one two-key code.
  static constexpr int64_t kTwoKeyWindowMs = 500;

  // One key message as the keyboard hook sees it. True when it was captured: a key-down
  // (WM_KEYDOWN or WM_SYSKEYDOWN) of a key that is not a modifier and not an automatic repeat of
  // the key being held. Key-ups only end a held key.
  bool OnKeyMessage(uint32_t message, uint32_t virtualKey, int64_t nowMs);

  // Starts from a code already assigned (a key code, or first × 256 + second), as if it had been
  // captured; the next key starts a new code.
  void Seed(int code);

  // The captured code: 0 before any key, a key code, or first × 256 + second for a two-key code.
  int Code() const { return code_; }
  // The key names of the captured code ("A", "A+B"), without modifier prefixes.
  const std::u16string& KeyText() const { return text_; }

 private:
  int code_ = 0;
  int64_t lastKeyMs_ = 0;
  bool hasLastKey_ = false;
  uint32_t heldKey_ = 0;
  std::u16string text_;
};

// True for the keys that never make a code: left and right Shift, Ctrl, Alt and Win.
bool IsModifierKey(uint32_t virtualKey);

// The key text with the prefixes of the ticked boxes put in front, Ctrl first, so that with all
// four ticked the text begins "Win+Shift+Alt+Ctrl+".
std::u16string WithModifierPrefixes(const std::u16string& keyText, const ModifierBoxes& boxes);

// The shown text after a modifier box was clicked: ticking it adds `name` in front ("Alt" alone on
// an empty text); clearing it removes every `name` + "+" or, when there is none, every `name`.
std::u16string ToggleModifierText(const std::u16string& text, const std::u16string& name, bool tickedBefore);

// Modifier bits of a key record: 1 Ctrl, 2 Shift, 4 Alt, 8 Win.
uint8_t ModifierBits(const ModifierBoxes& boxes);

}  // namespace keyedit
