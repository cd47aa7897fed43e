#pragma once
// Skin images: decoding (stb_image), a cache by file, image descriptions and their drawing.
//
// An image description is either a file name ("Image\btn.png") or an attribute list:
//   file='btn.png' source='0,0,40,20' corner='4,4,4,4' dest='2,2,18,18' mask='#FFFF00FF' fade='128'
//   hole='false' xtiled='false' ytiled='false'
// source: part of the file drawn; corner: borders of the source kept unstretched; dest: where in the
// control (relative to its top-left, before scaling); mask: a colour drawn transparent.

#include <memory>
#include <vector>

#include "uikit/painter.h"
#include "uikit/types.h"

namespace uikit {

struct TImageInfo {
  CDuiString file;
  UiRect source;
  bool hasSource = false;
  UiRect corner;
  UiRect dest;
  bool hasDest = false;
  DWORD mask = 0;
  BYTE fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
};

struct GifFrames {
  std::vector<std::shared_ptr<const ImageData>> frames;
  std::vector<int> delaysMs;
};

class ImageCache {
 public:
  // Loads (once) a skin-relative or absolute image file; null when it cannot be read or decoded.
  static std::shared_ptr<const ImageData> Load(const CDuiString& file, DWORD mask = 0);
  // All frames of a GIF file (a still image gives one frame); null on failure.
  static std::shared_ptr<const GifFrames> LoadGif(const CDuiString& file);
  static void Clear();
};

// Parses a description (cached by its text).
const TImageInfo& ParseImageDescription(const CDuiString& description);

// Draws a description into `rcItem` at the given scale (percent). Returns false when the image
// cannot be loaded (nothing is drawn).
bool DrawImageDescription(Painter& painter, const UiRect& rcItem, const CDuiString& description, int scale);
// Draws a whole decoded image into `dest`.
void DrawWholeImage(Painter& painter, const ImageData& image, const UiRect& dest);

}  // namespace uikit
