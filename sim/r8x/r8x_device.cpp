/*
 * Builds the starting memory of a simulated mouse and plays its two buttons as edits of that
 * memory. A press changes the bytes inside ChangeMemory and calls ReportChange afterwards, so a
 * host that answers the report by reading the mouse finds the new values. The current stage lives
 * in one of two places, chosen by currentStageInStartup: the low four bits of the first start-up
 * byte, or a byte of its own. Code that reads or moves the stage has to follow the same choice.
 */
#include "sim/r8x/r8x_device.h"

#include "productline/device_ids.h"

namespace sim {

using namespace r8x;

// The image is built from the parameter because the base class is constructed before traits_.
R8xFamilyDevice::R8xFamilyDevice(const FamilyTraits& traits)
    : SimDevice(traits.model, productline::kMakerVendorId, productline::kR8xProductId, DefaultImage(traits)),
      traits_(traits) {}

R8xFamilyDevice::~R8xFamilyDevice() = default;

// A negative variant counts as 0 and larger ones wrap, so 4 gives variant 1. Bytes not assigned
// below stay zero.
std::vector<uint8_t> R8xFamilyDevice::DefaultImage(const FamilyTraits& traits, int variant) {
  variant = variant < 0 ? 0 : variant % 3;
  std::vector<uint8_t> m(traits.memorySize, 0);
  m[kVendorIdAddress] = productline::kMakerVendorId >> 8;
  m[kVendorIdAddress + 1] = productline::kMakerVendorId & 0xFF;
  m[kProductIdAddress] = productline::kR8xProductId >> 8;
  m[kProductIdAddress + 1] = productline::kR8xProductId & 0xFF;
  m[kKeyModeAddress] = 0;

  static const uint8_t kCounts[3] = {5, 4, 7};
  static const uint8_t kValues[3][kCpiStageCount] = {
      {2, 4, 6, 8, 10, 12, 14}, {1, 3, 5, 7, 9, 11, 13}, {3, 5, 7, 9, 11, 13, 15}};
  static const uint8_t kPalette[kCpiStageCount][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 255, 0},
                                                      {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
  m[kCpiCountAddress] = kCounts[variant];
  m[kCurrentCpiAddress] = 1;
  for (int s = 0; s < kCpiStageCount; ++s) {
    m[kCpiValueAddress + s] = kValues[variant][s];
    // The palette turns by one colour per variant: stage 6 of variant 2 takes entry (6 + 2) % 7 =
    // 1, green.
    for (int c = 0; c < 3; ++c) m[kCpiColorAddress + 3 * s + c] = kPalette[(s + variant) % kCpiStageCount][c];
  }

  m[kLedOffAddress] = 0;
  m[kLedLightAllAddress] = 1;
  m[kLedCountAddress] = 7;
  m[kLedEffectAddress] = static_cast<uint8_t>(1 + variant);
  m[kRbModeAddress] = 0;
  m[kLedSpeedAddress] = 3;
  m[kLedSourceAddress] = 0;
  m[kLedTypeAddress] = 0;
  m[kB4CpiAddress] = 1;
  m[kLCpiAddress] = 1;
  m[kFireFnAddress] = 0;
  m[kSaveKeyModeAddress] = 1;
  m[kFireCountAddress] = 2;
  m[kFireTimeAddress] = 10;
  m[kSensorOrientationAddress] = 0;
  m[kKeyCountAddress] = 9;

  // Nine buttons: left, right, middle, back, forward, then four special functions.
  static const uint8_t kKeys[9][kKeyRecordSize] = {{1, 1, 0}, {1, 2, 0}, {1, 4, 0},  {1, 8, 0}, {1, 16, 0},
                                                   {9, 0, 0}, {7, 0, 0}, {12, 1, 0}, {5, 0, 1}};
  // Both profiles start with the same nine buttons; the records of higher button numbers stay
  // zero.
  for (int p = 0; p < kProfileCount; ++p) {
    for (int b = 0; b < 9; ++b) {
      for (size_t i = 0; i < kKeyRecordSize; ++i) m[KeyRecordAddress(p, b) + i] = kKeys[b][i];
    }
  }

  // Start-up bytes: current stage 1, lighting effect 2 with the LED on, 0xFF, the stage's value.
  m[kStartupAddress + 0] = 0x01;
  m[kStartupAddress + 1] = 0x02;
  m[kStartupAddress + 2] = 0xFF;
  // Index 1 matches the current stage set in the first start-up byte, so variant 0 stores 4 here.
  // PressDpiButton keeps the two in step.
  m[kStartupAddress + 3] = kValues[variant][1];

  if (traits.hasFireRecords) {
    // Each record: count 5 (0xFD 4), press, wait 5 x 8 ms, release, move down 2, wait again.
    static const uint8_t kScript[kFireScriptSize] = {0, 0xFD, 4, 0, 0, 0xA1, 0xFE, 5, 0x21, 0xFA, 2, 0xFE, 5};
    for (int r = 0; r < kFireRecordCount; ++r) {
      size_t a = FireRecordAddress(r);
      m[a + kFireParamOffset + 0] = static_cast<uint8_t>(r);
      m[a + kFireYAxisOffset] = 0;
      for (int c = 0; c < 3; ++c) m[a + kFireColorOffset + c] = kPalette[r % kCpiStageCount][c];
      for (size_t i = 0; i < kFireScriptSize; ++i) m[a + kFireScriptOffset + i] = kScript[i];
    }
  }
  // Computed last, once the settings it sums have their final values.
  m[kChecksumAddress] = SettingsChecksum(m.data());
  return m;
}

void R8xFamilyDevice::PressProfileButton() {
  uint8_t profile = 0, stage = 0;
  ChangeMemory([&](std::vector<uint8_t>& m) {
    // Any stored value other than 0 switches to profile 0.
    profile = m[kKeyModeAddress] == 0 ? 1 : 0;
    m[kKeyModeAddress] = profile;
    m[kChecksumAddress] = SettingsChecksum(m.data());
    stage = traits_.currentStageInStartup ? m[kStartupAddress] & 0x0F : m[kCurrentCpiAddress];
  });
  ReportChange(kProfileChanged, profile, stage);
}

void R8xFamilyDevice::PressDpiButton() {
  uint8_t profile = 0, stage = 0;
  ChangeMemory([&](std::vector<uint8_t>& m) {
    // A count outside 1 to 7 is taken as 1, which keeps the modulus below from being zero and the
    // stage inside the value table.
    int count = m[kCpiCountAddress] < 1 || m[kCpiCountAddress] > kCpiStageCount ? 1 : m[kCpiCountAddress];
    profile = m[kKeyModeAddress];
    if (traits_.currentStageInStartup) {
      uint8_t& b0 = m[kStartupAddress];
      stage = static_cast<uint8_t>(((b0 & 0x0F) + 1) % count);
      // The high four bits are kept: with 5 stages in use, 0x24 becomes 0x20, stage 0.
      b0 = static_cast<uint8_t>((b0 & 0xF0) | stage);
      m[kStartupAddress + 3] = m[kCpiValueAddress + stage];
    } else {
      stage = static_cast<uint8_t>((m[kCurrentCpiAddress] + 1) % count);
      m[kCurrentCpiAddress] = stage;
      m[kChecksumAddress] = SettingsChecksum(m.data());
    }
  });
  ReportChange(kStageChanged, profile, stage);
}

int R8xFamilyDevice::ActiveProfile() const { return Byte(kKeyModeAddress); }

int R8xFamilyDevice::CurrentStage() const {
  return traits_.currentStageInStartup ? Byte(kStartupAddress) & 0x0F : Byte(kCurrentCpiAddress);
}

void R8xFamilyDevice::CorruptStoredConfiguration() {
  // The complement differs from the right checksum in every bit, so the stored byte can't match by
  // chance.
  ChangeMemory(
      [](std::vector<uint8_t>& m) { m[kChecksumAddress] = static_cast<uint8_t>(~SettingsChecksum(m.data())); });
}

std::shared_ptr<R8xFamilyDevice> MakeR8xDevice() { return std::make_shared<R8xFamilyDevice>(kR8x); }

}  // namespace sim
