#pragma once
// The DPI texts of the T530 page's stage sliders.

#include <string>
#include <string_view>
#include <vector>

namespace pages::t530 {

// The texts of the slider positions: each value of `userData` that a comma ends, in order (text
// after the last comma is not a value), then "0" until the table has `positions` entries (the
// slider's maximum - minimum + 1). Slider position p shows entry p.
std::vector<std::u16string> BuildDpiValueTable(std::u16string_view userData, int positions);

}  // namespace pages::t530
