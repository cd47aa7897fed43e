/*
 * Translates a Qt key into the Windows virtual key code that the kit's key messages and raw input
 * events carry. The X keysym is looked at first, then the contiguous ranges of digits, letters and
 * function keys, then single keys one by one, and the first match wins. It keeps no state, so the
 * hook path and the window message path, which pass the same arguments, get the same code for one
 * key event.
 */
#include "uikit/qt/keymap.h"

#include <Qt>

namespace uikit::qt {

WPARAM VirtualKeyFromQt(int key, uint32_t keysym, bool keypad) {
  // Modifiers: the X keysym tells the side.
  switch (keysym) {
    // Qt reports both Shift keys as Key_Shift, so these cases must come before the switch on
    // `key`, which can only give the code without a side.
    case 0xffe1:
      return VK_LSHIFT;
    case 0xffe2:
      return VK_RSHIFT;
    case 0xffe3:
      return VK_LCONTROL;
    case 0xffe4:
      return VK_RCONTROL;
    case 0xffe9:
      return VK_LMENU;
    case 0xffea:
      return VK_RMENU;
    case 0xffeb:
      return VK_LWIN;
    case 0xffec:
      return VK_RWIN;
    default:
      break;
  }
  // Must precede the plain digit test, which also matches number pad digits: 5 on the pad gives
  // VK_NUMPAD0 + 5, on the main row '5'.
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<WPARAM>(key - Qt::Key_0);
  // Letter case plays no part: C gives 'A' + 2 = 'C' with or without Shift. The typed character
  // travels separately in WM_CHAR.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + static_cast<WPARAM>(key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + static_cast<WPARAM>(key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<WPARAM>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    // Qt turns Shift+Tab into Key_Backtab; both are the same physical key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    // Reached when the keysym named no side, for instance when it is 0.
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_AltGr:
      return VK_RMENU;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return VK_LWIN;
    case Qt::Key_Super_R:
      return VK_RWIN;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Print:
      return VK_SNAPSHOT;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return VK_APPS;
    case Qt::Key_NumLock:
      return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
      return VK_SCROLL;
    case Qt::Key_VolumeMute:
      return VK_VOLUME_MUTE;
    case Qt::Key_VolumeDown:
      return VK_VOLUME_DOWN;
    case Qt::Key_VolumeUp:
      return VK_VOLUME_UP;
    case Qt::Key_MediaNext:
      return VK_MEDIA_NEXT_TRACK;
    case Qt::Key_MediaPrevious:
      return VK_MEDIA_PREV_TRACK;
    case Qt::Key_MediaStop:
      return VK_MEDIA_STOP;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
      return VK_MEDIA_PLAY_PAUSE;
    case Qt::Key_LaunchMedia:
      return VK_LAUNCH_MEDIA_SELECT;
    // Browser and mail keys.
    case Qt::Key_Back:
      return VK_BROWSER_BACK;
    case Qt::Key_Forward:
      return VK_BROWSER_FORWARD;
    case Qt::Key_Refresh:
      return VK_BROWSER_REFRESH;
    case Qt::Key_Stop:
      return VK_BROWSER_STOP;
    case Qt::Key_Search:
      return VK_BROWSER_SEARCH;
    case Qt::Key_Favorites:
      return VK_BROWSER_FAVORITES;
    case Qt::Key_HomePage:
      return VK_BROWSER_HOME;
    case Qt::Key_LaunchMail:
      return VK_LAUNCH_MAIL;
    // Number pad operators.
    case Qt::Key_Asterisk:
      // Off the number pad an asterisk is taken as Shift+8 of a US layout, hence the digit's code;
      // this is why 8 is absent from the shifted digits below.
      return keypad ? VK_MULTIPLY : static_cast<WPARAM>('8');
    case Qt::Key_Plus:
      return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
      return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period:
      return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash:
      return keypad ? VK_DIVIDE : VK_OEM_2;
    // Punctuation of a US layout, shifted forms included.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return VK_OEM_1;
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return VK_OEM_COMMA;
    case Qt::Key_Underscore:
      return VK_OEM_MINUS;
    case Qt::Key_Greater:
      return VK_OEM_PERIOD;
    case Qt::Key_Question:
      return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return VK_OEM_7;
    case Qt::Key_Exclam:
      // With Shift held, Qt reports the symbol instead of the digit, so the range test above
      // misses it. Mapping it back keeps press and release paired even if Shift is let go first:
      // Key_Exclam down and Key_1 up both give '1'.
      return '1';
    case Qt::Key_At:
      return '2';
    case Qt::Key_NumberSign:
      return '3';
    case Qt::Key_Dollar:
      return '4';
    case Qt::Key_Percent:
      return '5';
    case Qt::Key_AsciiCircum:
      return '6';
    case Qt::Key_Ampersand:
      return '7';
    case Qt::Key_ParenLeft:
      return '9';
    case Qt::Key_ParenRight:
      return '0';
    default:
      // Callers then skip the hook and the key message, but a press still sends its text as
      // WM_CHAR, so such a key can type.
      return 0;
  }
}

}  // namespace uikit::qt
