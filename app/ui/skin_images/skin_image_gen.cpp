// Draws the skin's images and writes them as PNG files into the skin folder given on the command line.
// The images are plain geometry (rounded rectangles, soft shadows, a few strokes), so the skin needs
// no binary files in the source tree. The PNG writer stores the pixels uncompressed (deflate
// "stored" blocks), which every PNG decoder reads.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Straight (not premultiplied) RGBA pixels, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::array<uint8_t, 4>> pixels;

  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, {0, 0, 0, 0}) {}
  std::array<uint8_t, 4>& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Colour {
  double r, g, b, a;  // 0..255, alpha 0..1
};

constexpr Colour Rgb(uint32_t rgb, double alpha = 1.0) {
  return Colour{double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF), alpha};
}

// Paints `c` over pixel (x, y) with coverage `cover` (0..1), source-over.
void Blend(Image& image, int x, int y, Colour c, double cover) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const double sa = std::clamp(c.a * cover, 0.0, 1.0);
  if (sa <= 0) return;
  auto& p = image.At(x, y);
  const double da = p[3] / 255.0;
  const double oa = sa + da * (1 - sa);
  auto mix = [&](double s, double d) { return oa <= 0 ? 0.0 : (s * sa + d * da * (1 - sa)) / oa; };
  p[0] = static_cast<uint8_t>(std::lround(mix(c.r, p[0])));
  p[1] = static_cast<uint8_t>(std::lround(mix(c.g, p[1])));
  p[2] = static_cast<uint8_t>(std::lround(mix(c.b, p[2])));
  p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

// Signed distance from (px, py) to a rounded rectangle (negative inside).
double RoundRectDistance(double px, double py, double left, double top, double right, double bottom, double radius) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Fills a rounded rectangle with anti-aliased edges.
void FillRoundRect(Image& image, double left, double top, double right, double bottom, double radius, Colour c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double d = RoundRectDistance(x + 0.5, y + 0.5, left, top, right, bottom, radius);
      Blend(image, x, y, c, std::clamp(0.5 - d, 0.0, 1.0));
    }
  }
}

// Strokes the outline of a rounded rectangle, `width` pixels wide, inside its edge.
void StrokeRoundRect(Image& image, double left, double top, double right, double bottom, double radius, double width,
                     Colour c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double d = RoundRectDistance(x + 0.5, y + 0.5, left, top, right, bottom, radius);
      const double cover = std::clamp(0.5 - d, 0.0, 1.0) * std::clamp(d + width + 0.5, 0.0, 1.0);
      Blend(image, x, y, c, cover);
    }
  }
}

// A soft shadow: alpha falls off over `spread` pixels outside the rounded rectangle.
void Shadow(Image& image, double left, double top, double right, double bottom, double radius, double spread,
            Colour c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double d = RoundRectDistance(x + 0.5, y + 0.5, left, top, right, bottom, radius);
      if (d < 0) continue;
      const double t = 1.0 - std::clamp(d / spread, 0.0, 1.0);
      Blend(image, x, y, c, t * t);
    }
  }
}

// A straight line of `width` pixels with round caps.
void Line(Image& image, double x0, double y0, double x1, double y1, double width, Colour c) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(px - t * dx, py - t * dy) - width / 2;
      Blend(image, x, y, c, std::clamp(0.5 - d, 0.0, 1.0));
    }
  }
}

// Fills the polygon given by its corners (even-odd rule), with 4x4 supersampling for the edges.
void FillPolygon(Image& image, const std::vector<std::array<double, 2>>& points, Colour c) {
  auto inside = [&](double px, double py) {
    bool in = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto& a = points[i];
      const auto& b = points[j];
      if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      }
      Blend(image, x, y, c, hits / 16.0);
    }
  }
}

// ---- PNG writing ----

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutU32(out, Crc32(body.data(), body.size()));
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> raw;  // filter byte 0 before every row
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const auto& p = image.pixels[static_cast<size_t>(y) * image.width + x];
      raw.insert(raw.end(), p.begin(), p.end());
    }
  }
  // zlib stream of stored deflate blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n & 0xFF));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n & 0xFF));
    z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutU32(z, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(image.width));
  PutU32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

bool WritePng(const std::filesystem::path& folder, const char* name, const Image& image) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  const std::filesystem::path path = folder / name;
  const std::filesystem::path temporary = folder / (std::string(name) + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// ---- the images ----

// The palette of the skin: dark surfaces, one warm accent.
constexpr Colour kSurface = Rgb(0x23262B);
constexpr Colour kSurfaceDeep = Rgb(0x1C1E22);
constexpr Colour kEdge = Rgb(0x3A3F47);
constexpr Colour kAccent = Rgb(0xE8A33D);
constexpr Colour kSteel = Rgb(0xC9CED6);

// The popup menu's frame and shadow: an 8-pixel soft shadow on every side around a dark panel
// whose first 32 pixels form a darker gutter. Drawn with unstretched borders 40,8,8,8.
Image MenuBackground() {
  Image image(64, 40);
  Shadow(image, 8, 8, 56, 32, 3, 8, Rgb(0x000000, 0.55));
  FillRoundRect(image, 8, 8, 56, 32, 3, kSurface);
  FillRoundRect(image, 8, 8, 40, 32, 3, kSurfaceDeep);
  FillRoundRect(image, 37, 8, 40, 32, 0, kSurfaceDeep);
  StrokeRoundRect(image, 8, 8, 56, 32, 3, 1, kEdge);
  return image;
}

// The program's mark: a halberd (axe blade, spear point and hook on a shaft) in a rounded tile.
Image Logo() {
  Image image(40, 40);
  FillRoundRect(image, 0, 0, 40, 40, 8, Rgb(0x2E3238));
  StrokeRoundRect(image, 0, 0, 40, 40, 8, 1, kEdge);
  Line(image, 13, 35, 25, 7, 2.6, kSteel);                                                // shaft
  FillPolygon(image, {{24.5, 2.5}, {27.5, 9.5}, {23.2, 9.0}}, kAccent);                   // point
  FillPolygon(image, {{23.0, 11.0}, {33.5, 12.5}, {33.0, 22.5}, {20.0, 17.5}}, kAccent);  // blade
  FillPolygon(image, {{22.0, 12.0}, {14.5, 9.0}, {16.5, 13.5}, {21.0, 15.0}}, kAccent);   // hook
  return image;
}

// The progress popup's busy bar: diagonal stripes in the accent colour, tiled across the bar.
Image ProgressStripes() {
  Image image(24, 8);
  FillRoundRect(image, 0, 0, 24, 8, 0, Rgb(0x33373E));
  for (int offset = -24; offset < 48; offset += 12) {
    FillPolygon(image, {{offset + 0.0, 8}, {offset + 6.0, 8}, {offset + 14.0, 0}, {offset + 8.0, 0}}, kAccent);
  }
  return image;
}

// The mark of a chosen colour swatch (an option whose background is its colour): a white ring
// inside a dark one around a clear middle, so it shows on light and dark colours alike.
Image SwatchMark() {
  Image image(28, 24);
  StrokeRoundRect(image, 0, 0, 28, 24, 4, 2, Rgb(0x101216));
  StrokeRoundRect(image, 2, 2, 26, 22, 3, 2, Rgb(0xFFFFFF));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
    return 2;
  }
  // The menu's frame is named by its bare file name, so it sits at the top of the skin folder; the
  // layouts name the others under Images/.
  const std::filesystem::path skin = argv[1];
  const std::filesystem::path images = skin / "Images";
  std::error_code error;
  std::filesystem::create_directories(images, error);
  bool ok = WritePng(skin, "menu_bk.png", MenuBackground());
  ok = WritePng(images, "logo.png", Logo()) && ok;
  ok = WritePng(images, "progress_stripes.png", ProgressStripes()) && ok;
  ok = WritePng(images, "swatch_on.png", SwatchMark()) && ok;
  if (!ok) {
    std::fprintf(stderr, "could not write the skin images into %s\n", skin.c_str());
    return 1;
  }
  return 0;
}
