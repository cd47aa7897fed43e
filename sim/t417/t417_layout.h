#pragma once
// Configuration memory of the T417 mouse: the T402's old layout (2048 bytes, three key tables,
// blocks A and B, the fire keys at 484 and the 512-byte macro area at 496), except that its ten
// rapid-fire scripts are 32 bytes long and lie at 1728 to 2047. The T417 library is the T402
// library's device object built with these maps.

#include "devicelib/memory_map.h"

namespace sim::t417 {

inline constexpr int kFireScriptLength = 32;
inline constexpr int kFireSlots = 10;
inline constexpr ::t402::LayoutMap kOldLayout{
    {1728, kFireSlots* kFireScriptLength}, kFireSlots, {484, 12}, {496, 512}, 3, kFireScriptLength};
// T417 mice identify with the old layout; the new layout's map is the T402's, never used.
inline constexpr ::t402::ModelMaps kMaps{::t402::kNewLayout, kOldLayout};

// The longest macro the library hands out or takes (the program's read buffer).
inline constexpr int kMaxMacroData = 256;

static_assert(kOldLayout.fireMacros.address + kOldLayout.fireMacros.length == ::t402::kMemorySize);

}  // namespace sim::t417
