/*
 * Checks a link, then passes it as one argument of an xdg-open command to the installed launcher
 * or, without one, to a spawned process. The launcher is shared between threads under g_mutex. A
 * spawned child gets a detached thread that waits for it, so the caller learns only whether the
 * start worked.
 */
#include "platform/url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/thread.h"
#include "platform/trace.h"

extern char** environ;

namespace platform::url {
namespace {

std::mutex g_mutex;
Launcher g_launcher;

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, which must stay unchanged until the spawn
  // returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // Gives the child an empty standard input, so it cannot read what is meant for this program.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // Looks the program up in PATH and returns an error number; errno does not carry the result.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Trace("url: cannot start " + args[0]);
    return false;
  }
  // Reap the child when it ends, so it does not linger as a zombie; the caller does not wait.
  StartThread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means try again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool IsOpenableLink(std::string_view link) {
  size_t schemeLength = 0;
  if (StartsWithNoCase(link, "http://")) {
    schemeLength = 7;
  } else if (StartsWithNoCase(link, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  if (link.size() <= schemeLength) return false;
  for (size_t i = 0; i < link.size(); ++i) {
    // Unsigned, since UTF-8 bytes from 0x80 up could be negative as char and would then count as
    // below 0x20.
    const auto c = static_cast<unsigned char>(link[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080 to U+009F in UTF-8: C2 80 .. C2 9F.
    if (c == 0xC2 && i + 1 < link.size()) {
      const auto next = static_cast<unsigned char>(link[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

void SetLauncher(Launcher launcher) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_launcher = std::move(launcher);
}

bool OpenLink(std::string_view link) {
  if (!IsOpenableLink(link)) {
    Trace("url: refusing to open a link that is not http or https");
    return false;
  }
  const std::vector<std::string> argv = {"xdg-open", std::string(link)};
  Launcher launcher;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied so that the launcher runs without the lock and may itself call SetLauncher or
    // OpenLink.
    launcher = g_launcher;
  }
  return launcher ? launcher(argv) : SpawnDetached(argv);
}

bool OpenLink(std::u16string_view link) { return OpenLink(std::string_view(ToUtf8(link))); }

}  // namespace platform::url
