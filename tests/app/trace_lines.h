#pragma once
// The debugger trace as tests read it. The kit traces each notification it delivers once, as
// "<sender>----<type>" with the two parameters when either is set; no receiver adds a line of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"

namespace apptest {

// The captured trace, one entry a line.
inline std::vector<std::string> TraceLines(const platform::TraceCapture& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace.Text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line as the kit traces a notification.
inline bool IsKitLine(const std::string& line) {
  static const std::regex kit("[A-Za-z0-9_]*----[A-Za-z0-9_]+( -?[0-9]+ -?[0-9]+)?");
  return std::regex_match(line, kit);
}

// The kit's line of `type` from `sender` (with its parameters, if any) is in the trace exactly once,
// and no other line names the sender first (a receiver's own trace of its notifications).
inline ::testing::AssertionResult TracedOnce(const std::vector<std::string>& lines, std::string_view sender,
                                             std::string_view type) {
  const std::string expected = std::string(sender) + "----" + std::string(type);
  const auto count = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line == expected || (line.compare(0, expected.size(), expected) == 0 && line[expected.size()] == ' ');
  });
  // A line that starts with the sender's whole name.
  auto namesSender = [&](const std::string& line) {
    if (line.compare(0, sender.size(), sender) != 0) return false;
    if (line.size() == sender.size()) return true;
    const auto next = static_cast<unsigned char>(line[sender.size()]);
    return std::isalnum(next) == 0 && next != '_';
  };
  std::vector<std::string> own;
  for (const std::string& line : lines) {
    if (namesSender(line) && !IsKitLine(line)) own.push_back(line);
  }
  if (count == 1 && own.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "\"" << expected << "\" traced " << count << " times";
  for (const std::string& line : own) failure << ", and \"" << line << "\"";
  failure << "; the trace:\n";
  for (const std::string& line : lines) failure << line << "\n";
  return failure;
}

}  // namespace apptest
