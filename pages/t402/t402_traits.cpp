#include "pages/t402/t402_traits.h"

#include "app/binding/device_ops_common.h"
#include "app/files/image_files.h"
#include "app/keys/assignment_texts.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"
#include "devicelib/memory_map.h"
#include "pages/common/subpages.h"

namespace pages {

std::pair<int, int> T402Traits::Ids() {
  const DeviceIdsRecord ids = DeviceIds.Copy();
  return {ids.T402Vid, ids.T402Pid};
}

void T402Traits::LoadMacroStores() {
  DataFileManager* files = DataFileManager::GetInstance();
  files->LoadMacroFile_T402(MacroDataNames::MacroListFile[ModelIndex(kModel)], false);
  files->LoadMacroFolder_T402(MacroDataNames::MacroFolder[ModelIndex(kModel)]);
}

std::vector<ProfileKeyRecord_T402>* T402Traits::ProfileList(Store& s, int profile) {
  if (profile >= ProfileCount(s)) return nullptr;
  return device_ops::ProfileListAt(s, profile, &Store::ProfileKeys0, &Store::ProfileKeys1, &Store::ProfileKeys2);
}

std::array<std::vector<ProfileKeyRecord_T402>*, 3> T402Traits::ProfileLists(Store& s) {
  return {ProfileList(s, 0), ProfileList(s, 1), ProfileList(s, 2)};
}

std::u16string T402Traits::KeyText(const ProfileKeyRecord_T402& r) {
  return GetMacroKeyText_T402(r.Class, r.Flags, r.Code, r.Value);
}

std::optional<std::filesystem::path> T402Traits::FactoryProfileFile(int n, bool newLayout) {
  return T402FactoryProfilePath(n, newLayout);
}

bool T402Traits::ImageFitsMouse(const unsigned char* image, bool newLayout) {
  // What the mouse checks when it reads its memory: block A, block B and the key tables of its
  // layout, each with its checksum.
  if (t402::ValidateImage(image, newLayout)) return false;
  // The two layouts keep the LED breath mode apart: the mode itself on the new layout, 0x81 plus
  // the mode on the old. An image of the other layout whose checksums happen to match is no image
  // of this mouse either.
  const bool oldByte = image[t402::kBreathModeAddress] >= 0x81;
  return oldByte != newLayout;
}

void T402Traits::ClearBeforeRead(Store& s) {
  s.FireRecords.clear();
  s.UartLedColors.clear();
}

void T402Traits::StoreLayout(Store& s, int newLayout) {
  s.NewLayout = newLayout != 0 ? 1 : 0;
  // A mouse of the new layout has no third profile: nothing of an earlier mouse stays there.
  if (s.NewLayout != 0) s.ProfileKeys2.clear();
}

void T402Traits::ReadLayoutParts(DLLFunctionManager& d, bool newLayout, int keyCount) {
  if (newLayout) {
    for (int i = 0; i <= 6; ++i) d.ReadFireMacro_T402(i);
    std::array<unsigned char, 3> voice{};
    if (d.Device_Get_Uart_Led_Voice_Control_T402(&voice[0], &voice[1], &voice[2]) == 0) {
      Settings().Lock()->VoiceControl = voice;
    }
  } else {
    d.ReadProfileKeys_T402(2, keyCount);
    for (int i = 0; i <= 9; ++i) d.ReadFireMacro_T402(i);
  }
}

void T402Traits::ReadLighting(DLLFunctionManager& d) {
  d.ReadLedSettings_T402();
  std::array<unsigned char, 8> modes{};
  if (d.Devcie_Get_Led_Mode_Data_T402(modes.data()) == 0) Settings().Lock()->LedModeData = modes;
}

bool T402Traits::WriteModelKind(DLLFunctionManager& d, int kind, ILightStripPanel* strip) {
  switch (kind) {
    case kWriteStripColor: {
      // The panel is absent when its part of the program is not there: nothing to write then.
      if (strip == nullptr) return false;
      // Every entry edited since the last write, not only the one shown now: the user may have
      // moved on to another LED mode before this job ran.
      std::vector<int> entries = strip->TakeEditedEffects();
      if (entries.empty()) entries.push_back(strip->CurrentEffect());
      bool ok = true;
      for (int entry : entries) ok = d.WriteUartLedColor_T402(entry) && ok;
      return ok;
    }
    case kWriteVoiceControl: {
      const auto voice = Settings().Lock()->VoiceControl;
      return d.Device_Set_Uart_Led_Voice_Control_T402(voice[0], voice[1], voice[2]) == 0;
    }
    case kWriteLedPower: {
      const int on = Settings().Lock()->LedOn != 0 ? 1 : 0;
      return d.Devcie_Set_LED_Power_T402(on) == 0;
    }
    default:
      return true;
  }
}

int T402Traits::FactoryProfileOfKind(int kind) {
  return FactoryProfileOfKindIn(kind, {kWriteFactory1, kWriteFactory2, kWriteFactory3});
}

int T402Traits::FactoryWriteKind(int n) {
  return FactoryWriteKindIn(n, {kWriteFactory1, kWriteFactory2, kWriteFactory3});
}

bool T402Traits::RestartsMouse(int kind) { return kind == 7 || kind == 11 || FactoryProfileOfKind(kind) >= 0; }

}  // namespace pages
