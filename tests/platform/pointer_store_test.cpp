// The per-user pointer settings file: only a regular file within its bound is read, never blocking;
// anything else counts as no file, and saves make it a private regular file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/pointer.h"
#include "platform/trace.h"
#include "scratch.h"
#include "tests/common/strange_files.h"

namespace {

using platformtest::ScratchFolder;
using strangefiles::Kind;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(PointerSettingsStore, ANewFileIsReadableByTheUserAlone) {
  ScratchFolder dir;
  const mode_t oldMask = ::umask(022);
  platform::PointerValueStore store(dir / "halberd/pointer-settings");
  EXPECT_TRUE(store.Write("System", {{"MouseSpeed", "12"}}));
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(dir / "halberd/pointer-settings") & 07777, 0600u);
  EXPECT_EQ(store.Read("System", "MouseSpeed"), "12");
  EXPECT_TRUE(store.IsReadable());
}

// What the start-up read meets in place of the file: each is no file (and traced), read at once and
// without growing; a save replaces what is not the program's file, keeps a file it could not read.
TEST(PointerSettingsStore, AStrangeFileIsNoFileAndNeverStallsTheRead) {
  struct Expect {
    Kind kind;
    const char* trace;
    bool saveReplacesIt;
  };
  const Expect table[] = {
      {Kind::Fifo, "is not a regular file", true},
      {Kind::LinkToDevZero, "is not a regular file", true},
      {Kind::HugeSparse, "is longer than 65536 bytes", true},
      {Kind::Folder, "is not a regular file", false},
      {Kind::Unreadable, "cannot be read", false},
  };
  for (const auto& row : table) {
    const auto label = [&] {
      for (const auto& c : strangefiles::AllKinds()) {
        if (c.kind == row.kind) return std::string(c.label);
      }
      return std::string("?");
    }();
    SCOPED_TRACE(label);
    ScratchFolder dir;
    const std::string file = dir / "pointer-settings";
    const std::string cannot = strangefiles::Make(row.kind, file, "System\tMouseSpeed\t7\n");
    if (!cannot.empty()) {
      ADD_FAILURE() << "cannot set up " << label << ": " << cannot;
      continue;
    }
    strangefiles::WithoutFileOverride asUser;
    if (row.kind == Kind::Unreadable && !strangefiles::ModesHold(file)) {
      std::printf("[  SKIPPED ] %s: file modes do not hold for this process (root whose capabilities stay)\n",
                  label.c_str());
      continue;
    }
    platform::PointerValueStore store(file);
    // In a child first: a read that blocks or reads without end fails here instead of hanging.
    const std::string child = strangefiles::InChildWithin(
        10, [&] { return store.Read("System", "MouseSpeed") == std::nullopt && !store.IsReadable() ? 0 : 1; });
    if (!child.empty()) {
      ADD_FAILURE() << "the read of " << label << ": " << child;
      continue;
    }

    platform::TraceCapture trace;
    EXPECT_EQ(store.Read("System", "MouseSpeed"), std::nullopt);
    EXPECT_EQ(store.Read("System", "MouseSpeed"), std::nullopt);
    EXPECT_TRUE(trace.Contains("pointer settings: " + file + " " + row.trace + "; it is taken as no file"))
        << trace.Text();
    EXPECT_EQ(trace.Text().find('\n'), trace.Text().size() - 1) << "traced once:\n" << trace.Text();

    EXPECT_EQ(store.Write("System", {{"MouseSpeed", "12"}}), row.saveReplacesIt);
    if (row.saveReplacesIt) {
      EXPECT_TRUE(S_ISREG(ModeOf(file)));
      // A new file is private; a regular file that was there keeps its permission bits.
      if (row.kind != Kind::HugeSparse) {
        EXPECT_EQ(ModeOf(file) & 07777, 0600u);
      }
      EXPECT_EQ(store.Read("System", "MouseSpeed"), "12");
    } else if (row.kind == Kind::Unreadable) {
      ::chmod(file.c_str(), 0600);
      EXPECT_EQ(platformtest::ReadText(file), "System\tMouseSpeed\t7\n") << "a file it could not read is kept";
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(file));
    }
  }
}

}  // namespace
