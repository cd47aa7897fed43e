// Attribute values as layouts and the program write them: attribute lists (with the escaped quotes
// that tree nodes' "folderattr" and "itemattr" carry), colours, rectangles, image descriptions.

#include <gtest/gtest.h>

#include "fixture.h"

namespace uikit::testing {
namespace {

using Pairs = std::vector<std::pair<CDuiString, CDuiString>>;

// Passes attribute text to the parsers and compares the results with literal values, including
// short, malformed and empty input. Most cases call a parsing function directly; the last one goes
// through a label's ApplyAttributeList to show that parsed values reach the control. Nothing here
// needs a window or a host.
TEST(AttributeList, SplitsEveryQuotingForm) {
  struct Case {
    const char16_t* list;
    Pairs expected;
  };
  // An escaped quote can play two parts. Right after the equals sign it delimits the value, as a
  // plain quote does; inside a value opened by a plain quote it is decoded to a quote character.
  // The other kind of quote inside a value is kept as text, so a nested image description survives
  // whole.
  const Case cases[] = {
      {uR"(align="left")", {{u"align", u"left"}}},
      {u"align=&quot;left&quot;", {{u"align", u"left"}}},  // as the program writes "itemattr"
      {uR"(file='a.png' corner='1,2,3,4')", {{u"file", u"a.png"}, {u"corner", u"1,2,3,4"}}},
      {uR"(normalimage="file='x.png' dest='0,0,2,2'" width="16")",
       {{u"normalimage", u"file='x.png' dest='0,0,2,2'"}, {u"width", u"16"}}},
      {u"normalimage=&quot;file='x.png'&quot;   width=&quot;16&quot;",
       {{u"normalimage", u"file='x.png'"}, {u"width", u"16"}}},
      {uR"(text="a &quot;b&quot;")", {{u"text", u"a \"b\""}}},
      {uR"(width="16" broken="no end)", {{u"width", u"16"}}},  // an unfinished value ends the list
      {u"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAttributeList(c.list), c.expected) << platform::ToUtf8(c.list);
  }
}

TEST(AttributeValues, ColoursRectanglesAndNumbers) {
  struct ColourCase {
    const char16_t* text;
    DWORD value;
  };
  // Six digits get full alpha, so #102030 becomes 0xFF102030. Without a prefix the text is read as
  // decimal: 4278190335 is 0xFF0000FF.
  const ColourCase colours[] = {{u"#FF102030", 0xFF102030},
                                {u"#102030", 0xFF102030},
                                {u"#00000000", 0},
                                {u"0x80FFFFFF", 0x80FFFFFF},
                                {u"4278190335", 0xFF0000FF}};
  for (const auto& c : colours) EXPECT_EQ(ParseColor(c.text), c.value) << platform::ToUtf8(c.text);
  EXPECT_EQ(ParseRect(u"1, 2,3 ,4"), (UiRect{1, 2, 3, 4}));
  // Missing numbers become 0 instead of making the whole rectangle fail.
  EXPECT_EQ(ParseRect(u"5,6"), (UiRect{5, 6, 0, 0}));
  EXPECT_EQ(ParseSize(u"1310,749"), (UiSize{1310, 749}));
  // Reading stops at the first character that is not part of the number; with no digits at all the
  // result is 0.
  EXPECT_EQ(ParseInt(u"-12abc"), -12);
  EXPECT_EQ(ParseInt(u"abc"), 0);
  EXPECT_TRUE(EqualsNoCase(u"MousePageT402", u"mousepaget402"));
  // A matching prefix is not enough: the lengths must agree too.
  EXPECT_FALSE(EqualsNoCase(u"MousePageT402", u"MousePageT40"));
}

TEST(AttributeValues, ImageDescriptions) {
  // Text without any key is taken whole as the file name, and no source rectangle is reported.
  const TImageInfo& plain = ParseImageDescription(u"Image\\btn.png");
  EXPECT_EQ(plain.file, u"Image\\btn.png");
  EXPECT_FALSE(plain.hasSource);
  const TImageInfo& full = ParseImageDescription(
      u"file='menu_bk.png' corner='40,8,8,8' source='0,0,20,10' dest='1,2,3,4' mask='#FFFF00FF' fade='128' "
      u"hole='true'");
  EXPECT_EQ(full.file, u"menu_bk.png");
  EXPECT_EQ(full.corner, (UiRect{40, 8, 8, 8}));
  EXPECT_EQ(full.source, (UiRect{0, 0, 20, 10}));
  EXPECT_EQ(full.dest, (UiRect{1, 2, 3, 4}));
  EXPECT_EQ(full.mask, 0xFFFF00FFu);
  EXPECT_EQ(full.fade, 128);
  EXPECT_TRUE(full.hole);
}

TEST(AttributeValues, ControlsIgnoreUnknownAttributesAndReadAlignment) {
  CLabelUI label;
  label.ApplyAttributeList(uR"(nosuchthing="1" align="center" valign="bottom" endellipsis="true" userdata="7")");
  // The mask keeps only the alignment bits, so a DT_RIGHT or DT_VCENTER left beside the requested
  // ones would fail here. The unknown attribute comes first in the list to show that the ones
  // after it are still applied.
  EXPECT_EQ(label.GetTextStyle() & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM), DT_CENTER | DT_BOTTOM);
  EXPECT_TRUE(label.GetTextStyle() & DT_END_ELLIPSIS);
  EXPECT_EQ(label.GetUserData(), u"7");
}

}  // namespace
}  // namespace uikit::testing
