// Key capture of the button dialogs as logic: codes, timing, modifiers, texts.

#include "keyedit/key_capture.h"

#include <gtest/gtest.h>

#include "platform/inputcodes.h"

namespace {

using keyedit::KeyCapture;
using keyedit::ModifierBoxes;
namespace in = platform::input;

TEST(KeyCapture, OneKeyAndTwoKeysWithinHalfASecond) {
  KeyCapture c;
  EXPECT_TRUE(c.OnKeyMessage(in::WM_KEYDOWN, 'A', 10000));
  // Codes are HID usages, not the virtual keys passed in: 'A' arrives as 0x41 and is kept as 0x04.
  EXPECT_EQ(c.Code(), 0x04);
  EXPECT_EQ(c.KeyText(), u"A");
  c.OnKeyMessage(in::WM_KEYUP, 'A', 10100);
  EXPECT_TRUE(c.OnKeyMessage(in::WM_KEYDOWN, 'B', 10300));
  // The earlier key moves to the high byte and the new one takes the low byte: A (0x04), then B
  // (0x05) 300 ms later, gives 0x0405.
  EXPECT_EQ(c.Code(), 0x0405);
  EXPECT_EQ(c.KeyText(), u"A+B");
  c.OnKeyMessage(in::WM_KEYUP, 'B', 10400);
  // A third key 300 ms after B starts a code of its own.
  EXPECT_TRUE(c.OnKeyMessage(in::WM_KEYDOWN, 'C', 10600));
  // C is as close to B as B was to A, but a code holds two keys at most, so a full pair is dropped
  // rather than shifted to 0x0506.
  EXPECT_EQ(c.Code(), 0x06);
  EXPECT_EQ(c.KeyText(), u"C");
}

TEST(KeyCapture, SecondKeyAfterHalfASecondReplacesTheFirst) {
  KeyCapture c;
  c.OnKeyMessage(in::WM_KEYDOWN, 'A', 1000);
  c.OnKeyMessage(in::WM_KEYUP, 'A', 1100);
  // B comes 400 ms after A's release but exactly 500 ms after its press: the gap runs from
  // key-down to key-down, and 500 ms is already too late. A system key-down counts like a plain
  // one.
  EXPECT_TRUE(c.OnKeyMessage(in::WM_SYSKEYDOWN, 'B', 1500));
  EXPECT_EQ(c.Code(), 0x05);
  EXPECT_EQ(c.KeyText(), u"B");
}

TEST(KeyCapture, ModifierKeysReleasesAndRepeatsCaptureNothing) {
  KeyCapture c;
  for (uint32_t vk : {in::VK_LSHIFT, in::VK_RSHIFT, in::VK_LCONTROL, in::VK_RCONTROL, in::VK_LMENU, in::VK_RMENU,
                      in::VK_LWIN, in::VK_RWIN}) {
    EXPECT_FALSE(c.OnKeyMessage(in::WM_KEYDOWN, vk, 5000)) << vk;
  }
  EXPECT_FALSE(c.OnKeyMessage(in::WM_KEYUP, 'A', 5000));
  EXPECT_EQ(c.Code(), 0);
  // A held key repeats its key-down: only the first one counts, so no "A+A" appears.
  EXPECT_TRUE(c.OnKeyMessage(in::WM_KEYDOWN, 'A', 6000));
  EXPECT_FALSE(c.OnKeyMessage(in::WM_KEYDOWN, 'A', 6030));
  EXPECT_FALSE(c.OnKeyMessage(in::WM_KEYDOWN, 'A', 6060));
  EXPECT_EQ(c.Code(), 0x04);
  // Released and pressed again quickly, the same key makes a two-key code.
  c.OnKeyMessage(in::WM_KEYUP, 'A', 6100);
  // The release at 6100 is what lets this press count; without it, it would be taken for another
  // repeat.
  EXPECT_TRUE(c.OnKeyMessage(in::WM_KEYDOWN, 'A', 6200));
  EXPECT_EQ(c.Code(), 0x0404);
}

TEST(KeyCapture, ModifierPrefixesGoInFrontInTheirOrder) {
  struct Case {
    // The boxes are given in the order Ctrl, Alt, Shift, Win; the prefixes come out in the reverse
    // order.
    ModifierBoxes boxes;
    const char16_t* text;
  };
  const Case cases[] = {
      {{}, u"A"},
      {{true, false, false, false}, u"Ctrl+A"},
      {{false, true, false, false}, u"Alt+A"},
      {{true, true, false, false}, u"Alt+Ctrl+A"},
      {{true, true, true, true}, u"Win+Shift+Alt+Ctrl+A"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyedit::WithModifierPrefixes(u"A", c.boxes), c.text);
}

TEST(KeyCapture, ToggleModifierText) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    // The box's state before the toggle: true takes the name out of the text, false puts it in
    // front.
    bool ticked;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"", u"Alt", false, u"Alt"},
      {u"Alt", u"Alt", true, u""},
      {u"A", u"Ctrl", false, u"Ctrl+A"},
      {u"Ctrl+A", u"Ctrl", true, u"A"},
      {u"Shift+Ctrl+A", u"Ctrl", true, u"Shift+A"},
      {u"Win", u"Win", true, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyedit::ToggleModifierText(c.text, c.name, c.ticked), c.result) << platform::input::WM_KEYDOWN;
  }
}

TEST(KeyCapture, ModifierBitsOfTheBoxes) {
  EXPECT_EQ(keyedit::ModifierBits({true, false, false, false}), 1);
  // The bits do not follow the field order: Shift, the third box, is 2, while Alt, the second, is
  // 4.
  EXPECT_EQ(keyedit::ModifierBits({false, false, true, false}), 2);
  EXPECT_EQ(keyedit::ModifierBits({false, true, false, false}), 4);
  EXPECT_EQ(keyedit::ModifierBits({false, false, false, true}), 8);
  EXPECT_EQ(keyedit::ModifierBits({true, true, true, true}), 15);
}

}  // namespace
