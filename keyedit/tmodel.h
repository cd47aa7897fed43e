#pragma once
// What the button editors need to know of one T-model mouse (T402, T417, T530): its limits, its
// key tables and settings in the shared stores, and its device operations. The editors are written
// once for the family and ask this layer for everything that differs between the models.
//
// Store access copies values out under the model's store lock and writes single records back under
// it; no function here holds a store lock while it calls into a device library.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/stores/device_model.h"
#include "app/stores/device_settings.h"
#include "app/stores/macro_item.h"

namespace keyedit {

using KeyRecord = ProfileKeyRecord_T402;

// The values of a model's settings that the editors read, copied in one go.
struct ModelState {
  int keyMode = 0;
  bool newLayout = true;  // T402: the mouse's memory layout; T417 and T530 count as new
  int sevenFireSlots = 0;
  int fireTabVisible = 0;
  int firePanelCheck = 0;
  int specialFunctionValue = 0;
  std::array<FireKeyEntry, 3> fireKeys{};
  std::array<uint8_t, 3> fireContinue{};
  // The key tables of every profile the mouse has, profile 0 first.
  std::vector<std::vector<KeyRecord>> tables;
};

// Copies the model's state (T402, T417 or T530).
ModelState ReadModelState(DeviceModel model);

// The number of key tables the mouse has: T402 2 (new layout) or 3 (old), T417 3, T530 2.
int ProfileTableCount(DeviceModel model, bool newLayout);
// The key table that a profile number (the page's KeyMode) selects: T530 keeps profile 0 in table 0
// and every other profile in table 1; the others use the number itself.
int TableOfProfile(DeviceModel model, int profile);

// The record at (table, key) of the store; nullopt when that table has no such key.
std::optional<KeyRecord> LoadKeyRecord(DeviceModel model, int table, int key);
// Replaces the four bytes of the record at (table, key); false when there is none.
bool StoreKeyRecord(DeviceModel model, int table, int key, const KeyRecord& bytes);

// One rapid-fire record, in a form shared by the models (the script keeps the model's length).
struct FireRecordView {
  int8_t xAdjust = 0;
  int8_t yAdjust = 0;
  int r = 0;
  int g = 0;
  int b = 0;
  std::vector<uint8_t> script;
};
std::optional<FireRecordView> LoadFireRecord(DeviceModel model, int index);
// Replaces record `index` (the script is copied up to the record's own length); false when the
// store has no such record.
bool StoreFireRecord(DeviceModel model, int index, const FireRecordView& record);
void SetFirePanelCheck(DeviceModel model, int value);
// Script length of the model's rapid-fire records: T417 32 bytes, the others 24.
int FireScriptLength(DeviceModel model);
// Whether slots 5 and 6 chain two and three records (T417 always, T402 on the old layout).
bool GroupedFireSlots(DeviceModel model, bool newLayout);

// The built-in macro assignment of the model as a 32-bit list value ({class, flags, code, value}).
uint32_t BuiltinMacroValue(DeviceModel model, bool newLayout);
// Code byte of a class-11 record for a rapid-fire slot.
int FireMacroCode(DeviceModel model, bool newLayout, int sevenFireSlots, int slot);
// Size of the buffer a macro's steps are sent in: T530 488 bytes, the others 224.
int MacroDataBufferSize(DeviceModel model);

// The mouse's device macros as last read (a copy of the list; the items are shared).
MacroList DeviceMacros(DeviceModel model);
// The macros of the file-style store and of the folder-style store, and which page style is used.
MacroList FileMacros(DeviceModel model);
MacroFolderStore FolderMacros(DeviceModel model);
bool FolderStyleMacros(DeviceModel model);

// The button assignment text of a record.
std::u16string KeyText(DeviceModel model, const KeyRecord& record);

// Device operations (through DLLFunctionManager).
bool DeviceSetMacro(DeviceModel model, int index, const uint8_t* header, const uint8_t* data, int length);
bool DeviceReadMacros(DeviceModel model);
bool DeviceWriteKey(DeviceModel model, int table, int key);
bool DeviceWriteFireRecord(DeviceModel model, int index);
bool DeviceWriteLedModeData(const std::array<uint8_t, 8>& data);

// A 32-bit list value as a record: class bits 24-31, flags 16-23, code 8-15, value 0-7.
KeyRecord RecordFromValue32(uint32_t value, int keyIndex);
// A 16-bit list value as a record of class `cls`: flags bits 8-15, code bits 0-7, value 0.
KeyRecord RecordFromValue16(uint8_t cls, uint32_t value, int keyIndex);
// The device address a class-16 record holds.
inline int RecordAddress(const KeyRecord& r) { return (r.Flags << 8) | r.Code; }

// A list item's user data read as a number: leading decimal digits, optionally signed; 0 when
// there are none. Values beyond 32 bits keep their low 32 bits.
int64_t ParseLeadingNumber(std::u16string_view text);

}  // namespace keyedit
