#pragma once
// Qt keys and buttons in the numbering the kit's key and mouse messages carry.

#include <cstdint>

#include "uikit/types.h"

namespace uikit::qt {

// The virtual key of a Qt key. `nativeVirtualKey` is the X keysym when known (it tells left and
// right modifiers apart); `keypad` marks keys of the number pad. 0 for keys without one.
WPARAM VirtualKeyFromQt(int qtKey, uint32_t nativeVirtualKey, bool keypad);

}  // namespace uikit::qt
