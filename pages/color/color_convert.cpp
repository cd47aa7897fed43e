#include "pages/color/color_convert.h"

#include <algorithm>
#include <cmath>

namespace pages {

namespace {

double Channel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * 6 * (2.0 / 3.0 - t);
  return p;
}

uint32_t ToByte(double v) {
  const double scaled = std::clamp(v * 255.0, 0.0, 255.0);
  return static_cast<uint32_t>(std::lround(scaled));
}

}  // namespace

Hsl RgbToHsl(uint32_t redLow) {
  // Computed in double precision: single precision loses the last bit of some channels, and a
  // colour converted there and back would come out one step darker.
  const double r = (redLow & 0xFF) / 255.0;
  const double g = ((redLow >> 8) & 0xFF) / 255.0;
  const double b = ((redLow >> 16) & 0xFF) / 255.0;
  const double m = std::min({r, g, b});
  const double M = std::max({r, g, b});
  Hsl out;
  out.L = static_cast<float>((M + m) / 2);
  if (M == m) return out;
  double f = 0;
  double i = 0;
  if (r == m) {
    f = g - b;
    i = 3;
  } else if (g == m) {
    f = b - r;
    i = 5;
  } else {
    f = r - g;
    i = 1;
  }
  double h = i - f / (M - m);
  if (h >= 6) h -= 6;
  out.H = static_cast<float>(h * 60);
  out.S = static_cast<float>((M + m) <= 1 ? (M - m) / (M + m) : (M - m) / (2 - M - m));
  return out;
}

uint32_t HslToRgb(float h, float s, float l, uint32_t into) {
  const double L = l;
  const double S = s;
  // q = L + S - L*S, written so that L = 1 gives exactly 1 whatever S is.
  const double q = (2 * L < 1) ? L * (1 + S) : L + S * (1 - L);
  const double p = 2 * L - q;
  const double t = h / 360.0;
  const uint32_t red = ToByte(Channel(p, q, t + 1.0 / 3.0));
  const uint32_t green = ToByte(Channel(p, q, t));
  const uint32_t blue = ToByte(Channel(p, q, t - 1.0 / 3.0));
  return (into & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

}  // namespace pages
