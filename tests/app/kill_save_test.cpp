// A save killed at every point where it can be cut: the macro file is the old or the new one, never
// a part, and the next start leaves no temporary file behind.
//
// A kill can change what is on disk only between two system calls of the save, so the test stops
// the saving child at each system call's entry and exit in turn (the parent traces it with
// ptrace) and kills it there. One sweep kills the save once at every such stop; each sweep
// therefore cuts the save before its temporary file exists, while the temporary file is written
// and after the rename, and the test fails unless every one of those phases was hit once per
// sweep. Rounds: HALBERD_KILL_ROUNDS (three sweeps unless set, a few seconds; scripts/killtest runs
// 1000 rounds).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/files/file_io.h"
#include "app/files/user_folders.h"
#include "app/macros/macro_file.h"
#include "app/stores/program_paths.h"
#include "app_test_support.h"

namespace {

using apptest::ReadFile;

class KillDuringSave : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    AppTest::TearDown();
  }
};

// The most macros a T402 file holds, each with steps of its own, so that two lists differ in
// every record.
MacroList FullList(uint8_t seed) {
  MacroList list;
  for (int i = 0; i < 853; ++i) {
    std::vector<uint8_t> steps;
    for (int k = 0; k < 100; ++k) {
      steps.push_back(0x82);
      steps.push_back(static_cast<uint8_t>(seed + i + k));
    }
    steps.insert(steps.end(), {0xFC, 0x00});
    list.push_back(MakeMacroItem(u"m" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), steps));
  }
  return list;
}

// The rounds asked for in HALBERD_KILL_ROUNDS, none when unset.
std::optional<int> RoundsAsked() {
  const char* text = std::getenv("HALBERD_KILL_ROUNDS");
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? std::optional<int>(rounds) : std::nullopt;
}

// The save's temporary file in `folder`, if there is one.
std::optional<std::filesystem::path> TemporaryFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".halberd-", 0) == 0) return entry.path();
  }
  return std::nullopt;
}

// The file's bytes, read in one call (a byte-wise stream read of 200 KB takes tens of
// milliseconds in the sanitized build, more than a round's kill).
std::vector<uint8_t> WholeFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

// How a traced save ended.
struct TracedSave {
  bool traced = false;  // false: the child could not be traced, or tracing failed
  int stops = 0;        // system-call stops the child passed (entry and exit count one each)
  bool killed = false;  // killed at stop `killAt`; else it ran to its end
  bool exitedCleanly = false;
  std::string failure;
};

// Runs `save` in a traced child and kills it at its `killAt`-th system-call stop, counted from the
// stop the child makes just before `save` (the first few are the end of that stop's own call; entry
// stops are the even ones, so a kill there comes before the call), or lets it finish when it makes
// fewer stops (`killAt` < 0: never kill).
template <typename Save>
TracedSave RunTraced(Save save, int killAt) {
  TracedSave result;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    result.failure = "fork failed";
    return result;
  }
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);  // the parent sets its options while the child waits here
    ::_exit(save() ? 0 : 2);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    result.failure = WIFEXITED(status) && WEXITSTATUS(status) == 3 ? "the child could not be traced (ptrace refused)"
                                                                   : "the child did not stop to be traced";
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return result;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  result.traced = true;
  int pass = 0;  // a signal to hand on to the child
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(pass))) != 0) {
      result.traced = false;
      result.failure = "ptrace(PTRACE_SYSCALL) failed";
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return result;
    }
    pass = 0;
    if (::waitpid(child, &status, 0) != child) {
      result.traced = false;
      result.failure = "waitpid failed";
      return result;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      result.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return result;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status);  // a signal of the child's own, not a system-call stop
      continue;
    }
    if (result.stops == killAt) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      result.killed = true;
      return result;
    }
    ++result.stops;
  }
}

// Where a killed save was cut, seen from what it left on disk.
enum class Phase { BeforeTemporaryFile, TemporaryFilePartlyWritten, TemporaryFileWritten, AfterRename };

TEST_F(KillDuringSave, TheFileIsOldOrNewAndNoTemporaryFileOutlivesTheNextStart) {
  const MacroList oldList = FullList(1);
  const MacroList newList = FullList(2);
  const std::u16string name = u"MacroMouseT402Data.hex";
  const auto file = dataRoot_ / "MacroMouseT402Data.hex";
  ASSERT_TRUE(SaveMacroFile(newList, name, true, u"\\", 224, 16));
  const std::vector<uint8_t> newBytes = ReadFile(file);
  ASSERT_TRUE(SaveMacroFile(oldList, name, true, u"\\", 224, 16));
  const std::vector<uint8_t> oldBytes = ReadFile(file);
  ASSERT_NE(oldBytes, newBytes);
  ASSERT_EQ(oldBytes.size(), newBytes.size());

  auto write = [&](const std::vector<uint8_t>& bytes) {
    return app::WriteFileAtomically(file, bytes, app::FileAccess::Private);
  };

  // One save traced to its end: how many stops a sweep has.
  ASSERT_TRUE(write(oldBytes));
  const TracedSave whole = RunTraced([&] { return write(newBytes); }, -1);
  ASSERT_TRUE(whole.traced) << whole.failure;
  ASSERT_TRUE(whole.exitedCleanly) << "the traced save failed";
  ASSERT_EQ(ReadFile(file), newBytes);
  const int stopsPerSave = whole.stops;
  ASSERT_GT(stopsPerSave, 4);

  const int rounds = RoundsAsked().value_or(3 * stopsPerSave);
  const int sweeps = rounds / stopsPerSave;
  int hits[4] = {};
  for (int round = 0; round < rounds; ++round) {
    const int killAt = round % stopsPerSave;
    SCOPED_TRACE("round " + std::to_string(round) + ", killed at stop " + std::to_string(killAt));
    // Each round starts from one file and saves the other over it.
    const std::vector<uint8_t>& fromBytes = round % 2 == 0 ? oldBytes : newBytes;
    const std::vector<uint8_t>& toBytes = round % 2 == 0 ? newBytes : oldBytes;
    apptest::WriteFile(file, fromBytes);
    const TracedSave cut = RunTraced([&] { return write(toBytes); }, killAt);
    ASSERT_TRUE(cut.traced) << cut.failure;

    const std::vector<uint8_t> now = WholeFile(file);
    ASSERT_TRUE(now == fromBytes || now == toBytes) << "a partial file of " << now.size() << " bytes";
    const std::optional<std::filesystem::path> temporary = TemporaryFile(dataRoot_);
    Phase phase = Phase::AfterRename;
    if (now == fromBytes) {
      if (!temporary) {
        phase = Phase::BeforeTemporaryFile;
      } else {
        phase = std::filesystem::file_size(*temporary) == toBytes.size() ? Phase::TemporaryFileWritten
                                                                         : Phase::TemporaryFilePartlyWritten;
      }
    } else {
      ASSERT_FALSE(temporary) << "a temporary file beside the renamed one";
    }
    ++hits[static_cast<int>(phase)];

    // The next start (under the single-instance lock) clears what the killed save left.
    app::RemoveStaleSaveFiles(app::SaveFolders());
    ASSERT_FALSE(TemporaryFile(dataRoot_));
    ASSERT_EQ(std::filesystem::directory_iterator(dataRoot_)->path().filename(), "MacroMouseT402Data.hex");
  }
  std::printf(
      "%d rounds over %d stops a save: cut before the temporary file %d, while it was written %d, "
      "with it written %d, after the rename %d\n",
      rounds, stopsPerSave, hits[0], hits[1], hits[2], hits[3]);
  // Every sweep passes each phase at least once.
  EXPECT_GE(hits[static_cast<int>(Phase::BeforeTemporaryFile)], sweeps) << "too few kills before the temporary file";
  EXPECT_GE(hits[static_cast<int>(Phase::TemporaryFileWritten)], sweeps)
      << "too few kills with the temporary file written";
  EXPECT_GE(hits[static_cast<int>(Phase::AfterRename)], sweeps) << "too few kills after the rename";
  EXPECT_GE(sweeps, 3) << "fewer than three sweeps: each phase needs many kills";
}

}  // namespace
