#pragma once
// Configuration memory of the T530 mouse: the T402's new layout (2048 bytes, two key tables, blocks
// A and B, seven 24-byte rapid-fire scripts at 290, the fire keys at 458), with a macro area large
// enough for its 488-byte macros where the T402 keeps its light strip (470 to 991), and its own
// bytes behind it: the combo-key groups of slots 2 and 4 at 992 and 996, the random extra delay of
// macros at 1000. The T530 library is the T402 library's device object built with these maps.

#include "devicelib/macro_area.h"
#include "devicelib/memory_map.h"

namespace sim::t530 {

inline constexpr ::t402::LayoutMap kNewLayout{{290, 168}, 7, {458, 12}, {470, 522}, 2, 24};
// T530 mice identify with the new layout; the old layout's map is the T402's, never used.
inline constexpr ::t402::ModelMaps kMaps{kNewLayout, ::t402::kOldLayout};

inline constexpr int kFireScriptLength = 24;
// The longest macro the library hands out or takes (the program's read and write buffers).
inline constexpr int kMaxMacroData = 488;

inline constexpr int kComboKeyAddress[2] = {992, 996};  // slots 2 and 4, four bytes each
inline constexpr int kRandomTimeAddress = 1000;         // 0 off, else 1 to 255

static_assert(kNewLayout.macroArea.address + kNewLayout.macroArea.length == kComboKeyAddress[0]);
static_assert(::t402::kMacroHeaderLength + kMaxMacroData <= kNewLayout.macroArea.length);

}  // namespace sim::t530
