#pragma once
// The T402 mouse's 2048-byte configuration memory: the regions the library reads and writes, the
// checksum rule and the validation of a whole image. Two layouts exist; the chip identification
// tells which one a mouse has. Multi-byte numbers in the memory are big-endian.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace t402 {

inline constexpr int kMemorySize = 2048;

// A region of the memory: its first address and its length in bytes.
struct Region {
  int address;
  int length;
};

// Block A: ids, report rate, rotation, CPI stages, colours, product string; checksum at 163.
inline constexpr Region kBlockA{0, 164};
// Block B: key mode, breath mode, current stage, LED power, fire parameters; checksum at 191.
inline constexpr Region kBlockB{164, 28};
// Key tables 1 to 3: 12 keys of 4 bytes and a checksum each (table 3 only on the old layout).
inline constexpr int kKeyTableLength = 49;
inline constexpr int kKeysPerTable = 12;
inline constexpr Region kKeyTable[3] = {{192, 49}, {241, 49}, {290, 49}};
// The LED record, both layouts: patch descriptor (0..7), breath/voice byte (8), breath flag and
// effect (9), carried bytes (10..14), checksum of 8..14 (15).
inline constexpr Region kLedRecord{1008, 16};
// Body of an imported patch.
inline constexpr int kPatchBodyAddress = 1024;
inline constexpr int kPatchBodyMaxLength = kMemorySize - kPatchBodyAddress;

// Block A fields.
inline constexpr int kVidAddress = 0;
inline constexpr int kPidAddress = 2;
inline constexpr int kReportRateAddress = 4;
inline constexpr int kRotationAddress = 6;
inline constexpr int kReportRateFlagAddress = 8;
inline constexpr int kCpiCountAddress = 43;
inline constexpr int kCpiValueAddress = 44;
inline constexpr int kUserColorAddress = 57;
inline constexpr int kCpiColorAddress = 87;
inline constexpr int kProductStringAddress = 111;
inline constexpr int kProductStringLength = 16;
inline constexpr int kCpiStages = 8;
inline constexpr int kUserColors = 10;

// Block B fields (addresses).
inline constexpr int kKeyModeAddress = 164;
inline constexpr int kBreathModeAddress = 165;
inline constexpr int kCurrentStageAddress = 166;
inline constexpr int kLedPowerAddress = 167;
inline constexpr int kFireParam1Address = 171;
inline constexpr int kFireParam2Address = 181;

// Regions that differ between the layouts.
struct LayoutMap {
  Region fireMacros;  // slots of fireMacroLength bytes
  int fireMacroSlots;
  Region fireKeys;  // 3 keys of {value, number high, number low}, then 3 carried bytes
  Region macroArea;
  int keyTables;  // tables validated and written together
  int fireMacroLength;
};
inline constexpr int kFireMacroLength = 24;
inline constexpr LayoutMap kNewLayout{{290, 168}, 7, {458, 12}, {470, 424}, 2, kFireMacroLength};
inline constexpr LayoutMap kOldLayout{{1808, 240}, 10, {484, 12}, {496, 512}, 3, kFireMacroLength};
inline const LayoutMap& MapOf(bool newLayout) { return newLayout ? kNewLayout : kOldLayout; }

// The maps of both layouts as one mouse model keeps them. The T402 keeps the two above; the other
// T-model mice built on this library (T417, T530) place some regions elsewhere.
struct ModelMaps {
  LayoutMap newLayout;
  LayoutMap oldLayout;
  const LayoutMap& Of(bool isNew) const { return isNew ? newLayout : oldLayout; }
};
inline constexpr ModelMaps kT402Maps{kNewLayout, kOldLayout};

// New layout only.
inline constexpr Region kLedStrip{896, 96};
inline constexpr int kLedStripEntries = 32;
inline constexpr Region kLedMode{1000, 8};

// The checksum of `length` bytes: their 8-bit sum XOR 0x5A. It is stored in the byte after them.
uint8_t Checksum(const uint8_t* data, size_t length);
// True when the last byte of the `length` bytes is the checksum of the ones before it.
bool ChecksumMatches(const uint8_t* regionWithChecksum, size_t length);
// Writes the checksum of the first length-1 bytes into the last one.
void RefreshChecksum(uint8_t* regionWithChecksum, size_t length);

// Which region of an image failed validation.
enum class Damage { BlockA, BlockB, KeyTable1, KeyTable2, KeyTable3 };
// Validates a whole image in order (block A, block B, key tables 1, 2 and on the old layout 3),
// stopping at the first mismatch.
std::optional<Damage> ValidateImage(const uint8_t* image, bool newLayout);

// The layout an identification reply names: true for the new layout (byte 0 at least 0x60),
// false for the old (0x3F to 0x5F), nothing when the reply is not a T402 chip (byte 1 not 0x3A).
std::optional<bool> LayoutFromIdentify(uint8_t byte0, uint8_t byte1);

// Report rate code 0..3 <-> bits 4-5 of byte 4; rotation degrees <-> bits 6-7 of byte 6.
int RotationFromCode(int code);  // 0 -> 270, 1 -> 180, 2 -> 90, 3 -> 0
int RotationCode(int degrees);   // 0 -> 3, 90 -> 2, 180 -> 1, anything else -> 0

}  // namespace t402
