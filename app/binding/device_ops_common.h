#pragma once
// Pieces the device operations of several model families share. A family's traits struct names its
// model (kModel) and its settings store (Settings()).

#include <mutex>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_settings.h"

namespace device_ops {

// One int setting: read through a getter export into one field of the model's settings, under the
// model's library lock. The field keeps its value when the device does not answer.
template <class Traits, class Getter, class Field>
bool ReadIntSetting(DLLFunctionManager& m, Getter& get, Field field) {
  std::lock_guard<std::recursive_mutex> library(m.LibraryMutex(Traits::kModel));
  int value = 0;
  if (get(&value) != 0) return false;
  (*Traits::Settings().Lock()).*field = value;
  return true;
}

// The same setting written from the settings through its setter export.
template <class Traits, class Setter, class Field>
bool WriteIntSetting(DLLFunctionManager& m, Setter& set, Field field) {
  std::lock_guard<std::recursive_mutex> library(m.LibraryMutex(Traits::kModel));
  return set(Traits::Settings().Copy().*field) == 0;
}

// The key list of a 0-based profile among the lists given in profile order, or null past them.
template <class Settings, class... Lists>
std::vector<ProfileKeyRecord_T402>* ProfileListAt(Settings& s, int profile, Lists... lists) {
  std::vector<ProfileKeyRecord_T402>* all[] = {&(s.*lists)...};
  if (profile < 0 || profile >= static_cast<int>(sizeof...(lists))) return nullptr;
  return all[profile];
}

}  // namespace device_ops
