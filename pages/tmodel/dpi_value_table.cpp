/*
 * Cuts a comma-separated text into table entries, then doubles the table's length with zeros.
 */
#include "pages/tmodel/dpi_value_table.h"

namespace pages {

std::vector<std::u16string> BuildDpiValueTable(std::u16string_view userData) {
  std::vector<std::u16string> table;
  size_t start = 0;
  // "400,,800" gives "400" and an empty entry; 800 has no comma after it.
  for (size_t comma = userData.find(u','); comma != std::u16string_view::npos; comma = userData.find(u',', start)) {
    table.emplace_back(userData.substr(start, comma - start));
    start = comma + 1;
  }
  const size_t taken = table.size();
  table.insert(table.end(), taken, u"0");
  return table;
}

}  // namespace pages
