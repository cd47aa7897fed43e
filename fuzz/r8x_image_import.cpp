// R8X image import: a chosen file read as the R8X page reads it (one byte over the image tells a
// longer file), its first 2048 bytes given to the library as the mouse's image (as a factory
// profile, which the library takes whatever its checksum, or as a user's image with its checksum
// made right or left as it came), then the mouse read back through the program's binding as the
// page reads it after an import: profile keys and their texts, settings, the macro buffers the keys
// point at.
#include <algorithm>

#include "app/files/file_helpers.h"
#include "app/keys/assignment_texts.h"
#include "app/stores/shared_stores.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/r8x/r8x_device.h"
#include "support/device_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DLLFunctionManager& dll = fuzz::Libraries();
  fuzz::Plugged(&sim::MakeR8xDevice).Plug();
  constexpr size_t kImage = 2048;
  const std::u16string path = platform::FromUtf8(fuzz::WriteInput("image.bin", data, size));
  std::vector<uint8_t> image(kImage + 1, 0);
  size_t read = 0;
  FUZZ_CHECK(ReadBinaryFile(path, image.data(), image.size(), read));
  FUZZ_CHECK(read == std::min(size, image.size()));
  image.resize(kImage);
  if (size > 0 && (data[0] & 1) != 0) image[sim::r8x::kChecksumAddress] = sim::r8x::SettingsChecksum(image.data());
  const int flag = size > 1 ? data[1] & 1 : 0;
  if (dll.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId) != 0) return 0;
  dll.Device_Set_Device_Data_R8X(image.data(), static_cast<int>(kImage), flag);
  if (dll.ReadMCUDevice_R8X() != 0) return 0;
  constexpr int kKeys = 16;  // more than the mouse has: the reads past its keys must fail cleanly
  dll.ReadProfileKeys_R8X(0, kKeys);
  dll.ReadProfileKeys_R8X(1, kKeys);
  for (int index = 0; index < 10; ++index) dll.ReadFireMacro_R8X(index);
  dll.ReadFireCountAndTime_R8X();
  dll.ReadCpiSettings_R8X();
  dll.ReadLedSettings_R8X();
  dll.ReadKeyPressTypes_R8X();
  dll.ReadKeyMode_R8X();
  const DeviceSettingsR8X settings = DeviceSettings_R8X.Copy();
  FUZZ_CHECK(settings.ProfileKeys0.size() <= static_cast<size_t>(kKeys));
  for (const auto* keys : {&settings.ProfileKeys0, &settings.ProfileKeys1}) {
    for (const ProfileKeyRecord_R8X& r : *keys) {
      (void)GetMacroKeyText_R8X(r.Class, r.Flags, r.Value);
      dll.ReadMacroBuffer_R8X(r.Flags * 256 + r.Value);
    }
  }
  return 0;
}
