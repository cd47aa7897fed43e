/*
 * Connects the shared T-model page to the T417's id record, macro files, button lists and library
 * calls. It keeps no page state: the store or device manager to work on is passed in where one is
 * needed.
 */
#include "pages/t417/t417_traits.h"

#include "app/binding/device_ops_common.h"
#include "app/keys/assignment_texts.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"

namespace pages {

// The function-local static is built on first use, so every caller shares one flag whatever the
// static initialization order.
std::atomic<int>& T417Traits::ResetPending() {
  static std::atomic<int> never{0};
  return never;
}

std::pair<int, int> T417Traits::Ids() {
  // One copy supplies both ids, so they belong to the same record.
  const DeviceIdsRecord ids = DeviceIds.Copy();
  return {ids.T417Vid, ids.T417Pid};
}

void T417Traits::LoadMacroStores() {
  DataFileManager* files = DataFileManager::GetInstance();
  files->LoadMacroFolder_T417(MacroDataNames::MacroFolder[ModelIndex(kModel)]);
  files->LoadMacroFile_T417(MacroDataNames::MacroListFile[ModelIndex(kModel)], false);
}

std::vector<ProfileKeyRecord_T402>* T417Traits::ProfileList(Store& s, int profile) {
  return device_ops::ProfileListAt(s, profile, &Store::ProfileKeys0, &Store::ProfileKeys1, &Store::ProfileKeys2);
}

std::array<std::vector<ProfileKeyRecord_T402>*, 3> T417Traits::ProfileLists(Store& s) {
  return {ProfileList(s, 0), ProfileList(s, 1), ProfileList(s, 2)};
}

std::u16string T417Traits::KeyText(const ProfileKeyRecord_T402& r) {
  return GetMacroKeyText_T417(r.Class, r.Flags, r.Code, r.Value);
}

int T417Traits::ReadDeviceData(DLLFunctionManager& d, int* newLayout) {
  // Cleared before the transfer, so the caller sees 0 even when the read fails; null is accepted.
  if (newLayout != nullptr) *newLayout = 0;
  return d.ReadDeviceData_T417();
}

void T417Traits::ReadLayoutParts(DLLFunctionManager& d, bool, int keyCount) {
  // Results are dropped here, so a failed read does not stop the ones after it.
  d.ReadProfileKeys_T417(2, keyCount);
  for (int i = 0; i <= 9; ++i) d.ReadFireMacro_T417(i);
}

}  // namespace pages
