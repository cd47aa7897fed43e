#include "platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/trace.h"

namespace platform::crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 128;

// Filled before the handler is installed; only read inside it.
char g_dumpPath[PATH_MAX];

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "?";
  }
}

// Async-signal-safe output: plain writes of fixed texts and of numbers formatted by hand.
void Put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void PutDecimal(int fd, long long value) {
  char buffer[24];
  char* p = buffer + sizeof buffer;
  *--p = '\0';
  const bool negative = value < 0;
  unsigned long long v =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *--p = '-';
  Put(fd, p);
}

void PutHex(int fd, uintptr_t value) {
  char buffer[2 + 2 * sizeof(uintptr_t) + 1];
  buffer[0] = '0';
  buffer[1] = 'x';
  for (size_t i = 0; i < 2 * sizeof(uintptr_t); ++i) {
    const unsigned digit = (value >> (4 * (2 * sizeof(uintptr_t) - 1 - i))) & 0xF;
    buffer[2 + i] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
  }
  buffer[sizeof buffer - 1] = '\0';
  Put(fd, buffer);
}

// Opens the report for writing without ever blocking the dying process: O_NONBLOCK makes a FIFO
// at the path fail (no reader) or open at once, O_NOFOLLOW refuses a symlink, and anything but a
// regular file is closed unwritten. The old report is cut away only once the file is known to be
// one. -1 when no report can be written.
int OpenReport() {
  const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void WriteReport(int sig, const siginfo_t* info) {
  const int fd = OpenReport();
  if (fd < 0) return;
  Put(fd, "Halberd crash report\nsignal: ");
  PutDecimal(fd, sig);
  Put(fd, " (");
  Put(fd, SignalName(sig));
  Put(fd, ")\ncode: ");
  PutDecimal(fd, info != nullptr ? info->si_code : 0);
  Put(fd, "\naddress: ");
  PutHex(fd, info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  Put(fd, "\nthread: ");
  PutDecimal(fd, static_cast<long long>(::syscall(SYS_gettid)));
  Put(fd, "\nbacktrace:\n");
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  ::close(fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  WriteReport(sig, info);
  // Back to the default action, then deliver the signal again: it is blocked while this handler
  // runs and arrives as soon as the handler returns, ending the process with the same signal.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  errno = savedErrno;
  ::raise(sig);
}

// The alternate signal stack of one thread, from its first PrepareThreadSignalStack until the
// thread ends. A thread that already has one (a sanitizer's, say) keeps it.
class ThreadSignalStack {
 public:
  bool Prepare() {
    if (memory_ != nullptr) return true;
    stack_t current;
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return true;
    constexpr size_t kWanted = size_t{64} * 1024;
    const size_t size = std::max(kWanted, static_cast<size_t>(SIGSTKSZ));
    void* memory = std::malloc(size);
    if (memory == nullptr) return false;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = memory;
    ss.ss_size = size;
    ss.ss_flags = 0;
    if (::sigaltstack(&ss, nullptr) != 0) {
      std::free(memory);
      return false;
    }
    memory_ = memory;
    return true;
  }
  ~ThreadSignalStack() {
    if (memory_ == nullptr) return;
    stack_t off;
    std::memset(&off, 0, sizeof off);
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    std::free(memory_);
  }

 private:
  void* memory_ = nullptr;
};

thread_local ThreadSignalStack t_signalStack;

}  // namespace

bool InstallCrashHandler(const std::string& folder) {
  if (folder.empty()) {
    Trace("crash: no folder for the crash dump; none will be written");
    return false;
  }
  const std::string path = paths::JoinPath(folder, std::string_view(kDumpFileName));
  if (path.size() >= sizeof g_dumpPath) {
    Trace("crash: the crash dump path is too long: " + path);
    return false;
  }
  std::memcpy(g_dumpPath, path.c_str(), path.size() + 1);

  // The first backtrace call loads the unwinder, which allocates: do it now, not in the handler.
  void* warmUp[2];
  ::backtrace(warmUp, 2);

  const bool altStack = PrepareThreadSignalStack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | (altStack ? SA_ONSTACK : 0);
  sigemptyset(&action.sa_mask);
  bool ok = true;
  for (int sig : kSignals) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
  return ok;
}

bool InstallCrashHandler() { return InstallCrashHandler(paths::RuntimeFolder()); }

bool PrepareThreadSignalStack() { return t_signalStack.Prepare(); }

}  // namespace platform::crash
