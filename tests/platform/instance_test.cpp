#include "platform/instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/paths.h"
#include "scratch.h"
#include "tests/common/strange_files.h"

namespace {

using platform::instance::InstanceLock;
using platform::instance::LockResult;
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

TEST(SingleInstance, TheLockEndsWithTheProcessThatHeldIt) {
  // The first copy takes the lock through the program's own call and waits on a pipe; a second
  // copy must end (false); once the first has died, a third copy runs.
  ScratchFolder dir;
  platform::paths::ScopedFolderOverride runtime(platform::paths::Folder::Runtime, dir.path());
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  std::fflush(nullptr);
  const pid_t first = fork();
  if (first == 0) {
    close(ready[0]);
    close(release[1]);
    using platform::instance::StartPermission;
    const char ok = platform::instance::AcquireSingleInstance("HALBERD") == StartPermission::Run ? 'y' : 'n';
    const bool again = platform::instance::AcquireSingleInstance("HALBERD") == StartPermission::Run;
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    char c;
    (void)!read(release[0], &c, 1);  // returns when the test closes the pipe
    _exit(again ? 0 : 4);
  }
  close(ready[1]);
  close(release[0]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');

  auto start = [] {
    return RunInChild([] {
      return platform::instance::AcquireSingleInstance("HALBERD") == platform::instance::StartPermission::Run ? 1 : 0;
    });
  };
  EXPECT_TRUE(platformtest::ExitedWith(start(), 0)) << "a second copy must see the first";

  close(release[1]);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(platformtest::ExitedWith(status, 0));
  close(ready[0]);
  EXPECT_TRUE(platformtest::ExitedWith(start(), 1)) << "the lock must go with the first copy";
}

TEST(SingleInstance, NoLockCanBeSetUpWithoutAFolderOrThroughASymlink) {
  ScratchFolder dir;
  EXPECT_EQ(InstanceLock("HALBERD", "").result(), LockResult::Unavailable);
  EXPECT_EQ(InstanceLock("HALBERD", dir / "missing").result(), LockResult::Unavailable);
  platformtest::WriteText(dir / "victim", "keep");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "halberd.lock").c_str()), 0);
  EXPECT_EQ(InstanceLock("HALBERD", dir.path()).result(), LockResult::Unavailable);
  EXPECT_EQ(platformtest::ReadText(dir / "victim"), "keep");
}

// A runtime folder the user cannot write to (as after a restore made as root) cannot hold the lock:
// the lock is taken in the private folder under the temporary folder instead, so a second copy
// still sees the first; with no folder at all for it, the start is refused (NoLock), never let run
// blindly beside another copy.
TEST(SingleInstance, ARuntimeFolderThatCannotHoldTheLockPassesItToAPrivateFolder) {
  using platform::instance::StartPermission;
  ScratchFolder dir;
  const std::string runtime = dir / "run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0500), 0);
  const std::string tmp = dir / "tmp";
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  strangefiles::WithoutFileOverride asUser;
  const int probe = ::open((runtime + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
    ::unlink((runtime + "/probe").c_str());
    GTEST_SKIP() << "file modes do not hold for this process (root whose capabilities stay)";
  }
  platform::paths::ScopedFolderOverride runtimeOverride(platform::paths::Folder::Runtime, runtime);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::optional<std::string> savedTmp = oldTmp != nullptr ? std::optional<std::string>(oldTmp) : std::nullopt;
  ::setenv("TMPDIR", tmp.c_str(), 1);

  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  std::fflush(nullptr);
  const pid_t first = fork();
  if (first == 0) {
    close(ready[0]);
    close(release[1]);
    const char ok = platform::instance::AcquireSingleInstance("HALBERD") == StartPermission::Run ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    char c;
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y') << "the first copy runs";
  const std::string fallback = tmp + "/halberd-" + std::to_string(::geteuid());
  EXPECT_EQ(platform::instance::FallbackLockFolder(), fallback);
  EXPECT_TRUE(std::filesystem::exists(fallback + "/halberd.lock"));
  struct stat st {};
  ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto second = [] {
    return RunInChild([] { return static_cast<int>(platform::instance::AcquireSingleInstance("HALBERD")); });
  };
  EXPECT_TRUE(platformtest::ExitedWith(second(), static_cast<int>(StartPermission::AnotherCopyRuns)))
      << "a second copy must see the first";
  close(release[1]);
  int status = 0;
  waitpid(first, &status, 0);
  close(ready[0]);
  EXPECT_TRUE(platformtest::ExitedWith(second(), static_cast<int>(StartPermission::Run)));

  // Neither folder can hold it: a temporary folder that others may write to is refused as well.
  ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
  EXPECT_EQ(platform::instance::FallbackLockFolder(), "");
  EXPECT_TRUE(platformtest::ExitedWith(second(), static_cast<int>(StartPermission::NoLock)));
  ::chmod(fallback.c_str(), 0700);

  if (savedTmp) {
    ::setenv("TMPDIR", savedTmp->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
