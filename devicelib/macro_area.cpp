/*
 * Converts between the raw bytes of the macro area and a list of records. Parsing walks header,
 * steps and end byte in turn and gives each record the device address of its first step. Laying
 * out goes by that address alone, so the order of the records does not matter and gaps come out as
 * zeros.
 */
#include "devicelib/macro_area.h"

#include <algorithm>
#include <cstring>

namespace t402 {

int StepLength(uint8_t code) {
  switch (code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0xFD:
      return 2;
    case 0x04:
    case 0xFE:
      return 3;
    default:
      // Mouse-button steps, the end step and any code the editors never write take one byte.
      return 1;
  }
}

bool HeaderEndsList(const uint8_t* header) {
  return (header[0] == 0x00 && header[1] == 0x00) || header[0] == 0xFF || header[1] == 0xFF;
}

int FindMacroEnd(const uint8_t* data, int length) {
  int pos = 0;
  while (pos < length) {
    // 0x00 counts as the end only where a step would start. In 04 00 10 00 the zero at index 1
    // belongs to the three-byte step, so the result is 3.
    if (data[pos] == 0x00) return pos;
    pos += StepLength(data[pos]);
  }
  return -1;
}

std::vector<MacroRecord> ParseMacroArea(const uint8_t* area, int size, int areaStart) {
  std::vector<MacroRecord> records;
  int offset = 0;
  while (offset + kMacroHeaderLength <= size) {
    if (HeaderEndsList(area + offset)) break;
    MacroRecord record;
    std::memcpy(record.header, area + offset, kMacroHeaderLength);
    offset += kMacroHeaderLength;
    int end = FindMacroEnd(area + offset, size - offset);
    if (end < 0) break;  // runs off the end of the area: not a macro
    record.address = areaStart + offset;
    record.data.assign(area + offset, area + offset + end + 1);
    // `end` counts from the first step. With `areaStart` 470, a first macro of four data bytes
    // gets address 486 and the next header is read at offset 20.
    offset += end + 1;
    records.push_back(std::move(record));
  }
  return records;
}

bool LayOutMacroArea(const std::vector<MacroRecord>& records, uint8_t* area, int size, int areaStart) {
  // The zeros also end the list for a later parse, which stops at a header starting 0x00 0x00.
  std::memset(area, 0, static_cast<size_t>(size));
  bool all = true;
  for (const auto& r : records) {
    int headerAt = r.address - areaStart - kMacroHeaderLength;
    if (headerAt < 0 || headerAt + r.Size() > size) {
      all = false;
      continue;
    }
    std::memcpy(area + headerAt, r.header, kMacroHeaderLength);
    std::copy(r.data.begin(), r.data.end(), area + headerAt + kMacroHeaderLength);
  }
  return all;
}

int UsedBytes(const std::vector<MacroRecord>& records) {
  int used = 0;
  for (const auto& r : records) used += r.Size();
  return used;
}

}  // namespace t402
