#pragma once
// Conversions between red, green, blue and hue, saturation, lightness as the colour picker uses
// them. Hue in degrees (0 to below 360), saturation and lightness from 0 to 1.
//
// RgbToHsl takes red in bits 0-7, green in bits 8-15 and blue in bits 16-23 of its argument;
// HslToRgb gives red in bits 16-23, green in bits 8-15 and blue in bits 0-7 (0xAARRGGBB), leaving
// the top byte of `into` as it was. Channels are rounded to the nearest integer, so converting a
// colour there and back gives the same colour, lightness 1 gives white and lightness 0 black.

#include <cstdint>

namespace pages {

struct Hsl {
  float H = 0;
  float S = 0;
  float L = 0;
};

Hsl RgbToHsl(uint32_t redLow);
uint32_t HslToRgb(float h, float s, float l, uint32_t into = 0xFF000000u);

// 0x00BBGGRR from 0xAARRGGBB (the argument form RgbToHsl takes).
inline uint32_t RedLow(uint32_t argb) { return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16); }

}  // namespace pages
