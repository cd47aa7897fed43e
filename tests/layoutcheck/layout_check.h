#pragma once
// The layout check: builds a layout of the skin with the kit, lays it out at the size it gets in the
// program, paints it with the Qt backend's font metrics and reports what a user would see as broken:
//
//  - a text wider or taller than the room its control gives it (cut or hidden text);
//  - a control outside its parent's area, or outside the window (cut or unreachable controls);
//  - a control with a fixed size that the layout squeezes, or squeezed to nothing with a text;
//  - visible siblings that overlap in a fixed layout (a plain Container, or floating controls);
//  - a window smaller than its content;
//  - an image that does not load (every attribute whose name ends in "image", also in Default lists);
//  - an option or check box with no look for one of its states: the unselected state needs an image
//    (normalimage, bkimage) or a background (bkcolor, border), the selected state a selectedimage or
//    a selectedbkcolor of its own;
//  - a text too faint to read: the contrast between its colour and the colour under it (what the
//    control or its nearest ancestor fills there, or the dominant colour of the image drawn there;
//    white where nothing is) is below 4.5:1, or below 3:1 for bold text of 18 px or more. Each text is
//    looked at as shown (normal, or disabled or selected as the layout builds it), and each button
//    hot and pushed; a button with a pushed image and no hot image also selected and hot (a page's
//    current tab shows the pushed look, and the pointer rests on it after the click that chose it),
//    each option in its other state and hot in both. Only bold text of 18 px or more may pass at 3:1.
//    Colours do not depend on the language, so these problems carry no language.
//
// What is checked: the layout as it is built, then each item of each tab layout selected in turn,
// then each control the layout hides shown in turn (in a plain Container its visible siblings are
// hidden meanwhile: such siblings take turns). Vertical overflow is allowed in what scrolls (a
// container with "vscrollbar", lists, tree views).
//
// Where a layout is shown:
//  - A layout whose root is <Window size="W,H"> is a window of that size with its own fonts.
//  - Any other layout is a page or panel that the program builds into a control of another window.
//    Its root element (<Window> or the root control) may name that place: host="File.xml#name",
//    where name is the control's name or, for a control the program makes itself, its class name as
//    the host layout writes it (host="MousePage_T402.xml#FireMacroSettingPage_T402"). The host is
//    built (itself hosted the same way), and the layout gets the content area of that control, and
//    the fonts and defaults of the window at the top of the chain. hostsize="W,H" gives a size
//    instead, for a panel that no layout places. Without either, a layout is a page of the main
//    window: host="main_frame.xml#tab_switch".

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace layoutcheck {

class Checker {
 public:
  // `skinFolder`: the program's skin folder (XML/, Languages/, images).
  explicit Checker(std::filesystem::path skinFolder);

  // The language files of the skin (file names, sorted).
  std::vector<std::string> Languages() const;
  // The layout files of the skin (file names under XML/, sorted).
  std::vector<std::string> Layouts() const;

  // Every problem of layout `file` (a name under XML/, or a layout text starting with '<' for tests),
  // in each of `languages`. Each problem names the file, the control, what is wrong and the sizes,
  // followed by the languages it shows in ("[every language]" when all of them).
  std::vector<std::string> Check(const std::string& file, const std::vector<std::string>& languages);

 private:
  std::filesystem::path skin_;
};

}  // namespace layoutcheck
