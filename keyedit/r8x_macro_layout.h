#pragma once
// The R8X family's macro-memory arithmetic (pages/r8x/r8x_macro_layout.h), under the names the
// button dialog uses. It lives with the page, which lays the macros out again on each write.

#include "pages/r8x/r8x_macro_layout.h"

namespace keyedit {
using namespace pages::r8x_macros;
}  // namespace keyedit
