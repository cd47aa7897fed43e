#pragma once
// One keyboard key of one profile, and the keyboard's default key tables.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/stores/macro_item.h"

struct KeyData {
  int32_t defaultCode = 0;     // the key's code in the keyboard defaults image
  int32_t currentCode = 0;     // key code, special function 160..183, device macro 192..197 or combination 224..239
  int32_t type = 0;            // 0 key, 1 macro, 2 special function, 4 combination
  MacroItemPtr macro;          // the assigned macro (type 1), an item of KeyboardDeviceMacros
  std::u16string text;         // display text of the current assignment
  std::u16string defaultText;  // display text of the default code
};

using KeyDataPtr = std::shared_ptr<KeyData>;
// Keyed by "KB_%02X" (main keys) or by an FnKeyNames entry (FN layer).
using KeyMap = std::map<std::u16string, KeyDataPtr>;

// Key data types.
inline constexpr int32_t kKeyTypeKey = 0;
inline constexpr int32_t kKeyTypeMacro = 1;
inline constexpr int32_t kKeyTypeSpecial = 2;
inline constexpr int32_t kKeyTypeCombination = 4;

// The map key of main key i: "KB_" and two upper-case hexadecimal digits.
std::u16string KeyboardKeyName(int index);

// For a macro code 192..197 read from the keyboard: reads that device macro, keeps it in slot
// code - 192 of KeyboardDeviceMacros (reusing the slot's item when it has the same name), points
// keyData.macro at it and returns its name. The empty text for other codes or a failed read.
std::u16string GetKeyboardMacroName(int code, KeyData& keyData);
