// Store loading: a macro file of any model loaded as the list file, as a folder file and as a
// single import; the loaded list saved and loaded again is the same list, damaged records included.
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/stores/shared_stores.h"
#include "platform/trace.h"
#include "support/fuzz_support.h"

namespace {

bool SameMacros(const MacroList& a, const MacroList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->name != b[i]->name || a[i]->data != b[i]->data || a[i]->undecodable != b[i]->undecodable) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DeviceModel model = kAllDeviceModels[data[0] % kDeviceModelCount];
  const MacroRecordFormat format = MacroFormatOf(model);
  const std::u16string input = platform::FromUtf8(fuzz::WriteInput("input.hex", data + 1, size - 1));
  DataFileManager& files = *DataFileManager::GetInstance();

  MacroFileListOf(model).Set({});
  if (!files.LoadMacroFile(model, input, true)) return 0;
  const MacroList loaded = MacroFileListOf(model).Copy();
  FUZZ_CHECK(loaded.size() <= std::min(size - 1, kMacroFileReadLimit) / format.RecordSize());

  if (model != DeviceModel::K27) {
    MacroFolderStoreOf(model).Set({});
    files.LoadMacroFolderFile(model, input, u"Fuzz.hex");
    FUZZ_CHECK(SameMacros(MacroFolderStoreOf(model).Copy()[u"Fuzz.hex"], loaded));
  }

  MacroList imported;
  if (ImportMacroItem(input, imported, format.dataLen, format.nameLen, ImportTrimModeOf(model))) {
    FUZZ_CHECK(imported.size() == 1 && !imported[0]->name.empty());
  }

  const std::u16string saved = platform::FromUtf8(fuzz::Scratch() + "/saved.hex");
  FUZZ_CHECK(SaveMacroFile(loaded, saved, false, u"", format.dataLen, format.nameLen));
  MacroFileListOf(model).Set({});
  FUZZ_CHECK(files.LoadMacroFile(model, saved, true));
  FUZZ_CHECK(SameMacros(MacroFileListOf(model).Copy(), loaded));
  return 0;
}
