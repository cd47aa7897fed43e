#pragma once
// The mouse's macro memory as seen by a button assignment. A button that runs a macro holds the
// device address of the macro's first step; the macro itself must be in the mouse's macro memory.
// Deleting a macro moves every macro behind it, so after each deletion every other button holding a
// macro is re-pointed at the new address of its own macro.
//
// Order of work: the new macro is placed first and the button's old macro released afterwards, so a
// macro that does not fit leaves the button, and the mouse, as they were.

#include <optional>

#include "keyedit/tmodel.h"

namespace keyedit {

// Where the edited record lives in the store.
struct KeySlot {
  int table = 0;
  int key = 0;
};

class DeviceMacroBook {
 public:
  // `oldRecord` is the edited key's record before the change. Takes the device macro list from the
  // store as it is now.
  DeviceMacroBook(DeviceModel model, KeySlot edited, const KeyRecord& oldRecord);

  enum class Placement {
    Placed,       // *record is the edited key's new record
    DoesNotFit,   // the mouse did not take the macro (its macro memory is full); nothing changed
    DeviceError,  // the mouse took it, but its macro list read back does not show it where it must be
  };
  // Makes `macro` available on the mouse; when placed, *record is the edited key's new record
  // {16, address, 0}. A macro on the mouse whose stored name (the first eight characters, without
  // regard to case) and steps both match is used as it is. A macro of that name with other steps is
  // replaced: the new one is appended, the old one deleted, and the keys that held the old one
  // follow the new one. Otherwise the macro is appended. An appended macro that the list read back
  // does not show is deleted again (nothing would point at it), and the placement is a device error.
  Placement PlaceMacro(const MacroItem& macro, KeyRecord* record);

  // Deletes the edited key's old macro from the mouse when no other key of any profile holds it
  // and it is not the macro just placed, then re-points the other macro keys. Returns the edited
  // key's record re-pointed as well when it holds a placed macro (`newRecord` otherwise).
  KeyRecord ReleaseOldMacro(const KeyRecord& newRecord);

  // The device header of a macro name: eight UTF-16 units in host order, zero-filled, cut to eight.
  static std::array<uint8_t, 16> NameHeader(const std::u16string& name);
  // The name as the mouse keeps it (its first eight units).
  static std::u16string StoredName(const std::u16string& name);

 private:
  bool IsBuiltin(const KeyRecord& r) const;
  std::optional<size_t> IndexOfAddress(int address) const;
  bool UsedByOtherKey(int address) const;
  // Deletes macro `index`; keys that held it follow `redirect` when given. False when the mouse
  // refused the deletion (nothing changed then).
  bool DeleteAt(size_t index, std::optional<size_t> redirect);
  KeyRecord RecordFor(size_t index) const;

  DeviceModel model_;
  KeySlot edited_;
  KeyRecord old_;
  bool newLayout_ = true;
  MacroList list_;
  std::optional<size_t> oldIndex_;
  std::optional<size_t> newIndex_;
};

}  // namespace keyedit
