// R8X_Driver start-up data: the data folder's start-up file as the page loads it (its first four
// bytes, zeros for what a shorter file lacks), the library opened with those bytes as the page
// opens it, the mouse read through the program's binding, and the bytes saved back as they were.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "support/device_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DLLFunctionManager& dll = fuzz::Libraries();
  fuzz::Plugged(&sim::MakeR8xDriverDevice).Plug();
  const std::string file = fuzz::Scratch() + "/data/" + platform::ToUtf8(MacroDataNames::DriverTempFile);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DataFileManager& files = *DataFileManager::GetInstance();
  files.LoadDriverTempData(MacroDataNames::DriverTempFile);
  const std::array<uint8_t, 4> bytes = DriverTempData.Copy();
  for (size_t i = 0; i < bytes.size(); ++i) FUZZ_CHECK(bytes[i] == (i < size ? data[i] : 0));

  if (dll.InitMCUDevice_R8X_Driver(productline::kMakerVendorId, productline::kR8xProductId, bytes[0], bytes[1],
                                   bytes[2], bytes[3]) == 0 &&
      dll.ReadMCUDevice_R8X_Driver() == 0) {
    dll.ReadProfileKeys_R8X_Driver(0, 16);
    dll.ReadProfileKeys_R8X_Driver(1, 16);
    dll.ReadFireCountAndTime_R8X_Driver();
    dll.ReadCpiSettings_R8X_Driver();
    dll.ReadKeyMode_R8X_Driver();
  }

  FUZZ_CHECK(files.SaveDriverTempData(MacroDataNames::DriverTempFile));
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FUZZ_CHECK(saved == std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return 0;
}
