/*
 * Turns skin image files into 32-bit pixels, reads the text descriptions that say how to draw
 * them, and draws them through a Painter. DrawImageDescription is the usual path:
 * ParseImageDescription gives the fields, ImageCache::Load gives the pixels for that file and
 * mask, and the rectangles are then scaled and clipped. Stills, animations and parsed descriptions
 * each have their own map, all under one mutex, and entries stay until ImageCache::Clear. Files
 * that could not be loaded are kept as null entries, so a file that appears or changes later is
 * not noticed before Clear.
 */
#include "uikit/image.h"

#include <map>
#include <mutex>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/trace.h"
#include "uikit/resources.h"
#include "uikit/strutil.h"

namespace uikit {

namespace {

// Guards the three maps below and is not recursive: a function holding it must not call another
// one that locks it. DrawImageDescription takes no lock itself for that reason.
std::mutex g_mutex;
// The mask is part of the key because FromRgba bakes it into the pixels, so one file with two
// masks gives two entries.
std::map<std::pair<std::string, DWORD>, std::shared_ptr<const ImageData>> g_images;
std::map<std::string, std::shared_ptr<const GifFrames>> g_gifs;
// ParseImageDescription hands out references into this map. They survive later insertions, since
// std::map never moves its nodes, but not Clear.
std::map<CDuiString, TImageInfo> g_descriptions;

// An image is a regular file of at most kMaxSkinImageBytes: a pipe, a device or a huge file named
// as one is refused rather than read without end on the UI thread. `why` says why it was not read.
bool ReadImageFile(const std::string& path, std::vector<unsigned char>& out, std::string& why) {
  if (!ReadSkinFile(path, kMaxSkinImageBytes, out, why)) return false;
  if (out.empty()) why = "the file is empty";
  return !out.empty();
}

// The reason is empty when the file was read but the decoder refused it; the trace line then ends
// without a stray colon.
std::string Reason(const std::string& why) { return why.empty() ? std::string() : ": " + why; }

// Packs the R, G, B, A bytes from stb_image into 0xAARRGGBB words: bytes 10 20 30 FF (hex) become
// 0xFF102030. `rgba` must hold w * h * 4 bytes and stays the caller's to free.
std::shared_ptr<ImageData> FromRgba(const unsigned char* rgba, int w, int h, DWORD mask) {
  auto image = std::make_shared<ImageData>();
  image->width = w;
  image->height = h;
  image->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    uint32_t argb = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                    (static_cast<uint32_t>(p[1]) << 8) | p[2];
    // Alpha is left out of the comparison, so mask 0xFFFF00FF also clears a pixel 0x80FF00FF. The
    // match is exact, with no tolerance for near colours. Mask 0 means no mask; black is masked
    // with 0xFF000000.
    if (mask != 0 && (argb & 0x00FFFFFF) == (mask & 0x00FFFFFF)) argb = 0;
    image->pixels[i] = argb;
  }
  return image;
}

}  // namespace

std::shared_ptr<const ImageData> ImageCache::Load(const CDuiString& file, DWORD mask) {
  if (file.empty()) return nullptr;
  std::string path = ResolveSkinFile(file);
  // Held through reading and decoding, so two callers asking for the same new file decode it once,
  // the second one waiting.
  std::lock_guard lock(g_mutex);
  auto key = std::make_pair(path, mask);
  auto it = g_images.find(key);
  if (it != g_images.end()) return it->second;
  std::vector<unsigned char> bytes;
  std::string why;
  std::shared_ptr<const ImageData> image;
  if (ReadImageFile(path, bytes, why)) {
    int w = 0;
    int h = 0;
    int comp = 0;
    // The final 4 asks for four channels whatever the file has, which FromRgba relies on; `comp`
    // only receives the file's own count.
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (rgba != nullptr) {
      image = FromRgba(rgba, w, h, mask);
      stbi_image_free(rgba);
    }
  }
  if (!image) platform::Trace("uikit: cannot load image " + path + Reason(why));
  g_images[key] = image;  // a failure is remembered too, so it is traced once
  return image;
}

std::shared_ptr<const GifFrames> ImageCache::LoadGif(const CDuiString& file) {
  if (file.empty()) return nullptr;
  std::string path = ResolveSkinFile(file);
  std::lock_guard lock(g_mutex);
  auto it = g_gifs.find(path);
  if (it != g_gifs.end()) return it->second;
  std::vector<unsigned char> bytes;
  std::string why;
  std::shared_ptr<GifFrames> gif;
  if (ReadImageFile(path, bytes, why)) {
    int* delays = nullptr;
    int w = 0;
    int h = 0;
    int frames = 0;
    int comp = 0;
    unsigned char* data =
        stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &w, &h, &frames, &comp, 4);
    if (data != nullptr) {
      gif = std::make_shared<GifFrames>();
      for (int f = 0; f < frames; ++f) {
        // The frames lie one after another in a single block: with 10 x 10 pixels, frame 2 starts
        // at byte 800. The cast comes first so that the whole product is computed in size_t.
        gif->frames.push_back(FromRgba(data + static_cast<size_t>(f) * w * h * 4, w, h, 0));
        // A frame with no delay or a zero one gets 100 ms, so a player never spins on it.
        gif->delaysMs.push_back(delays != nullptr && delays[f] > 0 ? delays[f] : 100);
      }
      stbi_image_free(data);
      if (delays != nullptr) STBI_FREE(delays);
    } else {
      // Not readable as a GIF: the bytes are tried as a still image, which gives a one-frame
      // animation.
      int comp2 = 0;
      unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp2, 4);
      if (rgba != nullptr) {
        gif = std::make_shared<GifFrames>();
        gif->frames.push_back(FromRgba(rgba, w, h, 0));
        gif->delaysMs.push_back(100);
        stbi_image_free(rgba);
      }
    }
  }
  if (!gif) platform::Trace("uikit: cannot load animation " + path + Reason(why));
  g_gifs[path] = gif;
  return gif;
}

// Images already handed out live on through their shared pointers, but references from
// ParseImageDescription become invalid.
void ImageCache::Clear() {
  std::lock_guard lock(g_mutex);
  g_images.clear();
  g_gifs.clear();
  g_descriptions.clear();
}

const TImageInfo& ParseImageDescription(const CDuiString& description) {
  std::lock_guard lock(g_mutex);
  auto it = g_descriptions.find(description);
  if (it != g_descriptions.end()) return it->second;
  TImageInfo info;
  // Without an equals sign the whole text is the file name, and the other fields keep their
  // defaults.
  if (description.find(u'=') == CDuiString::npos) {
    info.file = description;
  } else {
    for (auto& [name, value] : ParseAttributeList(description)) {
      if (name == u"file" || name == u"res") {
        info.file = value;
      } else if (name == u"source") {
        info.source = ParseRect(value);
        info.hasSource = true;
      } else if (name == u"corner") {
        info.corner = ParseRect(value);
      } else if (name == u"dest") {
        info.dest = ParseRect(value);
        info.hasDest = true;
      } else if (name == u"mask") {
        info.mask = ParseColor(value);
      } else if (name == u"fade") {
        int f = ParseInt(value);
        // Clamped before narrowing to a byte: 300 becomes 255, where a plain cast would give 44.
        info.fade = static_cast<BYTE>(f < 0 ? 0 : (f > 255 ? 255 : f));
      } else if (name == u"hole") {
        info.hole = ParseBool(value);
      } else if (name == u"xtiled") {
        info.xtiled = ParseBool(value);
      } else if (name == u"ytiled") {
        info.ytiled = ParseBool(value);
      }
    }
  }
  return g_descriptions.emplace(description, std::move(info)).first->second;
}

bool DrawImageDescription(Painter& painter, const UiRect& rcItem, const CDuiString& description, int scale) {
  if (description.empty()) return false;
  const TImageInfo& info = ParseImageDescription(description);
  auto image = ImageCache::Load(info.file, info.mask);
  if (!image) return false;
  UiRect source = info.hasSource ? info.source : UiRect{0, 0, image->width, image->height};
  if (source.right > image->width) source.right = image->width;
  if (source.bottom > image->height) source.bottom = image->height;
  UiRect dest = rcItem;
  if (info.hasDest) {
    // Only dest is scaled; source and corner stay in image pixels. At scale 150 with rcItem.left
    // 10, a dest from 2 to 18 spans 13 to 37.
    dest = UiRect{rcItem.left + info.dest.left * scale / 100, rcItem.top + info.dest.top * scale / 100,
                  rcItem.left + info.dest.right * scale / 100, rcItem.top + info.dest.bottom * scale / 100};
    if (dest.right > rcItem.right) dest.right = rcItem.right;
    if (dest.bottom > rcItem.bottom) dest.bottom = rcItem.bottom;
  }
  // Nothing is drawn, yet the result is true, because false is kept for an image that is missing.
  if (dest.IsEmpty() || source.IsEmpty()) return true;
  painter.DrawImage(*image, dest, source, info.corner, info.fade, info.hole, info.xtiled, info.ytiled);
  return true;
}

void DrawWholeImage(Painter& painter, const ImageData& image, const UiRect& dest) {
  painter.DrawImage(image, dest, UiRect{0, 0, image.width, image.height}, UiRect{}, 255, false, false, false);
}

}  // namespace uikit
