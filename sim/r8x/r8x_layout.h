#pragma once
// Configuration memory of the R8X family, as the simulated mice keep it and their libraries read
// and write it: R8X 2048 bytes, R8X_Driver 40960 bytes, with the same settings block at the start.
// A device image file of either model is this memory byte for byte.

#include <cstddef>
#include <cstdint>

namespace sim::r8x {

// Settings block. Values are single bytes unless said otherwise.
inline constexpr size_t kVendorIdAddress = 0;    // 2 bytes, big-endian
inline constexpr size_t kProductIdAddress = 2;   // 2 bytes, big-endian
inline constexpr size_t kKeyModeAddress = 4;     // active profile, 0 or 1
inline constexpr size_t kCpiCountAddress = 5;    // stages in use, 1 to 7
inline constexpr size_t kCurrentCpiAddress = 6;  // R8X: current stage, 0-based
inline constexpr size_t kCpiValueAddress = 7;    // 7 value steps, stage 0 first
inline constexpr size_t kCpiColorAddress = 14;   // 7 x red, green, blue
inline constexpr size_t kLedOffAddress = 35;     // 0 LED on, 1 off
inline constexpr size_t kLedLightAllAddress = 36;
inline constexpr size_t kLedCountAddress = 37;
inline constexpr size_t kLedEffectAddress = 38;  // 1 to 7
inline constexpr size_t kRbModeAddress = 39;
inline constexpr size_t kLedSpeedAddress = 40;
inline constexpr size_t kLedSourceAddress = 41;
inline constexpr size_t kLedTypeAddress = 42;
inline constexpr size_t kB4CpiAddress = 43;
inline constexpr size_t kLCpiAddress = 44;
inline constexpr size_t kFireFnAddress = 45;
inline constexpr size_t kSaveKeyModeAddress = 46;
inline constexpr size_t kMiddlePressTypeAddress = 47;
inline constexpr size_t kCpiPressTypeAddress = 48;
inline constexpr size_t kGunPressTypeAddress = 49;
inline constexpr size_t kFireCountAddress = 50;
inline constexpr size_t kFireTimeAddress = 51;
inline constexpr size_t kSensorOrientationAddress = 52;
inline constexpr size_t kKeyCountAddress = 53;  // buttons per profile

inline constexpr int kCpiStageCount = 7;
inline constexpr int kMaxButtons = 16;
inline constexpr int kProfileCount = 2;
inline constexpr size_t kKeyRecordSize = 3;     // class, flags, value
inline constexpr size_t kKeyTableAddress = 64;  // profile p at 64 + 48p
inline constexpr size_t kKeyTableSize = kMaxButtons * kKeyRecordSize;

// R8X_Driver: the four start-up bytes (current stage, lighting bits, a byte kept as it is, the
// current stage's value step). The current stage of this model is start-up byte 0.
inline constexpr size_t kStartupAddress = 160;
inline constexpr size_t kStartupSize = 4;

// Checksum: the 8-bit sum of the settings bytes 0 to 159, XOR 0x5A, at byte 255. The start-up bytes
// lie outside it, so an image whose start-up bytes were replaced keeps a valid checksum.
inline constexpr size_t kChecksummedSize = 160;
inline constexpr size_t kChecksumAddress = 255;

// Macro memory: from byte 256 on, macros one after the other, each a 32-byte name (16 big-endian
// UTF-16 units) followed by its data. The address of a macro (its buffer index) is R8X: the name's
// position + 33 (the data's length byte), R8X_Driver: the name's position + 32 (its first data byte).
inline constexpr size_t kMacroAreaStart = 256;
inline constexpr size_t kMacroNameSize = 32;

// R8X rapid-fire records: 10 of 32 bytes from byte 1280: three parameter bytes, the Y axis (a
// signed byte), red, green, blue, the 24-byte script, one spare byte.
inline constexpr int kFireRecordCount = 10;
inline constexpr size_t kFireAreaAddress = 1280;
inline constexpr size_t kFireRecordSize = 32;
inline constexpr size_t kFireParamOffset = 0;
inline constexpr size_t kFireYAxisOffset = 3;
inline constexpr size_t kFireColorOffset = 4;
inline constexpr size_t kFireScriptOffset = 7;
inline constexpr size_t kFireScriptSize = 24;

constexpr size_t KeyRecordAddress(int profile, int button) {
  return kKeyTableAddress + kKeyTableSize * profile + kKeyRecordSize * button;
}
constexpr size_t FireRecordAddress(int index) { return kFireAreaAddress + kFireRecordSize * index; }

// What sets the two models apart.
struct FamilyTraits {
  const char* model;  // model name on the simulated bus
  size_t memorySize;
  size_t macroAreaEnd;        // the macro memory is [kMacroAreaStart, macroAreaEnd)
  size_t macroAddressOffset;  // address = name position + this
  size_t macroLengthBytes;    // 1: byte 1 holds the length; 2: bytes 1 and 2, big-endian
  size_t macroReadSize;       // data bytes the getter fills
  size_t macroWriteSize;      // data bytes the setter takes
  bool hasFireRecords;
  bool currentStageInStartup;  // the current stage is start-up byte 0
};

// The macro memory ends where the program's placement lets the last macro end: a macro whose name
// starts at position p may have d data bytes while p + d <= 1248 (R8X) or 40672 (R8X_Driver), so
// its data end at p + 32 + d <= 1280 or 40704.
inline constexpr FamilyTraits kR8x{"R8X", 2048, 1280, 33, 1, 256, 224, true, false};
inline constexpr FamilyTraits kR8xDriver{"R8X_Driver", 40960, 40704, 32, 2, 2016, 2016, false, true};

static_assert(FireRecordAddress(kFireRecordCount) <= kR8x.memorySize);
static_assert(kR8x.macroAreaEnd <= kFireAreaAddress);

inline uint8_t SettingsChecksum(const uint8_t* memory) {
  unsigned sum = 0;
  for (size_t i = 0; i < kChecksummedSize; ++i) sum += memory[i];
  return static_cast<uint8_t>((sum & 0xFF) ^ 0x5A);
}

}  // namespace sim::r8x
