/*
 * Builds the factory memory of the simulated keyboard and changes it when the profile key is
 * pressed. The constructor hands that image to SimDevice, which serves the memory from then on.
 * Profile changes are written first and reported afterwards, and a reload counts only if a
 * transfer succeeds.
 */
#include "sim/k27/k27_device.h"

#include "productline/device_ids.h"
#include "sim/k27/k27_layout.h"

namespace sim {

K27Device::K27Device()
    : SimDevice("K27", productline::kMakerVendorId, productline::kKeyboardProductId, DefaultImage()) {}

K27Device::~K27Device() = default;

std::vector<uint8_t> K27Device::DefaultImage() {
  using namespace k27;
  std::vector<uint8_t> image(kMemorySize, 0);
  image[kVendorIdAddress] = productline::kMakerVendorId >> 8;
  image[kVendorIdAddress + 1] = productline::kMakerVendorId & 0xFF;
  image[kProductIdAddress] = productline::kKeyboardProductId >> 8;
  image[kProductIdAddress + 1] = productline::kKeyboardProductId & 0xFF;
  image[kActiveProfileAddress] = 0;
  // Both profiles start out alike. For profile 0 the FN codes 160 to 171 go to 0x108 (0x50 + 184)
  // onwards; bytes not set here stay 0, so all macro slots start empty.
  for (int p = 0; p < kProfileCount; ++p) {
    size_t table = ProfileTableAddress(p);
    for (int i = 0; i < kDefaultKeyCount; ++i) image[table + i] = kDefaultKeyCodes[i];
    for (int j = 0; j < kFnKeyCount; ++j) image[table + kFnKeyOffset + j] = kFirstFnDefaultCode + j;
    size_t led = LedBlockAddress(p);
    image[led + 0] = 0;  // mode
    image[led + 1] = 2;  // speed
    image[led + 2] = 4;  // brightness
    image[led + 3] = 0;  // sync
  }
  return image;
}

void K27Device::PressProfileButton() {
  uint8_t profile = 0;
  ChangeMemory([&](std::vector<uint8_t>& m) {
    // Any value other than 0 switches to profile 0.
    profile = m[k27::kActiveProfileAddress] == 0 ? 1 : 0;
    m[k27::kActiveProfileAddress] = profile;
  });
  ReportChange(kProfileChanged, profile, 0);
}

int K27Device::ActiveProfile() const { return Byte(k27::kActiveProfileAddress); }

bool K27Device::Reload() {
  uint8_t probe = 0;
  // The one-byte read only tests whether transfers work; its value is unused.
  if (!ReadMemory(k27::kActiveProfileAddress, &probe, 1)) return false;
  ++reloads_;
  return true;
}

int K27Device::ReloadCount() const { return reloads_; }

std::shared_ptr<K27Device> MakeK27Device() { return std::make_shared<K27Device>(); }

}  // namespace sim
