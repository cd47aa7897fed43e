// R8X_Driver start-up data: the data folder's start-up file as the page loads it (its first four
// bytes, zeros for what a shorter file lacks), then what the page does with those bytes: it opens
// the mouse with them, reads it, sets every value of the library's copy from the store and the
// bytes (byte 0 is the current DPI stage), writes the bytes and commits as the write button does,
// and saves the bytes back as they were. Each input is one such round against the simulated mouse.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "pages/r8x/r8x_library_copy.h"
#include "pages/r8x/r8x_traits.h"
#include "platform/trace.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "support/device_harness.h"

namespace {

using Traits = pages::R8xDriverTraits;

// The buttons the R8X_Driver page shows.
constexpr int kKeyCount = 16;

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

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

  // The page's start-up read.
  if (Traits::Open(dll) == 0 && Traits::ReadDevice(dll) == 0) {
    Traits::ReadSettings(dll);
    Traits::ReadProfileKeys(dll, 0, kKeyCount);
    Traits::ReadProfileKeys(dll, 1, kKeyCount);

    // The write button: every value of the copy set from the store and the start-up bytes, the
    // bytes written, the copy committed.
    pages::R8xLibraryCopy copy;
    bool complete = true;
    const std::vector<pages::R8xCopyEntry> entries = pages::R8xCopyEntries<Traits>(
        Traits::Settings().Copy(), bytes, kKeyCount, pages::R8xCopyGroup::kAll, &complete);
    FUZZ_CHECK(!entries.empty());
    // Byte 0 is the stage the library is set to, whatever the store read back.
    const auto current = std::find_if(entries.begin(), entries.end(),
                                      [](const pages::R8xCopyEntry& e) { return e.id == "cpi-current"; });
    FUZZ_CHECK(current != entries.end() && current->args[0] == bytes[0]);
    copy.SetChanged(dll, entries);
    const bool written = Traits::WriteStartupBytes(dll);
    copy.Committed(Traits::Commit(dll) && written);
    // The bytes themselves are never changed by the write.
    FUZZ_CHECK(DriverTempData.Copy() == bytes);
  }

  FUZZ_CHECK(Traits::SaveStartupBytes());
  FUZZ_CHECK(FileBytes(file) == std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return 0;
}
