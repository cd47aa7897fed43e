#pragma once
// Configuration memory of the K27 keyboard (2048 bytes), as the simulated keyboard keeps it and its
// library reads and writes it. The keyboard defaults file "DefaultData_1.bin" is this memory.

#include <cstddef>
#include <cstdint>

namespace sim::k27 {

inline constexpr size_t kMemorySize = 2048;

inline constexpr size_t kVendorIdAddress = 0x00;   // 2 bytes, big-endian
inline constexpr size_t kProductIdAddress = 0x02;  // 2 bytes, big-endian
inline constexpr size_t kActiveProfileAddress = 0x04;

inline constexpr int kProfileCount = 2;
// Profile p: its 216-byte key table, then its 4-byte lighting block in the gap before the next.
inline constexpr size_t kProfileTableSize = 216;
inline constexpr size_t kProfileStride = 224;
inline constexpr size_t kProfileTableAddress = 0x50;  // profile 1 at 0x130
inline constexpr size_t kLedBlockAddress = 0x128;     // profile 1 at 0x208
inline constexpr size_t kLedBlockSize = 4;            // mode, speed, brightness, sync

// Inside a key table: the key codes from byte 0, the combination entries, the FN layer.
inline constexpr size_t kComboOffset = 152;
inline constexpr size_t kFnKeyOffset = 184;
inline constexpr int kFnKeyCount = 12;

// Macro slot m: a 32-byte name (16 big-endian UTF-16 units) and 144 data bytes.
inline constexpr int kMacroCount = 6;
inline constexpr size_t kMacroNameSize = 32;
inline constexpr size_t kMacroDataSize = 144;
inline constexpr size_t kMacroAddress = 0x220;
inline constexpr size_t kMacroStride = kMacroNameSize + kMacroDataSize;

constexpr size_t ProfileTableAddress(int profile) { return kProfileTableAddress + kProfileStride * profile; }
constexpr size_t LedBlockAddress(int profile) { return kLedBlockAddress + kProfileStride * profile; }
constexpr size_t MacroAddress(int macro) { return kMacroAddress + kMacroStride * macro; }

static_assert(LedBlockAddress(0) == ProfileTableAddress(0) + kProfileTableSize);
static_assert(MacroAddress(kMacroCount) <= kMemorySize);

// The default key codes of key index 0 to 103 (the children "KB_00" to "KB_67" of the keyboard
// page's key grid), row by row as on a full-size keyboard, each row from left to right:
//   Esc, F1-F12, Print Screen, Scroll Lock, Pause;
//   `, 1-0, -, =, Backspace, Insert, Home, Page Up, Num Lock, keypad / * -;
//   Tab, Q-P, [, ], \, Delete, End, Page Down, keypad 7 8 9 +;
//   Caps Lock, A-L, ;, ', Enter, keypad 4 5 6;
//   Left Shift, Z-M, ",", ".", /, Right Shift, Up, keypad 1 2 3 Enter;
//   Left Ctrl, Win, Left Alt, Space, Right Alt, Fn, Applications, Right Ctrl, Left, Down, Right,
//   keypad 0 and decimal point.
inline constexpr uint8_t kDefaultKeyCodes[] = {
    0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,  //
    0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A, 0x49, 0x4A,  //
    0x4B, 0x53, 0x54, 0x55, 0x56,                                                                    //
    0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31, 0x4C, 0x4D,  //
    0x4E, 0x5F, 0x60, 0x61, 0x57,                                                                    //
    0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x28, 0x5C, 0x5D, 0x5E,  //
    0x82, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0x92, 0x52, 0x59, 0x5A, 0x5B,  //
    0x58,                                                                                            //
    0x81, 0x88, 0x84, 0x2C, 0x94, 0x7E, 0x65, 0x91, 0x50, 0x51, 0x4F, 0x62, 0x63,
};
inline constexpr int kDefaultKeyCount = sizeof(kDefaultKeyCodes);
static_assert(kDefaultKeyCount == 104);

// FN layer key j ("FN_1" to "FN_12") defaults to special function 160 + j.
inline constexpr uint8_t kFirstFnDefaultCode = 160;

}  // namespace sim::k27
