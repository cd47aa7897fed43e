#pragma once
// The DPI texts a T-model page shows for the positions of its DPI sliders. The layout gives them
// as the user data of the first stage's edit: each value followed by a comma ("400,800,1600,").
// Text after the last comma is not taken. Then one "0" is appended per value taken, so positions
// N to 2N-1 of a table with N values show "0".

#include <string>
#include <string_view>
#include <vector>

namespace pages {

std::vector<std::u16string> BuildDpiValueTable(std::u16string_view userData);

}  // namespace pages
