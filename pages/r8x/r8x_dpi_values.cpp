/*
 * Splits the layout's comma-terminated DPI texts into a table indexed by slider position.
 */
#include "pages/r8x/r8x_dpi_values.h"

namespace pages {

std::vector<std::u16string> BuildR8xDpiValueTable(std::u16string_view userData, int sliderMin, int sliderMax) {
  std::vector<std::u16string> table;
  size_t start = 0;
  for (size_t comma = userData.find(u','); comma != std::u16string_view::npos; comma = userData.find(u',', start)) {
    table.emplace_back(userData.substr(start, comma - start));
    start = comma + 1;
  }
  // Widened before subtracting so extreme limits cannot overflow int; limits 0 to 4 give 5
  // positions.
  const long long positions = static_cast<long long>(sliderMax) - sliderMin + 1;
  while (static_cast<long long>(table.size()) < positions) table.emplace_back(u"0");
  return table;
}

}  // namespace pages
