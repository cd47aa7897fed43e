#pragma once
// Text with the kit's inline tags, drawn on one line:
//   <x N> or {x N}                      a gap of N pixels
//   <i file count index> or {i ...}     tile `index` of `file` cut into `count` equal columns
// Any other text, unknown tags included, is drawn as it stands.

#include <string_view>
#include <vector>

#include "uikit/painter.h"
#include "uikit/types.h"

namespace uikit {

struct HtmlRun {
  enum Kind { kText, kGap, kImage } kind = kText;
  CDuiString text;  // kText: the text; kImage: the file
  int gap = 0;      // kGap
  int count = 1;    // kImage
  int index = 0;    // kImage
};

std::vector<HtmlRun> ParseHtmlText(std::u16string_view text);
// The text with the tags taken out (what a reader of the row sees as words).
CDuiString StripHtmlTags(std::u16string_view text);
void DrawHtmlText(Painter& painter, const UiRect& rc, std::u16string_view text, const TFontInfo& font, DWORD color,
                  UINT style, int scale);

}  // namespace uikit
