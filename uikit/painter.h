#pragma once
// The drawing surface the kit paints its controls on. The core computes every rectangle; a backend
// (the Qt one, or a test double) only draws. Colours are 0xAARRGGBB; alpha 0 draws nothing.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uikit/types.h"

namespace uikit {

class CControlUI;

struct TFontInfo {
  CDuiString sFontName;
  int iSize = 12;  // pixel height, before the window's scale
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
  bool operator==(const TFontInfo&) const = default;
};

// A decoded image: straight (not premultiplied) 0xAARRGGBB pixels, row by row.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // A backend keeps its own converted copy here (for example a QImage), made on first use.
  mutable std::shared_ptr<void> backendCache;
};

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void FillRect(const UiRect& rect, DWORD color) = 0;
  // A linear gradient from `from` to `to`, top to bottom (vertical) or left to right.
  virtual void FillGradient(const UiRect& rect, DWORD from, DWORD to, bool vertical) = 0;
  // A frame of `size` pixels inside `rect`; `round` > 0 rounds the corners with that radius.
  virtual void DrawBorder(const UiRect& rect, int size, DWORD color, int round) = 0;
  // Draws `source` of the image into `dest`. `corners` are the source borders kept unstretched
  // (nine-slice); `hole` leaves the middle out; tiled axes repeat the middle instead of stretching.
  virtual void DrawImage(const ImageData& image, const UiRect& dest, const UiRect& source, const UiRect& corners,
                         BYTE alpha, bool hole, bool xtiled, bool ytiled) = 0;
  // One or more lines of text in `rect` with the DT_* alignment `style`.
  virtual void DrawText(const UiRect& rect, std::u16string_view text, const TFontInfo& font, DWORD color,
                        UINT style) = 0;
  // Width in pixels of one line of `text`.
  virtual int MeasureText(std::u16string_view text, const TFontInfo& font) = 0;
  virtual void PushClip(const UiRect& rect) = 0;
  virtual void PopClip() = 0;
  // Called when `control` is about to draw its own text (a label's, a button's, a list row's, the
  // chosen item of a combo) in `rect`, before anything is drawn and also when the rectangle is
  // empty. `html` says the text carries inline tags. A painter that checks layouts compares the
  // text with the room it gets; drawing painters ignore it.
  virtual void OnControlText(const CControlUI& control, const UiRect& rect, std::u16string_view text,
                             const TFontInfo& font, UINT style, bool html) {
    (void)control, (void)rect, (void)text, (void)font, (void)style, (void)html;
  }
};

}  // namespace uikit
