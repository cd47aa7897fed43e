#pragma once
// The short text that says what a mouse button does, made from its assignment record: language
// texts for most functions, spelled-out keys, macro names. The T-model functions also note the
// Continue choice of a fire key (class 6) and the value byte of a class-11 function in the
// model's settings. They may read device macros (R8X family) and must not be called while a store
// lock is held.

#include <cstdint>
#include <string>

std::u16string GetMacroKeyText_T402(int cls, int flags, int code, int value);
std::u16string GetMacroKeyText_T417(int cls, int flags, int code, int value);
std::u16string GetMacroKeyText_T530(int cls, int flags, int code, int value);
std::u16string GetMacroKeyText_R8X(int cls, int flags, int value);
std::u16string GetMacroKeyText_R8X_Driver(int cls, int flags, int value);
