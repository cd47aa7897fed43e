// R8X_Driver image import: a chosen file read as the R8X_Driver page reads it (one byte over the
// 40960-byte image tells a longer file; fewer than 164 bytes is no image), the library opened with
// the four start-up bytes the image carries at 160, the image given to it with the file's length
// (as a factory profile, which the library takes whatever its checksum, or as a user's image with
// its checksum made right or left as it came), and the mouse, restarted by the import, opened and
// read back through the program's binding as the page reads it: profile keys and their texts,
// settings, the macro buffers the keys point at.
#include <algorithm>

#include "app/files/file_helpers.h"
#include "app/keys/assignment_texts.h"
#include "app/stores/shared_stores.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "support/device_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DLLFunctionManager& dll = fuzz::Libraries();
  fuzz::Plugged(&sim::MakeR8xDriverDevice).Plug();  // back on the bus after the last import's restart
  constexpr size_t kImage = 40960;
  constexpr size_t kSmallest = 164;
  constexpr size_t kStartup = 160;
  const std::u16string path = platform::FromUtf8(fuzz::WriteInput("image.bin", data, size));
  std::vector<uint8_t> image(kImage + 1, 0);
  size_t read = 0;
  FUZZ_CHECK(ReadBinaryFile(path, image.data(), image.size(), read));
  FUZZ_CHECK(read == std::min(size, image.size()));
  if (read < kSmallest || read > kImage) return 0;  // the page refuses it
  image.resize(kImage);
  if ((data[0] & 1) != 0) image[sim::r8x::kChecksumAddress] = sim::r8x::SettingsChecksum(image.data());
  const int flag = data[1] & 1;
  const auto vid = productline::kMakerVendorId;
  const auto pid = productline::kR8xProductId;
  const uint8_t* startup = image.data() + kStartup;
  if (dll.InitMCUDevice_R8X_Driver(vid, pid, startup[0], startup[1], startup[2], startup[3]) != 0) return 0;
  dll.Device_Set_Device_Data_R8X_Driver(image.data(), static_cast<int>(read), flag);
  fuzz::Plugged(&sim::MakeR8xDriverDevice).Plug();
  if (dll.InitMCUDevice_R8X_Driver(vid, pid, startup[0], startup[1], startup[2], startup[3]) != 0) return 0;
  if (dll.ReadMCUDevice_R8X_Driver() != 0) return 0;
  constexpr int kKeys = 16;  // more than the mouse has: the reads past its keys must fail cleanly
  dll.ReadProfileKeys_R8X_Driver(0, kKeys);
  dll.ReadProfileKeys_R8X_Driver(1, kKeys);
  dll.ReadFireCountAndTime_R8X_Driver();
  dll.ReadCpiSettings_R8X_Driver();
  dll.ReadKeyMode_R8X_Driver();
  const DeviceSettingsR8XDriver settings = DeviceSettings_R8X_Driver.Copy();
  FUZZ_CHECK(settings.ProfileKeys0.size() <= static_cast<size_t>(kKeys));
  for (const auto* keys : {&settings.ProfileKeys0, &settings.ProfileKeys1}) {
    for (const ProfileKeyRecord_R8X& r : *keys) {
      (void)GetMacroKeyText_R8X_Driver(r.Class, r.Flags, r.Value);
      dll.ReadMacroBuffer_R8X_Driver(r.Flags * 256 + r.Value);
    }
  }
  return 0;
}
