#include "platform/instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/trace.h"
#include "scratch.h"
#include "tests/common/strange_files.h"

namespace {

using platform::instance::InstanceLock;
using platform::instance::LockResult;
using platform::instance::StartPermission;
using platformtest::RunInChild;
using platformtest::ScratchFolder;

TEST(SingleInstance, LockFileIsNamedAfterTheWindowClassInLowerCase) {
  EXPECT_EQ(platform::instance::LockFileName("HALBERD"), "halberd.lock");
  EXPECT_EQ(platform::instance::LockFileName("Halberd"), "halberd.lock");
  EXPECT_EQ(platform::instance::LockFileName("halberd"), "halberd.lock");
}

TEST(SingleInstance, ASecondProcessSeesTheLockWhateverTheCaseOfTheClass) {
  ScratchFolder dir;
  auto second = [&](const char* windowClass) {
    return RunInChild([&] { return static_cast<int>(InstanceLock(windowClass, dir.path()).result()); });
  };
  {
    InstanceLock first("HALBERD", dir.path());
    ASSERT_EQ(first.result(), LockResult::Acquired);
    EXPECT_TRUE(platformtest::ExitedWith(second("HALBERD"), static_cast<int>(LockResult::HeldByAnother)));
    EXPECT_TRUE(platformtest::ExitedWith(second("Halberd"), static_cast<int>(LockResult::HeldByAnother)));
    EXPECT_TRUE(platformtest::ExitedWith(second("OTHER"), static_cast<int>(LockResult::Acquired)));
  }
  EXPECT_TRUE(platformtest::ExitedWith(second("HALBERD"), static_cast<int>(LockResult::Acquired)));
}

// A copy of the program in a child process: it takes the program-wide lock with the environment
// given (each variable set, or unset when nullopt), reports what came of it, and keeps the lock
// until Release; it dies with the lock held when the test ends it.
class CopyOfTheProgram {
 public:
  using Env = std::vector<std::pair<const char*, std::optional<std::string>>>;
  // With `folder`, the lock is taken there in place of the data folder.
  explicit CopyOfTheProgram(const Env& env, std::optional<std::string> folder = std::nullopt) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      for (const auto& [name, value] : env) {
        if (value) {
          ::setenv(name, value->c_str(), 1);
        } else {
          ::unsetenv(name);
        }
      }
      platform::TraceCapture trace;
      const platform::instance::StartCheck check = folder
                                                       ? platform::instance::AcquireSingleInstanceIn("HALBERD", *folder)
                                                       : platform::instance::AcquireSingleInstance("HALBERD");
      // A process that holds the lock is told so again.
      const bool again = check.permission != StartPermission::Run ||
                         platform::instance::AcquireSingleInstance("HALBERD").permission == StartPermission::Run;
      const std::string report = std::to_string(static_cast<int>(check.permission)) + "\n" + check.refusal + "\n" +
                                 (again ? "" : "a second call differs\n") + trace.Text();
      (void)!write(ready[1], report.data(), report.size());
      close(ready[1]);
      char c;
      (void)!read(release[0], &c, 1);  // returns when the test closes the pipe
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char buffer[4096];
    ssize_t n;
    while ((n = read(ready[0], buffer, sizeof buffer)) > 0) report_.append(buffer, static_cast<size_t>(n));
    close(ready[0]);
  }
  ~CopyOfTheProgram() { Release(); }
  CopyOfTheProgram(const CopyOfTheProgram&) = delete;
  CopyOfTheProgram& operator=(const CopyOfTheProgram&) = delete;

  // The copy's permission; a value of none of them when the copy said nothing.
  StartPermission Permission() const {
    return static_cast<StartPermission>(report_.empty() ? 9 : report_.front() - '0');
  }
  // The refusal line and what the copy traced.
  std::string Said() const { return report_.substr(report_.find('\n') + 1); }
  // Ends the copy, and with it its lock.
  void Release() {
    if (pid_ <= 0) return;
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::string report_;
};

TEST(SingleInstance, TheLockEndsWithTheProcessThatHeldIt) {
  ScratchFolder dir;
  const CopyOfTheProgram::Env env = {{"XDG_DATA_HOME", dir / "data"}};
  CopyOfTheProgram first(env);
  ASSERT_EQ(first.Permission(), StartPermission::Run) << first.Said();
  EXPECT_EQ(CopyOfTheProgram(env).Permission(), StartPermission::AnotherCopyRuns) << "a second copy must see the first";
  first.Release();
  EXPECT_EQ(CopyOfTheProgram(env).Permission(), StartPermission::Run) << "the lock must go with the first copy";
}

// The lock guards the macro files, so it lives beside them in the data folder: two starts that
// share that folder exclude each other whatever their runtime and temporary folders (a shell
// without XDG_RUNTIME_DIR, a temporary folder of its own); starts with other data folders share no
// files and both run. A data folder not there yet is made, the user's alone.
TEST(SingleInstance, TheLockLivesWithTheMacroFilesWhateverTheRuntimeFolder) {
  ScratchFolder dir;
  const std::string data = dir / "home/.local/share";
  for (const char* folder : {"run", "tmp-a", "tmp-b", "home"}) ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
  CopyOfTheProgram first({{"XDG_DATA_HOME", std::nullopt},
                          {"HOME", dir / "home"},
                          {"XDG_RUNTIME_DIR", dir / "run"},
                          {"TMPDIR", dir / "tmp-a"}});
  ASSERT_EQ(first.Permission(), StartPermission::Run) << first.Said();
  EXPECT_TRUE(std::filesystem::is_regular_file(data + "/halberd.lock"));
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(platformtest::Entries(dir / "run").empty()) << "nothing of the lock in the runtime folder";

  const CopyOfTheProgram::Env sameData[] = {
      {{"XDG_DATA_HOME", std::nullopt}, {"HOME", dir / "home"}, {"XDG_RUNTIME_DIR", std::nullopt}},
      {{"XDG_DATA_HOME", data}, {"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", dir / "tmp-b"}},
      {{"XDG_DATA_HOME", data + "/"}, {"XDG_RUNTIME_DIR", dir / "tmp-b"}},
  };
  for (const auto& env : sameData) {
    CopyOfTheProgram second(env);
    EXPECT_EQ(second.Permission(), StartPermission::AnotherCopyRuns) << second.Said();
  }
  CopyOfTheProgram otherData({{"XDG_DATA_HOME", dir / "other-data"}, {"XDG_RUNTIME_DIR", dir / "run"}});
  EXPECT_EQ(otherData.Permission(), StartPermission::Run) << otherData.Said();
}

// A start is refused only when the data folder cannot hold the lock; the refusal names the folder
// and why, and is traced once, after the attempt (a start that gets the lock traces nothing of it).
TEST(SingleInstance, AFolderThatCannotHoldTheLockRefusesTheStartAndSaysWhy) {
  ScratchFolder dir;
  platformtest::WriteText(dir / "file", "x");
  struct Row {
    const char* name;
    std::string folder;
    mode_t mode;  // given to the folder before the start; 0 leaves it as it is
    std::string refusal;
  };
  const std::vector<Row> rows = {
      {"world-writable", dir / "d0777", 0777,
       "the folder " + dir / "d0777" + " can be written by other users (mode 0777"},
      {"group-writable", dir / "d0770", 0770,
       "the folder " + dir / "d0770" + " can be written by other users (mode 0770"},
      {"group may write, not read", dir / "d0720", 0720,
       "the folder " + dir / "d0720" + " can be written by other users (mode 0720"},
      {"others may write, not read", dir / "d0702", 0702,
       "the folder " + dir / "d0702" + " can be written by other users (mode 0702"},
      {"a file in its place", dir / "file", 0, dir / "file" + " is not a folder"},
      {"below a file", dir / "file/data", 0, "the folder " + dir / "file/data" + " cannot be created: Not a directory"},
      {"no data folder at all", "", 0, "there is no per-user data folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.mode != 0) {
      ASSERT_EQ(::mkdir(row.folder.c_str(), 0700), 0);
      ASSERT_EQ(::chmod(row.folder.c_str(), row.mode), 0);
    }
    CopyOfTheProgram copy({}, row.folder);
    EXPECT_EQ(copy.Permission(), StartPermission::NoLock) << copy.Said();
    EXPECT_EQ(copy.Said().rfind(row.refusal, 0), 0u) << copy.Said();
    const std::string traced = "instance: the single-instance lock cannot be taken: " + row.refusal;
    const std::string said = copy.Said();
    EXPECT_NE(said.find(traced), std::string::npos) << said;
    EXPECT_EQ(said.find("instance:"), said.rfind("instance:")) << "traced once:\n" << said;
    if (row.mode != 0) {
      struct stat st {};
      ASSERT_EQ(::stat(row.folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, row.mode) << "the user's folder keeps its mode";
      EXPECT_FALSE(std::filesystem::exists(row.folder + "/halberd.lock"));
    }
  }

  // A folder that holds it: no refusal, nothing traced.
  CopyOfTheProgram fit({}, dir / "fit");
  EXPECT_EQ(fit.Permission(), StartPermission::Run);
  EXPECT_EQ(fit.Said(), "\n") << "no refusal and no trace";
}

// A folder of another user cannot hold the lock (only root can make one to try it).
TEST(SingleInstance, AnotherUsersFolderCannotHoldTheLock) {
  ScratchFolder dir;
  const std::string other = dir / "other";
  ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
  if (::chown(other.c_str(), ::geteuid() + 4242, ::getegid()) != 0) GTEST_SKIP() << "only root can give a folder away";
  platform::paths::ScopedFolderOverride data(platform::paths::Folder::UserData, other);
  CopyOfTheProgram copy({});
  EXPECT_EQ(copy.Permission(), StartPermission::NoLock);
  EXPECT_EQ(copy.Said().rfind("the folder " + other + " is not the user's own (it belongs to user id " +
                                  std::to_string(::geteuid() + 4242) + ")",
                              0),
            0u)
      << copy.Said();
}

TEST(SingleInstance, NoLockCanBeSetUpWithoutAFolderOrThroughASymlink) {
  ScratchFolder dir;
  EXPECT_EQ(InstanceLock("HALBERD", "").result(), LockResult::Unavailable);
  EXPECT_EQ(InstanceLock("HALBERD", dir / "missing").result(), LockResult::Unavailable);
  platformtest::WriteText(dir / "victim", "keep");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "halberd.lock").c_str()), 0);
  const InstanceLock throughLink("HALBERD", dir.path());
  EXPECT_EQ(throughLink.result(), LockResult::Unavailable);
  EXPECT_EQ(throughLink.problem(),
            "the lock file " + dir / "halberd.lock" + " cannot be opened: Too many levels of symbolic links");
  EXPECT_EQ(platformtest::ReadText(dir / "victim"), "keep");
}

// A data folder the user cannot write to (as after a restore made as root) cannot hold the lock:
// the start is refused with the lock file's reason, never let run blindly beside another copy.
TEST(SingleInstance, AFolderTheUserCannotWriteToRefusesTheStart) {
  ScratchFolder dir;
  const std::string data = dir / "data";
  ASSERT_EQ(::mkdir(data.c_str(), 0500), 0);
  strangefiles::WithoutFileOverride asUser;
  const int probe = ::open((data + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
    ::unlink((data + "/probe").c_str());
    GTEST_SKIP() << "file modes do not hold for this process (root whose capabilities stay)";
  }
  platform::paths::ScopedFolderOverride dataOverride(platform::paths::Folder::UserData, data);
  CopyOfTheProgram copy({});
  EXPECT_EQ(copy.Permission(), StartPermission::NoLock);
  EXPECT_EQ(copy.Said().rfind("the lock file " + data + "/halberd.lock cannot be opened: Permission denied\n", 0), 0u)
      << copy.Said();
  ::chmod(data.c_str(), 0700);
}

}  // namespace
