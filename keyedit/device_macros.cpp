#include "keyedit/device_macros.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/stores/language_text.h"

namespace keyedit {

DeviceMacroBook::DeviceMacroBook(DeviceModel model, KeySlot edited, const KeyRecord& oldRecord)
    : model_(model), edited_(edited), old_(oldRecord) {
  newLayout_ = ReadModelState(model).newLayout;
  list_ = DeviceMacros(model);
  if (old_.Class == 16 && !IsBuiltin(old_)) oldIndex_ = IndexOfAddress(RecordAddress(old_));
}

std::array<uint8_t, 16> DeviceMacroBook::NameHeader(const std::u16string& name) {
  std::array<uint8_t, 16> header{};
  const std::u16string stored = StoredName(name);
  std::memcpy(header.data(), stored.data(), stored.size() * sizeof(char16_t));
  return header;
}

std::u16string DeviceMacroBook::StoredName(const std::u16string& name) {
  std::u16string stored = name.substr(0, 8);
  // The mouse ends a name at its first zero unit.
  const size_t zero = stored.find(u'\0');
  if (zero != std::u16string::npos) stored.resize(zero);
  return stored;
}

bool DeviceMacroBook::IsBuiltin(const KeyRecord& r) const {
  const uint32_t builtin = BuiltinMacroValue(model_, newLayout_);
  return r.Class == 16 && r.Value == 0xFF && RecordAddress(r) == static_cast<int>((builtin >> 8) & 0xFFFF);
}

std::optional<size_t> DeviceMacroBook::IndexOfAddress(int address) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i] && list_[i]->address == address) return i;
  }
  return std::nullopt;
}

bool DeviceMacroBook::UsedByOtherKey(int address) const {
  const ModelState state = ReadModelState(model_);
  for (size_t t = 0; t < state.tables.size(); ++t) {
    for (const KeyRecord& r : state.tables[t]) {
      if (static_cast<int>(t) == edited_.table && r.KeyIndex == edited_.key) continue;
      if (r.Class == 16 && !IsBuiltin(r) && RecordAddress(r) == address) return true;
    }
  }
  return false;
}

KeyRecord DeviceMacroBook::RecordFor(size_t index) const {
  const int address = list_[index]->address;
  return KeyRecord{16, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, edited_.key};
}

DeviceMacroBook::Placement DeviceMacroBook::PlaceMacro(const MacroItem& macro, KeyRecord* record) {
  const int bufferSize = MacroDataBufferSize(model_);
  const size_t length = std::min(macro.data.size(), static_cast<size_t>(bufferSize));
  // An empty macro would break the mouse's macro list: the mouse does not take it.
  if (length == 0) return Placement::DoesNotFit;
  const std::vector<uint8_t> steps(macro.data.begin(), macro.data.begin() + static_cast<std::ptrdiff_t>(length));
  const std::u16string stored = StoredName(macro.name);

  std::optional<size_t> sameName;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i] && EqualsIgnoringCase(list_[i]->name, stored)) {
      sameName = i;
      break;
    }
  }
  if (sameName && list_[*sameName]->data == steps) {
    newIndex_ = sameName;
    if (record != nullptr) *record = RecordFor(*sameName);
    return Placement::Placed;
  }

  std::array<uint8_t, 16> header = NameHeader(macro.name);
  std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize), 0);
  std::copy(steps.begin(), steps.end(), buffer.begin());
  if (!DeviceSetMacro(model_, -1, header.data(), buffer.data(), static_cast<int>(length))) {
    return Placement::DoesNotFit;
  }
  // The mouse appends the macro after those it holds.
  const size_t appendedAt = list_.size();
  const bool read = DeviceReadMacros(model_);
  MacroList after = DeviceMacros(model_);
  if (!read || after.size() != appendedAt + 1 || !after.back() || !EqualsIgnoringCase(after.back()->name, stored)) {
    // The list read back does not show the macro where it went: it is on the mouse with nothing
    // pointing at it. It goes again, and the list is read once more for the keys' sake.
    DeviceSetMacro(model_, static_cast<int>(appendedAt), nullptr, nullptr, 0);
    DeviceReadMacros(model_);
    list_ = DeviceMacros(model_);
    return Placement::DeviceError;
  }
  list_ = std::move(after);
  newIndex_ = appendedAt;
  // The macro of the same name with other steps goes; its keys take the new one.
  if (sameName) DeleteAt(*sameName, newIndex_);
  // The mouse's list after the deletion no longer shows the new macro where it should be: its
  // address is unknown, so the key is not pointed anywhere.
  if (!newIndex_) return Placement::DeviceError;
  if (record != nullptr) *record = RecordFor(*newIndex_);
  return Placement::Placed;
}

KeyRecord DeviceMacroBook::ReleaseOldMacro(const KeyRecord& newRecord) {
  KeyRecord result = newRecord;
  if (oldIndex_ && oldIndex_ != newIndex_ && !UsedByOtherKey(list_[*oldIndex_]->address)) {
    DeleteAt(*oldIndex_, std::nullopt);
  }
  if (newIndex_) {
    const KeyRecord placed = RecordFor(*newIndex_);
    result.Flags = placed.Flags;
    result.Code = placed.Code;
    result.Value = 0;
  }
  return result;
}

bool DeviceMacroBook::DeleteAt(size_t index, std::optional<size_t> redirect) {
  if (index >= list_.size()) return false;
  const MacroList before = list_;
  if (!DeviceSetMacro(model_, static_cast<int>(index), nullptr, nullptr, 0)) return false;
  DeviceReadMacros(model_);
  MacroList after = DeviceMacros(model_);

  // Where macro j of the list before the deletion is now; nullopt when it is gone.
  auto moved = [&](size_t j) -> std::optional<size_t> {
    if (j == index) {
      if (!redirect || *redirect == index) return std::nullopt;
      j = *redirect;
    }
    const size_t k = j > index ? j - 1 : j;
    if (k >= after.size() || !EqualsIgnoringCase(after[k]->name, before[j]->name)) return std::nullopt;
    return k;
  };
  auto beforeIndexOf = [&](int address) -> std::optional<size_t> {
    for (size_t j = 0; j < before.size(); ++j) {
      if (before[j]->address == address) return j;
    }
    return std::nullopt;
  };

  // Every other macro key, key by key and profile by profile within a key.
  const ModelState state = ReadModelState(model_);
  size_t keys = 0;
  for (const auto& table : state.tables) keys = std::max(keys, table.size());
  for (size_t key = 0; key < keys; ++key) {
    for (size_t t = 0; t < state.tables.size(); ++t) {
      if (key >= state.tables[t].size()) continue;
      const KeyRecord& r = state.tables[t][key];
      if (static_cast<int>(t) == edited_.table && r.KeyIndex == edited_.key) continue;
      if (r.Class != 16 || IsBuiltin(r)) continue;
      const auto j = beforeIndexOf(RecordAddress(r));
      if (!j) continue;
      const auto k = moved(*j);
      if (!k) continue;
      const int address = after[*k]->address;
      if (address == RecordAddress(r) && r.Value == 0) continue;
      KeyRecord updated = r;
      updated.Flags = static_cast<uint8_t>(address >> 8);
      updated.Code = static_cast<uint8_t>(address);
      updated.Value = 0;
      if (StoreKeyRecord(model_, static_cast<int>(t), r.KeyIndex, updated)) {
        DeviceWriteKey(model_, static_cast<int>(t), r.KeyIndex);
      }
    }
  }

  if (oldIndex_) oldIndex_ = moved(*oldIndex_);
  if (newIndex_) newIndex_ = moved(*newIndex_);
  list_ = std::move(after);
  return true;
}

}  // namespace keyedit
