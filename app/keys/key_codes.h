#pragma once
// Key codes (one byte, the keyboard usage ids of the USB HID Usage Tables for ordinary keys),
// mouse button bits and macro step codes, and their names.

#include <cstdint>
#include <span>
#include <string>

// Mouse button bits: 1 left, 2 right, 4 middle, 8 and 16 the two side buttons.
enum MouseButtonBit : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4, kMouseSide8 = 8, kMouseSide16 = 16 };

// Mouse messages of the low-level mouse hook, and the side buttons' numbers in the high word of
// the hook record's mouse data.
inline constexpr unsigned kWmLButtonDown = 0x201;
inline constexpr unsigned kWmLButtonUp = 0x202;
inline constexpr unsigned kWmRButtonDown = 0x204;
inline constexpr unsigned kWmRButtonUp = 0x205;
inline constexpr unsigned kWmMButtonDown = 0x207;
inline constexpr unsigned kWmMButtonUp = 0x208;
inline constexpr unsigned kWmXButtonDown = 0x20B;
inline constexpr unsigned kWmXButtonUp = 0x20C;
inline constexpr unsigned kXButton1 = 1;
inline constexpr unsigned kXButton2 = 2;

// True while the alternative keyboard layout is chosen: the current language's name equals,
// without regard to case, the current text of "*200". Tested anew on every call.
bool IsKeyboardLayoutRemapActive();

// The key code of a virtual key (0 when it has none).
int VirtualKeyToKeyCode(int virtualKey);
// The display name of a key code; the empty text when it has none.
std::u16string GetKeyName(int code);

// The button bit / step code of a mouse message; `mouseData` is the hook record's mouse data (its
// high word names the side button). 0 for other messages.
int GetMouseButtonBit(unsigned message, uint32_t mouseData);
int GetMouseStepCode(unsigned message, uint32_t mouseData);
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
