/*
 * Checks which links are handed to the desktop's opener and in what form. Most tests swap in a
 * launcher that records each argument vector and returns a chosen result, so nothing is started;
 * the last test runs the real launcher against a script placed first on PATH. Accepted links must
 * arrive unchanged as the single argument after the program name, and refused ones must never
 * reach the launcher.
 */
#include "platform/url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

class UrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::url::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return launcherResult;
    });
  }
  // The launcher captures this fixture, so it has to be taken out before the fixture is destroyed.
  void TearDown() override { platform::url::SetLauncher(nullptr); }

  std::vector<std::vector<std::string>> launched;
  bool launcherResult = true;
};

TEST_F(UrlTest, OpensWebLinksWithAnArgumentVector) {
  const std::string links[] = {
      "http://example.com",
      "https://example.com/support?id=T402&lang=en#top",
      "HTTPS://Example.COM/",
      "https://example.com/a b",
      "https://example.com/;rm -rf ~;$(reboot)",  // only ever an argument, never a command
      "https://\xE4\xBE\x8B\xE5\xAD\x90.com/",
  };
  for (const auto& link : links) {
    launched.clear();
    EXPECT_TRUE(platform::url::OpenLink(link)) << link;
    ASSERT_EQ(launched.size(), 1u) << link;
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", link}));
  }
}

// Covers missing or foreign schemes, empty hosts, leading dashes or spaces, and control
// characters, including U+0085 written as two UTF-8 bytes. The explicit length 23 keeps the NUL
// and the four bytes after it, which a plain literal would lose.
TEST_F(UrlTest, RefusesEverythingElseWithoutStartingAnything) {
  const std::string refused[] = {
      "",
      "example.com",
      "http:",
      "http://",
      "https://",
      "http:/example.com",
      "ftp://example.com",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:a@b.c",
      "-http://example.com",
      "--help",
      " http://example.com",
      "http://example.com\n--new-window",
      "http://example.com\r",
      "http://exa\tmple.com",
      std::string("http://example.com\0evil", 23),
      "http://example.com\x7f",
      "http://example.com/\xC2\x85",
  };
  for (const auto& link : refused) {
    EXPECT_FALSE(platform::url::IsOpenableLink(link)) << link;
    EXPECT_FALSE(platform::url::OpenLink(link)) << link;
  }
  EXPECT_FALSE(platform::url::OpenLink(std::u16string_view(u"file:///etc/passwd")));
  EXPECT_TRUE(launched.empty());
}

TEST_F(UrlTest, Utf16LinksAreOpenedAsUtf8AndLauncherFailureIsReported) {
  EXPECT_TRUE(platform::url::OpenLink(std::u16string_view(u"https://example.com/\u00e9")));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0][1], "https://example.com/\xC3\xA9");
  launcherResult = false;
  EXPECT_FALSE(platform::url::OpenLink("https://example.com"));
}

TEST(UrlLauncher, TheRealLauncherPassesTheLinkAsOneArgumentWithoutAShell) {
  // A stand-in xdg-open first on PATH reports its arguments through a pipe; the link carries shell
  // syntax that would create files if a shell ever saw it.
  platformtest::ScratchFolder dir;
  const std::string fifo = dir / "args";
  // Opening a FIFO for writing blocks until someone opens it for reading, and that happens only in
  // ReadText below. OpenLink therefore has to return while the script is still running; waiting
  // for it to finish would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Prints the argument count and then each argument on its own line, so a link split at its
  // spaces would show a count above 1.
  platformtest::WriteText(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$HALBERD_ARGS_FIFO\"\n");
  ASSERT_EQ(chmod((dir / "xdg-open").c_str(), 0755), 0);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
  setenv("HALBERD_ARGS_FIFO", fifo.c_str(), 1);

  const std::string link = "https://example.com/a;touch " + (dir / "pwned") + "&x=$(touch " + (dir / "pwned2") + ")";
  const bool opened = platform::url::OpenLink(link);
  // Restored before the assertion, which leaves the test on failure and would let the changed PATH
  // leak into later tests.
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("HALBERD_ARGS_FIFO");
  ASSERT_TRUE(opened);
  EXPECT_EQ(platformtest::ReadText(fifo), "1\n" + link + "\n");  // blocks until the stand-in wrote
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned2"));
}

}  // namespace
