#pragma once
// The crash dump. On a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) the handler writes a
// text report, "CorvaneTek_T402.dmp", into a folder private to the user, replacing the last one,
// and then lets the signal end the process as it would have without the handler.
//
// The report: a title line, "signal: <n> (<name>)", "code: <si_code>", "address: 0x<hex>",
// "thread: <id>", "backtrace:" and one line per frame of the crashing thread.
// The file is opened with O_NOFOLLOW | O_NONBLOCK | O_CREAT and mode 0600, and written only when
// it is a regular file: a symlink in its place is not followed, a FIFO or device there never blocks
// the dying process, and in each of these cases no report is written.

#include <string>

namespace platform::crash {

inline constexpr char kDumpFileName[] = "CorvaneTek_T402.dmp";

// Installs the handler for the five signals, with the dump going to `folder`/CorvaneTek_T402.dmp.
// The path is prepared here, as the handler may only make async-signal-safe calls. The handler runs
// on the crashing thread's alternate signal stack (so a stack overflow is still reported): the
// calling thread gets one here, every other thread of the program when it starts
// (platform::StartThread, or PrepareThreadSignalStack).
// False when `folder` is empty or the path is too long (the handler is then not installed and the
// signals keep their default action), or when a handler could not be installed.
bool InstallCrashHandler(const std::string& folder);
// The same with the per-user runtime folder (paths::RuntimeFolder).
bool InstallCrashHandler();

// Gives the calling thread an alternate signal stack of its own unless it has one; it is released
// when the thread ends. False when none could be set up.
bool PrepareThreadSignalStack();

}  // namespace platform::crash
