// What keeps a user's macros from being lost to the file they live in: a file the program could not
// read is never written over, and no save makes a file longer than the readers take.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app_test_support.h"
#include "platform/trace.h"
#include "tests/common/strange_files.h"

namespace {

using apptest::Bytes;
using apptest::ReadFile;
using strangefiles::Kind;

class MacroFileKeepingTest : public apptest::AppTest {
 protected:
  DataFileManager& files() { return *DataFileManager::GetInstance(); }
};

std::vector<uint8_t> Records(const MacroRecordFormat& format, std::size_t count) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    const auto record = EncodeMacroRecord(*MakeMacroItem(u"m" + platform::FromUtf8(std::to_string(i)), {0x00}),
                                          format.dataLen, format.nameLen);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

MacroList Items(std::size_t count) {
  MacroList list;
  for (std::size_t i = 0; i < count; ++i) list.push_back(MakeMacroItem(u"m", {0x00}));
  return list;
}

// The bound on reading and on saving is one figure per model: as many records as 204800 bytes
// hold whole. A list that size is saved and read back whole; one more is refused before anything
// is written, so the last macro is never the one lost at the next start.
TEST_F(MacroFileKeepingTest, NoSaveMakesAFileLongerThanTheReadersTake) {
  const std::pair<DeviceModel, std::size_t> most[] = {{DeviceModel::T402, 853},       {DeviceModel::T417, 853},
                                                      {DeviceModel::T530, 406},       {DeviceModel::R8X, 800},
                                                      {DeviceModel::R8X_Driver, 100}, {DeviceModel::K27, 1163}};
  for (const auto& [model, count] : most) {
    SCOPED_TRACE(static_cast<int>(model));
    const MacroRecordFormat format = MacroFormatOf(model);
    EXPECT_EQ(MaxMacroRecords(format), count);
    EXPECT_LE(count * format.RecordSize(), kMacroFileReadLimit);
    EXPECT_GT((count + 1) * format.RecordSize(), kMacroFileReadLimit);

    const std::u16string name = u"Bound.hex";
    ASSERT_TRUE(SaveMacroFile(Items(count), name, true, u"\\", format.dataLen, format.nameLen));
    EXPECT_EQ(ReadFile(dataRoot_ / "Bound.hex").size(), count * format.RecordSize());
    platform::TraceCapture trace;
    EXPECT_FALSE(SaveMacroFile(Items(count + 1), name, true, u"\\", format.dataLen, format.nameLen));
    EXPECT_TRUE(trace.Contains("would hold " + std::to_string(count + 1) + " macros")) << trace.Text();
    EXPECT_EQ(ReadFile(dataRoot_ / "Bound.hex").size(), count * format.RecordSize()) << "the file stays as it was";

    // A file that is full takes no new macro; one with room takes it.
    const auto path = MacroDataPath(u"\\", name);
    EXPECT_EQ(CheckMacroAppend(path, count, 1, format.dataLen, format.nameLen), MacroAppend::kFileFull);
    EXPECT_EQ(CheckMacroAppend(path, count - 1, 1, format.dataLen, format.nameLen), MacroAppend::kAllowed);
    EXPECT_EQ(CheckMacroAppend(path, count - 3, 4, format.dataLen, format.nameLen), MacroAppend::kFileFull);
  }
  EXPECT_EQ(MacroAppendRefusalText(MacroAppend::kFileFull), u"*640");
  EXPECT_EQ(MacroAppendRefusalText(MacroAppend::kAllowed), u"");
}

// The keyboard's macro file in a state the program cannot read: not read, told at start, and never
// written over (the list shown is empty, and writing it would lose every macro for good). A huge
// file is read up to the bound like any longer file.
TEST_F(MacroFileKeepingTest, AMacroFileThatCannotBeReadIsNeverWrittenOver) {
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::K27);
  const std::string content(reinterpret_cast<const char*>(Records(format, 2).data()), 2 * format.RecordSize());
  for (const auto& c : strangefiles::AllKinds()) {
    SCOPED_TRACE(c.label);
    const auto file = dataRoot_ / "MacroKeyBoardData_R8x.hex";
    std::filesystem::remove_all(file);
    ForgetUnreadableMacroFilesForTest();
    TakeMacroFileProblem();
    KeyboardMacroList.Set({});
    const std::string cannot = strangefiles::Make(c.kind, file, content);
    if (!cannot.empty()) {
      ADD_FAILURE() << "cannot set up: " << cannot;
      continue;
    }
    strangefiles::WithoutFileOverride asUser;
    if (c.kind == Kind::Unreadable && !strangefiles::ModesHold(file)) {
      std::printf("[  SKIPPED ] %s: file modes do not hold for this process (root whose capabilities stay)\n", c.label);
      continue;
    }
    // In a child first: a read that blocks or reads without end fails here instead of hanging.
    const std::string child = strangefiles::InChildWithin(10, [&] {
      files().LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile);
      return 0;
    });
    if (!child.empty()) {
      ADD_FAILURE() << "the read: " << child;
      continue;
    }
    const bool read = files().LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile);
    if (c.kind == Kind::HugeSparse) {
      EXPECT_TRUE(read);
      EXPECT_EQ(KeyboardMacroList.Copy().size(), 2u);
      EXPECT_FALSE(IsUnreadableMacroFile(file));
      EXPECT_FALSE(TakeMacroFileProblem());
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(KeyboardMacroList.Copy().empty());
    EXPECT_TRUE(TakeMacroFileProblem()) << "told at start";
    EXPECT_TRUE(IsUnreadableMacroFile(file));
    EXPECT_TRUE(IsUnreadableMacroFile(dataRoot_ / "." / "MacroKeyBoardData_R8x.hex"));

    // New Macro's checks and the save itself refuse it.
    EXPECT_EQ(
        CheckMacroAppend(MacroDataPath(u"\\", MacroDataNames::KeyboardMacroFile), 0, 1, format.dataLen, format.nameLen),
        MacroAppend::kFileUnread);
    EXPECT_EQ(MacroAppendRefusalText(MacroAppend::kFileUnread), u"*641");
    const MacroList one = {MakeMacroItem(u"new", {})};
    EXPECT_FALSE(
        SnapshotMacroFile(one, MacroDataNames::KeyboardMacroFile, true, u"\\", format.dataLen, format.nameLen));
    EXPECT_FALSE(SaveMacroFile(one, MacroDataNames::KeyboardMacroFile, true, u"\\", format.dataLen, format.nameLen));
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    switch (c.kind) {
      case Kind::Fifo:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        break;
      case Kind::LinkToDevZero:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        break;
      case Kind::Folder:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        break;
      case Kind::Unreadable:
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), content.size());
        EXPECT_EQ(st.st_mode & 07777, 0u);
        break;
      case Kind::HugeSparse:
        break;
    }
    // An export elsewhere is not held back.
    EXPECT_TRUE(SaveMacroFile(one, apptest::U16(root_ / "export.hex"), false, u"\\", format.dataLen, format.nameLen));
  }
}

// A folder file that could not be read keeps its place in the store (empty) and on disk: its saves
// are refused; renamed or deleted by the user, the note goes with it; read again, it is saved again.
TEST_F(MacroFileKeepingTest, AnUnreadableFolderFileIsKeptThroughRenameAndReadAgain) {
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::R8X_Driver);
  const auto folder = dataRoot_ / "MacroMouseR8XDriverData";
  std::filesystem::create_directories(folder);
  apptest::WriteFile(folder / "Good.hex", Records(format, 1));
  // A macro file the user may not read (as after a restore made as root); a folder lists only
  // regular files, so this is the one way a folder file cannot be read.
  ASSERT_EQ(strangefiles::Make(Kind::Unreadable, folder / "Odd.hex", "kept"), "");
  {
    strangefiles::WithoutFileOverride asUser;
    if (!strangefiles::ModesHold(folder / "Odd.hex")) {
      GTEST_SKIP() << "file modes do not hold for this process (root whose capabilities stay)";
    }
    files().LoadMacroFolder_R8X_Driver(u"MacroMouseR8XDriverData");
  }
  const MacroFolderStore store = MacroFolderStore_R8X_Driver.Copy();
  ASSERT_EQ(store.count(u"Odd.hex"), 1u);
  EXPECT_TRUE(store.at(u"Odd.hex").empty());
  EXPECT_TRUE(TakeMacroFileProblem());
  const std::u16string sub = u"\\MacroMouseR8XDriverData\\";
  const MacroList one = {MakeMacroItem(u"new", {})};
  EXPECT_FALSE(SnapshotMacroFile(one, u"Odd.hex", true, sub, format.dataLen, format.nameLen));
  EXPECT_TRUE(SnapshotMacroFile(one, u"Good.hex", true, sub, format.dataLen, format.nameLen));

  // Made readable (still as it was) and read again: saved again.
  ::chmod((folder / "Odd.hex").c_str(), 0600);
  EXPECT_EQ(ReadFile(folder / "Odd.hex"), Bytes({'k', 'e', 'p', 't'}));
  apptest::WriteFile(folder / "Odd.hex", Records(format, 1));
  files().LoadMacroFolder_R8X_Driver(u"MacroMouseR8XDriverData");
  EXPECT_TRUE(SnapshotMacroFile(one, u"Odd.hex", true, sub, format.dataLen, format.nameLen));

  // The note follows a rename and leaves with a deletion.
  NoteUnreadableMacroFile(folder / "Odd.hex", true);
  ASSERT_TRUE(RenameMacroFile(u"Odd.hex", u"Kept.hex", sub));
  EXPECT_FALSE(SnapshotMacroFile(one, u"Kept.hex", true, sub, format.dataLen, format.nameLen));
  EXPECT_TRUE(SnapshotMacroFile(one, u"Odd.hex", true, sub, format.dataLen, format.nameLen));
  ASSERT_TRUE(DeleteMacroFile(u"Kept.hex", sub));
  EXPECT_TRUE(SnapshotMacroFile(one, u"Kept.hex", true, sub, format.dataLen, format.nameLen));
}

}  // namespace
