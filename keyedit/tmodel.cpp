/*
 * Gives the button editors one set of functions for three mouse models whose settings types and
 * library calls differ. Settings access runs through WithSettings, which picks the model's store
 * and holds its lock while a callback works on it; the callback is compiled once per settings
 * type, and compile-time tests drop the fields a type lacks. Records travel as copies, so a caller
 * loads one, edits it and stores it back by index. Storing does not reach the mouse: the device
 * functions are separate calls that name a table and key or a record index, not the bytes.
 */
#include "keyedit/tmodel.h"

#include <algorithm>
#include <type_traits>

#include "app/binding/dll_function_manager.h"
#include "app/keys/assignment_texts.h"
#include "app/stores/shared_stores.h"

namespace keyedit {
namespace {

// Runs `f` on the model's settings under the model's store lock.
template <class F>
decltype(auto) WithSettings(DeviceModel model, F&& f) {
  // The lock lives in the branch's scope, so it is released once `f` has returned. Callbacks must
  // therefore return values, not references or pointers into the settings. A model other than T417
  // and T530 gets the T402 store.
  switch (model) {
    case DeviceModel::T417: {
      auto s = DeviceSettings_T417.Lock();
      return f(*s);
    }
    case DeviceModel::T530: {
      auto s = DeviceSettings_T530.Lock();
      return f(*s);
    }
    default: {
      auto s = DeviceSettings_T402.Lock();
      return f(*s);
    }
  }
}

// These three tests ask whether a settings type has a field, so that `if constexpr` can leave out
// code that would not compile for a model without it.
template <class S>
constexpr bool kHasThirdTable = requires(S s) {
  s.ProfileKeys2;
};
template <class S>
constexpr bool kHasLayout = requires(S s) {
  s.NewLayout;
};
template <class S>
constexpr bool kHasSevenSlots = requires(S s) {
  s.SevenFireSlots;
};

// The pointer leads into the store itself and is good only while the model's lock is held. It is
// null for a table number the settings type does not have, which callers must check.
template <class S>
std::vector<KeyRecord>* TableOf(S& s, int table) {
  if (table == 0) return &s.ProfileKeys0;
  if (table == 1) return &s.ProfileKeys1;
  if constexpr (kHasThirdTable<S>) {
    if (table == 2) return &s.ProfileKeys2;
  }
  return nullptr;
}

Guarded<MacroList>& DeviceMacroStore(DeviceModel model) {
  switch (model) {
    case DeviceModel::T417:
      return DeviceMacroList_T417;
    case DeviceModel::T530:
      return DeviceMacroList_T530;
    default:
      return DeviceMacroList_T402;
  }
}

DLLFunctionManager& Dll() { return *DLLFunctionManager::GetInstance(); }

}  // namespace

// Everything is copied under one lock, so the fields and tables belong to the same moment.
ModelState ReadModelState(DeviceModel model) {
  return WithSettings(model, [model](auto& s) {
    using S = std::remove_reference_t<decltype(s)>;
    ModelState state;
    state.keyMode = s.KeyMode;
    // A settings type without these fields keeps the defaults of ModelState: new layout true,
    // seven slots 0.
    if constexpr (kHasLayout<S>) state.newLayout = s.NewLayout != 0;
    if constexpr (kHasSevenSlots<S>) state.sevenFireSlots = s.SevenFireSlots;
    state.fireTabVisible = s.FireTabVisible;
    state.firePanelCheck = s.FirePanelCheck;
    state.specialFunctionValue = s.SpecialFunctionValue;
    state.fireKeys = s.FireKeys;
    state.fireContinue = s.FireContinue;
    // The count depends on the layout, so newLayout must be set before this. A T402 with NewLayout
    // 0 gets 3 tables, otherwise 2.
    const int count = ProfileTableCount(model, state.newLayout);
    for (int t = 0; t < count; ++t) {
      const auto* table = TableOf(s, t);
      // A missing table is added as an empty one, so that the position in `tables` stays equal to
      // the table number.
      state.tables.push_back(table != nullptr ? *table : std::vector<KeyRecord>{});
    }
    return state;
  });
}

int ProfileTableCount(DeviceModel model, bool newLayout) {
  switch (model) {
    case DeviceModel::T417:
      return 3;
    case DeviceModel::T530:
      return 2;
    default:
      return newLayout ? 2 : 3;
  }
}

// The number is not checked here; LoadKeyRecord and StoreKeyRecord turn down a table that does not
// exist.
int TableOfProfile(DeviceModel model, int profile) {
  if (model == DeviceModel::T530) return profile == 0 ? 0 : 1;
  return profile;
}

std::optional<KeyRecord> LoadKeyRecord(DeviceModel model, int table, int key) {
  return WithSettings(model, [&](auto& s) -> std::optional<KeyRecord> {
    const auto* list = TableOf(s, table);
    if (list == nullptr || key < 0 || static_cast<size_t>(key) >= list->size()) return std::nullopt;
    return (*list)[static_cast<size_t>(key)];
  });
}

bool StoreKeyRecord(DeviceModel model, int table, int key, const KeyRecord& bytes) {
  return WithSettings(model, [&](auto& s) {
    auto* list = TableOf(s, table);
    if (list == nullptr || key < 0 || static_cast<size_t>(key) >= list->size()) return false;
    // The four bytes are set one by one so that the record's remaining field, the key index, keeps
    // the store's value.
    KeyRecord& r = (*list)[static_cast<size_t>(key)];
    r.Class = bytes.Class;
    r.Flags = bytes.Flags;
    r.Code = bytes.Code;
    r.Value = bytes.Value;
    return true;
  });
}

std::optional<FireRecordView> LoadFireRecord(DeviceModel model, int index) {
  return WithSettings(model, [&](auto& s) -> std::optional<FireRecordView> {
    if (index < 0 || static_cast<size_t>(index) >= s.FireRecords.size()) return std::nullopt;
    const auto& r = s.FireRecords[static_cast<size_t>(index)];
    return FireRecordView{r.XAdjust, r.YAdjust, r.R, r.G, r.B, std::vector<uint8_t>(r.Script.begin(), r.Script.end())};
  });
}

bool StoreFireRecord(DeviceModel model, int index, const FireRecordView& view) {
  return WithSettings(model, [&](auto& s) {
    if (index < 0 || static_cast<size_t>(index) >= s.FireRecords.size()) return false;
    auto& r = s.FireRecords[static_cast<size_t>(index)];
    r.XAdjust = view.xAdjust;
    r.YAdjust = view.yAdjust;
    r.R = view.r;
    r.G = view.g;
    r.B = view.b;
    // The stored script has a fixed length: a longer script is cut, and a shorter one leaves the
    // remaining stored bytes as they were. Ten bytes put into a 24-byte script leave the last 14
    // unchanged.
    const size_t n = std::min(view.script.size(), r.Script.size());
    std::copy_n(view.script.begin(), n, r.Script.begin());
    return true;
  });
}

void SetFirePanelCheck(DeviceModel model, int value) {
  WithSettings(model, [&](auto& s) { s.FirePanelCheck = static_cast<uint8_t>(value); });
}

int FireScriptLength(DeviceModel model) { return model == DeviceModel::T417 ? 32 : 24; }

bool GroupedFireSlots(DeviceModel model, bool newLayout) {
  return model == DeviceModel::T417 || (model == DeviceModel::T402 && !newLayout);
}

// Read with RecordFromValue32, 0x1006A0FF is class 0x10 (16), flags 0x06, code 0xA0 and value
// 0xFF, and RecordAddress then gives 0x06A0.
uint32_t BuiltinMacroValue(DeviceModel model, bool newLayout) {
  switch (model) {
    case DeviceModel::T417:
      return 0x1006A0FFu;
    case DeviceModel::T530:
      return 0x100130FFu;
    default:
      return newLayout ? 0x100122FFu : 0x100710FFu;
  }
}

// Slots 5 and 6 give 2 and 3 only where slots are grouped and sevenFireSlots is 0; otherwise they
// give 1 like the rest.
int FireMacroCode(DeviceModel model, bool newLayout, int sevenFireSlots, int slot) {
  if (!GroupedFireSlots(model, newLayout) || sevenFireSlots != 0) return 1;
  if (slot == 5) return 2;
  if (slot == 6) return 3;
  return 1;
}

int MacroDataBufferSize(DeviceModel model) { return model == DeviceModel::T530 ? 488 : 224; }

MacroList DeviceMacros(DeviceModel model) { return DeviceMacroStore(model).Copy(); }
MacroList FileMacros(DeviceModel model) { return MacroFileListOf(model).Copy(); }
MacroFolderStore FolderMacros(DeviceModel model) { return MacroFolderStoreOf(model).Copy(); }
// Only the flag value 1 counts as folder style here, while FolderStyleMacrosOf for the R8X family
// accepts any value but 0.
bool FolderStyleMacros(DeviceModel model) { return MacroFolderPageFlagOf(model).load() == 1; }

std::u16string KeyText(DeviceModel model, const KeyRecord& r) {
  switch (model) {
    case DeviceModel::T417:
      return GetMacroKeyText_T417(r.Class, r.Flags, r.Code, r.Value);
    case DeviceModel::T530:
      return GetMacroKeyText_T530(r.Class, r.Flags, r.Code, r.Value);
    default:
      return GetMacroKeyText_T402(r.Class, r.Flags, r.Code, r.Value);
  }
}

bool DeviceSetMacro(DeviceModel model, int index, const uint8_t* header, const uint8_t* data, int length) {
  switch (model) {
    case DeviceModel::T417:
      return Dll().SetMacroData_T417(index, header, data, length);
    case DeviceModel::T530:
      return Dll().SetMacroData_T530(index, header, data, length);
    default:
      return Dll().SetMacroData_T402(index, header, data, length);
  }
}

bool DeviceReadMacros(DeviceModel model) {
  switch (model) {
    case DeviceModel::T417:
      return Dll().ReadMacros_T417();
    case DeviceModel::T530:
      return Dll().ReadMacros_T530();
    default:
      return Dll().ReadMacros_T402();
  }
}

bool DeviceWriteKey(DeviceModel model, int table, int key) {
  switch (model) {
    case DeviceModel::T417:
      return Dll().WriteProfileKey_T417(table, key);
    case DeviceModel::T530:
      return Dll().WriteProfileKey_T530(table, key);
    default:
      return Dll().WriteProfileKey_T402(table, key);
  }
}

bool DeviceWriteFireRecord(DeviceModel model, int index) {
  switch (model) {
    case DeviceModel::T417:
      return Dll().WriteFireMacro_T417(index);
    case DeviceModel::T530:
      return Dll().WriteFireMacro_T530(index);
    default:
      return Dll().WriteFireMacro_T402(index);
  }
}

bool DeviceWriteLedModeData(const std::array<uint8_t, 8>& data) {
  DLLFunctionManager& m = Dll();
  std::lock_guard<std::recursive_mutex> lock(m.LibraryMutex(DeviceModel::T402));
  // The library gets a pointer to a local copy, so the caller's array stays as it was. A return of
  // 0 means success.
  std::array<uint8_t, 8> copy = data;
  return m.Devcie_Set_Led_Mode_Data_T402(copy.data()) == 0;
}

KeyRecord RecordFromValue32(uint32_t v, int keyIndex) {
  return KeyRecord{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v), keyIndex};
}

// With `v` 0x1234 the flags become 0x12 and the code 0x34; bits above 15 are dropped.
KeyRecord RecordFromValue16(uint8_t cls, uint32_t v, int keyIndex) {
  return KeyRecord{cls, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 0, keyIndex};
}

// Reading stops at the first character that is not a digit: " -12abc" gives -12, and "abc" or a
// lone sign gives 0.
int64_t ParseLeadingNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - u'0');  // wraps; only the low 32 bits are used
  }
  const int64_t v = static_cast<int64_t>(value);
  // The negation is done on the unsigned value, where wrapping is defined; negating the signed one
  // could overflow.
  return negative ? static_cast<int64_t>(0 - value) : v;
}

}  // namespace keyedit
