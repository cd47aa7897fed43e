// A save killed at random points: the macro file is the old or the new one, never a part, and the
// next start leaves no temporary file behind. The kills fall into the writing of the file (a save
// encodes its macros first, which touches no file). Rounds: HALBERD_KILL_ROUNDS (20 unless set, a
// few seconds; scripts/killtest runs 1000).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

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
// every record and a save takes long enough to be cut anywhere.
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

int Rounds() {
  const char* text = std::getenv("HALBERD_KILL_ROUNDS");
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 20;
}

bool HasTemporaryFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".halberd-", 0) == 0) return true;
  }
  return false;
}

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

  // How long writing the file takes here, to spread the kills over it.
  auto write = [&](const std::vector<uint8_t>& bytes) {
    return app::WriteFileAtomically(file, bytes, app::FileAccess::Private);
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(write(oldBytes));
  const auto saveTime = (std::chrono::steady_clock::now() - start) / 5;
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 5 / 4).count() + 1;

  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, window);
  const int rounds = Rounds();
  int unchanged = 0;
  int replaced = 0;
  int cutMidway = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round starts from one file and saves the other over it.
    const std::vector<uint8_t>& fromBytes = round % 2 == 0 ? oldBytes : newBytes;
    const std::vector<uint8_t>& toBytes = round % 2 == 0 ? newBytes : oldBytes;
    ASSERT_TRUE(write(fromBytes));
    std::fflush(nullptr);
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Tells the parent that the save begins, so the kill falls inside it whatever fork cost.
      const char go = 1;
      if (::write(started[1], &go, 1) != 1) ::_exit(1);
      write(toBytes);
      ::_exit(0);
    }
    ::close(started[1]);
    char go = 0;
    ASSERT_EQ(::read(started[0], &go, 1), 1);
    ::close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::vector<uint8_t> now = ReadFile(file);
    ASSERT_TRUE(now == fromBytes || now == toBytes) << "a partial file of " << now.size() << " bytes";
    (now == fromBytes ? unchanged : replaced) += 1;
    if (HasTemporaryFile(dataRoot_)) ++cutMidway;

    // The next start (under the single-instance lock) clears what the killed save left.
    app::RemoveStaleSaveFiles(app::SaveFolders());
    ASSERT_FALSE(HasTemporaryFile(dataRoot_));
    ASSERT_EQ(std::filesystem::directory_iterator(dataRoot_)->path().filename(), "MacroMouseT402Data.hex");
  }
  std::printf("%d rounds, one write %lld us: old file kept %d, new file in place %d, temporary file left %d\n", rounds,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()),
              unchanged, replaced, cutMidway);
}

}  // namespace
