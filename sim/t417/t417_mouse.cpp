/*
 * Builds a T417 by handing the T402 simulation a configuration whose memory image has been adapted
 * to this model. DefaultImage starts from the T402's old-layout image, overwrites identity,
 * lighting, colours and rapid-fire scripts, and recomputes both block checksums last, since they
 * must cover the finished bytes. The constructor uses variant 0.
 */
#include "sim/t417/t417_mouse.h"

#include <cstring>

#include "productline/device_ids.h"
#include "sim/t417/t417_layout.h"

namespace sim {
namespace {

t402::MouseConfig T417Config() {
  t402::MouseConfig config;
  config.layout = t402::Layout::Old;
  config.productId = productline::kT417ProductId;
  config.memory = T417Mouse::DefaultImage();
  return config;
}

}  // namespace

T417Mouse::T417Mouse() : T402Mouse(T417Config()) {}

// Negative variants become 0 and larger ones wrap: 4 gives 1.
t402::Memory T417Mouse::DefaultImage(int variant) {
  variant = variant < 0 ? 0 : variant % 3;
  t402::Memory m = t402::DefaultImage(t402::Layout::Old);
  m[::t402::kPidAddress] = productline::kT417ProductId >> 8;
  m[::t402::kPidAddress + 1] = productline::kT417ProductId & 0xFF;
  // Fifteen characters plus the terminating zero fill the 16 bytes exactly.
  const char product[16] = "T417 Game Mouse";
  std::memcpy(m.data() + ::t402::kProductStringAddress, product, sizeof product);
  // Factory profiles: breathing effect 1 + variant, stage colours rotated by the variant.
  m[::t402::kBreathModeAddress] = static_cast<uint8_t>(0x81 + 1 + variant);
  uint8_t colours[24];
  // The copy is needed because the loop overwrites its source: with variant 1, stage 7 takes stage
  // 0's old colour.
  std::memcpy(colours, m.data() + ::t402::kCpiColorAddress, sizeof colours);
  for (int s = 0; s < 8; ++s)
    std::memcpy(m.data() + ::t402::kCpiColorAddress + 3 * s, colours + 3 * ((s + variant) % 8), 3);

  // Ten 32-byte rapid-fire scripts where the T402 keeps 24-byte ones.
  std::memset(m.data() + 1808, 0, 240);
  for (int slot = 0; slot < t417::kFireSlots; ++slot) {
    uint8_t pull = static_cast<uint8_t>(2 + slot);
    const uint8_t script[] = {
        0xFD, static_cast<uint8_t>(3 + slot), 0xA1, 0xFE, 0x00, 0x3C, 0x21, 0x04, 0x00, pull, 0xFE, 0x00, 0x28, 0xFC};
    // Slot 2 starts at 1728 + 2 * 32 = 1792.
    std::memcpy(m.data() + t417::kOldLayout.fireMacros.address + t417::kFireScriptLength * slot, script, sizeof script);
  }
  ::t402::RefreshChecksum(m.data() + ::t402::kBlockA.address, ::t402::kBlockA.length);
  ::t402::RefreshChecksum(m.data() + ::t402::kBlockB.address, ::t402::kBlockB.length);
  return m;
}

std::shared_ptr<T417Mouse> MakeT417Mouse() { return std::make_shared<T417Mouse>(); }

}  // namespace sim
