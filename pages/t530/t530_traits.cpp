/*
 * Gives the T-model page its T530 side: the larger device calls, the store's two profile lists and
 * the mapping between factory profiles and write kinds. ReadLighting and WriteModelKind meet in
 * the store: a read leaves the random delay there, and a write takes it from there. The LED type
 * is kept outside the store behind its own mutex, since the UI thread sets it and job threads read
 * it; until it is set, the lighting calls pass an empty text.
 */
#include "pages/t530/t530_traits.h"

#include <mutex>

#include "app/binding/device_ops_common.h"
#include "app/keys/assignment_texts.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"

namespace pages {

namespace {

constexpr int kImageSize = 2048;
constexpr int kFireRecords = 7;

struct LedTypeValue {
  std::mutex mutex;
  std::u16string type;
};

LedTypeValue& LedTypeStore() {
  // Allocated once and not freed, so a thread still running at program exit does not meet a
  // destroyed mutex.
  static auto* value = new LedTypeValue();
  return *value;
}

}  // namespace

std::atomic<int>& T530Traits::ResetPending() {
  static std::atomic<int> pending{0};
  return pending;
}

std::pair<int, int> T530Traits::Ids() {
  const DeviceIdsRecord ids = DeviceIds.Copy();
  return {ids.T530Vid, ids.T530Pid};
}

void T530Traits::LoadMacroStores() {
  DataFileManager* files = DataFileManager::GetInstance();
  files->LoadMacroFolder_T530(MacroDataNames::MacroFolder[ModelIndex(kModel)]);
  files->LoadMacroFile_T530(MacroDataNames::MacroListFile[ModelIndex(kModel)], false);
}

void T530Traits::SetLedType(std::u16string_view type) {
  LedTypeValue& value = LedTypeStore();
  std::lock_guard<std::mutex> lock(value.mutex);
  value.type = type;
}

std::u16string T530Traits::LedType() {
  LedTypeValue& value = LedTypeStore();
  std::lock_guard<std::mutex> lock(value.mutex);
  return value.type;
}

std::vector<ProfileKeyRecord_T402>* T530Traits::ProfileList(Store& s, int profile) {
  return device_ops::ProfileListAt(s, profile, &Store::ProfileKeys0, &Store::ProfileKeys1);
}

std::array<std::vector<ProfileKeyRecord_T402>*, 3> T530Traits::ProfileLists(Store& s) {
  // RewriteFireKeyRecords skips the null entry that stands for the absent third profile.
  return {ProfileList(s, 0), ProfileList(s, 1), nullptr};
}

std::u16string T530Traits::KeyText(const ProfileKeyRecord_T402& r) {
  return GetMacroKeyText_T530(r.Class, r.Flags, r.Code, r.Value);
}

// `image` must have room for kImageSize bytes, the size passed to the library.
int T530Traits::SaveImage(DLLFunctionManager& d, unsigned char* image) {
  return d.Devcie_Get_Device_Data_T530(image, kImageSize);
}

void T530Traits::ReadLayoutParts(DLLFunctionManager& d, bool, int) {
  for (int i = 0; i < kFireRecords; ++i) d.ReadFireMacro_T530(i);
}

void T530Traits::ReadLighting(DLLFunctionManager& d) {
  d.ReadLedBreath_T530(LedType());
  d.ReadComboKeys_T530();
  int randomTime = 0;
  // The store changes only after the call succeeded; a failed read keeps the previous delay.
  if (d.Device_Get_Increased_Random_Time(&randomTime) == 0) Settings().Lock()->RandomTime = randomTime;
}

bool T530Traits::WriteModelKind(DLLFunctionManager& d, int kind, ILightStripPanel*) {
  switch (kind) {
    case kWriteSwitchModes:
      return d.WriteComboKeys_T530();
    case kWriteRandomTime: {
      const int value = Settings().Lock()->RandomTime;
      return d.Device_Set_Increased_Random_Time(value) == 0;
    }
    default:
      // Nothing was attempted, so a kind unknown here does not count as a failed write.
      return true;
  }
}

int T530Traits::FactoryProfileOfKind(int kind) {
  // The position in the list is the profile number: kind 14 gives 1.
  return FactoryProfileOfKindIn(kind, {kWriteFactory1, kWriteFactory2, kWriteFactory3});
}

int T530Traits::FactoryWriteKind(int n) {
  return FactoryWriteKindIn(n, {kWriteFactory1, kWriteFactory2, kWriteFactory3});
}

// Profile 0 is valid, hence >= 0: kind 9 gives 0 and restarts, kind 12 gives -1 and does not.
bool T530Traits::RestartsMouse(int kind) { return kind == 7 || kind == 11 || FactoryProfileOfKind(kind) >= 0; }

}  // namespace pages
