// What keeps a user's macros from being lost to the file they live in: a file the program could not
// read whole (unreadable, or longer than the readers take) is never written over and is named in
// the start's message box, and no save makes a file longer than the readers take.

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

// Each model's macro list file in a state the program cannot read whole, one row per kind: never
// written over, refused to New Macro and to edits with the reason, and named at start. A file that
// cannot be read at all shows no macros; one longer than the bound (a huge sparse file, or one an
// earlier version wrote with a record more than the readers take) shows the macros of its first
// 204800 bytes, and keeps the rest on disk.
TEST_F(MacroFileKeepingTest, AMacroFileThatCannotBeReadWholeIsNeverWrittenOver) {
  for (const DeviceModel model : {DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402, DeviceModel::T417,
                                  DeviceModel::T530, DeviceModel::K27}) {
    const MacroRecordFormat format = MacroFormatOf(model);
    const std::size_t most = MaxMacroRecords(format);
    const std::u16string name = model == DeviceModel::K27
                                    ? std::u16string(MacroDataNames::KeyboardMacroFile)
                                    : std::u16string(MacroDataNames::MacroListFile[ModelIndex(model)]);
    Guarded<MacroList>& shown = model == DeviceModel::K27 ? KeyboardMacroList : MacroFileListOf(model);
    const auto file = dataRoot_ / platform::ToUtf8(name);
    const std::vector<uint8_t> two = Records(format, 2);
    const std::vector<uint8_t> longer = Records(format, most + 1);

    struct Row {
      std::optional<Kind> kind;  // nullopt: the regular file `longer`
      const char* label;
    };
    std::vector<Row> rows;
    for (const auto& c : strangefiles::AllKinds()) rows.push_back({c.kind, c.label});
    rows.push_back({std::nullopt, "a file one record longer than the bound"});

    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(platform::ToUtf8(name)) + ": " + row.label);
      std::filesystem::remove_all(file);
      ForgetUnreadableMacroFilesForTest();
      TakeMacroFileProblems();
      shown.Set({});
      if (row.kind) {
        const std::string cannot =
            strangefiles::Make(*row.kind, file, std::string(reinterpret_cast<const char*>(two.data()), two.size()));
        if (!cannot.empty()) {
          ADD_FAILURE() << "cannot set up: " << cannot;
          continue;
        }
      } else {
        apptest::WriteFile(file, longer);
        ASSERT_GT(longer.size(), kMacroFileReadLimit);
      }
      strangefiles::WithoutFileOverride asUser;
      if (row.kind == Kind::Unreadable && !strangefiles::ModesHold(file)) {
        std::printf("[  SKIPPED ] %s: file modes do not hold for this process (root whose capabilities stay)\n",
                    row.label);
        continue;
      }
      auto load = [&] {
        return model == DeviceModel::K27 ? files().LoadKeyboardMacroFile(name)
                                         : files().LoadMacroFile(model, name, false);
      };
      // In a child first, for the keyboard's file (every loader reads through the same bounded
      // reader, and a fork costs): a read that blocks or reads without end fails here instead of hanging.
      const bool inChild = row.kind && model == DeviceModel::K27;
      const std::string child = !inChild ? std::string() : strangefiles::InChildWithin(10, [&] {
        load();
        return 0;
      });
      if (!child.empty()) {
        ADD_FAILURE() << "the read: " << child;
        continue;
      }
      const bool read = load();
      const bool partly = !row.kind || row.kind == Kind::HugeSparse;
      const MacroAppend kept = partly ? MacroAppend::kFileLonger : MacroAppend::kFileUnread;
      if (partly) {
        // The macros of the first 204800 bytes are shown (and may be given to buttons).
        EXPECT_TRUE(read);
        EXPECT_EQ(shown.Copy().size(), row.kind ? 2u : most);
        EXPECT_TRUE(IsLongerMacroFile(file));
        EXPECT_FALSE(IsUnreadableMacroFile(file));
      } else {
        EXPECT_FALSE(read);
        EXPECT_TRUE(shown.Copy().empty());
        EXPECT_TRUE(IsUnreadableMacroFile(file));
        EXPECT_TRUE(IsUnreadableMacroFile(dataRoot_ / "." / platform::ToUtf8(name)));
      }
      // Named at start, once however often it is read.
      load();
      const MacroFileProblems problems = TakeMacroFileProblems();
      EXPECT_FALSE(problems.folder);
      EXPECT_EQ(problems.files, std::vector<std::filesystem::path>{file});

      // New Macro's checks, the edits' check and the save itself refuse it, whatever the list holds.
      const auto path = MacroDataPath(u"\\", name);
      EXPECT_EQ(CheckMacroAppend(path, 0, 1, format.dataLen, format.nameLen), kept);
      EXPECT_EQ(CheckMacroEdit(path), kept);
      const MacroList one = {MakeMacroItem(u"new", {})};
      EXPECT_FALSE(SnapshotMacroFile(one, name, true, u"\\", format.dataLen, format.nameLen));
      EXPECT_FALSE(SnapshotMacroFile(shown.Copy(), name, true, u"\\", format.dataLen, format.nameLen));
      EXPECT_FALSE(SaveMacroFile(one, name, true, u"\\", format.dataLen, format.nameLen));
      struct stat st {};
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      if (!row.kind) {
        EXPECT_EQ(ReadFile(file), longer) << "the file stays whole";
      } else {
        switch (*row.kind) {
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
            EXPECT_EQ(static_cast<std::size_t>(st.st_size), two.size());
            EXPECT_EQ(st.st_mode & 07777, 0u);
            break;
          case Kind::HugeSparse:
            EXPECT_EQ(static_cast<uint64_t>(st.st_size), uint64_t{1} << 40);
            break;
        }
      }
      // An export elsewhere is not held back.
      EXPECT_TRUE(SaveMacroFile(one, apptest::U16(root_ / "export.hex"), false, u"\\", format.dataLen, format.nameLen));
    }
    ::chmod(file.c_str(), 0600);
    std::filesystem::remove_all(file);
  }
  EXPECT_EQ(MacroAppendRefusalText(MacroAppend::kFileUnread), u"*641");
  EXPECT_EQ(MacroAppendRefusalText(MacroAppend::kFileLonger), u"*642");
}

// Cut back to what the readers take (by the user, or by a version that wrote it), a file that was
// longer is read whole at the next load and may be changed again; a rename takes its note along.
TEST_F(MacroFileKeepingTest, ALongerFileReadWholeAgainMayBeChangedAgain) {
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::R8X_Driver);
  const auto folder = dataRoot_ / "MacroMouseR8XDriverData";
  std::filesystem::create_directories(folder);
  apptest::WriteFile(folder / "Old.hex", Records(format, 101));
  files().LoadMacroFolder_R8X_Driver(u"MacroMouseR8XDriverData");
  EXPECT_EQ(MacroFolderStore_R8X_Driver.Copy().at(u"Old.hex").size(), 100u);
  const std::u16string sub = u"\\MacroMouseR8XDriverData\\";
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Old.hex")), MacroAppend::kFileLonger);
  EXPECT_EQ(TakeMacroFileProblems().files, std::vector<std::filesystem::path>{folder / "Old.hex"});

  ASSERT_TRUE(RenameMacroFile(u"Old.hex", u"Kept.hex", sub));
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Kept.hex")), MacroAppend::kFileLonger);
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Old.hex")), MacroAppend::kAllowed);

  apptest::WriteFile(folder / "Kept.hex", Records(format, 100));
  files().LoadMacroFolder_R8X_Driver(u"MacroMouseR8XDriverData");
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Kept.hex")), MacroAppend::kAllowed);
  EXPECT_FALSE(TakeMacroFileProblems().Any());
  EXPECT_TRUE(SaveMacroFile(Items(100), u"Kept.hex", true, sub, format.dataLen, format.nameLen));
}

// On the first run the model's folder is seeded from the program folder's defaults: a default
// longer than the readers take makes a copy as long, which is kept as it is too.
TEST_F(MacroFileKeepingTest, ACopyOfALongerDefaultFileIsKeptAsItIs) {
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::R8X_Driver);
  std::filesystem::create_directories(programFolder_ / "MacroMouseR8XDriverData");
  apptest::WriteFile(programFolder_ / "MacroMouseR8XDriverData" / "Shipped.hex", Records(format, 101));
  apptest::WriteFile(programFolder_ / "MacroMouseR8XDriverData" / "Small.hex", Records(format, 1));
  files().LoadMacroFolder_R8X_Driver(u"MacroMouseR8XDriverData");
  EXPECT_EQ(ReadFile(dataRoot_ / "MacroMouseR8XDriverData" / "Shipped.hex"), Records(format, 101));
  EXPECT_EQ(MacroFolderStore_R8X_Driver.Copy().at(u"Shipped.hex").size(), 100u);
  const std::u16string sub = u"\\MacroMouseR8XDriverData\\";
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Shipped.hex")), MacroAppend::kFileLonger);
  EXPECT_FALSE(SaveMacroFile(Items(1), u"Shipped.hex", true, sub, format.dataLen, format.nameLen));
  EXPECT_EQ(CheckMacroEdit(MacroDataPath(sub, u"Small.hex")), MacroAppend::kAllowed);
}

// A file chosen for an import is no file of the program's: a longer one is read up to the bound
// (the import pages refuse it by its size), but it is neither kept nor named at start.
TEST_F(MacroFileKeepingTest, ALongerFileChosenForAnImportIsNotNamedAtStart) {
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::T402);
  const auto chosen = root_ / "chosen.hex";
  apptest::WriteFile(chosen, Records(format, 860));
  TakeMacroFileProblems();
  EXPECT_TRUE(files().LoadMacroFile(DeviceModel::T402, apptest::U16(chosen), true));
  EXPECT_EQ(MacroFileList_T402.Copy().size(), 853u);
  EXPECT_FALSE(TakeMacroFileProblems().Any());
  EXPECT_FALSE(IsLongerMacroFile(chosen));
}

// The start's box: the folder's problem, then the files not read whole by their place in the macro
// data folder (others by their whole path), the first three named and the number of the others.
TEST_F(MacroFileKeepingTest, TheStartBoxNamesTheFilesNotReadWhole) {
  struct Case {
    const char* label;
    MacroFileProblems problems;
    std::u16string text;
  };
  const auto d = dataRoot_;
  const Case cases[] = {
      {"the folder alone", {true, {}}, u"[*644]"},
      {"one file", {false, {d / "MacroKeyBoardData_R8x.hex"}}, u"[*341]\nMacroKeyBoardData_R8x.hex"},
      {"a folder file and one elsewhere",
       {false, {d / "MacroMouseT530Data" / "Old.hex", "/opt/halberd/MacroMouseT402.hex"}},
       u"[*341]\nMacroMouseT530Data/Old.hex\n/opt/halberd/MacroMouseT402.hex"},
      {"five files and the folder",
       {true, {d / "a.hex", d / "b.hex", d / "c.hex", d / "d.hex", d / "e.hex"}},
       u"[*644]\n[*341]\na.hex\nb.hex\nc.hex\n[*643] 2"},
      {"a name with a control character", {false, {d / "odd\x01.hex"}}, u"[*341]\nodd\\x01.hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(platform::ToUtf8(MacroFileProblemText(c.problems, d)), platform::ToUtf8(c.text));
  }

  // Noted by the loaders, each file once, in the order met; taken, they are gone.
  TakeMacroFileProblems();
  NoteMacroFileProblem("x", d / "b.hex");
  NoteMacroFileProblem("x", d / "." / "a.hex");
  NoteMacroFileProblem("x", d / "b.hex");
  MacroFileProblems taken = TakeMacroFileProblems();
  EXPECT_EQ(taken.files, (std::vector<std::filesystem::path>{d / "b.hex", d / "a.hex"}));
  EXPECT_FALSE(taken.folder);
  EXPECT_FALSE(TakeMacroFileProblems().Any());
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
