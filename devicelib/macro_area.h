#pragma once
// The macro area of the T402 memory: macros one after another, each a 16-byte name header, its
// steps and one 0x00. A key that plays a macro holds the device address of the macro's first step,
// so the addresses the list gives out are the ones the mouse uses.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace t402 {

inline constexpr int kMacroHeaderLength = 16;

struct MacroRecord {
  uint8_t header[kMacroHeaderLength] = {};
  std::vector<uint8_t> data;  // the steps followed by the ending 0x00
  int address = 0;            // device address of the first step byte
  int Size() const { return kMacroHeaderLength + static_cast<int>(data.size()); }
};

// Length of the step starting with `code`, the code included.
int StepLength(uint8_t code);

// True when a header would end the list when parsed: its first two bytes both 0x00, or either
// of them 0xFF.
bool HeaderEndsList(const uint8_t* header);

// Returns where the 0x00 that ends the macro starting at `data[0]` lies, scanning whole steps and
// never past `length`; -1 when the bytes hold no ending 0x00 at a step boundary.
int FindMacroEnd(const uint8_t* data, int length);

// Parses an area of `size` bytes whose first byte lies at device address `areaStart`. The list
// ends at an ending header, at the end of the area, or at a macro that is not ended inside it.
std::vector<MacroRecord> ParseMacroArea(const uint8_t* area, int size, int areaStart);

// Lays the records out at their addresses in an area of `size` bytes (zeros elsewhere). Records
// that would not fit are left out; false when that happened.
bool LayOutMacroArea(const std::vector<MacroRecord>& records, uint8_t* area, int size, int areaStart);

// Bytes used by the records.
int UsedBytes(const std::vector<MacroRecord>& records);

}  // namespace t402
