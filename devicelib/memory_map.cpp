/*
 * Checks and refreshes the checksums of the configuration memory and translates the codes for chip
 * layout and rotation. Validating an image runs the same checksum rule over each protected region,
 * and the layout decides whether the third key table is one of them.
 */
#include "devicelib/memory_map.h"

namespace t402 {

uint8_t Checksum(const uint8_t* data, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  // The XOR keeps a zeroed region from passing: its sum is 0, so its last byte would have to be
  // 0x5A.
  return static_cast<uint8_t>(sum ^ 0x5A);
}

bool ChecksumMatches(const uint8_t* regionWithChecksum, size_t length) {
  if (length == 0) return false;
  return Checksum(regionWithChecksum, length - 1) == regionWithChecksum[length - 1];
}

void RefreshChecksum(uint8_t* regionWithChecksum, size_t length) {
  if (length == 0) return;
  regionWithChecksum[length - 1] = Checksum(regionWithChecksum, length - 1);
}

std::optional<Damage> ValidateImage(const uint8_t* image, bool newLayout) {
  auto ok = [image](Region r) { return ChecksumMatches(image + r.address, static_cast<size_t>(r.length)); };
  if (!ok(kBlockA)) return Damage::BlockA;
  if (!ok(kBlockB)) return Damage::BlockB;
  if (!ok(kKeyTable[0])) return Damage::KeyTable1;
  if (!ok(kKeyTable[1])) return Damage::KeyTable2;
  // On the new layout address 290 is the start of the fire macros, not of a third key table.
  if (!newLayout && !ok(kKeyTable[2])) return Damage::KeyTable3;
  return std::nullopt;
}

std::optional<bool> LayoutFromIdentify(uint8_t byte0, uint8_t byte1) {
  if (byte1 != 0x3A) return std::nullopt;
  if (byte0 >= 0x60) return true;
  if (byte0 >= 0x3F) return false;
  return std::nullopt;
}

int RotationFromCode(int code) {
  static constexpr int kDegrees[4] = {270, 180, 90, 0};
  // The mask keeps the index within the table; code 5 reads as 1 and gives 180.
  return kDegrees[code & 3];
}

int RotationCode(int degrees) {
  switch (degrees) {
    case 0:
      return 3;
    case 90:
      return 2;
    case 180:
      return 1;
    default:
      return 0;
  }
}

}  // namespace t402
