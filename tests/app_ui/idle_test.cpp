// An idle program sleeps. The real program starts offscreen with every simulated device plugged
// in, reads them, and then, with nothing to do, its threads are not woken once in 20 seconds: no
// timer, no polling of the simulated bus, no watcher that looks for an unplug.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Times each thread of process `pid` has been switched out so far, by thread id.
std::map<std::string, long> ContextSwitches(pid_t pid) {
  std::map<std::string, long> switches;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string key;
    long total = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        long value = 0;
        status >> value;
        total += value;
      }
    }
    switches[task.path().filename().string()] = total;
  }
  return switches;
}

// Wake-ups between two samples: the switches of the threads present in both, plus one for each
// thread that came or went.
long WakeUps(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
  long woken = 0;
  for (const auto& [tid, count] : after) {
    const auto it = before.find(tid);
    woken += it == before.end() ? 1 : count - it->second;
  }
  for (const auto& [tid, count] : before) woken += after.count(tid) == 0 ? 1 : 0;
  return woken;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class IdleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(HALBERD_TEST_TMP_DIR) / ("idle-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(folder_ / sub);
    ::chmod((folder_ / "run").c_str(), 0700);
  }
  void TearDown() override {
    // Only the process this test started, by its id.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    fs::remove_all(folder_);
  }

  // Starts the program offscreen; with `simulate` empty, HALBERD_SIMULATE is not set.
  void Start(const std::string& simulate = "all") {
    std::vector<std::string> env;
    auto replaced = [](const std::string& entry) {
      for (const char* name : {"HALBERD_", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=",
                               "ASAN_OPTIONS="}) {
        if (entry.rfind(name, 0) == 0) return true;
      }
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
      if (!replaced(*e)) env.emplace_back(*e);
    }
    if (!simulate.empty()) env.push_back("HALBERD_SIMULATE=" + simulate);
    env.push_back("HALBERD_TRACE=1");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (folder_ / "run").string());
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = HALBERD_PROGRAM;
    const std::string log = (folder_ / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << program;
  }

  // Waits until a whole second passes without a wake-up (the start-up read is over); false when
  // that does not happen within `limit`.
  bool Settle(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto before = ContextSwitches(pid_);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      auto after = ContextSwitches(pid_);
      if (WakeUps(before, after) == 0) return true;
      before = std::move(after);
    }
    return false;
  }

  fs::path folder_;
  pid_t pid_ = -1;
};

TEST_F(IdleProgramTest, WithEverySimulatedDeviceTheIdleProgramMakesNoWakeUpsIn20Seconds) {
  Start();
  ASSERT_TRUE(Settle(std::chrono::seconds(180))) << "the program never came to rest";
  const std::string trace = ReadFile(folder_ / "stderr.txt");
  for (const char* model : {"K27", "R8X", "R8X_Driver", "T402", "T417", "T530"}) {
    EXPECT_NE(trace.find(std::string("plugged a simulated ") + model + " "), std::string::npos) << model;
  }
  // Nothing failed on the way: the ends of the macro lists are traced as such, not as failures.
  EXPECT_EQ(trace.find("FAILED"), std::string::npos) << trace;
  EXPECT_NE(trace.find("call Device_Get_Macro_Data_T402("), std::string::npos);
  EXPECT_NE(trace.find(" (end of list)"), std::string::npos);
  const auto before = ContextSwitches(pid_);
  ASSERT_GE(before.size(), 2u);  // the UI thread and the T402 library's watcher at least
  std::this_thread::sleep_for(std::chrono::seconds(20));
  const auto after = ContextSwitches(pid_);
  EXPECT_EQ(WakeUps(before, after), 0);
  // Still running: the quiet was not that of a program that had ended.
  EXPECT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0);
  EXPECT_NE(ReadFile("/proc/" + std::to_string(pid_) + "/maps").find("/libhalberd_simulate.so"), std::string::npos);
}

// The simulation library and the simulated T402 it brings are loaded only when HALBERD_SIMULATE
// asks for them: a run for real devices maps neither.
TEST_F(IdleProgramTest, ARunWithoutSimulationLoadsNoSimulationLibrary) {
  Start("");
  ASSERT_TRUE(Settle(std::chrono::seconds(180))) << "the program never came to rest";
  ASSERT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0);
  const std::string maps = ReadFile("/proc/" + std::to_string(pid_) + "/maps");
  EXPECT_NE(maps.find("/libhalberd_platform.so"), std::string::npos);
  EXPECT_EQ(maps.find("/libhalberd_simulate.so"), std::string::npos);
  EXPECT_EQ(maps.find("/libhalberd_sim_t402.so"), std::string::npos);
}

}  // namespace
