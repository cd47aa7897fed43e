// Keyboard K27 device operations: the 216-byte profile tables, the lighting blocks and the macros.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/keys/key_codes.h"
#include "app/keys/key_data.h"
#include "app/macros/macro_file.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"

namespace {

constexpr std::size_t kTableSize = 216;
constexpr std::size_t kMaxKeys = 152;   // key codes at bytes 0..151
constexpr std::size_t kMaxCombos = 16;  // combination entries at 152..183
constexpr std::size_t kComboOffset = 152;
constexpr std::size_t kFnOffset = 184;  // FN-layer codes at 184..195
constexpr std::size_t kMacroNameField = 32;
constexpr std::size_t kMacroDataField = 144;
constexpr int kMacroSlots = 6;

Guarded<KeyMap>& KeyMapOf(int profile) { return profile == 0 ? KeyMapProfile0 : KeyMapProfile1; }
Guarded<KeyMap>& FnKeyMapOf(int profile) { return profile == 0 ? FnKeyMapProfile0 : FnKeyMapProfile1; }

// Reads the keyboard's device macro of `code` (192..197) and keeps it in its slot of
// KeyboardDeviceMacros (slot = code - 192): the slot's item when it has this name, else a new item.
// nullptr when the code is no macro code or the read failed.
MacroItemPtr ReadKeyboardDeviceMacro(DLLFunctionManager& manager, int code) {
  if (code < 192 || code >= 192 + kMacroSlots) return nullptr;
  uint8_t name[kMacroNameField] = {};
  uint8_t data[kMacroDataField] = {};
  if (manager.Device_GetMarcoData(code - 192, name, data) != 0) return nullptr;
  // The name comes in the order the library returns it (host order), up to its first zero unit.
  std::u16string text;
  for (std::size_t i = 0; i + 1 < kMacroNameField; i += 2) {
    char16_t unit;
    std::memcpy(&unit, name + i, sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  if (text.empty()) return nullptr;
  auto slots = KeyboardDeviceMacros.Lock();
  const std::size_t slot = static_cast<std::size_t>(code - 192);
  if (slots->size() <= slot) slots->resize(slot + 1);
  MacroItemPtr& entry = (*slots)[slot];
  if (!entry || entry->name != text) {
    entry = MakeMacroItem(text, std::vector<uint8_t>(data, data + kMacroDataField));
  }
  return entry;
}

// The classification of one table code for a key record (type stays when `type` is negative).
struct Decoded {
  std::u16string text;
  int type = -1;
  MacroItemPtr macro;
  bool changed = false;
};

Decoded Classify(DLLFunctionManager& manager, int code, std::span<const uint8_t> table) {
  Decoded d;
  if (std::u16string name = GetKeyName(code); !name.empty()) {
    d.text = std::move(name);
    d.changed = true;
  } else if (std::u16string combo = GetComboKeyText(code, table); !combo.empty()) {
    d.text = std::move(combo);
    d.type = kKeyTypeCombination;
    d.changed = true;
  } else if (MacroItemPtr macro = ReadKeyboardDeviceMacro(manager, code)) {
    d.text = macro->name;
    d.type = kKeyTypeMacro;
    d.macro = std::move(macro);
    d.changed = true;
  } else if (std::u16string media = GetMediaKeyName(code); !media.empty()) {
    d.text = std::move(media);
    d.type = kKeyTypeSpecial;
    d.changed = true;
  }
  return d;
}

void Apply(KeyData& key, int code, const Decoded& d) {
  if (d.changed) key.text = d.text;
  if (d.type >= 0) key.type = d.type;
  if (d.macro) key.macro = d.macro;
  key.currentCode = code;
}

}  // namespace

std::u16string KeyboardKeyName(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "KB_%02X", static_cast<unsigned>(index) & 0xFFu);
  return std::u16string(text, text + std::strlen(text));
}

std::u16string GetKeyboardMacroName(int code, KeyData& keyData) {
  MacroItemPtr macro = ReadKeyboardDeviceMacro(*DLLFunctionManager::GetInstance(), code);
  if (!macro) return {};
  auto lock = KeyboardDeviceMacros.Lock();
  keyData.macro = macro;
  return macro->name;
}

bool DLLFunctionManager::ReadProfileData_K27(int profile, std::array<uint8_t, 216>* tableOut) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  std::array<uint8_t, kTableSize> table{};
  if (Device_GetProFileData(profile, table.data()) != 0) return false;
  DecodeProfileData_K27(profile, table);
  if (tableOut != nullptr) *tableOut = table;
  return true;
}

void DLLFunctionManager::DecodeProfileData_K27(int profile, std::span<const uint8_t> table) {
  if (table.size() < kTableSize) return;
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  // Take the records first; the macro names need device reads, which run without a store lock.
  std::vector<std::pair<std::size_t, KeyDataPtr>> keys;
  std::vector<std::pair<std::size_t, KeyDataPtr>> fnKeys;
  {
    auto map = KeyMapOf(profile).Lock();
    const std::size_t n = std::min(map->size(), kMaxKeys);
    for (std::size_t i = 0; i < n; ++i) {
      auto it = map->find(KeyboardKeyName(static_cast<int>(i)));
      if (it != map->end() && it->second) keys.emplace_back(i, it->second);
    }
    auto fn = FnKeyMapOf(profile).Lock();
    const std::size_t m = std::min(fn->size(), FnKeyNames.size());
    for (std::size_t j = 0; j < m; ++j) {
      auto it = fn->find(std::u16string(FnKeyNames[j]));
      // An FN key that comes back with its default code keeps its record unchanged.
      if (it != fn->end() && it->second && table[kFnOffset + j] != it->second->defaultCode) {
        fnKeys.emplace_back(j, it->second);
      }
    }
  }
  for (const auto& [i, key] : keys) {
    const int code = table[i];
    Decoded d = Classify(*this, code, table);
    auto lock = KeyMapOf(profile).Lock();
    Apply(*key, code, d);
  }
  for (const auto& [j, key] : fnKeys) {
    const int code = table[kFnOffset + j];
    Decoded d = Classify(*this, code, table);
    auto lock = FnKeyMapOf(profile).Lock();
    Apply(*key, code, d);
  }
}

std::array<uint8_t, 216> DLLFunctionManager::EncodeProfileData_K27(int profile) {
  std::array<uint8_t, kTableSize> table{};
  {
    auto combos = KeyComboList.Lock();
    const std::size_t n = std::min(combos->size(), kMaxCombos);
    for (std::size_t k = 0; k < n; ++k) {
      table[kComboOffset + 2 * k] = static_cast<uint8_t>(((*combos)[k] >> 8) & 0xFF);
      table[kComboOffset + 2 * k + 1] = static_cast<uint8_t>((*combos)[k] & 0xFF);
    }
  }
  {
    auto map = KeyMapOf(profile).Lock();
    const std::size_t n = std::min(map->size(), kMaxKeys);
    for (std::size_t i = 0; i < n; ++i) {
      auto it = map->find(KeyboardKeyName(static_cast<int>(i)));
      if (it != map->end() && it->second) table[i] = static_cast<uint8_t>(it->second->currentCode);
    }
  }
  {
    auto fn = FnKeyMapOf(profile).Lock();
    const std::size_t m = std::min(fn->size(), FnKeyNames.size());
    for (std::size_t j = 0; j < m; ++j) {
      auto it = fn->find(std::u16string(FnKeyNames[j]));
      if (it != fn->end() && it->second) table[kFnOffset + j] = static_cast<uint8_t>(it->second->currentCode);
    }
  }
  return table;
}

// The writes send their part whatever the keyboard held before: nothing tells the program when the
// keyboard's settings change (it has no change callback, and an image import whose read-back failed
// leaves them unknown), so no copy of them is trusted to leave a part out.
bool DLLFunctionManager::WriteProfileData_K27(int profile) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  const std::array<uint8_t, kTableSize> table = EncodeProfileData_K27(profile);
  return Device_WriteProFileData(profile, table.data()) == 0;
}

bool DLLFunctionManager::ReadLedData_K27(int profile) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  std::array<uint8_t, 4> block{};
  if (Device_GetLedData(profile, &block[0], &block[1], &block[2], &block[3]) != 0) return false;
  auto settings = DeviceSettings_K27.Lock();
  (profile == 0 ? settings->LedBlock0 : settings->LedBlock1) = block;
  return true;
}

bool DLLFunctionManager::WriteLedData_K27(int profile) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  std::array<uint8_t, 4> block;
  {
    auto settings = DeviceSettings_K27.Lock();
    block = profile == 0 ? settings->LedBlock0 : settings->LedBlock1;
  }
  return Device_WriteLedData(profile, block[0], block[1], block[2], block[3]) == 0;
}

bool DLLFunctionManager::WriteMacros_K27() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::K27));
  const MacroList macros = KeyboardDeviceMacros.Copy();
  const std::size_t n = std::min<std::size_t>(macros.size(), kMacroSlots);
  for (std::size_t i = 0; i < n; ++i) {
    // An empty slot (after a read that found only later slots) keeps what the keyboard holds.
    if (!macros[i]) continue;
    std::vector<uint8_t> name;
    std::vector<uint8_t> data(kMacroDataField, 0);
    {
      auto lock = KeyboardDeviceMacros.Lock();
      name = EncodeMacroName(macros[i]->name, kMacroNameField);
      std::copy_n(macros[i]->data.begin(), std::min(macros[i]->data.size(), kMacroDataField), data.begin());
    }
    if (Device_WriteMarcoData(static_cast<int>(i), name.data(), data.data()) != 0) return false;
  }
  return true;
}
