/*
 * Cuts the layout's comma-ended values into slider texts and fills the remaining positions.
 */
#include "pages/t530/dpi_values.h"

namespace pages::t530 {

std::vector<std::u16string> BuildDpiValueTable(std::u16string_view userData, int positions) {
  std::vector<std::u16string> table;
  size_t start = 0;
  // With 4 positions, "400,800,1600" gives 400, 800, 0, 0; a table already longer than `positions`
  // is not shortened.
  for (size_t comma = userData.find(u','); comma != std::u16string_view::npos; comma = userData.find(u',', start)) {
    table.emplace_back(userData.substr(start, comma - start));
    start = comma + 1;
  }
  while (static_cast<int>(table.size()) < positions) table.emplace_back(u"0");
  return table;
}

}  // namespace pages::t530
