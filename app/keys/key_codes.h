#pragma once
// Key codes (one byte, the keyboard usage ids of the USB HID Usage Tables for ordinary keys),
// mouse button bits and macro step codes, and their names.

#include <cstdint>
#include <span>
#include <string>

#include "platform/inputhook.h"

// Mouse button bits: 1 left, 2 right, 4 middle, 8 and 16 the two side buttons.
enum MouseButtonBit : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4, kMouseSide8 = 8, kMouseSide16 = 16 };

// True while the alternative keyboard layout is chosen: the current language's name equals,
// without regard to case, the current text of "*200". Tested anew on every call.
bool IsKeyboardLayoutRemapActive();

// The key code of a virtual key (0 when it has none).
int VirtualKeyToKeyCode(int virtualKey);
// The display name of a key code; the empty text when it has none.
std::u16string GetKeyName(int code);

// The button bit / step code of a mouse message of the low-level mouse hook (platform::input
// message numbers); the high word of the record's mouse data names the side button. The two give
// the side buttons opposite bits: GetMouseStepCode 8 (0xA8) for XBUTTON1, GetMouseButtonBit 16.
// 0 for other messages.
int GetMouseButtonBit(uint32_t message, const platform::inputhook::MouseHookData& record);
int GetMouseStepCode(uint32_t message, const platform::inputhook::MouseHookData& record);
// Language texts of a button bit and of a button step code; empty for other values.
std::u16string GetMouseButtonName(int bit);
std::u16string GetMouseStepName(int stepCode);

// The text of keyboard combination code 224..239 read from a 216-byte keyboard profile table;
// empty for other codes (and when the table is too short).
std::u16string GetComboKeyText(int code, std::span<const uint8_t> profileTable);
// MediaKeyNames[code - 160] for 160..183, else empty.
std::u16string GetMediaKeyName(int code);

// value with bit n cleared, only the low 8 bits kept; value with bit n set. n outside 0..31 clears
// or sets no bit.
int ClearBit(int value, int n);
int SetBit(int value, int n);
