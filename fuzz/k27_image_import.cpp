// K27 image import: a chosen file read as the keyboard page reads it (one byte over the 2048-byte
// image tells a longer file), its first 2048 bytes written to the keyboard as the image, the
// keyboard reloaded, and read back through the program's binding as the page reads it: both
// profiles' key tables decoded into the key maps (key names, combinations, the device macros the
// keys point at), both profiles' lighting, the profile index.
#include <algorithm>
#include <fstream>

#include "app/files/file_helpers.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/k27/k27_device.h"
#include "support/device_harness.h"

namespace {

// The key maps start from the keyboard defaults file of the program folder, as on the page.
bool LoadDefaultKeys() {
  static const bool loaded = [] {
    const std::vector<uint8_t> defaults = sim::K27Device::DefaultImage();
    std::ofstream out(fuzz::Scratch() + "/program/DefaultData_1.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(defaults.data()), static_cast<std::streamsize>(defaults.size()));
    out.close();
    DataFileManager& files = *DataFileManager::GetInstance();
    return files.LoadDefaultKeys(0, 104) && files.LoadDefaultKeys(1, 104) && files.LoadDefaultFnKeys();
  }();
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DLLFunctionManager& dll = fuzz::Libraries();
  fuzz::Plugged(&sim::MakeK27Device).Plug();
  FUZZ_CHECK(LoadDefaultKeys());
  constexpr size_t kImage = 2048;
  const std::u16string path = platform::FromUtf8(fuzz::WriteInput("image.bin", data, size));
  std::vector<uint8_t> image(kImage + 1, 0);
  size_t read = 0;
  FUZZ_CHECK(ReadBinaryFile(path, image.data(), image.size(), read));
  FUZZ_CHECK(read == std::min(size, image.size()));
  image.resize(kImage);
  if (dll.InitMCUDevice(productline::kMakerVendorId, productline::kKeyboardProductId) != 0) return 0;
  dll.Device_WriteEEpromData(image.data());
  dll.Device_ReloadDevice();
  std::array<uint8_t, 216> table0{};
  std::array<uint8_t, 216> table1{};
  dll.ReadProfileData_K27(0, &table0);
  dll.ReadProfileData_K27(1, &table1);
  dll.ReadLedData_K27(0);
  dll.ReadLedData_K27(1);
  int index = 0;
  dll.Device_GetProFileIndex(&index);
  // What the page shows of each key is a text; a macro key holds a named macro.
  for (const auto* map : {&KeyMapProfile0, &KeyMapProfile1}) {
    for (const auto& [name, key] : map->Copy()) {
      FUZZ_CHECK(key != nullptr);
      if (key->macro) FUZZ_CHECK(!key->macro->name.empty());
    }
  }
  return 0;
}
