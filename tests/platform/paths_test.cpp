/*
 * Checks how the program builds paths and finds its folders. Joining and the parsing of user-dirs
 * text are tested as plain tables of input and result. The folder lookups depend on the
 * environment, the working folder and the disk, so those tests set up scratch folders and
 * variables first and then ask. An empty string is the answer when a documents or runtime folder
 * cannot be given.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using platform::paths::Folder;
using platform::paths::JoinPath;
using platformtest::ScopedEnv;
using platformtest::ScratchFolder;

struct JoinCase {
  const char* base;
  const char* relative;
  const char* expected;
};

// Slashes and backslashes both separate, runs of them collapse into one slash, and separators at
// the front of the relative name are dropped. So "a\\b//c\/d" under /opt/halberd becomes
// /opt/halberd/a/b/c/d. A separator at the end of the relative name survives as one slash, and an
// empty name gives the base without adding one.
TEST(JoinPath, TurnsBackslashNamesIntoRealPaths) {
  const JoinCase cases[] = {
      {"/opt/halberd", "XML\\main_frame.xml", "/opt/halberd/XML/main_frame.xml"},
      {"/opt/halberd", "\\VTRQT402BData_Cfg1.bin", "/opt/halberd/VTRQT402BData_Cfg1.bin"},
      {"/opt/halberd/", "\\MacroMouseT402Data\\A.hex", "/opt/halberd/MacroMouseT402Data/A.hex"},
      {"/opt/halberd", "res\\Skin\\", "/opt/halberd/res/Skin/"},
      {"/opt/halberd", "a\\\\b//c\\/d", "/opt/halberd/a/b/c/d"},
      {"/opt//halberd", "x", "/opt/halberd/x"},
      // A name that looks absolute still lands under the base.
      {"/data", "/etc/passwd", "/data/etc/passwd"},
      {"/data", "\\\\server\\share", "/data/server/share"},
      {"/", "\\a.bin", "/a.bin"},
      {"/data", "", "/data"},
      {"", "XML\\a.xml", "XML/a.xml"},
      {"", "\\a.bin", "a.bin"},
      {"relative", "a", "relative/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.base, std::string_view(c.relative)), c.expected) << c.base << " + " << c.relative;
  }
  // UTF-16 input comes out as UTF-8: U+00FC becomes C3 BC and U+00DF becomes C3 9F. The expected
  // literal is split because a hex escape takes in every hex digit that follows, so the "e" of
  // "e.hex" would otherwise become part of \x9F.
  EXPECT_EQ(JoinPath("/d", std::u16string_view(u"\\Gr\u00fc\u00dfe.hex")),
            "/d/Gr\xC3\xBC\xC3\x9F"
            "e.hex");
}

TEST(Folders, ProgramFolderHoldsTheRunningExecutable) {
  const std::string folder = platform::paths::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  // No slash at the end, so that callers can append "/name" as the next check does.
  EXPECT_NE(folder.back(), '/');
  // Ties the test to the name of its own executable: renaming the platform_tests binary breaks
  // this line.
  EXPECT_TRUE(std::filesystem::exists(folder + "/platform_tests"));
}

TEST(Folders, WorkingFolderFollowsTheCurrentDirectory) {
  ScratchFolder dir;
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string seen = platform::paths::WorkingFolder();
  // Go back before comparing, so that a mismatch cannot leave later tests in the scratch folder.
  ASSERT_EQ(chdir(before.c_str()), 0);
  // Both sides are resolved because the scratch path may run through a symbolic link, while the
  // system reports the working folder with links resolved.
  EXPECT_EQ(std::filesystem::canonical(seen), std::filesystem::canonical(dir.path()));
}

TEST(Folders, UserDataFolderComesFromTheEnvironment) {
  struct Case {
    // nullopt means the variable is not set at all, which is a different input from an empty
    // value; both must lead to the folder under HOME.
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data"},
      {"/x/data/", "/home/u", "/x/data"},
      {std::nullopt, "/home/u", "/home/u/.local/share"},
      {"", "/home/u", "/home/u/.local/share"},
      {"relative/data", "/home/u/", "/home/u/.local/share"},  // relative values are ignored
  };
  for (const auto& c : cases) {
    ScopedEnv data("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::paths::UserDataFolder(), c.expected) << c.dataHome.value_or("(unset)");
  }
}

// A value counts only in double quotes and only if it is absolute or starts with $HOME followed by
// a slash or the closing quote, which is why $HOMEDocs is refused. Spaces around the line and a
// carriage return are ignored, and a backslash is removed from before the character it escapes.
// The name must match whole: XDG_DOCUMENTS_DIRX is another entry.
TEST(UserDirs, TheDocumentsLineIsReadAsXdgUserDirsWritesIt) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/u/Documents"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"  \r\n",
       "/home/u/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My\\ \\\"Files\\\"\"", "/home/u/My \"Files\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
      // The last valid line counts, as when a shell reads the file.
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", "/home/u/b"},
      // Neither form, or no such line: nothing.
      {"XDG_DOCUMENTS_DIR=\"Documents\"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOMEDocs\"", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/Documents", ""},
      {"XDG_DOCUMENTS_DIRX=\"$HOME/x\"", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::paths::UserDirFromConfig(c.text, "XDG_DOCUMENTS_DIR", "/home/u"), c.expected) << c.text;
  }
}

TEST(Folders, DocumentsFolderComesFromUserDirsWhenItExists) {
  ScratchFolder scratch;
  const std::string home = scratch / "home";
  std::filesystem::create_directories(home + "/.config");
  ScopedEnv homeEnv("HOME", home);
  // Unset so that the lookup falls back to .config under the scratch home instead of the tester's
  // own configuration.
  ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  const auto write = [&](const std::string& config, const std::string& text) {
    // Truncation replaces the previous text, so each step sees one entry only.
    std::ofstream(config + "/user-dirs.dirs", std::ios::trunc) << text;
  };
  EXPECT_EQ(platform::paths::GetFolder(Folder::Home), home);
  // No file, a folder that does not exist, the home folder itself: no documents folder.
  EXPECT_EQ(platform::paths::GetFolder(Folder::Documents), "");
  write(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(platform::paths::GetFolder(Folder::Documents), "");
  // With its trailing slash this still names the home folder, and must be recognised as such.
  write(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
  EXPECT_EQ(platform::paths::GetFolder(Folder::Documents), "");
  std::filesystem::create_directories(home + "/Papers");
  write(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(platform::paths::GetFolder(Folder::Documents), home + "/Papers");
  // $XDG_CONFIG_HOME holds the file when it is set.
  const std::string config = scratch / "config";
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(home + "/Docs");
  write(config, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  // Shadows configEnv on the same variable. Locals end in reverse order, so this one goes first
  // and configEnv last.
  ScopedEnv configSet("XDG_CONFIG_HOME", config);
  EXPECT_EQ(platform::paths::GetFolder(Folder::Documents), home + "/Docs");
}

// Overrides nest per folder: the innermost wins, and the end of each scope brings back the one
// around it, down to the system's answer. "/outer/" is read back as "/outer", so an override loses
// its trailing slash too.
TEST(Folders, OverridesReplaceEachFolderAndAreRestored) {
  const Folder all[] = {Folder::Program, Folder::Working, Folder::UserData, Folder::Runtime};
  for (Folder f : all) {
    const std::string system = platform::paths::GetFolder(f);
    {
      platform::paths::ScopedFolderOverride outer(f, "/outer/");
      EXPECT_EQ(platform::paths::GetFolder(f), "/outer");
      {
        platform::paths::ScopedFolderOverride inner(f, "/inner");
        EXPECT_EQ(platform::paths::GetFolder(f), "/inner");
      }
      EXPECT_EQ(platform::paths::GetFolder(f), "/outer");
    }
    EXPECT_EQ(platform::paths::GetFolder(f), system);
  }
}

class RuntimeFolderTest : public ::testing::Test {
 protected:
  // Must stay the first member: tmp and fallback both read its path while they are being
  // initialised.
  ScratchFolder dir;
  ScopedEnv tmp{"TMPDIR", dir.path()};
  // The name carries the effective user id, so user 1000 gets halberd-1000 and users sharing a
  // temp folder do not collide.
  std::string fallback = dir.path() + "/halberd-" + std::to_string(geteuid());
};

TEST_F(RuntimeFolderTest, UsesXdgRuntimeDirWhenItIsAFolderOfTheUser) {
  const std::string runtime = dir / "run";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime);
  EXPECT_EQ(platform::paths::RuntimeFolder(), runtime);
  // A usable runtime folder must not leave the fallback behind as a side effect.
  EXPECT_FALSE(std::filesystem::exists(fallback));
}

// The first bad value finds no fallback and has it created; the later ones find it there and must
// accept it again. linkRun points at a folder that would pass by itself, so it is the link that
// gets it refused.
TEST_F(RuntimeFolderTest, FallsBackToAPrivateFolderUnderTemp) {
  const std::string realRun = dir / "real";
  const std::string linkRun = dir / "link";
  const std::string otherRun = dir / "other";
  ASSERT_EQ(mkdir(realRun.c_str(), 0700), 0);
  ASSERT_EQ(symlink(realRun.c_str(), linkRun.c_str()), 0);
  ASSERT_EQ(mkdir(otherRun.c_str(), 0700), 0);
  std::vector<std::optional<std::string>> badRuntimes = {std::nullopt, "", "relative/run", dir / "missing", linkRun};
  // Only root can hand a folder to another user.
  if (chown(otherRun.c_str(), geteuid() + 4242, getegid()) == 0) badRuntimes.push_back(otherRun);
  for (const auto& bad : badRuntimes) {
    ScopedEnv env("XDG_RUNTIME_DIR", bad);
    EXPECT_EQ(platform::paths::RuntimeFolder(), fallback) << bad.value_or("(unset)");
    struct stat st;
    // lstat does not follow links, so a link put in place of the folder would show up here.
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// Whoever else may enter, read or write it (group or others), the folder is made the user's alone.
TEST_F(RuntimeFolderTest, FallbackIsMadePrivateAgainWhenOthersCouldEnter) {
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
  for (const mode_t mode : {0777, 0770, 0720, 0710, 0702, 0701}) {
    // The trace prints the mode in decimal: 0710 appears as 456.
    SCOPED_TRACE(mode);
    // chmod sets the bits exactly, whereas a mode passed to mkdir is cut down by the umask.
    ASSERT_EQ(chmod(fallback.c_str(), mode), 0);
    EXPECT_EQ(platform::paths::RuntimeFolder(), fallback);
    struct stat st;
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// When something else occupies the fallback path the answer is empty, with no further place tried.
// The three obstacles use the same path, so each is removed before the next is made.
TEST_F(RuntimeFolderTest, FallbackIsRefusedWhenItIsNotTheUsersOwnFolder) {
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  const std::string elsewhere = dir / "elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);

  ASSERT_EQ(symlink(elsewhere.c_str(), fallback.c_str()), 0);  // planted symlink
  EXPECT_EQ(platform::paths::RuntimeFolder(), "");
  ASSERT_EQ(unlink(fallback.c_str()), 0);

  platformtest::WriteText(fallback, "x");  // a file in the way
  EXPECT_EQ(platform::paths::RuntimeFolder(), "");
  ASSERT_EQ(unlink(fallback.c_str()), 0);

  ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);  // another user's folder (only root can make one)
  // Without the right to change owners chown fails, and this last case is skipped.
  if (chown(fallback.c_str(), geteuid() + 4242, getegid()) == 0) {
    EXPECT_EQ(platform::paths::RuntimeFolder(), "");
  }
}

}  // namespace
