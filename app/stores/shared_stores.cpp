/*
 * Holds the state that threads share, with one recursive mutex per model and one for program-wide
 * values. Each Guarded points to its mutex, so a thread holding a model's lock keeps others out of
 * all that model's guarded stores and can still lock them itself. The functions that take a model
 * let shared code reach the matching store or flag. They return a bare reference, and a guarded
 * store still has to be locked through it.
 */
#include "app/stores/shared_stores.h"

#include "productline/device_ids.h"

namespace {

// All store mutexes live here, before the stores that refer to them, so that they are constructed
// first (the stores are defined in this file only).
std::array<std::recursive_mutex, kDeviceModelCount> g_modelMutexes;
std::recursive_mutex g_programMutex;

// The enum value is the index, so T402 (3) takes the fourth mutex; a value outside the enum would
// index past the array.
std::recursive_mutex& M(DeviceModel model) { return g_modelMutexes[ModelIndex(model)]; }

DeviceIdsRecord BuiltInDeviceIds() {
  DeviceIdsRecord ids;
  ids.T402Vid = productline::kMakerVendorId;
  ids.T402Pid = productline::kT402ProductId;
  ids.T417Vid = productline::kMakerVendorId;
  ids.T417Pid = productline::kT417ProductId;
  ids.T530Vid = productline::kMakerVendorId;
  ids.T530Pid = productline::kT530ProductId;
  return ids;
}

Guarded<MacroFolderStore> g_noFolderStore(g_programMutex);

}  // namespace

std::recursive_mutex& StoreMutex(DeviceModel model) { return M(model); }
std::recursive_mutex& ProgramStoreMutex() { return g_programMutex; }

Guarded<DeviceSettingsK27> DeviceSettings_K27(M(DeviceModel::K27));
Guarded<DeviceSettingsR8X> DeviceSettings_R8X(M(DeviceModel::R8X));
Guarded<DeviceSettingsR8XDriver> DeviceSettings_R8X_Driver(M(DeviceModel::R8X_Driver));
Guarded<DeviceSettingsT402> DeviceSettings_T402(M(DeviceModel::T402));
Guarded<DeviceSettingsT417> DeviceSettings_T417(M(DeviceModel::T417));
Guarded<DeviceSettingsT530> DeviceSettings_T530(M(DeviceModel::T530));

// One record covers three models, so it sits under the program mutex; holding a T-model's own
// mutex does not protect it.
Guarded<DeviceIdsRecord> DeviceIds(g_programMutex, BuiltInDeviceIds());
std::atomic<int> DeviceResetPending_T402{0};

// These flags are outside the mutexes, so a flag and a list read one after the other may belong to
// different moments.
std::atomic<int> MacroFolderPageFlag_R8X{0};
std::atomic<int> MacroFolderPageFlag_R8X_Driver{0};
std::atomic<int> MacroFolderPageFlag_T402{0};
std::atomic<int> MacroFolderPageFlag_T417{0};
std::atomic<int> MacroFolderPageFlag_T530{0};

// The start value has to be passed here, since the other constructor would leave four zero bytes.
Guarded<std::array<uint8_t, 4>> DriverTempData(M(DeviceModel::R8X_Driver), {0x01, 0x02, 0xFF, 0x04});
Guarded<MouseSystemSettingsRecord> MouseSystemSettings(g_programMutex);

// Copying a macro list copies shared pointers, not macros: changing an item through a copy changes
// the stored item, outside the lock.
Guarded<MacroList> MacroFileList_R8X(M(DeviceModel::R8X));
Guarded<MacroList> MacroFileList_R8X_Driver(M(DeviceModel::R8X_Driver));
Guarded<MacroList> MacroFileList_T402(M(DeviceModel::T402));
Guarded<MacroList> MacroFileList_T417(M(DeviceModel::T417));
Guarded<MacroList> MacroFileList_T530(M(DeviceModel::T530));
Guarded<MacroFolderStore> MacroFolderStore_R8X(M(DeviceModel::R8X));
Guarded<MacroFolderStore> MacroFolderStore_R8X_Driver(M(DeviceModel::R8X_Driver));
Guarded<MacroFolderStore> MacroFolderStore_T402(M(DeviceModel::T402));
Guarded<MacroFolderStore> MacroFolderStore_T417(M(DeviceModel::T417));
Guarded<MacroFolderStore> MacroFolderStore_T530(M(DeviceModel::T530));
Guarded<MacroList> KeyboardMacroList(M(DeviceModel::K27));
Guarded<MacroList> KeyboardDeviceMacros(M(DeviceModel::K27));
Guarded<std::map<int, MacroItemPtr>> DeviceMacroBuffers_R8X(M(DeviceModel::R8X));
Guarded<std::map<int, MacroItemPtr>> DeviceMacroBuffers_R8X_Driver(M(DeviceModel::R8X_Driver));
Guarded<MacroList> DeviceMacroList_T402(M(DeviceModel::T402));
Guarded<MacroList> DeviceMacroList_T417(M(DeviceModel::T417));
Guarded<MacroList> DeviceMacroList_T530(M(DeviceModel::T530));

// Presses and releases are separate stores, so hold ProgramStoreMutex across both reads when
// comparing their counts.
Guarded<std::map<int, int>> RecordKeyPressCounts(g_programMutex);
Guarded<std::map<int, int>> RecordKeyReleaseCounts(g_programMutex);
Guarded<std::map<std::u16string, int>> RecordButtonPressCounts(g_programMutex);
Guarded<std::map<std::u16string, int>> RecordButtonReleaseCounts(g_programMutex);

Guarded<KeyMap> KeyMapProfile0(M(DeviceModel::K27));
Guarded<KeyMap> KeyMapProfile1(M(DeviceModel::K27));
Guarded<KeyMap> FnKeyMapProfile0(M(DeviceModel::K27));
Guarded<KeyMap> FnKeyMapProfile1(M(DeviceModel::K27));
// Entries and texts match by index, so change both lists under one hold of the K27 mutex.
Guarded<std::vector<int>> KeyComboList(M(DeviceModel::K27));
Guarded<std::vector<std::u16string>> KeyComboTextList(M(DeviceModel::K27));

Guarded<std::filesystem::path> MacroDataRoot(g_programMutex);
Guarded<std::filesystem::path> ProgramFolder(g_programMutex);
Guarded<std::u16string> CurrentLanguageName(g_programMutex);
Guarded<std::array<std::u16string, 5>> ModifierKeyNames(g_programMutex);
Guarded<std::map<int, LanguageFont>> LanguageFontMap(g_programMutex);
Guarded<ReportRateIconImagesRecord> ReportRateIconImages(g_programMutex);

Guarded<MacroList>& MacroFileListOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return KeyboardMacroList;
    case DeviceModel::R8X:
      return MacroFileList_R8X;
    case DeviceModel::R8X_Driver:
      return MacroFileList_R8X_Driver;
    case DeviceModel::T402:
      return MacroFileList_T402;
    case DeviceModel::T417:
      return MacroFileList_T417;
    // T530 leaves the switch for the final return, which also gives a value outside the enum the
    // T530 list.
    case DeviceModel::T530:
      break;
  }
  return MacroFileList_T530;
}

Guarded<MacroFolderStore>& MacroFolderStoreOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return g_noFolderStore;
    case DeviceModel::R8X:
      return MacroFolderStore_R8X;
    case DeviceModel::R8X_Driver:
      return MacroFolderStore_R8X_Driver;
    case DeviceModel::T402:
      return MacroFolderStore_T402;
    case DeviceModel::T417:
      return MacroFolderStore_T417;
    case DeviceModel::T530:
      break;
  }
  return MacroFolderStore_T530;
}

std::atomic<int>& MacroFolderPageFlagOf(DeviceModel model) {
  // One flag serves every K27 call, so a value stored through it is what the next K27 caller
  // reads.
  static std::atomic<int> noFlag{0};
  switch (model) {
    case DeviceModel::K27:
      return noFlag;
    case DeviceModel::R8X:
      return MacroFolderPageFlag_R8X;
    case DeviceModel::R8X_Driver:
      return MacroFolderPageFlag_R8X_Driver;
    case DeviceModel::T402:
      return MacroFolderPageFlag_T402;
    case DeviceModel::T417:
      return MacroFolderPageFlag_T417;
    case DeviceModel::T530:
      break;
  }
  return MacroFolderPageFlag_T530;
}

// The result points into this record: keep the access object from Lock() alive while using it, as
// a pointer into a temporary Copy() would dangle. The match is exact, so "t402" gives nullptr.
ReportRateIconSet* ReportRateIconImagesRecord::ForSuffix(std::u16string_view suffix) {
  if (suffix == u"T402") return &T402;
  if (suffix == u"T417") return &T417;
  if (suffix == u"T530") return &T530;
  return nullptr;
}
