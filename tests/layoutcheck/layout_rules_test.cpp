// The layout check on small layouts of its own: each kind of defect is found and named with the
// control and the sizes; a sound layout passes; a page is checked where its host places it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layout_check.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The layouts in these tests are inline text, but the images, language files and host layouts they
// refer to are read from this folder, so the expected colours and page sizes below follow its
// contents.
const fs::path kSkin = fs::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin";

// Wraps `body` in a window with one default font, so text is measured with the same font in each
// case. The result begins with '<', which is how Checker::Check tells a layout text from a file
// name. The default 200x100 is the room that the expected sizes are worked out from. A case that
// needs a larger or bold font writes its own Window element instead.
std::string Window(const std::string& body, const std::string& size = "200,100") {
  return "<Window size=\"" + size + "\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>" + body +
         "</Window>";
}

// Builds a new Checker for each call, so nothing carries over from one case to the next. One
// language is enough where the text is written out in the layout.
std::vector<std::string> Check(const std::string& layout) {
  return layoutcheck::Checker(kSkin).Check(layout, {"English.xml"});
}

// Each layout is built around one defect, but may cause further problems: a row that runs past its
// parent also runs past the window. The test therefore asks that the expected line is among the
// problems, not that it is the only one.
TEST(LayoutRules, EachDefectIsFoundWithItsControlAndSizes) {
  struct Case {
    const char* what;
    std::string layout;
    // A fragment of one problem line. For texts it stops after "needs ", because the measured size
    // that follows depends on the font metrics.
    std::string expected;
  };
  // The sizes follow from the 200x100 window. In the row, "a" takes x 0 to 150 and "b" 150 to 300,
  // past the edge at 200. Two controls of height 80 reach 160 in a height of 100. The floats cover
  // x 0 to 50 and 40 to 90, so they share 10 px. The last two cases fit as first built: "later"
  // overflows (60 + 60 = 120) only once it is shown, and "cut" only once the second tab item is
  // selected.
  const Case cases[] = {
      {"a text wider than its label",
       Window("<VerticalLayout><Label name=\"title\" width=\"40\" height=\"20\" text=\"A much longer title\"/>"
              "<Control/></VerticalLayout>"),
       "Label \"title\": text \"A much longer title\" needs "},
      {"a text taller than its label",
       Window("<VerticalLayout><Label name=\"low\" height=\"6\" text=\"Hi\"/><Control/></VerticalLayout>"),
       "Label \"low\": text \"Hi\" needs "},
      {"wrapped text taller than its box",
       Window("<VerticalLayout><Text name=\"note\" width=\"60\" height=\"20\" text=\"one two three four five six\"/>"
              "<Control/></VerticalLayout>"),
       "(wrapped)"},
      {"a row wider than its parent",
       Window("<HorizontalLayout name=\"row\"><Control name=\"a\" width=\"150\"/><Control name=\"b\" width=\"150\"/>"
              "</HorizontalLayout>"),
       "Control \"b\": lies outside HorizontalLayout \"row\" (at 150,0 size 150x100, room 0,0 size 200x100)"},
      {"a window smaller than its content",
       Window("<VerticalLayout><Control height=\"80\"/><Control name=\"low\" height=\"80\"/></VerticalLayout>"),
       "the window 200x100, is smaller than its content, which reaches 200x160"},
      {"a fixed size the layout squeezes",
       Window("<VerticalLayout><Control name=\"wide\" width=\"300\" height=\"20\"/><Control/></VerticalLayout>"),
       "Control \"wide\": is 300x20 px in the layout but gets 200x20"},
      {"overlapping floats",
       Window("<Container name=\"box\"><Control name=\"a\" float=\"true\" pos=\"0,0,50,20\"/>"
              "<Control name=\"b\" float=\"true\" pos=\"40,0,90,20\"/></Container>"),
       "Control \"a\" and Control \"b\" overlap in Container \"box\""},
      {"an image that does not load",
       Window("<VerticalLayout><Control bkimage=\"Images\\nothing_here.png\"/></VerticalLayout>"),
       "bkimage \"Images\\nothing_here.png\" does not load"},
      {"an image in a default list that does not load",
       Window("<Default name=\"Button\" value=\"normalimage=&quot;file='Images\\missing.png'&quot;\"/>"
              "<VerticalLayout><Control/></VerticalLayout>"),
       "normalimage \"Images\\missing.png\" does not load"},
      {"an option with no look for its unselected state",
       Window("<VerticalLayout><Option name=\"opt\" height=\"20\" selectedbkcolor=\"#FF303030\"/><Control/>"
              "</VerticalLayout>"),
       "Option \"opt\": no look for the unselected state"},
      {"a check box with no look for its selected state",
       Window("<VerticalLayout><CheckBox name=\"box\" height=\"20\" normalimage=\"Images\\T402\\check.png\"/>"
              "<Control/></VerticalLayout>"),
       "CheckBox \"box\": no look for the selected state"},
      {"a combo item wider than the combo",
       Window("<VerticalLayout><Combo name=\"combo\" width=\"60\" height=\"24\">"
              "<ListLabelElement text=\"A rather long choice\"/></Combo><Control/></VerticalLayout>"),
       "Combo \"combo\": item 0 \"A rather long choice\" needs "},
      {"a hidden panel that does not fit once shown",
       Window("<VerticalLayout><Control height=\"60\"/><Control name=\"later\" height=\"60\" visible=\"false\"/>"
              "</VerticalLayout>"),
       "Control \"later\": lies outside"},
      {"a tab item that does not fit",
       Window("<TabLayout name=\"tabs\"><Control/><HorizontalLayout name=\"second\"><Control width=\"150\"/>"
              "<Control name=\"cut\" width=\"150\"/></HorizontalLayout></TabLayout>"),
       "Control \"cut\": lies outside HorizontalLayout \"second\""},
  };
  for (const Case& c : cases) {
    const auto problems = Check(c.layout);
    // EXPECT rather than ASSERT, so one failing case does not hide the results of those after it;
    // `what` tells which case failed.
    EXPECT_THAT(problems, ::testing::Contains(HasSubstr(c.expected))) << c.what;
  }
}

// A width of 10 is too narrow for either label in both languages, so what differs between the
// problems is the text they quote and the languages they list.
TEST(LayoutRules, TextProblemsNameTheirLanguages) {
  const std::string layout = Window(
      "<VerticalLayout><Label name=\"id\" width=\"10\" height=\"20\" text=\"*916\"/>"
      "<Label name=\"plain\" width=\"10\" height=\"20\" text=\"Halberd\"/><Control/></VerticalLayout>");
  // Calls the Checker directly because the helper above passes English only. "[every language]"
  // then means both languages given here, not all those of the skin.
  const auto problems = layoutcheck::Checker(kSkin).Check(layout, {"English.xml", "Germany.xml"});
  // A text id shows its own text in each language; a plain text is the same in all of them.
  EXPECT_THAT(problems, ::testing::Contains(HasSubstr("Label \"id\": text \"Device\" needs ")));
  // AllOf inside Contains makes both fragments match in the same problem line; two separate checks
  // could be met by two different lines. The language is named by its file name without the
  // extension.
  EXPECT_THAT(problems,
              ::testing::Contains(::testing::AllOf(HasSubstr("Label \"id\": text \"Ger"), HasSubstr("[Germany]"))));
  // "<inline>" takes the place of the file name when the layout is given as text. The same problem
  // in both languages is merged into one line.
  EXPECT_THAT(problems, ::testing::Contains(::testing::AllOf(HasSubstr("<inline>: Label \"plain\": text \"Halberd\""),
                                                             HasSubstr("[every language]"))));
}

// Guards against false reports: here the list must be empty, where the other tests accept extra
// problems.
TEST(LayoutRules, ASoundLayoutPasses) {
  // The inset leaves 92 px of height; 20 + 4 + 24 + 4 uses 52, and the last Control takes the
  // remaining 40. The option shows its two states with images and the check box with background
  // colours, so both accepted ways are covered. The radio image ends at x 16 and the text padding
  // starts the text at 20, clear of it.
  const std::string layout = Window(
      "<VerticalLayout inset=\"4,4,4,4\" childpadding=\"4\">"
      "<Label name=\"title\" height=\"20\" text=\"Title\"/>"
      "<HorizontalLayout height=\"24\" childpadding=\"4\">"
      "<Option name=\"a\" group=\"g\" width=\"60\" text=\"One\" textpadding=\"20,0,0,0\""
      " normalimage=\"file='Images\\T402\\radio.png' dest='0,4,16,20'\""
      " selectedimage=\"file='Images\\T402\\radio_on.png' dest='0,4,16,20'\"/>"
      "<CheckBox name=\"b\" width=\"60\" text=\"Two\" textcolor=\"#FFFFFFFF\" bkcolor=\"#FF202020\""
      " selectedbkcolor=\"#FF404040\"/>"
      "</HorizontalLayout><Control/></VerticalLayout>");
  // Comparing with an empty list, rather than testing for emptiness, prints the unexpected
  // problems when this fails.
  EXPECT_EQ(Check(layout), std::vector<std::string>{});
}

// The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances. White is 1 and
// #B0B0B0 about 0.434, so the first case gives 1.05 / 0.484 = 2.17.
TEST(LayoutRules, FaintTextIsFoundInEachStateWithItsColours) {
  struct Case {
    const char* what;
    std::string layout;
    std::string expected;  // "" when the layout passes
  };
  // #888888 on white gives 3.54, between the two limits, so the font alone decides: 13 px bold and
  // 24 px regular fail, 20 px bold passes. #26BB89 is not written in any layout; it is the colour
  // found in tab_pushed.png, and a new image changes those expected lines. The two current-tab
  // cases differ only in hottextcolor: with it the hot text turns white on the accent, without it
  // the dark pushedtextcolor stays.
  const Case cases[] = {
      {"grey text on white (nothing painted under it)",
       Window("<VerticalLayout><Label name=\"faint\" height=\"20\" text=\"Hi\" textcolor=\"#FFB0B0B0\"/><Control/>"
              "</VerticalLayout>"),
       "Label \"faint\": normal text #B0B0B0 on #FFFFFF, contrast 2.17:1, needs 4.5:1"},
      {"dark text on white passes",
       Window("<VerticalLayout><Label name=\"dark\" height=\"20\" text=\"Hi\" textcolor=\"#FF595959\"/><Control/>"
              "</VerticalLayout>"),
       ""},
      {"the nearest ancestor's background counts",
       Window("<VerticalLayout bkcolor=\"#FF101010\"><HorizontalLayout height=\"20\"><Label name=\"dim\" text=\"Hi\""
              " textcolor=\"#FF404040\"/></HorizontalLayout><Control/></VerticalLayout>"),
       "Label \"dim\": normal text #404040 on #101010"},
      {"white on the light accent, selected",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Option name=\"tab\" height=\"24\" text=\"Tab\""
              " textcolor=\"#FFFFFFFF\" bkcolor=\"#FF303030\" selectedbkcolor=\"#FF2CC290\""
              " selectedtextcolor=\"#FFFFFFFF\"/><Control/></VerticalLayout>"),
       "Option \"tab\": selected text #FFFFFF on #2CC290, contrast 2.28:1, needs 4.5:1"},
      {"dark text on the light accent, selected, passes",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Option name=\"tab\" height=\"24\" text=\"Tab\""
              " textcolor=\"#FFFFFFFF\" bkcolor=\"#FF303030\" selectedbkcolor=\"#FF2CC290\""
              " selectedtextcolor=\"#FF101214\"/><Control/></VerticalLayout>"),
       ""},
      {"a hot text colour",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Button name=\"go\" height=\"24\" text=\"Go\""
              " textcolor=\"#FFFFFFFF\" hottextcolor=\"#FF505050\"/><Control/></VerticalLayout>"),
       "Button \"go\": hot text #505050 on #202020"},
      {"the pushed image (a page's current tab) under the pushed text colour",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Button name=\"tab\" height=\"24\" text=\"Tab\""
              " textcolor=\"#FFFFFFFF\" pushedtextcolor=\"#FFFFFFFF\""
              " pushedimage=\"Images\\T530\\tab_pushed.png\"/><Control/></VerticalLayout>"),
       "Button \"tab\": pushed text #FFFFFF on #26BB89, contrast 2.46:1, needs 4.5:1"},
      {"the current tab (the pushed look) with the pointer on it: white hot text on the accent",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Button name=\"tab\" height=\"24\" text=\"Tab\""
              " textcolor=\"#FFB8C2D0\" pushedtextcolor=\"#FF0E1116\" hottextcolor=\"#FFFFFFFF\""
              " normalimage=\"Images\\T530\\tab_normal.png\" pushedimage=\"Images\\T530\\tab_pushed.png\"/>"
              "<Control/></VerticalLayout>"),
       "Button \"tab\": selected hot text #FFFFFF on #26BB89, contrast 2.46:1, needs 4.5:1"},
      {"the current tab without a hot text colour keeps its dark text when hot, and passes",
       Window("<VerticalLayout bkcolor=\"#FF202020\"><Button name=\"tab\" height=\"24\" text=\"Tab\""
              " textcolor=\"#FFB8C2D0\" pushedtextcolor=\"#FF0E1116\""
              " normalimage=\"Images\\T530\\tab_normal.png\" pushedimage=\"Images\\T530\\tab_pushed.png\"/>"
              "<Control/></VerticalLayout>"),
       ""},
      {"small bold text at 3.5:1",
       "<Window size=\"200,100\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" bold=\"true\" default=\"true\"/>"
       "<VerticalLayout><Label name=\"bold\" height=\"30\" text=\"Hi\" textcolor=\"#FF888888\"/><Control/>"
       "</VerticalLayout></Window>",
       "Label \"bold\": normal text #888888 on #FFFFFF, contrast 3.54:1, needs 4.5:1"},
      {"large regular text at 3.5:1",
       "<Window size=\"200,100\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"24\" default=\"true\"/>"
       "<VerticalLayout><Label name=\"large\" height=\"40\" text=\"Hi\" textcolor=\"#FF888888\"/><Control/>"
       "</VerticalLayout></Window>",
       "Label \"large\": normal text #888888 on #FFFFFF, contrast 3.54:1, needs 4.5:1"},
      {"large bold text needs 3:1 only",
       "<Window size=\"200,100\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"20\" bold=\"true\" default=\"true\"/>"
       "<VerticalLayout><Label name=\"big\" height=\"30\" text=\"Hi\" textcolor=\"#FF888888\"/><Control/>"
       "</VerticalLayout></Window>",
       ""},
      {"a disabled text that is still read",
       Window("<VerticalLayout bkcolor=\"#FF111419\"><Edit name=\"delay\" height=\"24\" text=\"10\" enabled=\"false\""
              " textcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF4A5060\"/><Control/></VerticalLayout>"),
       "Edit \"delay\": disabled text #4A5060 on #111419"},
  };
  for (const Case& c : cases) {
    const auto problems = Check(c.layout);
    // Only contrast problems count here, so a case need not be sound in its sizes or its state
    // looks.
    std::vector<std::string> contrast;
    for (const std::string& p : problems) {
      // Relies on the word "contrast" in the message. If that wording changes, this list stays
      // empty and the cases that expect a pass no longer test anything.
      if (p.find("contrast") != std::string::npos) contrast.push_back(p);
    }
    if (c.expected.empty()) {
      EXPECT_EQ(contrast, std::vector<std::string>{}) << c.what;
    } else {
      // One control can be reported in several states, so the expected state only has to be among
      // them.
      EXPECT_THAT(contrast, ::testing::Contains(HasSubstr(c.expected))) << c.what;
    }
  }
}

// Covers three ways to find the room for a layout whose root has no window size: the default host,
// a size of its own, and a host that cannot be resolved.
TEST(LayoutRules, APageIsCheckedWhereItsHostPlacesIt) {
  // A page of the main window by default: the page area of main_frame.xml.
  const auto page = Check(
      "<Window><VerticalLayout><HorizontalLayout height=\"30\"><Control name=\"wide\" width=\"5000\"/>"
      "</HorizontalLayout><Control/></VerticalLayout></Window>");
  EXPECT_THAT(page, ::testing::Contains(HasSubstr("lies outside")));
  // The size is that of the tab_switch area after main_frame.xml itself is laid out, so a change
  // to that layout can change the numbers here.
  EXPECT_THAT(page, ::testing::Contains(HasSubstr("main_frame.xml#tab_switch 1099x700")));
  // A panel with a size of its own.
  const auto panel = Check("<VerticalLayout hostsize=\"100,50\"><Control height=\"80\"/></VerticalLayout>");
  // The control is 80 high in a room of 50; the room is named by its hostsize in the message, as
  // no host is involved.
  EXPECT_THAT(panel, ::testing::Contains(HasSubstr("hostsize 100x50, is smaller than its content")));
  // A host that names no control.
  const auto lost = Check("<VerticalLayout host=\"main_frame.xml#no_such_control\"><Control/></VerticalLayout>");
  // A host that cannot be found comes back as a problem in the list, so the layout does not pass
  // unnoticed.
  EXPECT_THAT(lost, ::testing::Contains(HasSubstr("names no control of main_frame.xml")));
}

}  // namespace
