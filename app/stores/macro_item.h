#pragma once
// One macro: recorded by the user, kept in a macro file or read from a device.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MacroItem {
  std::u16string name;        // the name shown to the user
  std::vector<uint8_t> data;  // the encoded steps, in the encoding of the device family
  int32_t address = 0;        // device address of the first step (T-model device macros only)
  // The data field of a stored record whose steps could not be decoded (a T-model record whose
  // steps run to the end of the field without their terminator). Such an item has empty `data`
  // and is damaged: it is shown as such, and a save writes these bytes back unchanged until the
  // item is given new data.
  std::vector<uint8_t> undecodable;

  bool IsDamaged() const { return data.empty() && !undecodable.empty(); }
};

// Lists hold shared pointers: a key record or an editor may keep an item that a list let go.
using MacroItemPtr = std::shared_ptr<MacroItem>;
using MacroList = std::vector<MacroItemPtr>;

// A macro folder: file name with its ".hex" extension -> the file's macros in file order. Keys
// compare code unit by code unit, so walking the map visits the files in that order.
using MacroFolderStore = std::map<std::u16string, MacroList>;

inline MacroItemPtr MakeMacroItem(std::u16string name, std::vector<uint8_t> data, int32_t address = 0) {
  auto item = std::make_shared<MacroItem>();
  item->name = std::move(name);
  item->data = std::move(data);
  item->address = address;
  return item;
}
