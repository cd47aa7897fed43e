#include "platform/instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/paths.h"
#include "scratch.h"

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
    const char ok = platform::instance::AcquireSingleInstance("HALBERD") ? 'y' : 'n';
    const bool again = platform::instance::AcquireSingleInstance("HALBERD");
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

  auto start = [] { return RunInChild([] { return platform::instance::AcquireSingleInstance("HALBERD") ? 1 : 0; }); };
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

}  // namespace
