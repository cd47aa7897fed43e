#pragma once
// Control names built from a pattern: "%s" takes the next text argument (a model suffix such as
// "T402"), "%d" the next number in decimal; "%%" is a percent sign. Arguments are taken in order.
//
//   ControlName(u"result_DPI%d_check_%s", 3, u"T402")  ->  u"result_DPI3_check_T402"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace pages {

using NameArg = std::variant<long long, std::u16string_view>;

std::u16string FormatName(std::u16string_view pattern, const std::vector<NameArg>& args);

template <class... Args>
std::u16string ControlName(std::u16string_view pattern, Args... args) {
  std::vector<NameArg> list;
  list.reserve(sizeof...(Args));
  (
      [&list](auto a) {
        if constexpr (std::is_integral_v<decltype(a)>) {
          list.emplace_back(static_cast<long long>(a));
        } else {
          list.emplace_back(std::u16string_view(a));
        }
      }(args),
      ...);
  return FormatName(pattern, list);
}

// Decimal text of a number.
std::u16string DecimalText(long long value);

// The decimal number at the start of a text (blanks and a sign allowed); 0 when there is none.
// Digits beyond the range of an int saturate.
int ParseDecimal(std::u16string_view text);

}  // namespace pages
