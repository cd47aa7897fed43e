/*
 * Gives the kit its own copies of the Win32 type names, constants and small helpers, so code in
 * that style builds on plain standard headers. Rectangles are half-open: left and top belong to
 * them, right and bottom do not, and the geometry methods all rely on this. Mouse positions travel
 * as two signed 16-bit halves of one LPARAM, packed by MakeLParam and read back by GetXParam and
 * GetYParam. The constants are plain integers with no type of their own, so the compiler does not
 * notice when one family is used in place of another.
 */
#pragma once
// Basic types of the UI kit: strings, rectangles, colours, message numbers and the window handle.
// The message, style and key numbers keep the values the program's window code is written against,
// so a page can post 1002 or compare a key with VK_ESCAPE exactly as its design says.

#include <cstdint>
#include <string>
#include <string_view>

namespace uikit {

using CDuiString = std::u16string;
using LPCTSTR = const char16_t*;

using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;

// A window handle: an id that names a live kit window. Posting to a handle whose window is gone does
// nothing, so worker threads may post without knowing whether the window still exists.
struct HWND__;
using HWND = HWND__*;

struct UiPoint {
  int x = 0;
  int y = 0;
  bool operator==(const UiPoint&) const = default;
};

struct UiSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const UiSize&) const = default;
};

// Right and bottom lie just outside, so {10, 10, 20, 20} is 10 wide, contains (10, 10) and does
// not contain (20, 10). Rectangles that share an edge have no point in common.
struct UiRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int GetWidth() const { return right - left; }
  int GetHeight() const { return bottom - top; }
  // Inverted rectangles count as empty as well, which matters after Deflate.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(UiPoint pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Reads `by` as four margins, not as a rectangle. Nothing is clamped: {0, 0, 10, 10} with left
  // and right margins of 6 gets left 6 and right 4, a width of -2 that IsEmpty reports as empty.
  void Deflate(const UiRect& by) {
    left += by.left;
    top += by.top;
    right -= by.right;
    bottom -= by.bottom;
  }
  UiRect Intersect(const UiRect& o) const {
    UiRect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
             bottom < o.bottom ? bottom : o.bottom};
    // Without an overlap the edges cross, and the clamp turns that into size 0 instead of a
    // negative one. {0, 0, 10, 10} and {20, 0, 30, 10} give left 20 and right 10, so right becomes
    // 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
  }
  bool Intersects(const UiRect& o) const { return !Intersect(o).IsEmpty(); }
  UiRect Union(const UiRect& o) const {
    // Empty rectangles are skipped, or a default one at the origin would stretch the result to (0,
    // 0). This lets a caller start from UiRect{} and add areas one by one; the result is the
    // bounding box, gaps included.
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return UiRect{left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                  bottom > o.bottom ? bottom : o.bottom};
  }
  bool operator==(const UiRect&) const = default;
};

// Packs client coordinates into an LPARAM the way mouse messages carry them.
inline LPARAM MakeLParam(int x, int y) {
  // The casts to 16 bits keep the sign bits of a negative x out of the y half: x = -1, y = 2 packs
  // to 0x0002FFFF. Coordinates outside -32768 to 32767 wrap, so 40000 reads back as -25536.
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
// Going through int16_t restores the sign, so 0xFFFF is -1; points left of or above the client
// area, as during a drag, depend on it.
inline int GetXParam(LPARAM lp) { return static_cast<int16_t>(lp & 0xFFFF); }
inline int GetYParam(LPARAM lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }
// Both word helpers return unsigned values. A wheel delta of -120 comes out of HiWord as 65416 and
// has to be cast to a signed 16-bit type before use.
inline WORD LoWord(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HiWord(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// In Win32 the SYS variants arrive for keys pressed while Alt is held, so a handler of WM_KEYDOWN
// alone misses those.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;  // wParam high word: signed delta (120 a notch); lParam: client point
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// By Win32 convention, private messages of a window class start at WM_USER and those of an
// application at WM_APP.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Commands carried in the wParam of WM_SYSCOMMAND. Win32 uses the low four bits internally, so
// code there compares after masking with 0xFFF0; they are zero in these values.
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// Modal results.
constexpr UINT IDOK = 1;
constexpr UINT IDCANCEL = 2;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is 0, so it cannot be tested with &; a window is overlapped when neither WS_POPUP
// nor WS_CHILD is set.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Covers two bits, so a test for a caption has to compare (style & WS_CAPTION) with WS_CAPTION and
// not just with 0.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// The sum of caption, system menu, sizing border and both boxes: 0x00C00000 + 0x00080000 +
// 0x00040000 + 0x00020000 + 0x00010000.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// Extended styles form a separate set and reuse bits of the plain ones: WS_EX_LAYERED equals
// WS_SYSMENU, and WS_EX_NOACTIVATE equals WS_DISABLED. The two sets must not be combined in one
// value.
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
// Shown without taking the keyboard from the window that has it.
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
// Unlike the frame style, this has no sizing border and no minimize or maximize box.
constexpr DWORD UI_WNDSTYLE_DIALOG =
    WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_EX_FRAME = 0;
constexpr DWORD UI_WNDSTYLE_EX_DIALOG = WS_EX_TOOLWINDOW;
constexpr DWORD UI_CLASSSTYLE_FRAME = 0x0003;
constexpr DWORD UI_CLASSSTYLE_DIALOG = 0x0003;
// The cast yields the smallest int, -2147483648, so a real coordinate is unlikely to match it.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Virtual keys (the values key messages carry in wParam).
constexpr WPARAM VK_LBUTTON = 0x01;
// Letters and digits have no constant here; in Win32 their codes equal the upper-case ASCII
// characters, such as 'A' for 0x41.
constexpr WPARAM VK_RBUTTON = 0x02;
constexpr WPARAM VK_MBUTTON = 0x04;
constexpr WPARAM VK_XBUTTON1 = 0x05;
constexpr WPARAM VK_XBUTTON2 = 0x06;
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_CAPITAL = 0x14;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_SNAPSHOT = 0x2C;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_LWIN = 0x5B;
constexpr WPARAM VK_RWIN = 0x5C;
constexpr WPARAM VK_APPS = 0x5D;
// The number pad digits run on from here, so digit n is VK_NUMPAD0 + n, up to 0x69.
constexpr WPARAM VK_NUMPAD0 = 0x60;
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SEPARATOR = 0x6C;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
// Function keys are consecutive: Fn is VK_F1 + n - 1, which makes F5 0x74.
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_NUMLOCK = 0x90;
constexpr WPARAM VK_SCROLL = 0x91;
// Win32 key messages carry the side-neutral VK_SHIFT, VK_CONTROL and VK_MENU; the left and right
// codes serve key state queries.
constexpr WPARAM VK_LSHIFT = 0xA0;
constexpr WPARAM VK_RSHIFT = 0xA1;
constexpr WPARAM VK_LCONTROL = 0xA2;
constexpr WPARAM VK_RCONTROL = 0xA3;
constexpr WPARAM VK_LMENU = 0xA4;
constexpr WPARAM VK_RMENU = 0xA5;
constexpr WPARAM VK_BROWSER_BACK = 0xA6;
constexpr WPARAM VK_BROWSER_FORWARD = 0xA7;
constexpr WPARAM VK_BROWSER_REFRESH = 0xA8;
constexpr WPARAM VK_BROWSER_STOP = 0xA9;
constexpr WPARAM VK_BROWSER_SEARCH = 0xAA;
constexpr WPARAM VK_BROWSER_FAVORITES = 0xAB;
constexpr WPARAM VK_BROWSER_HOME = 0xAC;
constexpr WPARAM VK_VOLUME_MUTE = 0xAD;
constexpr WPARAM VK_VOLUME_DOWN = 0xAE;
constexpr WPARAM VK_VOLUME_UP = 0xAF;
constexpr WPARAM VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr WPARAM VK_MEDIA_PREV_TRACK = 0xB1;
constexpr WPARAM VK_MEDIA_STOP = 0xB2;
constexpr WPARAM VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr WPARAM VK_LAUNCH_MAIL = 0xB4;
constexpr WPARAM VK_LAUNCH_MEDIA_SELECT = 0xB5;
// The characters on the numbered OEM keys depend on the keyboard layout, while plus, comma, minus
// and period are the same in every layout.
constexpr WPARAM VK_OEM_1 = 0xBA;
constexpr WPARAM VK_OEM_PLUS = 0xBB;
constexpr WPARAM VK_OEM_COMMA = 0xBC;
constexpr WPARAM VK_OEM_MINUS = 0xBD;
constexpr WPARAM VK_OEM_PERIOD = 0xBE;
constexpr WPARAM VK_OEM_2 = 0xBF;
constexpr WPARAM VK_OEM_3 = 0xC0;
constexpr WPARAM VK_OEM_4 = 0xDB;
constexpr WPARAM VK_OEM_5 = 0xDC;
constexpr WPARAM VK_OEM_6 = 0xDD;
constexpr WPARAM VK_OEM_7 = 0xDE;
constexpr WPARAM VK_OEM_102 = 0xE2;

// Wheel direction carried in wParam of a kit wheel event (one event per notch).
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;

// Text alignment flags (label "align"/"valign" attributes and DrawText styles).
constexpr UINT DT_LEFT = 0x0000;
// Left and top are both 0, the default when no other alignment bit is set, so neither can be
// tested with &.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// In Win32, DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

}  // namespace uikit
