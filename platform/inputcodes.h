#pragma once
// Key and mouse numbers of the input the program sees: message numbers of key and mouse events,
// virtual-key codes, the flags of a low-level key event and the side-button numbers. The values
// are those of the desktop platform the program's tables and stored key codes were made for, so
// the key tables, the macro recorders and the key editors compare against the same numbers.

#include <cstdint>

namespace platform::input {

// Code passed to a low-level hook for an event it may act on.
inline constexpr int HC_ACTION = 0;

// Keyboard messages.
inline constexpr uint32_t WM_KEYDOWN = 0x100;
inline constexpr uint32_t WM_KEYUP = 0x101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x104;
inline constexpr uint32_t WM_SYSKEYUP = 0x105;

// Mouse messages.
inline constexpr uint32_t WM_MOUSEMOVE = 0x200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x201;
inline constexpr uint32_t WM_LBUTTONUP = 0x202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x204;
inline constexpr uint32_t WM_RBUTTONUP = 0x205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x207;
inline constexpr uint32_t WM_MBUTTONUP = 0x208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x20A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x20B;
inline constexpr uint32_t WM_XBUTTONUP = 0x20C;
inline constexpr uint32_t WM_XBUTTONDBLCLK = 0x20D;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x20E;

// Side buttons: the high word of a mouse event's mouseData for the X-button messages.
inline constexpr uint16_t XBUTTON1 = 1;
inline constexpr uint16_t XBUTTON2 = 2;
// One wheel notch: the high word of mouseData for the wheel messages, as a signed 16-bit value.
inline constexpr int WHEEL_DELTA = 120;

inline constexpr uint16_t HighWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }
inline constexpr uint16_t LowWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

// Flags of a low-level keyboard event.
inline constexpr uint32_t LLKHF_EXTENDED = 0x01;
inline constexpr uint32_t LLKHF_INJECTED = 0x10;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
inline constexpr uint32_t LLKHF_UP = 0x80;
// Flag of a low-level mouse event.
inline constexpr uint32_t LLMHF_INJECTED = 0x01;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A' 0x41 .. 'Z' 0x5A,
// '0' 0x30 .. '9' 0x39) and have no names of their own.
inline constexpr uint32_t VK_LBUTTON = 0x01;
inline constexpr uint32_t VK_RBUTTON = 0x02;
inline constexpr uint32_t VK_CANCEL = 0x03;
inline constexpr uint32_t VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_XBUTTON1 = 0x05;
inline constexpr uint32_t VK_XBUTTON2 = 0x06;
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_CLEAR = 0x0C;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_SELECT = 0x29;
inline constexpr uint32_t VK_PRINT = 0x2A;
inline constexpr uint32_t VK_EXECUTE = 0x2B;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_HELP = 0x2F;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
inline constexpr uint32_t VK_SLEEP = 0x5F;
inline constexpr uint32_t VK_NUMPAD0 = 0x60;
inline constexpr uint32_t VK_NUMPAD1 = 0x61;
inline constexpr uint32_t VK_NUMPAD2 = 0x62;
inline constexpr uint32_t VK_NUMPAD3 = 0x63;
inline constexpr uint32_t VK_NUMPAD4 = 0x64;
inline constexpr uint32_t VK_NUMPAD5 = 0x65;
inline constexpr uint32_t VK_NUMPAD6 = 0x66;
inline constexpr uint32_t VK_NUMPAD7 = 0x67;
inline constexpr uint32_t VK_NUMPAD8 = 0x68;
inline constexpr uint32_t VK_NUMPAD9 = 0x69;
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SEPARATOR = 0x6C;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F2 = 0x71;
inline constexpr uint32_t VK_F3 = 0x72;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F5 = 0x74;
inline constexpr uint32_t VK_F6 = 0x75;
inline constexpr uint32_t VK_F7 = 0x76;
inline constexpr uint32_t VK_F8 = 0x77;
inline constexpr uint32_t VK_F9 = 0x78;
inline constexpr uint32_t VK_F10 = 0x79;
inline constexpr uint32_t VK_F11 = 0x7A;
inline constexpr uint32_t VK_F12 = 0x7B;
inline constexpr uint32_t VK_F13 = 0x7C;
inline constexpr uint32_t VK_F14 = 0x7D;
inline constexpr uint32_t VK_F15 = 0x7E;
inline constexpr uint32_t VK_F16 = 0x7F;
inline constexpr uint32_t VK_F17 = 0x80;
inline constexpr uint32_t VK_F18 = 0x81;
inline constexpr uint32_t VK_F19 = 0x82;
inline constexpr uint32_t VK_F20 = 0x83;
inline constexpr uint32_t VK_F21 = 0x84;
inline constexpr uint32_t VK_F22 = 0x85;
inline constexpr uint32_t VK_F23 = 0x86;
inline constexpr uint32_t VK_F24 = 0x87;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
inline constexpr uint32_t VK_LSHIFT = 0xA0;
inline constexpr uint32_t VK_RSHIFT = 0xA1;
inline constexpr uint32_t VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3;
inline constexpr uint32_t VK_LMENU = 0xA4;
inline constexpr uint32_t VK_RMENU = 0xA5;
inline constexpr uint32_t VK_BROWSER_BACK = 0xA6;
inline constexpr uint32_t VK_BROWSER_FORWARD = 0xA7;
inline constexpr uint32_t VK_BROWSER_REFRESH = 0xA8;
inline constexpr uint32_t VK_BROWSER_STOP = 0xA9;
inline constexpr uint32_t VK_BROWSER_SEARCH = 0xAA;
inline constexpr uint32_t VK_BROWSER_FAVORITES = 0xAB;
inline constexpr uint32_t VK_BROWSER_HOME = 0xAC;
inline constexpr uint32_t VK_VOLUME_MUTE = 0xAD;
inline constexpr uint32_t VK_VOLUME_DOWN = 0xAE;
inline constexpr uint32_t VK_VOLUME_UP = 0xAF;
inline constexpr uint32_t VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr uint32_t VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr uint32_t VK_MEDIA_STOP = 0xB2;
inline constexpr uint32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr uint32_t VK_LAUNCH_MAIL = 0xB4;
inline constexpr uint32_t VK_LAUNCH_MEDIA_SELECT = 0xB5;
inline constexpr uint32_t VK_LAUNCH_APP1 = 0xB6;
inline constexpr uint32_t VK_LAUNCH_APP2 = 0xB7;
inline constexpr uint32_t VK_OEM_1 = 0xBA;       // ;:
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;    // =+
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;   // -_
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr uint32_t VK_OEM_2 = 0xBF;       // /?
inline constexpr uint32_t VK_OEM_3 = 0xC0;       // `~
inline constexpr uint32_t VK_OEM_4 = 0xDB;       // [{
inline constexpr uint32_t VK_OEM_5 = 0xDC;       // \|
inline constexpr uint32_t VK_OEM_6 = 0xDD;       // ]}
inline constexpr uint32_t VK_OEM_7 = 0xDE;       // '"
inline constexpr uint32_t VK_OEM_8 = 0xDF;
inline constexpr uint32_t VK_OEM_102 = 0xE2;  // the extra key beside left Shift on 102-key boards

}  // namespace platform::input
