// Key codes, names, the alternative layout, mouse step codes and combination texts.

#include "app/keys/key_codes.h"

#include <gtest/gtest.h>

#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"

namespace {

// Checks the translations between virtual keys, key codes, mouse messages and display names with
// tables of input and expected output. The fixture can install a language lookup that turns the
// alternative layout on or off, and the code and name functions follow that choice. Combination
// texts are read from a 216-byte profile table through an index taken from the key code.
class KeyCodesTest : public apptest::AppTest {
 protected:
  // Chooses the language whose name is the text of "*200" (the alternative layout), or another.
  void UseAlternativeLayout(bool on) {
    // Any other id comes back in brackets, so a test can see which text was asked for.
    SetLanguageTextLookup([](std::u16string_view id) {
      return id == u"*200" ? std::u16string(u"Fran\u00e7ais") : u"[" + std::u16string(id) + u"]";
    });
    // The upper-case spelling must still match the looked-up name, so the comparison ignores case
    // for the ç as well.
    CurrentLanguageName.Set(on ? u"FRAN\u00c7AIS" : u"English");
  }
};

TEST_F(KeyCodesTest, VirtualKeysToKeyCodes) {
  struct Case {
    int vk;
    int code;
  };
  // Zero follows nine in both digit rows: '0' is 0x27 after 0x26, and the numeric pad's 0 is 0x62
  // after 0x61. Plain Ctrl (0x11) gives the right Ctrl code 0x91, while 0xA2 gives the left one,
  // 0x81. The function keys form two runs, 0x3A to 0x45 and 0x68 to 0x73.
  const Case cases[] = {
      {'A', 0x04},
      {'Z', 0x1D},
      {'1', 0x1E},
      {'9', 0x26},
      {'0', 0x27},
      {0x70, 0x3A},
      {0x7B, 0x45},
      {0x7C, 0x68},
      {0x87, 0x73},
      {0x61, 0x59},
      {0x69, 0x61},
      {0x60, 0x62},
      {0x08, 0x2A},
      {0x0D, 0x28},
      {0x11, 0x91},
      {0x12, 0xE2},
      {0xA2, 0x81},
      {0xA3, 0x91},
      {0xA0, 0x82},
      {0xA1, 0x92},
      {0x5B, 0x88},
      {0x5C, 0x98},
      {0xB3, 0xC3},
      {0xB5, 0xD1},
      {0xDE, 0x34},
      {0xC0, 0x35},
      {0xBC, 0x36},
      // No code: Shift, the Alt keys as the hook reports them, OEM 8 and OEM 102, unknown keys.
      {0x10, 0},
      {0xA4, 0},
      {0xA5, 0},
      {0xDF, 0},
      {0xE2, 0},
      {0x00, 0},
      {0xFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyToKeyCode(c.vk), c.code) << "vk " << c.vk;
}

TEST_F(KeyCodesTest, KeyNames) {
  struct Case {
    int code;
    std::u16string name;
  };
  // The last row shows that a code above 255 is not cut to a byte: 0x110 would otherwise take the
  // name of 0x10.
  const Case cases[] = {
      {0x04, u"A"},
      {0x1D, u"Z"},
      {0x1E, u"1"},
      {0x27, u"0"},
      {0x3A, u"F1"},
      {0x45, u"F12"},
      {0x68, u"F13"},
      {0x73, u"F24"},
      {0x59, u"1 (numeric pad)"},
      {0x62, u"0 (numeric pad)"},
      {0x2C, u"Space bar"},
      {0x91, u"Right Ctrl"},
      {0x88, u"Win"},
      {0x98, u"Win"},
      {0x7E, u"UKB_Fn"},
      {0x9C, u"Clear"},
      // Codes without a name.
      {0x00, u""},
      {0x32, u""},
      {0x64, u""},
      {0x74, u""},
      {0xC0, u""},
      {0xE2, u""},
      {0x10 + 0x100, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyName(c.code), c.name) << "code " << c.code;
}

TEST_F(KeyCodesTest, AlternativeLayoutChangesTenCodesAndNames) {
  UseAlternativeLayout(true);
  EXPECT_TRUE(IsKeyboardLayoutRemapActive());
  struct Case {
    int vk;
    int code;
    std::u16string name;
  };
  // A and Q trade codes, as do W and Z, and the names follow so that a code still shows the letter
  // pressed. B is the control row that does not change.
  const Case cases[] = {
      {'A', 0x14, u"A"},      {'Q', 0x04, u"Q"},          {'W', 0x1D, u"W"},           {'Z', 0x1A, u"Z"},
      {'M', 0x33, u"M"},      {0xBC, 0x10, u"OEM_COMMA"}, {0xBE, 0x36, u"OEM_Period"}, {0xBF, 0x37, u"OEM_2"},
      {0xDF, 0x38, u"OEM_8"}, {0xC0, 0x34, u"OEM_3"},     {'B', 0x05, u"B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyToKeyCode(c.vk), c.code) << "vk " << c.vk;
    EXPECT_EQ(GetKeyName(c.code), c.name) << "code " << c.code;
  }
  // Switching back takes effect at the next call, so the layout must not be remembered from an
  // earlier one.
  UseAlternativeLayout(false);
  EXPECT_EQ(VirtualKeyToKeyCode('Q'), 0x14);
  EXPECT_EQ(GetKeyName(0x04), u"A");
}

TEST_F(KeyCodesTest, NoLanguageChosenIsNoAlternativeLayout) {
  // With an empty text for "*200" there is no name to match, and the layout stays off.
  SetLanguageTextLookup([](std::u16string_view) { return std::u16string(); });
  EXPECT_FALSE(IsKeyboardLayoutRemapActive());
}

TEST_F(KeyCodesTest, MouseMessages) {
  using namespace platform::input;
  struct Case {
    uint32_t message;
    uint32_t mouseData;
    int bit;
    int step;
  };
  // The high word of mouseData tells the side button, and a press is the release code plus 0x80,
  // as 0x21 and 0xA1. Button bits and step codes are separate numberings. For the unknown value 3
  // they part: the bit is that of the first side button, the step that of the second.
  const Case cases[] = {
      {WM_LBUTTONDOWN, 0, 1, 0xA1},         {WM_LBUTTONUP, 0, 1, 0x21},           {WM_RBUTTONDOWN, 0, 2, 0xA2},
      {WM_RBUTTONUP, 0, 2, 0x22},           {WM_MBUTTONDOWN, 0, 4, 0xA4},         {WM_MBUTTONUP, 0, 4, 0x24},
      {WM_XBUTTONDOWN, 1u << 16, 16, 0xA8}, {WM_XBUTTONUP, 1u << 16, 16, 0x28},   {WM_XBUTTONDOWN, 2u << 16, 8, 0xB0},
      {WM_XBUTTONUP, 2u << 16, 8, 0x30},    {WM_XBUTTONDOWN, 3u << 16, 16, 0xB0}, {WM_MOUSEMOVE, 0, 0, 0},
      {WM_MOUSEWHEEL, 1u << 16, 0, 0},      {WM_LBUTTONDBLCLK, 0, 0, 0},
  };
  for (const Case& c : cases) {
    platform::inputhook::MouseHookData record;
    record.mouseData = c.mouseData;
    EXPECT_EQ(GetMouseButtonBit(c.message, record), c.bit) << std::hex << c.message;
    EXPECT_EQ(GetMouseStepCode(c.message, record), c.step) << std::hex << c.message;
  }
  // The first side button: step 0xA8 named by "*078", button bit 16 named by "*079".
  EXPECT_EQ(GetMouseStepName(0xA8), u"[*078]");
  EXPECT_EQ(GetMouseButtonName(16), u"[*079]");
  EXPECT_EQ(GetMouseButtonName(8), u"[*078]");
  EXPECT_EQ(GetMouseStepName(0x30), u"[*079]");
  EXPECT_EQ(GetMouseStepName(0x21), u"[*054]");
  EXPECT_EQ(GetMouseStepName(0xA4), u"[*056]");
  // A step code without a button has no name, and neither has 3, which combines two button bits.
  EXPECT_EQ(GetMouseStepName(0x20), u"");
  EXPECT_EQ(GetMouseButtonName(3), u"");
}

TEST_F(KeyCodesTest, CombinationTexts) {
  std::vector<uint8_t> table(216, 0);
  // Writes entry k of the combination area, two bytes from 152 on, which key code 224 + k refers
  // to.
  auto set = [&](int k, int b0, int b1) {
    table[static_cast<size_t>(152 + 2 * k)] = static_cast<uint8_t>(b0);
    table[static_cast<size_t>(153 + 2 * k)] = static_cast<uint8_t>(b1);
  };
  set(0, 0x85, 0x04);
  set(1, 0x04, 0x05);
  set(2, 0x80, 0x04);
  set(3, 0x8F, 0x3A);
  set(15, 0x82, 0x00);
  // In a first byte with 0x80 set the low bits are modifiers: 1 Ctrl, 2 Shift, 4 Alt, 8 Win. 0x85
  // is therefore Ctrl+Alt; without 0x80, as in the next entry, the byte is itself a key code.
  EXPECT_EQ(GetComboKeyText(224, table), u"Ctrl+Alt+A");
  EXPECT_EQ(GetComboKeyText(225, table), u"A+B");
  // The plus sign is put before the key even with no modifier set, and it stays when the key has
  // no name, as in "Shift+".
  EXPECT_EQ(GetComboKeyText(226, table), u"+A");
  EXPECT_EQ(GetComboKeyText(227, table), u"Ctrl+Shift+Alt+Win+F1");
  EXPECT_EQ(GetComboKeyText(239, table), u"Shift+");
  EXPECT_EQ(GetComboKeyText(223, table), u"");
  EXPECT_EQ(GetComboKeyText(240, table), u"");
  // Entry 15 needs bytes 182 and 183, so a table of 180 bytes gives an empty text and no read past
  // its end.
  EXPECT_EQ(GetComboKeyText(239, std::span<const uint8_t>(table).first(180)), u"");
}

TEST_F(KeyCodesTest, MediaNamesKeepTheirTrailingBlanks) {
  // Names exist for 160 to 183, and the codes on either side give an empty text.
  EXPECT_EQ(GetMediaKeyName(160), u"Scan Next Track");
  EXPECT_EQ(GetMediaKeyName(163), u"Play/Pause ");
  EXPECT_EQ(GetMediaKeyName(177), u"WWW Search ");
  EXPECT_EQ(GetMediaKeyName(183), u"WWW Favorites");
  EXPECT_EQ(GetMediaKeyName(159), u"");
  EXPECT_EQ(GetMediaKeyName(184), u"");
}

TEST(Bits, ClearAndSet) {
  // ClearBit also keeps only the low byte, so 0x1FF without bit 0 is 0xFE. A bit number of 40
  // clears nothing but the cut to 0xFF remains.
  EXPECT_EQ(ClearBit(0x1FF, 0), 0xFE);
  EXPECT_EQ(ClearBit(0x0F, 3), 0x07);
  EXPECT_EQ(ClearBit(0x1FF, 40), 0xFF);
  EXPECT_EQ(SetBit(0x80, 1), 0x82);
  // SetBit keeps the full int: bit 31 gives a negative value, and a negative bit number returns
  // the input unchanged.
  EXPECT_EQ(SetBit(0, 31), static_cast<int>(0x80000000u));
  EXPECT_EQ(SetBit(5, -1), 5);
}

}  // namespace
