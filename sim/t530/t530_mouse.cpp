#include "sim/t530/t530_mouse.h"

#include <cstring>

#include "productline/device_ids.h"
#include "sim/t530/t530_layout.h"

namespace sim {
namespace {

t402::MouseConfig T530Config() {
  t402::MouseConfig config;
  config.layout = t402::Layout::New;
  config.productId = productline::kT530ProductId;
  config.memory = T530Mouse::DefaultImage();
  return config;
}

}  // namespace

T530Mouse::T530Mouse() : T402Mouse(T530Config()) {}

t402::Memory T530Mouse::DefaultImage(int variant) {
  variant = variant < 0 ? 0 : variant % 3;
  t402::Memory m = t402::DefaultImage(t402::Layout::New);
  m[::t402::kPidAddress] = productline::kT530ProductId >> 8;
  m[::t402::kPidAddress + 1] = productline::kT530ProductId & 0xFF;
  const char product[16] = "T530 Game Mouse";
  std::memcpy(m.data() + ::t402::kProductStringAddress, product, sizeof product);
  // Factory profiles: breathing effect 1 + variant, stage colours rotated by the variant.
  m[::t402::kBreathModeAddress] = static_cast<uint8_t>(1 + variant);
  uint8_t colours[24];
  std::memcpy(colours, m.data() + ::t402::kCpiColorAddress, sizeof colours);
  for (int s = 0; s < 8; ++s) {
    std::memcpy(m.data() + ::t402::kCpiColorAddress + 3 * s, colours + 3 * ((s + variant) % 8), 3);
  }
  // The macro area reaches over the T402's light strip; the T530's own bytes follow it: no combo
  // keys and no random delay.
  const auto& area = t530::kNewLayout.macroArea;
  std::memset(m.data() + area.address, 0, static_cast<size_t>(area.length));
  std::memset(m.data() + t530::kComboKeyAddress[0], 0, 8);
  std::memset(m.data() + ::t402::kLedMode.address, 0, static_cast<size_t>(::t402::kLedMode.length));
  // The LED record's byte 8 is the breath rate (stored as 7 - rate), as on the T402's old layout:
  // the T530 has no voice control there.
  m[::t402::kLedRecord.address + 8] = 7 - 3;
  ::t402::RefreshChecksum(m.data() + ::t402::kLedRecord.address + 8, 8);
  ::t402::RefreshChecksum(m.data() + ::t402::kBlockA.address, ::t402::kBlockA.length);
  ::t402::RefreshChecksum(m.data() + ::t402::kBlockB.address, ::t402::kBlockB.length);
  return m;
}

std::shared_ptr<T530Mouse> MakeT530Mouse() { return std::make_shared<T530Mouse>(); }

}  // namespace sim
