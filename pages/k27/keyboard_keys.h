#pragma once
// The keyboard's keys as the page and the key dialog share them: which key a dialog edits, the key
// maps it lives in, and the two slot lists the keys refer to by code, the combination entries
// (KeyComboTextList / KeyComboList, codes 224 + slot) and the device macros (KeyboardDeviceMacros,
// codes 192 + slot).
//
// Every function that takes or returns store data expects the caller to hold the keyboard's store
// lock (StoreMutex(DeviceModel::K27)); all keyboard stores share that one mutex, so one lock keeps
// the key records and both lists consistent with each other.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/keys/key_data.h"
#include "app/stores/guarded.h"
#include "app/stores/macro_item.h"

namespace pages::k27 {

inline constexpr int kMaxCombinations = 16;
inline constexpr int kFirstCombinationCode = 224;
inline constexpr int kMaxDeviceMacros = 6;
inline constexpr int kFirstMacroCode = 192;
inline constexpr int kProfileTableSize = 216;

using ProfileTable = std::array<uint8_t, kProfileTableSize>;

// One key of the keyboard: the profile (0 or 1), the layer (main keys "KB_%02X" or the FN layer
// "FN_1".."FN_12") and the key's name in that layer's map. A dialog keeps this, not a pointer into
// a map, and looks the record up again whenever it reads or changes it.
struct KeyboardKeyRef {
  int profile = 0;
  bool fnLayer = false;
  std::u16string name;
  friend bool operator==(const KeyboardKeyRef&, const KeyboardKeyRef&) = default;
};

// The map of a profile's main keys or FN keys (profile 0 or any other value for profile 1).
Guarded<KeyMap>& KeyMapFor(int profile, bool fnLayer);

// The record of `key`, or null when its map has none (lock held).
KeyDataPtr FindKey(const KeyboardKeyRef& key);

// Whether a record holds a combination or a device macro: its type and its code agree (a key the
// keyboard reports with a plain code keeps the type it had, and is neither).
bool IsCombinationKey(const KeyData& key);
bool IsMacroKey(const KeyData& key);

// The record's default assignment back (type 0, default code and text, no macro).
void RestoreDefault(KeyData& key);

// One combination entry: its text and its two-byte code (upper byte 0x80 | modifier bits or a
// first key code, lower byte a key code).
struct CombinationEntry {
  std::u16string text;
  int code = 0;
  friend bool operator==(const CombinationEntry&, const CombinationEntry&) = default;
};
using CombinationEntries = std::vector<CombinationEntry>;

// The combination lists as entries (lock held).
CombinationEntries CurrentCombinations();
void SetCombinations(const CombinationEntries& entries);

// The slot of the entry with this text, appending it when it is new and a slot is free; nullopt
// when all sixteen are taken (lock held).
std::optional<int> AddCombination(const std::u16string& text, int code);

// The slot of this macro (the same object) in KeyboardDeviceMacros, appending it when the list has
// room; nullopt when six macros are there already (lock held).
std::optional<int> AddDeviceMacro(const MacroItemPtr& macro);

// How many different combination texts the keys would use if `edited` held `text` (lock held).
int CombinationTextsInUse(const KeyData* edited, const std::u16string& text);

// Gives every combination key its slot again, in map order (profile 0, profile 1, FN 0, FN 1): a
// key's code is the one its old slot held in `previous`, or, for a key whose text the lists
// already hold, that entry's slot. A key that finds no slot gets its default back. Returns the
// number of keys that did (lock held).
int RebuildCombinations(const CombinationEntries& previous);

// Empties KeyboardDeviceMacros and gives every macro key its slot again, in map order; a key that
// finds no slot gets its default back. Returns the number of keys that did (lock held).
int RebuildDeviceMacros();

// After a read of both profile tables: the combination lists rebuilt, so that every combination
// key plays through the next write what the page shows for it. A key that reports code 224 + k of
// profile p takes entry k of that profile's table; a record the read left as it was (an FN key
// the keyboard reports at its default code) keeps its own combination, the entry its code referred
// to before the read. A key that finds no slot gets its default back; returns the number that did
// (lock held).
int TakeCombinationsFromTables(const ProfileTable& profile0, const ProfileTable& profile1);

// After a read that replaced what the keyboard holds (an image import, the reset): every FN key
// the read left as it was (the keyboard reports it at its default code) takes its default back,
// so that the store follows the keyboard for every key. Returns the number of keys changed (lock
// held).
int FollowTablesInFnLayer(const ProfileTable& profile0, const ProfileTable& profile1);

// After a read: a macro record the read left as it was keeps its own macro. When its slot of
// KeyboardDeviceMacros now holds another macro (one the keyboard holds there), the slots are given
// out again (RebuildDeviceMacros); returns the number of keys that found none (lock held).
int KeepOwnMacros(const ProfileTable& profile0, const ProfileTable& profile1);

// The three above in order, after the read of both profile tables: FollowTablesInFnLayer when
// `followKeyboard` (an image import or the reset), then the combinations and the macros. Returns
// the number of keys that lost their assignment for want of a slot (lock held).
int SettleKeysAfterRead(const ProfileTable& profile0, const ProfileTable& profile1, bool followKeyboard);

// The image of a key button: "Image\key_normal.png" for a key with its default code,
// "Image\key_change.png" for a changed one, and the space bar's own pair for code 0x2C.
std::u16string KeyImage(const KeyData& key);

// How a key button draws an image file: stretched with fixed corners, so that the wide keys keep
// the edges of the narrow ones.
std::u16string KeyButtonImage(std::u16string_view file);

}  // namespace pages::k27
