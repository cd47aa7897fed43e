// The T402 library's macro area: parsed from any bytes, laid out again at the same addresses and
// parsed once more, it gives the same macros.
#include <cstring>
#include <vector>

#include "devicelib/macro_area.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int areaStart = data[0] % 2 == 0 ? 470 : 496;  // the new and the old layout's area
  const uint8_t* area = data + 1;
  const int areaSize = static_cast<int>(std::min<size_t>(size - 1, 4096));
  const std::vector<t402::MacroRecord> records = t402::ParseMacroArea(area, areaSize, areaStart);
  int end = areaStart;
  for (const t402::MacroRecord& r : records) {
    FUZZ_CHECK(r.address - t402::kMacroHeaderLength >= end);
    FUZZ_CHECK(!r.data.empty() && r.data.back() == 0x00);
    end = r.address + static_cast<int>(r.data.size());
    FUZZ_CHECK(end <= areaStart + areaSize);
  }
  FUZZ_CHECK(t402::UsedBytes(records) <= areaSize);
  std::vector<uint8_t> laidOut(static_cast<size_t>(areaSize));
  FUZZ_CHECK(t402::LayOutMacroArea(records, laidOut.data(), areaSize, areaStart));
  const std::vector<t402::MacroRecord> again = t402::ParseMacroArea(laidOut.data(), areaSize, areaStart);
  FUZZ_CHECK(again.size() == records.size());
  for (size_t i = 0; i < again.size(); ++i) {
    FUZZ_CHECK(again[i].address == records[i].address && again[i].data == records[i].data);
    FUZZ_CHECK(std::memcmp(again[i].header, records[i].header, t402::kMacroHeaderLength) == 0);
  }
  return 0;
}
