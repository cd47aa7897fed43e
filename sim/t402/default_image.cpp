#include "sim/t402/default_image.h"

#include <cstring>

#include "productline/device_ids.h"

namespace sim::t402 {
namespace {

uint8_t Checksum(const uint8_t* data, int length) {
  uint8_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return static_cast<uint8_t>(sum ^ 0x5A);
}

// Writes the checksum of `length` bytes at `address` into the byte after them.
void Seal(Memory& m, int address, int length) {
  m[static_cast<size_t>(address + length)] = Checksum(m.data() + address, length);
}

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kStageColors[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                 {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {255, 128, 0}};
constexpr Rgb kUserColors[10] = {{255, 64, 64}, {64, 255, 64},   {64, 64, 255}, {255, 200, 0}, {0, 200, 255},
                                 {200, 0, 255}, {255, 255, 255}, {255, 100, 0}, {100, 255, 0}, {0, 100, 255}};
constexpr uint8_t kCpiValues[8] = {1, 3, 5, 7, 9, 11, 13, 15};

// Key records {class, flags, code, value} of buttons 1 to 12.
constexpr uint8_t kKeys[12][4] = {
    {1, 0x01, 0, 0},        // left button
    {1, 0x02, 0, 0},        // right button
    {1, 0x04, 0, 0},        // middle button
    {1, 0x08, 0, 0},        // back
    {1, 0x10, 0, 0},        // forward
    {9, 0x00, 0, 0},        // CPI stage up
    {9, 0x01, 0, 0},        // CPI stage down
    {8, 0x00, 0, 0},        // profile switch
    {3, 0x00, 0xE9, 0},     // volume up
    {3, 0x00, 0xEA, 0},     // volume down
    {2, 0x01, 0x00, 0x06},  // Ctrl+C
    {2, 0x01, 0x00, 0x19},  // Ctrl+V
};

// A rapid-fire script: count, press, shoot time, release, pull down, end.
void FireScript(uint8_t* at, uint8_t count, uint8_t pull) {
  const uint8_t script[] = {0xFD, count, 0xA1, 0xFE, 0x00, 0x3C, 0x21, 0x04, 0x00, pull, 0xFE, 0x00, 0x28, 0xFC};
  std::memcpy(at, script, sizeof script);
}

}  // namespace

Memory DefaultImage(Layout layout) {
  const bool newLayout = layout == Layout::New;
  Memory m{};

  // Block A.
  m[0] = productline::kMakerVendorId >> 8;
  m[1] = productline::kMakerVendorId & 0xFF;
  m[2] = productline::kT402ProductId >> 8;
  m[3] = productline::kT402ProductId & 0xFF;
  m[4] = 0x10;  // report rate code 1
  m[6] = 0xC0;  // sensor rotation 0 degrees
  m[8] = 0x08;  // report rate code is not 0
  m[43] = 5;    // six CPI stages
  for (int k = 0; k < 4; ++k)
    m[static_cast<size_t>(44 + k)] = static_cast<uint8_t>(kCpiValues[2 * k + 1] << 4 | kCpiValues[2 * k]);
  for (int n = 0; n < 10; ++n) {
    m[static_cast<size_t>(57 + 3 * n)] = kUserColors[n].r;
    m[static_cast<size_t>(58 + 3 * n)] = kUserColors[n].g;
    m[static_cast<size_t>(59 + 3 * n)] = kUserColors[n].b;
  }
  for (int s = 0; s < 8; ++s) {
    m[static_cast<size_t>(87 + 3 * s)] = kStageColors[s].r;
    m[static_cast<size_t>(88 + 3 * s)] = kStageColors[s].g;
    m[static_cast<size_t>(89 + 3 * s)] = kStageColors[s].b;
  }
  const char product[] = "T402 Game Mouse";
  std::memcpy(m.data() + 111, product, sizeof product - 1);
  Seal(m, 0, 163);

  // Block B: profile 0, breathing effect 1, stage 2 current, LED on, fire parameters.
  m[164] = 0x00;
  m[165] = newLayout ? 0x01 : 0x82;
  m[166] = 1;
  for (int s = 0; s < 10; ++s) {
    m[static_cast<size_t>(171 + s)] = 0x02;
    m[static_cast<size_t>(181 + s)] = 0x01;
  }
  Seal(m, 164, 27);

  // Key tables: the same buttons in every profile, except that profile 2 swaps back and forward
  // and profile 3 disables the profile switch, so the tables can be told apart.
  const int tables = newLayout ? 2 : 3;
  for (int t = 0; t < tables; ++t) {
    int start = 192 + 49 * t;
    std::memcpy(m.data() + start, kKeys, sizeof kKeys);
    if (t == 1) {
      std::memcpy(m.data() + start + 12, kKeys[4], 4);
      std::memcpy(m.data() + start + 16, kKeys[3], 4);
    }
    if (t == 2) std::memset(m.data() + start + 28, 0, 4);
    Seal(m, start, 48);
  }

  const int fireMacros = newLayout ? 290 : 1808;
  const int fireSlots = newLayout ? 7 : 10;
  for (int s = 0; s < fireSlots; ++s) {
    FireScript(m.data() + fireMacros + 24 * s, static_cast<uint8_t>(3 + s), static_cast<uint8_t>(2 + s));
  }
  const int fireKeys = newLayout ? 458 : 484;
  const uint8_t fireKeyRecord[12] = {3, 0x00, 0x64, 5, 0x00, 0xC8, 10, 0x01, 0x2C, 0, 0, 0};
  std::memcpy(m.data() + fireKeys, fireKeyRecord, sizeof fireKeyRecord);

  if (newLayout) {
    // Light strip: a colour wheel over the 32 entries.
    for (int i = 0; i < 32; ++i) {
      int h = i * 6 * 256 / 32;
      int seg = h / 256;
      uint8_t x = static_cast<uint8_t>(h % 256);
      Rgb c{};
      switch (seg) {
        case 0:
          c = {255, x, 0};
          break;
        case 1:
          c = {static_cast<uint8_t>(255 - x), 255, 0};
          break;
        case 2:
          c = {0, 255, x};
          break;
        case 3:
          c = {0, static_cast<uint8_t>(255 - x), 255};
          break;
        case 4:
          c = {x, 0, 255};
          break;
        default:
          c = {255, 0, static_cast<uint8_t>(255 - x)};
          break;
      }
      m[static_cast<size_t>(896 + 3 * i)] = c.r;
      m[static_cast<size_t>(897 + 3 * i)] = c.g;
      m[static_cast<size_t>(898 + 3 * i)] = c.b;
    }
    const uint8_t ledMode[8] = {0x01, 0x05, 0x03, 0x00, 0x20, 0x00, 0x00, 0x00};
    std::memcpy(m.data() + 1000, ledMode, sizeof ledMode);
  }

  // LED record: byte 8 is the breath rate (old) or voice control (new); byte 9 the flag and effect.
  m[1008 + 8] = newLayout ? 0x20 : 7 - 3;
  m[1008 + 9] = 0x80 | (9 - 2);
  Seal(m, 1008 + 8, 7);
  return m;
}

Memory FactoryProfileImage(int n, Layout layout) {
  Memory m = DefaultImage(layout);
  if (n < 1 || n > 3) n = 1;
  // Profile n: breathing effect n (the old layout's byte holds 0x81 + the mode), and the stage
  // colours rotated by n-1 places.
  m[165] = static_cast<uint8_t>(layout == Layout::New ? n : 0x81 + n);
  Seal(m, 164, 27);
  for (int s = 0; s < 8; ++s) {
    const Rgb& c = kStageColors[(s + n - 1) % 8];
    m[static_cast<size_t>(87 + 3 * s)] = c.r;
    m[static_cast<size_t>(88 + 3 * s)] = c.g;
    m[static_cast<size_t>(89 + 3 * s)] = c.b;
  }
  Seal(m, 0, 163);
  return m;
}

std::string FactoryProfileFileName(int n, Layout layout) {
  return std::string(layout == Layout::New ? "VTRQT402BData_Cfg" : "VTRQT402BData_OldLayout_Cfg") + std::to_string(n) +
         ".bin";
}

}  // namespace sim::t402
