#include "platform/crash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "scratch.h"
#include "tests/common/strange_files.h"

// AddressSanitizer gives each thread it starts an alternate signal stack of its own; without it,
// as in a build without the sanitizer, a thread has one only if the program gives it one.
extern "C" const char* __asan_default_options() { return "use_sigaltstack=0"; }

namespace {

using platformtest::KilledBy;
using platformtest::ReadText;
using platformtest::RunInChild;
using platformtest::ScratchFolder;

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteToAddress(uintptr_t address) {
  *reinterpret_cast<volatile int*>(address) = 1;
}

volatile bool g_recurse = true;

__attribute__((noinline, no_sanitize("address", "undefined"))) int Recurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  return g_recurse ? Recurse(depth + 1) + pad[0] : 0;
}

// Crashes a child that installed the handler for `folder`; returns the child's wait status.
int CrashChild(const std::string& folder, const std::function<void()>& crash) {
  return RunInChild([&] {
    if (!platform::crash::InstallCrashHandler(folder)) return 2;
    crash();
    return 3;  // the crash did not end the process
  });
}

TEST(CrashDump, EachFatalSignalIsReportedAndStillEndsTheProcess) {
  struct Case {
    const char* label;
    int signal;
    std::function<void()> crash;
    const char* header;
  };
  const Case cases[] = {
      {"raised SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }, "signal: 11 (SIGSEGV)\n"},
      {"abort", SIGABRT, [] { std::abort(); }, "signal: 6 (SIGABRT)\n"},
      {"raised SIGBUS", SIGBUS, [] { raise(SIGBUS); }, "signal: 7 (SIGBUS)\n"},
      {"raised SIGILL", SIGILL, [] { raise(SIGILL); }, "signal: 4 (SIGILL)\n"},
      {"raised SIGFPE", SIGFPE, [] { raise(SIGFPE); }, "signal: 8 (SIGFPE)\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    const int status = CrashChild(dir.path(), c.crash);
    EXPECT_TRUE(KilledBy(status, c.signal)) << c.label << " status " << status;
    const std::string dump = ReadText(dir / "CorvaneTek_T402.dmp");
    EXPECT_EQ(dump.rfind(std::string("Halberd crash report\n") + c.header, 0), 0u) << c.label << "\n" << dump;
    EXPECT_NE(dump.find("\nthread: "), std::string::npos) << c.label;
    const size_t frames = dump.find("\nbacktrace:\n");
    ASSERT_NE(frames, std::string::npos) << c.label;
    EXPECT_GT(dump.size(), frames + 12) << c.label << ": no frame written";
    struct stat st;
    ASSERT_EQ(stat((dir / "CorvaneTek_T402.dmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.label;
  }
}

TEST(CrashDump, AFaultIsReportedWithItsAddress) {
  ScratchFolder dir;
  const int status = CrashChild(dir.path(), [] { WriteToAddress(0x10); });
  EXPECT_TRUE(KilledBy(status, SIGSEGV)) << status;
  const std::string dump = ReadText(dir / "CorvaneTek_T402.dmp");
  EXPECT_NE(dump.find("signal: 11 (SIGSEGV)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("address: 0x0000000000000010\n"), std::string::npos) << dump;
}

// ThreadSanitizer takes every signal first and hands it on later from its own frames: on a stack
// that has overflowed that hand-over itself may fail, so the program's handler runs in some runs
// and not in others. The overflow is checked in the other builds (AddressSanitizer, release).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HALBERD_CRASH_TEST_UNDER_TSAN 1
#endif
#endif
#ifdef HALBERD_CRASH_TEST_UNDER_TSAN
#define SKIP_STACK_OVERFLOW_UNDER_TSAN() \
  GTEST_SKIP() << "ThreadSanitizer does not reliably hand on a signal raised on an overflowed stack"
#else
#define SKIP_STACK_OVERFLOW_UNDER_TSAN() (void)0
#endif

TEST(CrashDump, AStackOverflowIsReportedFromTheAlternateStack) {
  SKIP_STACK_OVERFLOW_UNDER_TSAN();
  ScratchFolder dir;
  const int status = CrashChild(dir.path(), [] { Recurse(0); });
  EXPECT_TRUE(KilledBy(status, SIGSEGV)) << status;
  EXPECT_EQ(ReadText(dir / "CorvaneTek_T402.dmp").rfind("Halberd crash report\nsignal: 11 (SIGSEGV)\n", 0), 0u);
}

// Every thread of the program gets its own alternate signal stack: a stack overflow on a job or
// watcher thread is reported like one on the main thread.
TEST(CrashDump, AStackOverflowOnAProgramThreadIsReported) {
  SKIP_STACK_OVERFLOW_UNDER_TSAN();
  ScratchFolder dir;
  const int status = CrashChild(dir.path(), [] { platform::StartThread([] { Recurse(0); }).join(); });
  EXPECT_TRUE(KilledBy(status, SIGSEGV)) << status;
  const std::string dump = ReadText(dir / "CorvaneTek_T402.dmp");
  EXPECT_EQ(dump.rfind("Halberd crash report\nsignal: 11 (SIGSEGV)\n", 0), 0u) << dump;
}

TEST(CrashDump, ThreadsGetASignalStackOfTheirOwn) {
  auto altStackOf = [] {
    stack_t ss;
    EXPECT_EQ(::sigaltstack(nullptr, &ss), 0);
    return ss;
  };
  stack_t first{};
  stack_t second{};
  platform::StartThread([&] { first = altStackOf(); }).join();
  platform::StartThread(
      [&](int n) {
        second = altStackOf();
        EXPECT_EQ(n, 7);
      },
      7)
      .join();
  EXPECT_EQ(first.ss_flags & SS_DISABLE, 0);
  EXPECT_GE(first.ss_size, size_t{64} * 1024);
  EXPECT_EQ(second.ss_flags & SS_DISABLE, 0);
  stack_t plain{};
  std::thread([&] { plain = altStackOf(); }).join();
  EXPECT_NE(plain.ss_flags & SS_DISABLE, 0);  // what StartThread adds
}

TEST(CrashDump, ASecondCrashReplacesTheFirstReport) {
  ScratchFolder dir;
  platformtest::WriteText(dir / "CorvaneTek_T402.dmp", std::string(100000, 'O'));
  ASSERT_TRUE(KilledBy(CrashChild(dir.path(), [] { raise(SIGFPE); }), SIGFPE));
  ASSERT_TRUE(KilledBy(CrashChild(dir.path(), [] { raise(SIGSEGV); }), SIGSEGV));
  const std::string dump = ReadText(dir / "CorvaneTek_T402.dmp");
  EXPECT_EQ(dump.rfind("Halberd crash report\nsignal: 11 (SIGSEGV)\n", 0), 0u);
  EXPECT_EQ(dump.find("SIGFPE"), std::string::npos);
  EXPECT_EQ(dump.find('O', 1), std::string::npos) << "the old report must be cut away";
}

TEST(CrashDump, ASymlinkAtTheDumpPathIsNotFollowed) {
  ScratchFolder dir;
  platformtest::WriteText(dir / "victim", "precious");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "CorvaneTek_T402.dmp").c_str()), 0);
  EXPECT_TRUE(KilledBy(CrashChild(dir.path(), [] { raise(SIGSEGV); }), SIGSEGV));
  EXPECT_EQ(ReadText(dir / "victim"), "precious");
  struct stat st;
  ASSERT_EQ(lstat((dir / "CorvaneTek_T402.dmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Whatever stands at the report's path, the crash ends the process at once: a FIFO without a
// reader (which would block an ordinary open for ever, and with it the single-instance lock the
// dying process holds), a link to a device, a folder, a file the user may not write. Only a regular
// file is written; everything else is left as it was.
TEST(CrashDump, NothingAtTheReportsPathHoldsUpTheDyingProcess) {
  using strangefiles::Kind;
  for (const auto& row : strangefiles::AllKinds()) {
    SCOPED_TRACE(row.label);
    ScratchFolder dir;
    const std::string dump = dir / "CorvaneTek_T402.dmp";
    const std::string cannot = strangefiles::Make(row.kind, dump, "old report");
    if (!cannot.empty()) {
      ADD_FAILURE() << "cannot set up " << row.label << ": " << cannot;
      continue;
    }
    strangefiles::WithoutFileOverride asUser;
    const int status = RunInChild([&] {
      ::alarm(10);  // a report that blocks ends the child with SIGALRM instead of SIGSEGV
      platform::instance::InstanceLock lock("HALBERD", dir.path());
      if (lock.result() != platform::instance::LockResult::Acquired) return 4;
      if (!platform::crash::InstallCrashHandler(dir.path())) return 2;
      raise(SIGSEGV);
      return 3;
    });
    EXPECT_TRUE(KilledBy(status, SIGSEGV)) << "status " << status << (KilledBy(status, SIGALRM) ? " (blocked)" : "");
    EXPECT_EQ(platform::instance::InstanceLock("HALBERD", dir.path()).result(),
              platform::instance::LockResult::Acquired)
        << "the next start must get the lock";
    struct stat st {};
    ASSERT_EQ(::lstat(dump.c_str(), &st), 0);
    switch (row.kind) {
      case Kind::Fifo:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        break;
      case Kind::LinkToDevZero:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        break;
      case Kind::Folder:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        break;
      case Kind::HugeSparse:
        EXPECT_EQ(ReadText(dump).rfind("Halberd crash report\nsignal: 11 (SIGSEGV)\n", 0), 0u);
        EXPECT_LT(st.st_size, 1 << 20) << "the old file must be cut away";
        break;
      case Kind::Unreadable:
        EXPECT_TRUE(S_ISREG(st.st_mode));  // written only where the modes let the user write
        break;
    }
  }
}

TEST(CrashDump, TheDefaultFolderIsTheRuntimeFolder) {
  ScratchFolder dir;
  platform::paths::ScopedFolderOverride runtime(platform::paths::Folder::Runtime, dir.path());
  const int status = RunInChild([] {
    if (!platform::crash::InstallCrashHandler()) return 2;
    raise(SIGSEGV);
    return 3;
  });
  EXPECT_TRUE(KilledBy(status, SIGSEGV)) << status;
  EXPECT_TRUE(std::filesystem::exists(dir / "CorvaneTek_T402.dmp"));
}

TEST(CrashDump, NoHandlerWithoutAUsableFolder) {
  EXPECT_FALSE(platform::crash::InstallCrashHandler(""));
  EXPECT_FALSE(platform::crash::InstallCrashHandler("/" + std::string(5000, 'x')));
}

}  // namespace
