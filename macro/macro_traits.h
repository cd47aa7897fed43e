#pragma once
// What tells the macro editors of the five mice apart: the device family whose byte form the
// macros take, the record fields of the model's macro files, the limits of the editors, the
// control-name suffix, the layouts and the record button's images. The pages, the value dialog and
// the step codec are written once and read everything model-specific from here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/stores/device_model.h"

namespace macro {

// The device byte forms of a mouse macro.
enum class MacroFamily {
  R8X,         // flag, one length byte, loop step, steps, 0xFC, checksum; delays in 8 ms units
  R8X_Driver,  // as R8X with a two-byte big-endian length
  TModel,      // T402, T417, T530: optional loop step, steps, 0xFC 0x00; delays in ms, 16 bits
};

struct MacroModelTraits {
  DeviceModel model;
  std::u16string_view suffix;  // "T402": every control name of the model's pages ends in "_T402"
  MacroFamily family;
  // T530: the loop options count, stop on any key (0x7F), stop (0x80) and continue (no loop step);
  // the others: count or without end (and, on the R8X family, stop or continue when released).
  bool fourLoopOptions;

  std::size_t nameBytes;  // name field of a macro file record
  std::size_t dataBytes;  // data field of a macro file record
  // The editors keep base + the rows' bytes (+ what a change adds) below this limit.
  int sizeLimit;
  // Recording and insertion never make an encoded macro longer than this (the data field; 224 on
  // R8X_Driver, whose editors fill no more than the R8X's field although its records hold 2016
  // bytes). A stored macro that is already longer keeps its length through edits (EditLimit).
  int maxEncodedBytes;
  // The base of the size check on a file page and on a folder page (T530: with a loop step; a T530
  // macro without one, "circle_continue", counts 2 less).
  int fileRoomBase;
  int folderRoomBase;

  int nameChars;               // characters a typed name may have (its name field less the terminator)
  int maxLoopCount;            // the count field's upper bound (T530 126: 127 is the "stop on any key" byte)
  int maxDelayEntry;           // the delay fields' upper bound: 255 units of 8 ms, or 65534 ms
  int delayUnitMs;             // what one unit of a delay field is worth: 8 or 1 ms
  int maxDelayMs;              // the longest delay a step holds: 2040 or 65534 ms
  bool delayEntryAllowsMinus;  // the value dialog's delay field takes a leading minus (all but R8X)

  std::vector<uint8_t> newMacroData;  // the data of a new macro: none, or the single 0x00
  int importTrimMode;                 // ImportMacroItem's trim mode for a single import

  std::u16string_view macroListFile;  // the file page's macro file under MacroDataRoot
  std::u16string_view macroFolder;    // the folder page's folder under MacroDataRoot

  const char16_t* pageLayout;      // "XML\MarcoManagerFile_T402.xml"
  const char16_t* editLayout;      // "XML\MarcoEdit_T402.xml"
  const char16_t* editClassName;   // "MarcoEdit_T402"
  const char16_t* recordingImage;  // the record button while a recording runs
  const char16_t* idleImage;       // the record button otherwise

  // The value dialog captures modifier keys as keys with their KeyCode (the keyboard's macros),
  // not as modifier bits.
  bool modifiersCapturedAsKeys;
  // The value dialog's modes 7 and 8 edit one axis of a move, as on the R8X family (the keyboard).
  bool singleAxisMoveModes;
};

// The traits of a mouse model (R8X, R8X_Driver, T402, T417, T530); the K27 has none and gets T402's.
const MacroModelTraits& MacroTraitsOf(DeviceModel model);

// The five mouse models, in the order of the shared constants.
inline constexpr DeviceModel kMacroModels[] = {DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402,
                                               DeviceModel::T417, DeviceModel::T530};

// "<base>_<suffix>": the name of one of the model's controls; `base` alone without a suffix.
std::u16string ControlName(const MacroModelTraits& traits, std::u16string_view base);

inline bool IsR8XFamily(MacroFamily family) { return family != MacroFamily::TModel; }

}  // namespace macro
