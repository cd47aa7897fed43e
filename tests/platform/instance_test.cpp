#include "platform/instance.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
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

// Groups of this machine for folders that their group may write to, found in its password and
// group databases; nullopt when it has none of the kind.
struct LockGroupMembers {
  std::vector<uid_t> primary;       // users whose primary group it is
  std::vector<std::string> listed;  // the members its entry lists
};
LockGroupMembers MembersOfLockGroup(gid_t gid) {
  LockGroupMembers members;
  ::setpwent();
  while (const passwd* entry = ::getpwent()) {
    if (entry->pw_gid == gid) members.primary.push_back(entry->pw_uid);
  }
  ::endpwent();
  if (const group* entry = ::getgrgid(gid)) {
    for (char** name = entry->gr_mem; *name != nullptr; ++name) members.listed.emplace_back(*name);
  }
  return members;
}

// A group id that has no group entry.
std::optional<gid_t> GroupWithoutAnEntry() {
  for (gid_t gid = 54321; gid < 54400; ++gid) {
    if (::getgrgid(gid) == nullptr) return gid;
  }
  return std::nullopt;
}

// The primary group of a system user other than this one ("daemon", "nobody"): that user is in it.
std::optional<gid_t> GroupOfAnotherUser() {
  for (const char* name : {"daemon", "nobody", "bin"}) {
    const passwd* entry = ::getpwnam(name);
    if (entry != nullptr && entry->pw_uid != ::geteuid() && ::getgrgid(entry->pw_gid) != nullptr) return entry->pw_gid;
  }
  return std::nullopt;
}

// A group with an entry and no member at all (as those of setgid programs).
std::optional<gid_t> GroupWithoutMembers() {
  std::vector<gid_t> gids;
  ::setgrent();
  while (const group* entry = ::getgrent()) gids.push_back(entry->gr_gid);
  ::endgrent();
  for (gid_t gid : gids) {
    const LockGroupMembers members = MembersOfLockGroup(gid);
    if (members.primary.empty() && members.listed.empty()) return gid;
  }
  return std::nullopt;
}

// This user's own primary group, when the user is its one member (a user-private group; for root,
// group 0 on most systems).
std::optional<gid_t> UsersPrivateGroup() {
  const passwd* me = ::getpwuid(::geteuid());
  if (me == nullptr) return std::nullopt;
  const std::string name = me->pw_name;
  const gid_t gid = me->pw_gid;
  const LockGroupMembers members = MembersOfLockGroup(gid);
  const bool alone = std::ranges::all_of(members.primary, [](uid_t uid) { return uid == ::geteuid(); }) &&
                     std::ranges::all_of(members.listed, [&](const std::string& listed) { return listed == name; });
  return alone ? std::optional<gid_t>(gid) : std::nullopt;
}

// A start is refused only when the data folder cannot hold the lock; the refusal names the folder
// and why, and is traced once, after the attempt (a start that gets the lock traces nothing of it).
// A folder its group may write to holds the lock only when that group is the user's own private
// group (umask 002 makes such folders); any other member of the group could replace the lock file.
TEST(SingleInstance, AFolderThatCannotHoldTheLockRefusesTheStartAndSaysWhy) {
  ScratchFolder dir;
  platformtest::WriteText(dir / "file", "x");
  struct Row {
    const char* name;
    std::string folder;
    mode_t mode;          // given to the folder before the start; 0 leaves it as it is
    std::string refusal;  // empty: the folder holds the lock
    bool chown = false;   // the folder is given to `group` first; the row is not run without one
    std::optional<gid_t> group = std::nullopt;
  };
  const auto inGroup = [&](const std::string& name, const std::string& modeText, std::optional<gid_t> gid) {
    return "the folder " + dir / name + " can be written by other users in its group (group id " +
           (gid ? std::to_string(*gid) : "?") + ", mode " + modeText + "; chmod g-w it)";
  };
  const std::optional<gid_t> noEntry = GroupWithoutAnEntry();
  const std::optional<gid_t> another = GroupOfAnotherUser();
  const std::optional<gid_t> empty = GroupWithoutMembers();
  const std::optional<gid_t> own = UsersPrivateGroup();
  const std::vector<Row> rows = {
      {"world-writable", dir / "d0777", 0777,
       "the folder " + dir / "d0777" + " can be written by other users (mode 0777; chmod go-w it)"},
      {"others may write, not read", dir / "d0702", 0702,
       "the folder " + dir / "d0702" + " can be written by other users (mode 0702; chmod go-w it)"},
      {"world-writable in the user's private group", dir / "own0772", 0772,
       "the folder " + dir / "own0772" + " can be written by other users (mode 0772; chmod go-w it)", true, own},
      {"group-writable, the group has no entry", dir / "none0770", 0770, inGroup("none0770", "0770", noEntry), true,
       noEntry},
      {"group may write, not read, the group has no entry", dir / "none0720", 0720,
       inGroup("none0720", "0720", noEntry), true, noEntry},
      {"group-writable, another user is in the group", dir / "other0770", 0770, inGroup("other0770", "0770", another),
       true, another},
      {"group may write, not read, another user is in the group", dir / "other0720", 0720,
       inGroup("other0720", "0720", another), true, another},
      {"group-writable, the group has no member", dir / "empty0770", 0770, inGroup("empty0770", "0770", empty), true,
       empty},
      {"group-writable, the user's private group", dir / "own0770", 0770, "", true, own},
      {"a file in its place", dir / "file", 0, dir / "file" + " is not a folder"},
      {"below a file", dir / "file/data", 0, "the folder " + dir / "file/data" + " cannot be created: Not a directory"},
      {"no data folder at all", "", 0,
       "there is no per-user data folder (neither XDG_DATA_HOME nor HOME is an absolute path, and the password "
       "database names no home folder)"},
  };
  std::string notRun;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.mode != 0) {
      ASSERT_EQ(::mkdir(row.folder.c_str(), 0700), 0);
      if (row.chown && !row.group) {
        notRun += std::string("\n  ") + row.name + ": this machine has no such group";
        continue;
      }
      if (row.chown && ::chown(row.folder.c_str(), ::geteuid(), *row.group) != 0) {
        notRun += std::string("\n  ") + row.name + ": only root can give a folder to any group";
        continue;
      }
      ASSERT_EQ(::chmod(row.folder.c_str(), row.mode), 0);
    }
    CopyOfTheProgram copy({}, row.folder);
    if (row.refusal.empty()) {
      EXPECT_EQ(copy.Permission(), StartPermission::Run) << copy.Said();
      EXPECT_EQ(copy.Said(), "\n") << "no refusal and no trace";
      EXPECT_TRUE(std::filesystem::is_regular_file(row.folder + "/halberd.lock"));
      continue;
    }
    EXPECT_EQ(copy.Permission(), StartPermission::NoLock) << copy.Said();
    EXPECT_EQ(copy.Said().rfind(row.refusal + "\n", 0), 0u) << copy.Said();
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
  if (!notRun.empty()) GTEST_SKIP() << "rows not run:" << notRun;
}

// The members a group's entry lists count as much as the users whose primary group it is: a
// folder its group may write to is refused when the entry lists anyone but the user. Such a group
// is made for the check alone: a child process sees /etc/group with one more line, bind-mounted in
// a mount namespace of its own (which takes root).
TEST(SingleInstance, AGroupThatListsAnotherUserCannotShareTheLockFolder) {
  ScratchFolder dir;
  const std::optional<gid_t> gid = GroupWithoutAnEntry();
  const passwd* me = ::getpwuid(::geteuid());
  if (!gid || me == nullptr) GTEST_SKIP() << "no free group id, or this user has no name";
  const std::string myName = me->pw_name;
  const std::string groupLine = "halberd-peers:x:" + std::to_string(*gid) + ":";
  struct Row {
    std::string members;  // as the group's entry lists them
    bool refused;
  };
  const std::vector<Row> rows = {
      {"daemon", true}, {myName + ",daemon", true}, {"daemon," + myName, true}, {myName, false}};
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.members);
    const std::string folder = dir / ("d" + std::to_string(i));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    if (::chown(folder.c_str(), ::geteuid(), *gid) != 0) GTEST_SKIP() << "only root can give a folder to any group";
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    const std::string expected = row.refused ? "the folder " + folder + " can be written by other users in its group " +
                                                   "(group id " + std::to_string(*gid) + ", mode 0770; chmod g-w it)"
                                             : "";
    const std::string groupFile = dir / ("group" + std::to_string(i));
    const int status = RunInChild([&] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
      std::string groups = platformtest::ReadText("/etc/group");
      if (!groups.empty() && groups.back() != '\n') groups += '\n';
      platformtest::WriteText(groupFile, groups + groupLine + row.members + "\n");
      if (::mount(groupFile.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) return 77;
      const std::string said = platform::instance::CheckLockFolder(folder);
      if (said == expected) return 0;
      std::fprintf(stderr, "it said \"%s\"\n", said.c_str());
      return 1;
    });
    if (platformtest::ExitedWith(status, 77)) GTEST_SKIP() << "no mount namespace of its own for a test group";
    EXPECT_TRUE(platformtest::ExitedWith(status, 0)) << "expected \"" << expected << "\"";
  }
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
