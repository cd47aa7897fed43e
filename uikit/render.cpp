/*
 * Splits a line of text with small tags into runs of text, gaps and images, and draws them side by
 * side. Drawing takes two passes, because the total width must be known before centred or
 * right-aligned content can be placed. Stripping uses the same parser, so both agree on what
 * counts as a tag.
 */
#include "uikit/render.h"

#include "uikit/image.h"
#include "uikit/strutil.h"

namespace uikit {

namespace {

// Tries to read a tag starting at text[i] ('<' or '{'); on success fills run and the end position.
bool ParseTag(std::u16string_view text, size_t i, HtmlRun& run, size_t& end) {
  char16_t open = text[i];
  char16_t close = open == u'<' ? u'>' : u'}';
  size_t stop = text.find(close, i + 1);
  // On failure run and end stay untouched, and the caller keeps the bracket as ordinary text.
  if (stop == std::u16string_view::npos) return false;
  std::u16string_view body = text.substr(i + 1, stop - i - 1);
  std::vector<std::u16string_view> parts;
  size_t p = 0;
  while (p < body.size()) {
    while (p < body.size() && body[p] == u' ') ++p;
    size_t q = p;
    while (q < body.size() && body[q] != u' ') ++q;
    if (q > p) parts.push_back(body.substr(p, q - p));
    p = q;
  }
  if (parts.empty()) return false;
  auto isNumber = [](std::u16string_view s) {
    if (s.empty()) return false;
    for (size_t k = (s[0] == u'-' ? 1 : 0); k < s.size(); ++k) {
      if (s[k] < u'0' || s[k] > u'9') return false;
    }
    return true;
  };
  if (parts[0] == u"x" && parts.size() == 2 && isNumber(parts[1])) {
    run.kind = HtmlRun::kGap;
    run.gap = ParseInt(parts[1]);
  } else if (parts[0] == u"i" && parts.size() >= 2) {
    run.kind = HtmlRun::kImage;
    run.text = CDuiString(parts[1]);
    run.count = parts.size() >= 3 && isNumber(parts[2]) ? ParseInt(parts[2]) : 1;
    run.index = parts.size() >= 4 && isNumber(parts[3]) ? ParseInt(parts[3]) : 0;
    // DrawHtmlText divides by count, so it must be at least 1.
    if (run.count < 1) run.count = 1;
  } else {
    return false;
  }
  end = stop + 1;
  return true;
}

}  // namespace

std::vector<HtmlRun> ParseHtmlText(std::u16string_view text) {
  std::vector<HtmlRun> runs;
  CDuiString pending;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'<' || text[i] == u'{') {
      HtmlRun tag;
      size_t end = 0;
      if (ParseTag(text, i, tag, end)) {
        // Text gathered so far goes out before the tag to keep the runs in order.
        if (!pending.empty()) {
          runs.push_back(HtmlRun{HtmlRun::kText, pending, 0, 1, 0});
          pending.clear();
        }
        runs.push_back(std::move(tag));
        i = end;
        continue;
      }
    }
    // A bracket that opens no valid tag ends up here, so "a<b" stays one text run.
    pending.push_back(text[i]);
    ++i;
  }
  if (!pending.empty()) runs.push_back(HtmlRun{HtmlRun::kText, pending, 0, 1, 0});
  return runs;
}

CDuiString StripHtmlTags(std::u16string_view text) {
  CDuiString out;
  for (auto& run : ParseHtmlText(text)) {
    if (run.kind == HtmlRun::kText) out += run.text;
  }
  return out;
}

void DrawHtmlText(Painter& painter, const UiRect& rc, std::u16string_view text, const TFontInfo& font, DWORD color,
                  UINT style, int scale) {
  auto runs = ParseHtmlText(text);
  struct Placed {
    // Points into runs, which must not change until drawing is done.
    const HtmlRun* run;
    int width;
    int height;
    std::shared_ptr<const ImageData> image;
  };
  std::vector<Placed> placed;
  int total = 0;
  for (auto& run : runs) {
    Placed p{&run, 0, 0, nullptr};
    if (run.kind == HtmlRun::kText) {
      p.width = painter.MeasureText(run.text, font);
    } else if (run.kind == HtmlRun::kGap) {
      // The scale is a percentage: a gap of 8 at 150 becomes 12. Text is not scaled here; its size
      // comes from the font alone.
      p.width = run.gap * scale / 100;
    } else {
      p.image = ImageCache::Load(run.text);
      if (p.image) {
        // Width of one tile: an image 96 wide with 3 tiles at scale 150 takes 48. An image that
        // fails to load keeps width 0 and is skipped below.
        p.width = p.image->width / run.count * scale / 100;
        p.height = p.image->height * scale / 100;
      }
    }
    total += p.width;
    placed.push_back(std::move(p));
  }
  int x = rc.left;
  if (style & DT_CENTER) {
    // Content wider than rc starts left of it, and the clip cuts both ends.
    x = rc.left + (rc.GetWidth() - total) / 2;
  } else if (style & DT_RIGHT) {
    x = rc.right - total;
  }
  painter.PushClip(rc);
  for (auto& p : placed) {
    if (p.width <= 0) continue;
    if (p.run->kind == HtmlRun::kText) {
      // Two pixels of slack for the drawing only; x moves on by the measured width, so the slack
      // does not add up.
      UiRect r{x, rc.top, x + p.width + 2, rc.bottom};
      // Horizontal alignment is already in x, so only the vertical flags are passed on.
      painter.DrawText(r, p.run->text, font, color, DT_LEFT | (style & (DT_VCENTER | DT_BOTTOM)) | DT_SINGLELINE);
    } else if (p.run->kind == HtmlRun::kImage && p.image) {
      int tileW = p.image->width / p.run->count;
      // An index past the end picks the last tile: 5 of 3 becomes 2.
      int index = p.run->index < p.run->count ? p.run->index : p.run->count - 1;
      int top = rc.top;
      if (style & DT_VCENTER) {
        top = rc.top + (rc.GetHeight() - p.height) / 2;
      } else if (style & DT_BOTTOM) {
        top = rc.bottom - p.height;
      }
      UiRect dest{x, top, x + p.width, top + p.height};
      // The source is in unscaled image pixels: tile 1 of 3 in a 96 wide image spans 32 to 64.
      UiRect source{tileW * index, 0, tileW * (index + 1), p.image->height};
      painter.DrawImage(*p.image, dest, source, UiRect{}, 255, false, false, false);
    }
    x += p.width;
  }
  painter.PopClip();
}

}  // namespace uikit
