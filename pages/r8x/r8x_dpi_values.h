#pragma once
// The DPI texts an R8X-family page shows for the positions of its DPI sliders. The layout gives
// them as the user data of the first stage's edit, each text followed by a comma
// ("400,800,1600,"); text after the last comma is not taken. The list is then filled up with "0"
// until it has one text per slider position (maximum - minimum + 1); a longer list is kept whole.

#include <string>
#include <string_view>
#include <vector>

namespace pages {

std::vector<std::u16string> BuildR8xDpiValueTable(std::u16string_view userData, int sliderMin, int sliderMax);

}  // namespace pages
