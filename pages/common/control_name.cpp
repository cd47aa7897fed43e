/*
 * Turns numbers into UTF-16 decimal text and back, and fills name patterns in a single pass.
 * FormatName uses DecimalText for its numbers.
 */
#include "pages/common/control_name.h"

#include <limits>

namespace pages {

std::u16string DecimalText(long long value) {
  std::string ascii = std::to_string(value);
  return std::u16string(ascii.begin(), ascii.end());
}

std::u16string FormatName(std::u16string_view pattern, const std::vector<NameArg>& args) {
  std::u16string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    // A percent sign at the very end has no letter after it and is copied as it is.
    if (c != u'%' || i + 1 >= pattern.size()) {
      out.push_back(c);
      continue;
    }
    char16_t kind = pattern[++i];
    if (kind == u'%') {
      out.push_back(u'%');
    } else if ((kind == u'd' || kind == u's') && next < args.size()) {
      // The argument's own type decides how it is written, not the letter: a number under "%s"
      // still comes out in decimal.
      const NameArg& arg = args[next++];
      if (const auto* n = std::get_if<long long>(&arg)) {
        out += DecimalText(*n);
      } else {
        out += std::get<std::u16string_view>(arg);
      }
    } else {
      // Unknown letters, and placeholders left over once the arguments run out, stay in the text
      // unchanged.
      out.push_back(u'%');
      out.push_back(kind);
    }
  }
  return out;
}

int ParseDecimal(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  // One above the largest int, so that -2147483648 can still be reached. Capping after each digit
  // keeps long inputs from overflowing the long long.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i++] - u'0');
    if (value > kLimit) value = kLimit;
  }
  if (negative)
    return static_cast<int>(-value < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min() : -value);
  return static_cast<int>(value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : value);
}

}  // namespace pages
