/*
 * Turns the text of skin attributes into numbers, colours, rectangles and name-value pairs, and
 * converts paths and integers to other string forms. The numeric parsers share one scanner that
 * moves an index through the text, and the list forms call it once per item. Malformed input
 * raises no error: parsing stops where the text no longer fits, and what was read so far, or zero,
 * is the result.
 */
#include "uikit/strutil.h"

#include "platform/trace.h"

namespace uikit {

// Changes only A to Z, independent of locale; accented and other letters compare by their exact
// code unit.
char16_t ToLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

CDuiString ToLowerAscii(std::u16string_view text) {
  CDuiString out(text);
  for (auto& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

namespace {

void SkipSpaces(std::u16string_view text, size_t& i) {
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
}

// Parses a signed decimal at i; advances i past it.
long long ParseNumberAt(std::u16string_view text, size_t& i) {
  SkipSpaces(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  long long value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    // Once the value reaches this limit further digits are skipped but still consumed, so a long
    // number cannot overflow and the index still ends up behind it.
    if (value < 100000000000LL) value = value * 10 + (text[i] - u'0');
    ++i;
  }
  return negative ? -value : value;
}

// A missing item reads as 0, so "4,,6" gives 4, 0, 6. The list ends at the first item not followed
// by a comma.
std::vector<int> ParseIntList(std::u16string_view text) {
  std::vector<int> out;
  size_t i = 0;
  while (i < text.size()) {
    out.push_back(static_cast<int>(ParseNumberAt(text, i)));
    SkipSpaces(text, i);
    if (i < text.size() && text[i] == u',') {
      ++i;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

int ParseInt(std::u16string_view text) {
  size_t i = 0;
  long long v = ParseNumberAt(text, i);
  // Limits the result to plus or minus 2147483647 instead of letting the cast wrap.
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  if (v < -0x7FFFFFFF) v = -0x7FFFFFFF;
  return static_cast<int>(v);
}

UiRect ParseRect(std::u16string_view text) {
  auto v = ParseIntList(text);
  // Fills missing items with 0 and drops extra ones: "5,6" gives 5, 6, 0, 0.
  v.resize(4, 0);
  return UiRect{v[0], v[1], v[2], v[3]};
}

UiSize ParseSize(std::u16string_view text) {
  auto v = ParseIntList(text);
  v.resize(2, 0);
  return UiSize{v[0], v[1]};
}

DWORD ParseColor(std::u16string_view text) {
  size_t i = 0;
  SkipSpaces(text, i);
  text.remove_prefix(i);
  int digitsStart = -1;
  if (!text.empty() && text[0] == u'#') {
    digitsStart = 1;
  } else if (text.size() > 1 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    digitsStart = 2;
  }
  if (digitsStart < 0) {
    size_t k = 0;
    // A decimal colour is used as a plain 32-bit value with no alpha added; "-1" becomes
    // 0xFFFFFFFF.
    return static_cast<DWORD>(static_cast<unsigned long long>(ParseNumberAt(text, k)) & 0xFFFFFFFFull);
  }
  DWORD value = 0;
  int digits = 0;
  for (size_t k = static_cast<size_t>(digitsStart); k < text.size(); ++k) {
    char16_t c = text[k];
    int d;
    if (c >= u'0' && c <= u'9') {
      d = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      d = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      d = c - u'A' + 10;
    } else {
      break;
    }
    value = (value << 4) | static_cast<DWORD>(d);
    ++digits;
  }
  // Up to six digits carry no alpha, so the colour is made opaque: "#FF8000" gives 0xFFFF8000,
  // while "#80FF8000" keeps its alpha of 0x80.
  if (digits <= 6) value |= 0xFF000000u;
  return value;
}

// Only "true" ignores case. Spaces are not trimmed, so " 1" is false.
bool ParseBool(std::u16string_view text) { return EqualsNoCase(text, u"true") || text == u"1"; }

// Reads pairs such as file='a.png' fade='90'. Values must be quoted; at the first pair that breaks
// the form, parsing stops and the earlier pairs are returned.
std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(std::u16string_view list) {
  std::vector<std::pair<CDuiString, CDuiString>> out;
  size_t i = 0;
  static constexpr std::u16string_view kQuot = u"&quot;";
  while (i < list.size()) {
    SkipSpaces(list, i);
    size_t nameStart = i;
    while (i < list.size() && list[i] != u'=' && list[i] != u' ') ++i;
    CDuiString name(list.substr(nameStart, i - nameStart));
    SkipSpaces(list, i);
    if (i >= list.size() || list[i] != u'=') break;
    ++i;
    SkipSpaces(list, i);
    std::u16string_view closing;
    // The opening delimiter also decides the closing one, so a value in single quotes may contain
    // double quotes and the other way round.
    if (list.substr(i, kQuot.size()) == kQuot) {
      closing = kQuot;
      i += kQuot.size();
    } else if (i < list.size() && (list[i] == u'"' || list[i] == u'\'')) {
      closing = list.substr(i, 1);
      ++i;
    } else {
      break;
    }
    size_t end = list.find(closing, i);
    if (end == std::u16string_view::npos) break;
    std::u16string_view raw = list.substr(i, end - i);
    // An escaped list may itself hold escaped quotes one level down; turn them into plain quotes.
    CDuiString value;
    value.reserve(raw.size());
    for (size_t k = 0; k < raw.size();) {
      // A value closed by the escaped quote cannot contain another one, since the search would
      // have ended there, so only plainly quoted values need this.
      if (closing != kQuot && raw.substr(k, kQuot.size()) == kQuot) {
        value.push_back(u'"');
        k += kQuot.size();
      } else {
        value.push_back(raw[k++]);
      }
    }
    i = end + closing.size();
    // A value without a name is dropped, but the pairs after it are still read.
    if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

std::string SkinPathToUtf8(std::u16string_view path) {
  std::string out = platform::ToUtf8(path);
  // Replacing single bytes is sound in UTF-8, where the backslash byte does not occur inside a
  // multi-byte character.
  for (auto& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

CDuiString IntToString(long long value) {
  std::string s = std::to_string(value);
  // The digits and the sign are ASCII, so each char widens directly to the same UTF-16 unit.
  return CDuiString(s.begin(), s.end());
}

}  // namespace uikit
