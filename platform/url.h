#pragma once
// Opening web links in the user's browser: "xdg-open <link>", started with an argument vector
// (never through a shell). Only http and https links are opened.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::url {

// True for a link this module opens: it starts with "http://" or "https://" (scheme compared
// without regard to case) followed by at least one character, and holds no control character
// (below 0x20, 0x7F, or U+0080 to U+009F). So it can never begin with '-' and be
// taken for an option.
bool IsOpenableLink(std::string_view link);

// Starts a program with the given argument vector (argv[0] is the program name); true when it was
// started. The real one spawns and reaps the process in the background.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
// Replaces the launcher (tests); an empty function restores the real one.
void SetLauncher(Launcher launcher);

// Opens `link` with {"xdg-open", link}. False, without starting anything, for a link that
// IsOpenableLink refuses; otherwise the launcher's result.
bool OpenLink(std::string_view link);
bool OpenLink(std::u16string_view link);

}  // namespace platform::url
