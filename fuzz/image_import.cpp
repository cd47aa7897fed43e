// Device image import: a chosen file read into an image of the model's size (never past it), then
// the T402 library's validation of both memory layouts.
#include "app/files/file_helpers.h"
#include "app/files/image_files.h"
#include "devicelib/memory_map.h"
#include "platform/trace.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = platform::FromUtf8(fuzz::WriteInput("image.bin", data, size));
  for (DeviceModel model : {DeviceModel::T402, DeviceModel::R8X_Driver}) {
    std::vector<uint8_t> image(DeviceImageSize(model), 0xCC);
    size_t read = 0;
    FUZZ_CHECK(ReadBinaryFile(path, image.data(), image.size(), read));
    FUZZ_CHECK(read == std::min(size, image.size()));
    FUZZ_CHECK(std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(read), data));
    FUZZ_CHECK(
        std::all_of(image.begin() + static_cast<std::ptrdiff_t>(read), image.end(), [](uint8_t b) { return b == 0; }));
    if (model == DeviceModel::T402) {
      t402::ValidateImage(image.data(), true);
      t402::ValidateImage(image.data(), false);
    }
  }
  return 0;
}
