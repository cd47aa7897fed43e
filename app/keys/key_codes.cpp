/*
 * Translates between virtual keys, one-byte key codes, mouse messages and macro step codes, and
 * gives the codes their display names. The key functions try the alternative layout's small tables
 * first, then arithmetic rules for contiguous ranges, and last a linear search of a general table.
 * The alternative layout is read from the shared language state on every call, so the same code
 * can change its name when the language changes. Mouse messages become either a button bit or a
 * step code, and a step code is named by reducing it to its button bit.
 */
#include "app/keys/key_codes.h"

#include <array>
#include <string_view>

#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"

namespace {

struct CodePair {
  int from;
  int to;
};

// Virtual keys that no rule covers.
constexpr CodePair kVirtualKeyTable[] = {
    {0x08, 0x2A}, {0x09, 0x2B}, {0x0C, 0x9C}, {0x0D, 0x28}, {0x11, 0x91}, {0x12, 0xE2}, {0x13, 0x48}, {0x14, 0x39},
    {0x1B, 0x29}, {0x20, 0x2C}, {0x21, 0x4B}, {0x22, 0x4E}, {0x23, 0x4D}, {0x24, 0x4A}, {0x25, 0x50}, {0x26, 0x52},
    {0x27, 0x4F}, {0x28, 0x51}, {0x29, 0x77}, {0x2C, 0x46}, {0x2D, 0x49}, {0x2E, 0x4C}, {0x2F, 0x75}, {0x5B, 0x88},
    {0x5C, 0x98}, {0x5D, 0x65}, {0x6A, 0x55}, {0x6B, 0x57}, {0x6C, 0x58}, {0x6D, 0x56}, {0x6E, 0x63}, {0x6F, 0x54},
    {0x90, 0x53}, {0x91, 0x47}, {0xA0, 0x82}, {0xA1, 0x92}, {0xA2, 0x81}, {0xA3, 0x91}, {0xA6, 0xCA}, {0xA7, 0xCB},
    {0xA8, 0xCD}, {0xA9, 0xCC}, {0xAA, 0xC8}, {0xAB, 0xCE}, {0xAC, 0xC9}, {0xAD, 0xC4}, {0xAE, 0xC6}, {0xAF, 0xC5},
    {0xB0, 0xC0}, {0xB1, 0xC1}, {0xB2, 0xC2}, {0xB3, 0xC3}, {0xB4, 0xC7}, {0xB5, 0xD1}, {0xBA, 0x33}, {0xBB, 0x2E},
    {0xBC, 0x36}, {0xBD, 0x2D}, {0xBE, 0x37}, {0xBF, 0x38}, {0xC0, 0x35}, {0xDB, 0x2F}, {0xDC, 0x31}, {0xDD, 0x30},
    {0xDE, 0x34},
};

// The ten results the alternative layout replaces.
constexpr CodePair kRemapVirtualKeys[] = {
    {'A', 0x14},  {'Q', 0x04},  {'W', 0x1D},  {'Z', 0x1A},  {'M', 0x33},
    {0xBC, 0x10}, {0xBE, 0x36}, {0xBF, 0x37}, {0xDF, 0x38}, {0xC0, 0x34},
};

struct CodeName {
  int code;
  std::u16string_view name;
};

// Names for the codes that GetKeyName's range rules do not produce. Modifier keys are coded as
// 0x80 (left) or 0x90 (right) plus the modifier's bit, 1 Ctrl, 2 Shift, 4 Alt and 8 Win, so 0x92
// is the right Shift.
constexpr CodeName kKeyNameTable[] = {
    {0x28, u"Enter"},
    {0x29, u"Esc"},
    {0x2A, u"Backspace"},
    {0x2B, u"Tab"},
    {0x2C, u"Space bar"},
    {0x2D, u"OEM_Minus"},
    {0x2E, u"OEM_Plus"},
    {0x2F, u"OEM_4"},
    {0x30, u"OEM_6"},
    {0x31, u"OEM_5"},
    {0x33, u"OEM_1"},
    {0x34, u"OEM_7"},
    {0x35, u"OEM_3"},
    {0x36, u"OEM_Comma"},
    {0x37, u"OEM_Period"},
    {0x38, u"OEM_2"},
    {0x39, u"Caps Lock"},
    {0x46, u"Print Screen"},
    {0x47, u"Scroll Lock"},
    {0x48, u"Pause"},
    {0x49, u"Insert"},
    {0x4A, u"Home"},
    {0x4B, u"Page Up"},
    {0x4C, u"Delete"},
    {0x4D, u"End"},
    {0x4E, u"Page Down"},
    {0x4F, u"Right Arrow"},
    {0x50, u"Left Arrow"},
    {0x51, u"Down Arrow"},
    {0x52, u"Up Arrow"},
    {0x53, u"Num Lock"},
    {0x54, u"Divide (numeric pad)"},
    {0x55, u"Multiply (numeric pad)"},
    {0x56, u"Subtract (numeric pad)"},
    {0x57, u"Add (numeric pad)"},
    {0x58, u"Separator (numeric pad)"},
    {0x63, u"Decimal (numeric pad)"},
    {0x65, u"Applications"},
    {0x75, u"Help"},
    {0x77, u"Select"},
    {0x7E, u"UKB_Fn"},
    {0x7F, u"UKB_LED"},
    {0x81, u"Left Ctrl"},
    {0x82, u"Left Shift"},
    {0x84, u"Left Alt"},
    {0x88, u"Win"},
    {0x91, u"Right Ctrl"},
    {0x92, u"Right Shift"},
    {0x94, u"Right Alt"},
    {0x98, u"Win"},
    {0x9C, u"Clear"},
};

// The counterpart of kRemapVirtualKeys: it names the ten codes that table yields, so the two must
// be changed together. For example, 'A' maps to 0x14 there and 0x14 is named "A" here.
constexpr CodeName kRemapKeyNames[] = {
    {0x04, u"Q"}, {0x14, u"A"},     {0x1A, u"Z"},          {0x1D, u"W"},     {0x10, u"OEM_COMMA"},
    {0x33, u"M"}, {0x34, u"OEM_3"}, {0x36, u"OEM_Period"}, {0x37, u"OEM_2"}, {0x38, u"OEM_8"},
};

// Button texts by bit and the text id of each.
std::u16string_view ButtonTextId(int bit) {
  switch (bit) {
    case 1:
      return u"*054";
    case 2:
      return u"*055";
    case 4:
      return u"*056";
    case 8:
      return u"*078";
    case 16:
      return u"*079";
    default:
      return u"";
  }
}

// Widening char by char is enough because std::to_string gives only ASCII characters for an int.
std::u16string Number(int n) {
  std::u16string text;
  std::string digits = std::to_string(n);
  text.assign(digits.begin(), digits.end());
  return text;
}

}  // namespace

bool IsKeyboardLayoutRemapActive() {
  const std::u16string name = CurrentLanguageName.Copy();
  // Without the test for an empty name, an unset language would count as a match whenever the text
  // of *200 is empty too.
  return !name.empty() && EqualsIgnoringCase(name, LanguageText(u"*200"));
}

int VirtualKeyToKeyCode(int virtualKey) {
  // This has to come before the rules below, which would otherwise claim the same letters: 'A'
  // gives 0x14 with the alternative layout and 0x04 without it. Keys that are not in the small
  // table fall through to the usual rules.
  if (IsKeyboardLayoutRemapActive()) {
    for (const CodePair& p : kRemapVirtualKeys) {
      if (p.from == virtualKey) return p.to;
    }
  }
  if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 0x04;
  if (virtualKey >= '1' && virtualKey <= '9') return virtualKey - '1' + 0x1E;
  // Zero needs its own line because its key code follows that of 9 (0x26), whereas the character
  // '0' precedes '1'. The numeric pad's zero, 0x60, is handled apart for the same reason.
  if (virtualKey == '0') return 0x27;
  // F1 to F12 and F13 to F24 are contiguous as virtual keys but form two separate ranges of key
  // codes: 0x7B gives 0x45, and 0x7C gives 0x68.
  if (virtualKey >= 0x70 && virtualKey <= 0x7B) return virtualKey - 0x70 + 0x3A;
  if (virtualKey >= 0x7C && virtualKey <= 0x87) return virtualKey - 0x7C + 0x68;
  if (virtualKey >= 0x61 && virtualKey <= 0x69) return virtualKey - 0x61 + 0x59;
  if (virtualKey == 0x60) return 0x62;
  for (const CodePair& p : kVirtualKeyTable) {
    if (p.from == virtualKey) return p.to;
  }
  return 0;
}

std::u16string GetKeyName(int code) {
  // The layout's names take precedence over the ranges: 0x10 is "OEM_COMMA" here but "M" by the
  // letter rule.
  if (IsKeyboardLayoutRemapActive()) {
    for (const CodeName& n : kRemapKeyNames) {
      if (n.code == code) return std::u16string(n.name);
    }
  }
  // The ranges mirror those of VirtualKeyToKeyCode: 0x07 gives "D", 0x26 gives "9" and 0x69 gives
  // "F14".
  if (code >= 0x04 && code <= 0x1D) return std::u16string(1, static_cast<char16_t>(u'A' + code - 0x04));
  if (code >= 0x1E && code <= 0x26) return std::u16string(1, static_cast<char16_t>(u'1' + code - 0x1E));
  if (code == 0x27) return u"0";
  if (code >= 0x3A && code <= 0x45) return u"F" + Number(code - 0x3A + 1);
  if (code >= 0x68 && code <= 0x73) return u"F" + Number(code - 0x68 + 13);
  if (code >= 0x59 && code <= 0x61) return Number(code - 0x59 + 1) + u" (numeric pad)";
  if (code == 0x62) return u"0 (numeric pad)";
  for (const CodeName& n : kKeyNameTable) {
    if (n.code == code) return std::u16string(n.name);
  }
  return {};
}

int GetMouseButtonBit(uint32_t message, const platform::inputhook::MouseHookData& record) {
  using namespace platform::input;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return 4;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      // The message is the same for both side buttons, so the high word has to tell them apart; a
      // value other than XBUTTON2 counts as the first button.
      return HighWord(record.mouseData) == XBUTTON2 ? 8 : 16;
    default:
      return 0;
  }
}

// A step code is 0x20 plus a button bit, with 0x80 added for a press: pressing the right button is
// 0xA2 and releasing it is 0x22.
int GetMouseStepCode(uint32_t message, const platform::inputhook::MouseHookData& record) {
  using namespace platform::input;
  const bool first = HighWord(record.mouseData) == XBUTTON1;
  switch (message) {
    case WM_LBUTTONDOWN:
      return 0xA1;
    case WM_LBUTTONUP:
      return 0x21;
    case WM_RBUTTONDOWN:
      return 0xA2;
    case WM_RBUTTONUP:
      return 0x22;
    case WM_MBUTTONDOWN:
      return 0xA4;
    case WM_MBUTTONUP:
      return 0x24;
    case WM_XBUTTONDOWN:
      return first ? 0xA8 : 0xB0;
    case WM_XBUTTONUP:
      return first ? 0x28 : 0x30;
    default:
      return 0;
  }
}

std::u16string GetMouseButtonName(int bit) {
  std::u16string_view id = ButtonTextId(bit);
  return id.empty() ? std::u16string() : LanguageText(id);
}

std::u16string GetMouseStepName(int stepCode) {
  // The valid codes are listed because the mask alone would also accept values such as 0x01 or
  // 0x41.
  switch (stepCode) {
    case 0x21:
    case 0xA1:
    case 0x22:
    case 0xA2:
    case 0x24:
    case 0xA4:
    case 0x28:
    case 0xA8:
    case 0x30:
    case 0xB0:
      // The mask removes the press flag 0x80 and the marker 0x20, leaving the button bit: 0xB0
      // becomes 0x10.
      return GetMouseButtonName(stepCode & 0x1F);
    default:
      return {};
  }
}

std::u16string GetComboKeyText(int code, std::span<const uint8_t> profileTable) {
  if (code < 224 || code > 239) return {};
  const std::size_t k = static_cast<std::size_t>(code - 224);
  // Each combination takes two bytes starting at offset 152, so code 224 needs a table of at least
  // 154 bytes and code 239 one of 184.
  if (profileTable.size() < 154 + 2 * k) return {};
  const int b0 = profileTable[152 + 2 * k];
  const int b1 = profileTable[153 + 2 * k];
  // A first byte in this range holds modifiers in its low four bits, with the same meaning as in
  // ModifierPrefixes: 0x83 followed by 0x04 gives "Ctrl+Shift+A" in the usual layout. Other first
  // bytes are key codes, and the pair is two ordinary keys.
  if (b0 >= 0x81 && b0 <= 0x8F) {
    std::u16string text;
    if (b0 & 1) text += u"Ctrl+";
    if (b0 & 2) text += u"Shift+";
    if (b0 & 4) text += u"Alt+";
    if (b0 & 8) text += u"Win+";
    return text + GetKeyName(b1);
  }
  return GetKeyName(b0) + u"+" + GetKeyName(b1);
}

std::u16string GetMediaKeyName(int code) {
  // The limits keep the index within 0 to 23, so MediaKeyNames must have at least 24 entries.
  if (code < 160 || code > 183) return {};
  return std::u16string(MediaKeyNames[static_cast<std::size_t>(code - 160)]);
}

int ClearBit(int value, int n) {
  // The result is cut to one byte here as well, so it stays within 0 to 255 whether or not a bit
  // was cleared. The test also keeps the shift below from reaching 32, which would be undefined.
  if (n < 0 || n > 31) return value & 0xFF;
  return static_cast<int>(static_cast<unsigned>(value) & ~(1u << n) & 0xFFu);
}

// Unlike ClearBit, this keeps the bits above the low byte: SetBit(0x100, 0) gives 0x101, while
// ClearBit(0x101, 0) gives 0.
int SetBit(int value, int n) {
  if (n < 0 || n > 31) return value;
  return static_cast<int>(static_cast<unsigned>(value) | (1u << n));
}
