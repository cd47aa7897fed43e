// Macro records of every model: a file's bytes decoded into macros (names, trims, damaged records)
// and each macro encoded again, which must give back the same macro.
#include "app/macros/macro_file.h"
#include "app/stores/device_model.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DeviceModel model = kAllDeviceModels[data[0] % kDeviceModelCount];
  const MacroRecordFormat format = MacroFormatOf(model);
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const MacroList list = DecodeMacroRecords(bytes, format);
  FUZZ_CHECK(list.size() <= bytes.size() / format.RecordSize());
  for (const MacroItemPtr& item : list) {
    FUZZ_CHECK(!item->name.empty() && item->name.size() <= format.nameLen / 2);
    FUZZ_CHECK(item->data.size() <= format.dataLen);
    const std::vector<uint8_t> record = EncodeMacroRecord(*item, format.dataLen, format.nameLen);
    FUZZ_CHECK(record.size() == format.RecordSize());
    const MacroList again = DecodeMacroRecords(record, format);
    FUZZ_CHECK(again.size() == 1);
    FUZZ_CHECK(again[0]->name == item->name);
    FUZZ_CHECK(again[0]->data == item->data);
    FUZZ_CHECK(again[0]->undecodable == item->undecodable);
  }
  MacroItem raw;
  raw.data.assign(bytes.begin(), bytes.end());
  MacroItem r8x = raw;
  TrimMacroData_R8X(r8x);
  FUZZ_CHECK(r8x.data.size() <= raw.data.size());
  TrimMacroData(raw);
  FUZZ_CHECK(raw.data.empty() || raw.data.back() == 0x00);
  return 0;
}
