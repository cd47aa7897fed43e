#pragma once
// Small string helpers of the kit: case-insensitive comparison (ASCII letters, as control and
// class names use), number and colour parsing of attribute values, and attribute lists.

#include <string_view>
#include <utility>
#include <vector>

#include "uikit/types.h"

namespace uikit {

char16_t ToLowerAscii(char16_t c);
CDuiString ToLowerAscii(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Leading decimal integer (optional sign), 0 when there is none; the rest is ignored.
int ParseInt(std::u16string_view text);
// "l,t,r,b" into a rectangle; missing parts stay 0.
UiRect ParseRect(std::u16string_view text);
// "cx,cy".
UiSize ParseSize(std::u16string_view text);
// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or a decimal number.
DWORD ParseColor(std::u16string_view text);
bool ParseBool(std::u16string_view text);

// Splits an attribute list such as `name="a" width="20"` into pairs. Values may be quoted with ",
// ' or the escaped form &quot; (so a list written literally in code or nested in XML both work).
std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(std::u16string_view list);

// Turns the backslashes of a skin-relative path ("XML\main_frame.xml") into slashes.
std::string SkinPathToUtf8(std::u16string_view path);

CDuiString IntToString(long long value);

}  // namespace uikit
