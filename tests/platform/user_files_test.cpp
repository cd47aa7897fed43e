// The files of the user's desktop that the platform layer reads (the documents folder's
// user-dirs.dirs, Plasma's kcminputrc and kdeglobals), each met in a state no reader expects: read
// at once and never without end, taken as no file, and never replaced by a write.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/pointer_kde.h"
#include "platform/trace.h"
#include "scratch.h"
#include "tests/common/strange_files.h"

namespace {

using platformtest::ScopedEnv;
using platformtest::ScratchFolder;
using strangefiles::Kind;

// One reader of a user's file: where the file lies under the test's folder, what a good file
// holds, what the reader gives from it, and what it gives with no file at all.
struct UserFileReader {
  const char* name;
  const char* file;  // under the folder
  const char* content;
  // The value read (as text), with `folder` holding the file.
  std::function<std::string(const std::string& folder)> read;
  // A write of a new value into the file: true when it was written.
  std::function<bool(const std::string& folder)> write;
};

platform::KdePointerSystem Plasma(const std::string& folder) {
  return platform::KdePointerSystem(
      folder + "/config", [] { return true; }, nullptr);
}

std::vector<UserFileReader> Readers() {
  return {
      {"user-dirs.dirs", "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
       [](const std::string& folder) {
         ScopedEnv home("HOME", folder + "/home");
         ScopedEnv config("XDG_CONFIG_HOME", folder + "/config");
         return platform::paths::GetFolder(platform::paths::Folder::Documents);
       },
       nullptr},
      {"kcminputrc", "config/kcminputrc", "[Libinput][Defaults][Pointer]\nPointerAcceleration=0.6\n",
       [](const std::string& folder) { return std::to_string(Plasma(folder).GetMouseSpeed().value_or(-1)); },
       [](const std::string& folder) { return Plasma(folder).SetMouseSpeed(3); }},
      {"kdeglobals", "config/kdeglobals", "[KDE]\nDoubleClickInterval=250\n",
       [](const std::string& folder) { return std::to_string(Plasma(folder).GetDoubleClickTime().value_or(-1)); },
       [](const std::string& folder) { return Plasma(folder).SetDoubleClickTime(500); }},
  };
}

std::string KindLabel(Kind kind) {
  for (const auto& c : strangefiles::AllKinds()) {
    if (c.kind == kind) return c.label;
  }
  return "?";
}

// A folder with a home, its documents folder and a config folder: the file itself is left to the row.
std::string Prepare(const ScratchFolder& scratch, const std::string& name) {
  const std::string folder = scratch / name;
  std::filesystem::create_directories(folder + "/home/Docs");
  std::filesystem::create_directories(folder + "/config");
  return folder;
}

// The readers' own check: a good file is read, no file gives the default, and the two differ (so
// a strange file that gives the default was not read).
TEST(UserFiles, AGoodFileIsReadAndNoFileGivesTheDefault) {
  ScratchFolder scratch;
  for (const UserFileReader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    const std::string folder = Prepare(scratch, std::string(reader.name) + "-good");
    const std::string none = reader.read(folder);
    platformtest::WriteText(folder + "/" + reader.file, reader.content);
    EXPECT_NE(reader.read(folder), none);
    if (reader.write) EXPECT_TRUE(reader.write(folder));
  }
}

// Every reader meets every strange kind of file: in a child first, so a read that blocks or reads
// without end fails by name; then the value is the one of no file, the reason is traced, and a
// write refuses to replace what it could not read (the file stays what it was).
TEST(UserFiles, AStrangeFileIsNoFileAndIsNeverWrittenOver) {
  ScratchFolder scratch;
  const struct {
    Kind kind;
    const char* trace;
  } kinds[] = {
      {Kind::Fifo, " is not a regular file"}, {Kind::LinkToDevZero, " is not a regular file"},
      {Kind::HugeSparse, " is longer than "}, {Kind::Folder, " is not a regular file"},
      {Kind::Unreadable, " cannot be read"},
  };
  for (const UserFileReader& reader : Readers()) {
    const std::string none = reader.read(Prepare(scratch, std::string(reader.name) + "-none"));
    for (const auto& row : kinds) {
      const std::string label = std::string(reader.name) + " as " + KindLabel(row.kind);
      SCOPED_TRACE(label);
      const std::string folder = Prepare(scratch, std::string(reader.name) + "-" + std::to_string(int(row.kind)));
      const std::string file = folder + "/" + reader.file;
      const std::string cannot = strangefiles::Make(row.kind, file, reader.content);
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
      const std::string child = strangefiles::InChildWithin(10, [&] { return reader.read(folder) == none ? 0 : 1; });
      if (!child.empty()) {
        ADD_FAILURE() << "the read of " << label << ": " << child;
        continue;
      }
      platform::TraceCapture trace;
      EXPECT_EQ(reader.read(folder), none);
      EXPECT_TRUE(trace.Contains(file + row.trace)) << trace.Text();
      if (!reader.write) continue;

      struct stat before {};
      ASSERT_EQ(::lstat(file.c_str(), &before), 0);
      EXPECT_EQ(strangefiles::InChildWithin(10, [&] { return reader.write(folder) ? 1 : 0; }), "")
          << "the write must refuse at once";
      EXPECT_FALSE(reader.write(folder));
      struct stat after {};
      ASSERT_EQ(::lstat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "the file is still the one that was there";
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
    }
  }
}

}  // namespace
