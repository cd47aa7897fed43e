// Loading the shared macro stores from the per-user data folder with the program folder's files as
// fall-back and first-run seed; the start-up bytes; the store files' rename and delete.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app_test_support.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace {

using apptest::Bytes;
using apptest::ReadFile;
using apptest::U16;
using apptest::WriteFile;

class StoreLoadingTest : public apptest::AppTest {
 protected:
  DataFileManager& files() { return *DataFileManager::GetInstance(); }
};

// A file of the model's records, one per name; each macro's data is `{i + 1, 0xFC, 0x00}` style
// bytes that survive every model's trim.
std::vector<uint8_t> MacroFileBytes(DeviceModel model, std::initializer_list<std::u16string> names) {
  // Records have a fixed size per model, the step and name areas padded by EncodeMacroRecord, so
  // placing them one after another gives a valid file. The counter is raised before use, so the
  // first macro carries 1 and no step byte depends on a 0.
  const MacroRecordFormat format = MacroFormatOf(model);
  std::vector<uint8_t> bytes;
  int i = 0;
  for (const std::u16string& name : names) {
    MacroItem item;
    item.name = name;
    ++i;
    item.data = model == DeviceModel::R8X ? Bytes({0x01, 0x02, i, 0xFC}) : Bytes({0x82, i, 0xFC, 0x00});
    auto record = EncodeMacroRecord(item, format.dataLen, format.nameLen);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// Reads through each entry, so the list may not hold null entries.
std::vector<std::u16string> Names(const MacroList& list) {
  std::vector<std::u16string> names;
  for (const auto& item : list) names.push_back(item->name);
  return names;
}

// Returns the keys in the store's own iteration order, which lets a test check the sorting as well
// as the contents.
std::vector<std::u16string> Keys(const MacroFolderStore& store) {
  std::vector<std::u16string> keys;
  for (const auto& [key, list] : store) keys.push_back(key);
  return keys;
}

// The keyboard is left out because it has one list file and no macro folder; its loading goes
// through LoadKeyboardMacroFile.
constexpr DeviceModel kMice[] = {DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402, DeviceModel::T417,
                                 DeviceModel::T530};

std::filesystem::path Name(std::u16string_view text) { return std::filesystem::path(std::u16string(text)); }

// Loads all the models before checking the first, so that a load which wrote into another model's
// store would be noticed.
TEST_F(StoreLoadingTest, EveryModelLoadsFromAFreshDataFolderSeededFromTheProgramFolder) {
  for (DeviceModel model : kMice) {
    const auto folder = Name(MacroDataNames::MacroFolder[ModelIndex(model)]);
    const auto list = Name(MacroDataNames::MacroListFile[ModelIndex(model)]);
    WriteFile(programFolder_ / folder / "Default.hex", MacroFileBytes(model, {u"Reload", u"Burst"}));
    WriteFile(programFolder_ / folder / "Sniper.hex", MacroFileBytes(model, {u"Hold"}));
    WriteFile(programFolder_ / list, MacroFileBytes(model, {u"One", u"Two", u"Three"}));
  }
  WriteFile(programFolder_ / "MacroKeyBoardData_R8x.hex", MacroFileBytes(DeviceModel::K27, {u"Keys"}));

  for (DeviceModel model : kMice) {
    files().LoadMacroFolder(model, MacroDataNames::MacroFolder[ModelIndex(model)]);
    // With false the name is looked up in the data folder and then in the program folder; with
    // true, as for an import, it is a path used as given.
    files().LoadMacroFile(model, MacroDataNames::MacroListFile[ModelIndex(model)], false);
  }
  files().LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile);

  for (DeviceModel model : kMice) {
    SCOPED_TRACE(static_cast<int>(model));
    const auto folder = Name(MacroDataNames::MacroFolder[ModelIndex(model)]);
    // A non-const copy, because operator[] below needs a map it may insert into.
    auto store = MacroFolderStoreOf(model).Copy();
    EXPECT_EQ(Keys(store), (std::vector<std::u16string>{u"Default.hex", u"Sniper.hex"}));
    EXPECT_EQ(Names(store[u"Default.hex"]), (std::vector<std::u16string>{u"Reload", u"Burst"}));
    EXPECT_EQ(Names(MacroFileListOf(model).Copy()), (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
    // The seed was copied byte for byte into the user's folder.
    EXPECT_EQ(ReadFile(dataRoot_ / folder / "Sniper.hex"), ReadFile(programFolder_ / folder / "Sniper.hex"));
    struct stat st {};
    ASSERT_EQ(::stat((dataRoot_ / folder).c_str(), &st), 0);
    // The folder made while seeding is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_EQ(Names(KeyboardMacroList.Copy()), std::vector<std::u16string>{u"Keys"});
  // Keyboard macros are not trimmed: the four step bytes written come back as the full 144-byte
  // area.
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data.size(), 144u);
}

// Three rules are checked. R8X keeps the length byte's count plus the two bytes in front, here 2 +
// 2 = 4. The driver variant keeps its whole 2016-byte area. T530 keeps everything up to 0xFC and
// the byte after it.
TEST_F(StoreLoadingTest, LoadedDataIsTrimmedByTheModelsRule) {
  WriteFile(programFolder_ / "MacroMouseR8xData.hex", MacroFileBytes(DeviceModel::R8X, {u"a"}));
  WriteFile(programFolder_ / "MacroMouseR8xDriverData.hex", MacroFileBytes(DeviceModel::R8X_Driver, {u"b"}));
  WriteFile(programFolder_ / "MacroMouseT530Data.hex", MacroFileBytes(DeviceModel::T530, {u"c"}));
  files().LoadMacroFile_R8X(u"MacroMouseR8xData.hex", false);
  files().LoadMacroFile_R8X_Driver(u"MacroMouseR8xDriverData.hex", false);
  files().LoadMacroFile_T530(u"MacroMouseT530Data.hex", false);
  EXPECT_EQ(MacroFileList_R8X.Copy()[0]->data, Bytes({0x01, 0x02, 1, 0xFC}));
  EXPECT_EQ(MacroFileList_R8X_Driver.Copy()[0]->data.size(), 2016u);
  EXPECT_EQ(MacroFileList_T530.Copy()[0]->data, Bytes({0x82, 1, 0xFC, 0x00}));
}

// Seeding depends on whether the user's folder exists, not on whether it holds files. Otherwise a
// user who had deleted every macro file would get the shipped ones back at the next start.
TEST_F(StoreLoadingTest, ASecondRunKeepsTheUsersFolderEvenWhenEmpty) {
  WriteFile(programFolder_ / "MacroMouseT402Data" / "A.hex", MacroFileBytes(DeviceModel::T402, {u"x"}));
  std::filesystem::create_directories(dataRoot_ / "MacroMouseT402Data");
  files().LoadMacroFolder_T402(u"MacroMouseT402Data");
  EXPECT_TRUE(MacroFolderStore_T402.Copy().empty());
  EXPECT_FALSE(std::filesystem::exists(dataRoot_ / "MacroMouseT402Data" / "A.hex"));
}

TEST_F(StoreLoadingTest, AFolderLoadReplacesTheStoreAndReadsOnlyHexFiles) {
  // This key has no file, so it has to be gone after the load; merging into the old store would
  // keep it.
  MacroFolderStore_T417.Lock()->emplace(u"Stale.hex", MacroList{});
  WriteFile(dataRoot_ / "MacroMouseT417Data" / "b.hex", MacroFileBytes(DeviceModel::T417, {u"lower"}));
  // The two names differ in case alone, so the test needs a file system that tells them apart.
  WriteFile(dataRoot_ / "MacroMouseT417Data" / "B.hex", MacroFileBytes(DeviceModel::T417, {u"upper"}));
  WriteFile(dataRoot_ / "MacroMouseT417Data" / "notes.txt", Bytes({1}));
  // A folder whose name ends in .hex has to be skipped as well, so the extension is not enough to
  // be listed.
  std::filesystem::create_directories(dataRoot_ / "MacroMouseT417Data" / "dir.hex");
  files().LoadMacroFolder_T417(u"MacroMouseT417Data");
  // Code-unit order: upper case first.
  EXPECT_EQ(Keys(MacroFolderStore_T417.Copy()), (std::vector<std::u16string>{u"B.hex", u"b.hex"}));
}

// The empty folder is created even with nothing to copy. From then on it counts as the user's, so
// defaults that turn up later are not copied into it.
TEST_F(StoreLoadingTest, FirstRunWithoutDefaultsLeavesAnEmptyStoreAndAnEmptyFolder) {
  files().LoadMacroFolder_R8X(u"MacroMouseR8XData");
  EXPECT_TRUE(MacroFolderStore_R8X.Copy().empty());
  EXPECT_TRUE(std::filesystem::is_directory(dataRoot_ / "MacroMouseR8XData"));
  EXPECT_TRUE(std::filesystem::is_empty(dataRoot_ / "MacroMouseR8XData"));
}

TEST_F(StoreLoadingTest, AFolderNameThatLeavesTheDataFolderIsRefused) {
  WriteFile(programFolder_ / "x" / "A.hex", MacroFileBytes(DeviceModel::T402, {u"x"}));
  files().LoadMacroFolder_T402(u"../x");
  EXPECT_TRUE(MacroFolderStore_T402.Copy().empty());
  // This is where "../x" would lead from the data folder; the refusal has to come before anything
  // is created there.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "x"));
}

TEST_F(StoreLoadingTest, ListFileFallsBackToTheProgramFolderAndTheUsersFileWins) {
  // With no file in the data folder the shipped one is loaded. Once the user's own file exists it
  // is taken instead, and the two are not merged.
  WriteFile(programFolder_ / "MacroMouseT402Data.hex", MacroFileBytes(DeviceModel::T402, {u"shipped"}));
  EXPECT_TRUE(files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false));
  EXPECT_EQ(Names(MacroFileList_T402.Copy()), std::vector<std::u16string>{u"shipped"});

  WriteFile(dataRoot_ / "MacroMouseT402Data.hex", MacroFileBytes(DeviceModel::T402, {u"mine"}));
  EXPECT_TRUE(files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false));
  EXPECT_EQ(Names(MacroFileList_T402.Copy()), std::vector<std::u16string>{u"mine"});
}

TEST_F(StoreLoadingTest, AnUnreadableListFileLeavesTheListAsItWas) {
  EXPECT_FALSE(files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false));
  EXPECT_TRUE(MacroFileList_T402.Copy().empty());
  // Puts a known entry in the list, so that a load which cleared it before failing to open the
  // file would be seen.
  MacroFileList_T402.Set({MakeMacroItem(u"kept", {})});
  EXPECT_FALSE(files().LoadMacroFile_T402(U16(root_ / "missing.hex"), true));
  EXPECT_EQ(Names(MacroFileList_T402.Copy()), std::vector<std::u16string>{u"kept"});
  // A name that climbs out of the data folder fails like a missing file.
  EXPECT_FALSE(files().LoadMacroFile_T402(u"../MacroMouseT402Data.hex", false));
}

TEST_F(StoreLoadingTest, ImportReplacesTheListWithTheNamedRecordsOfTheFile) {
  MacroFileList_T402.Set({MakeMacroItem(u"1", {}), MakeMacroItem(u"2", {}), MakeMacroItem(u"3", {}),
                          MakeMacroItem(u"4", {}), MakeMacroItem(u"5", {})});
  // The second record has an empty name and is dropped, so three records give two macros. The five
  // entries from before are replaced, not added to.
  auto bytes = MacroFileBytes(DeviceModel::T402, {u"first", u"", u"third"});
  WriteFile(root_ / "chosen.hex", bytes);
  EXPECT_TRUE(files().LoadMacroFile_T402(U16(root_ / "chosen.hex"), true));
  EXPECT_EQ(Names(MacroFileList_T402.Copy()), (std::vector<std::u16string>{u"first", u"third"}));
  // Another model's list is not touched.
  EXPECT_TRUE(MacroFileList_R8X.Copy().empty());
}

TEST_F(StoreLoadingTest, AMacroFileIsReadUpTo204800BytesAndALongerOneIsTraced) {
  std::vector<uint8_t> bytes;
  // 900 records of 240 bytes make 216000 bytes, more than the limit of 204800.
  for (int i = 0; i < 900; ++i) {
    auto record = MacroFileBytes(DeviceModel::T402, {u"m"});
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  ASSERT_GT(bytes.size(), 204800u);
  WriteFile(dataRoot_ / "MacroMouseT402Data.hex", bytes);
  platform::TraceCapture trace;
  files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false);
  // 204800 / 240 is 853 with 80 bytes over; the record cut off at the limit is dropped, not loaded
  // in part.
  EXPECT_EQ(MacroFileList_T402.Copy().size(), 204800u / 240u);  // 853 records
  EXPECT_TRUE(trace.Contains("is larger than 204800 bytes")) << trace.Text();
}

// A file far larger than memory (sparse, so it takes no disk space) is read only as far as the
// format can use, at start as on an import: no allocation of its size, no abort.
TEST_F(StoreLoadingTest, AHugeMacroFileIsReadOnlyAsFarAsTheFormatCanUse) {
  const auto list = dataRoot_ / "MacroMouseT402Data.hex";
  const auto folderFile = dataRoot_ / "MacroMouseT402Data" / "Huge.hex";
  for (const auto& path : {list, folderFile}) {
    WriteFile(path, MacroFileBytes(DeviceModel::T402, {u"first"}));
    // Extends the file to 2^40 bytes. The 1 is an off_t because shifting an int that far is
    // undefined. The added part reads as zeros, so its records have no name and are skipped. A
    // file system that refuses the size skips the test.
    if (::truncate(path.c_str(), off_t{1} << 40) != 0) GTEST_SKIP() << "no sparse files here";
  }
  files().LoadMacroFolder_T402(u"MacroMouseT402Data");
  files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false);
  EXPECT_EQ(Names(MacroFileList_T402.Copy()), std::vector<std::u16string>{u"first"});
  EXPECT_EQ(Names(MacroFolderStore_T402.Copy()[u"Huge.hex"]), std::vector<std::u16string>{u"first"});
  MacroList imported;
  // 224 and 16 are the step and name sizes of a T402 record, 240 bytes together.
  EXPECT_TRUE(ImportMacroItem(U16(list), imported, 224, 16, 1));
  EXPECT_EQ(Names(imported), std::vector<std::u16string>{u"first"});
}

TEST_F(StoreLoadingTest, T530RecordWithoutTerminatorLoadsWithEmptyData) {
  MacroItem item;
  item.name = u"loop";
  // Fills the whole step area with a byte other than 0xFC, so the trim finds no end. The macro is
  // still listed under its name, with no steps.
  item.data.assign(488, 0x21);
  WriteFile(dataRoot_ / "MacroMouseT530Data.hex", EncodeMacroRecord(item, 488, 16));
  files().LoadMacroFile_T530(u"MacroMouseT530Data.hex", false);
  ASSERT_EQ(MacroFileList_T530.Copy().size(), 1u);
  EXPECT_TRUE(MacroFileList_T530.Copy()[0]->data.empty());
}

// A record whose steps never end cannot be decoded: it is listed as damaged and its bytes survive
// the next save of its file, byte for byte, until the macro gets new steps.
TEST_F(StoreLoadingTest, ADamagedTModelRecordKeepsItsBytesAndShowsAsDamaged) {
  for (DeviceModel model : {DeviceModel::T402, DeviceModel::T417, DeviceModel::T530}) {
    SCOPED_TRACE(static_cast<int>(model));
    const MacroRecordFormat format = MacroFormatOf(model);
    MacroItem broken;
    broken.name = u"broken";
    // The pair 0x82, 0x04 repeats up to the end of the area, leaving no padding that could pass
    // for an end.
    for (size_t i = 0; i < format.dataLen; ++i) broken.data.push_back(i % 2 == 0 ? 0x82 : 0x04);  // no terminator
    std::vector<uint8_t> bytes = MacroFileBytes(model, {u"good"});
    const auto record = EncodeMacroRecord(broken, format.dataLen, format.nameLen);
    bytes.insert(bytes.end(), record.begin(), record.end());
    const auto file = Name(MacroDataNames::MacroListFile[ModelIndex(model)]);
    WriteFile(dataRoot_ / file, bytes);

    files().LoadMacroFile(model, MacroDataNames::MacroListFile[ModelIndex(model)], false);
    MacroList list = MacroFileListOf(model).Copy();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0]->IsDamaged());
    EXPECT_TRUE(list[1]->IsDamaged());
    EXPECT_TRUE(list[1]->data.empty());  // nothing of it reaches a device
    // The mark is added just for display. The stored name stays "broken", as the unchanged bytes
    // after saving show.
    EXPECT_EQ(MacroShownName(*list[1]), u"broken [*340]");
    EXPECT_EQ(MacroShownName(*list[0]), u"good");

    // Saving the list again (as after any edit of another macro) keeps the damaged record.
    ASSERT_TRUE(SaveMacroFile(list, MacroDataNames::MacroListFile[ModelIndex(model)], true, u"\\", format.dataLen,
                              format.nameLen));
    // The item keeps its original record apart from data, which is empty, and the save writes that
    // record back. Encoding the empty data would have replaced the steps with zeros.
    EXPECT_EQ(ReadFile(dataRoot_ / file), bytes);

    // Given new steps, it is an ordinary macro again.
    list[1]->data = Bytes({0x82, 4, 0xFC, 0x00});
    EXPECT_FALSE(list[1]->IsDamaged());
    ASSERT_TRUE(SaveMacroFile(list, MacroDataNames::MacroListFile[ModelIndex(model)], true, u"\\", format.dataLen,
                              format.nameLen));
    EXPECT_EQ(ReadFile(dataRoot_ / file).size(), 2 * format.RecordSize());
    // A record holds the name first and then the steps, so this is step byte 4 of the second
    // macro, the first one behind its four new steps. The damaged record had 0x82 there, so a 0
    // shows that no old bytes shine through.
    EXPECT_EQ(ReadFile(dataRoot_ / file)[format.RecordSize() + format.nameLen + 4], 0u);
  }
}

// Names the program would refuse to write are not listed: they could be neither saved nor renamed
// nor deleted, and their macros would be lost under a replacement key.
TEST_F(StoreLoadingTest, FileNamesTheProgramCannotWriteAreNotListed) {
  const auto folder = dataRoot_ / "MacroMouseT402Data";
  // Covers characters refused in a name, a double dot, a control character and a byte that is not
  // valid UTF-8.
  const std::vector<std::string> refused = {"a:b.hex",       "why?.hex",    "x..y.hex",
                                            "new\nline.hex", "bad\xFF.hex", "star*.hex"};
  for (const std::string& name : refused) WriteFile(folder / name, MacroFileBytes(DeviceModel::T402, {u"lost"}));
  WriteFile(folder / "Good.hex", MacroFileBytes(DeviceModel::T402, {u"kept"}));
  // Valid UTF-8 beyond ASCII is accepted: the bytes C3 A9 become the single unit U+00E9 in the
  // key.
  WriteFile(folder / "Caf\xC3\xA9.hex", MacroFileBytes(DeviceModel::T402, {u"utf8"}));

  platform::TraceCapture trace;
  files().LoadMacroFolder_T402(u"MacroMouseT402Data");
  EXPECT_EQ(Keys(MacroFolderStore_T402.Copy()), (std::vector<std::u16string>{u"Caf\u00E9.hex", u"Good.hex"}));
  EXPECT_TRUE(trace.Contains("\"a:b.hex\" cannot be used by the program")) << trace.Text();
  // The trace writes such bytes as escapes, so a file name with a line break cannot split a trace
  // line.
  EXPECT_TRUE(trace.Contains("\"new\\x0Aline.hex\"")) << trace.Text();
  EXPECT_TRUE(trace.Contains("\"bad\\xFF.hex\"")) << trace.Text();

  std::vector<std::u16string> listed;
  // The plain listing has to apply the same filter as the folder load, or it would offer names
  // that the store does not have.
  ListHexFiles(U16(folder), listed);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"Caf\u00E9.hex", u"Good.hex"}));
}

// A macro file that exists but cannot be read is traced and noted for the user; a missing list
// file (before the first save) is not a problem.
TEST_F(StoreLoadingTest, AnUnreadableMacroFileIsTracedAndNotedOnce) {
  // Taking the note also clears it. This first call drops one that an earlier test may have left,
  // since the note outlives a fixture.
  TakeMacroFileProblem();
  files().LoadMacroFile_T417(u"MacroMouseT417Data.hex", false);
  EXPECT_FALSE(TakeMacroFileProblem());

  std::filesystem::create_directories(dataRoot_ / "MacroMouseT402Data.hex");  // a folder in the file's place
  // Opening a named pipe for reading waits until there is a writer, so the load has to recognise
  // it without blocking, or the test would hang.
  ASSERT_EQ(::mkfifo((dataRoot_ / "MacroMouseT530Data.hex").c_str(), 0600), 0);
  platform::TraceCapture trace;
  files().LoadMacroFile_T402(u"MacroMouseT402Data.hex", false);
  files().LoadMacroFile_T530(u"MacroMouseT530Data.hex", false);
  EXPECT_TRUE(trace.Contains("MacroMouseT402Data.hex cannot be read")) << trace.Text();
  EXPECT_TRUE(trace.Contains("MacroMouseT530Data.hex cannot be read")) << trace.Text();
  // Two files failed, but they share one note: the first call returns it and the second finds
  // nothing.
  EXPECT_TRUE(TakeMacroFileProblem());
  EXPECT_FALSE(TakeMacroFileProblem());
}

TEST_F(StoreLoadingTest, AMacroFolderThatCannotBeCreatedIsNoted) {
  TakeMacroFileProblem();
  WriteFile(programFolder_ / "MacroMouseT402Data" / "A.hex", MacroFileBytes(DeviceModel::T402, {u"x"}));
  std::filesystem::remove_all(dataRoot_);
  // With a plain file at this path no folder can be made below it, so creating the macro folder
  // fails whatever rights the test runs with.
  WriteFile(dataRoot_, Bytes({1}));  // a file where the data folder should be
  platform::TraceCapture trace;
  files().LoadMacroFolder_T402(u"MacroMouseT402Data");
  EXPECT_TRUE(trace.Contains("cannot be created")) << trace.Text();
  EXPECT_TRUE(TakeMacroFileProblem());
}

// The user's macro files are readable by the user alone, whatever the umask; exports follow it.
TEST_F(StoreLoadingTest, MacroFilesTheProgramCreatesArePrivate) {
  // With this mask ordinary new files get 0644, so 0600 below has to come from the program itself.
  // The mask belongs to the whole process and is put back at the end.
  const mode_t oldMask = ::umask(022);
  auto modeOf = [](const std::filesystem::path& path) {
    struct stat st {};
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to return
    // the mode.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  };
  WriteFile(programFolder_ / "MacroMouseT402Data" / "Seed.hex", MacroFileBytes(DeviceModel::T402, {u"x"}));
  ::chmod((programFolder_ / "MacroMouseT402Data" / "Seed.hex").c_str(), 0644);
  files().LoadMacroFolder_T402(u"MacroMouseT402Data");
  // The shipped file was set to 0644, so the copy must not take over its source's mode.
  EXPECT_EQ(modeOf(dataRoot_ / "MacroMouseT402Data" / "Seed.hex"), 0600u);

  const MacroList list = {MakeMacroItem(u"a", Bytes({0x82, 4, 0xFC, 0x00}))};
  ASSERT_TRUE(SaveMacroFile(list, u"MacroMouseT402Data.hex", true, u"\\", 224, 16));
  // The fourth argument names the folder below the data folder, written with backslashes; a single
  // backslash means the data folder itself.
  ASSERT_TRUE(SaveMacroFile(list, u"New.hex", true, u"\\MacroMouseT402Data\\", 224, 16));
  EXPECT_EQ(modeOf(dataRoot_ / "MacroMouseT402Data.hex"), 0600u);
  EXPECT_EQ(modeOf(dataRoot_ / "MacroMouseT402Data" / "New.hex"), 0600u);
  ASSERT_TRUE(files().SaveDriverTempData(u"DriverTempCPIAndLedData.bin"));
  EXPECT_EQ(modeOf(dataRoot_ / "DriverTempCPIAndLedData.bin"), 0600u);

  // With false the name is a path of the user's choice, and the mode follows the mask: 0666
  // without 022 is 0644.
  ASSERT_TRUE(SaveMacroFile(list, U16(root_ / "export.hex"), false, u"", 224, 16));
  EXPECT_EQ(modeOf(root_ / "export.hex"), 0644u);
  ::umask(oldMask);
}

TEST_F(StoreLoadingTest, FolderFileLoadAppendsAndAlwaysLeavesTheKey) {
  // The key is created even though the read fails, so a caller may find an empty list under it and
  // cannot take its presence for success.
  EXPECT_FALSE(files().LoadMacroFolderFile_T530(U16(root_ / "missing.hex"), u"New.hex"));
  ASSERT_EQ(MacroFolderStore_T530.Copy().count(u"New.hex"), 1u);
  EXPECT_TRUE(MacroFolderStore_T530.Copy()[u"New.hex"].empty());
  WriteFile(root_ / "a.hex", MacroFileBytes(DeviceModel::T530, {u"a1", u"a2"}));
  EXPECT_TRUE(files().LoadMacroFolderFile_T530(U16(root_ / "a.hex"), u"New.hex"));
  EXPECT_TRUE(files().LoadMacroFolderFile_T530(U16(root_ / "a.hex"), u"New.hex"));
  // Loading the same file twice appends both times, 2 + 2 = 4, with no check for duplicates.
  EXPECT_EQ(MacroFolderStore_T530.Copy()[u"New.hex"].size(), 4u);
}

TEST_F(StoreLoadingTest, KeyboardListPrefersTheUsersFileAndReadsOtherPathsAsGiven) {
  WriteFile(programFolder_ / "MacroKeyBoardData_R8x.hex", MacroFileBytes(DeviceModel::K27, {u"old"}));
  WriteFile(dataRoot_ / "MacroKeyBoardData_R8x.hex", MacroFileBytes(DeviceModel::K27, {u"saved"}));
  // There is no flag for an import here: the bare file name goes to the data folder first, while
  // the full path below is read as it stands.
  EXPECT_TRUE(files().LoadKeyboardMacroFile(u"MacroKeyBoardData_R8x.hex"));
  EXPECT_EQ(Names(KeyboardMacroList.Copy()), std::vector<std::u16string>{u"saved"});
  WriteFile(root_ / "import.hex", MacroFileBytes(DeviceModel::K27, {u"x", u"y"}));
  EXPECT_TRUE(files().LoadKeyboardMacroFile(U16(root_ / "import.hex")));
  EXPECT_EQ(Names(KeyboardMacroList.Copy()), (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_FALSE(files().LoadKeyboardMacroFile(U16(root_ / "missing.hex")));
  // The failed import leaves the two macros from the one before.
  EXPECT_EQ(KeyboardMacroList.Copy().size(), 2u);
}

TEST_F(StoreLoadingTest, RenameNeverReplacesAndDeleteTakesOnlyFiles) {
  const std::u16string sub = u"\\MacroMouseT402Data\\";
  WriteFile(dataRoot_ / "MacroMouseT402Data" / "A.hex", Bytes({1}));
  WriteFile(dataRoot_ / "MacroMouseT402Data" / "B.hex", Bytes({2}));
  // An existing target makes the rename fail and keeps its contents; the source stays too, as the
  // next rename needs it.
  EXPECT_FALSE(RenameMacroFile(u"A.hex", u"B.hex", sub));
  EXPECT_EQ(ReadFile(dataRoot_ / "MacroMouseT402Data" / "B.hex"), Bytes({2}));
  EXPECT_TRUE(RenameMacroFile(u"A.hex", u"C.hex", sub));
  EXPECT_EQ(ReadFile(dataRoot_ / "MacroMouseT402Data" / "C.hex"), Bytes({1}));
  // The new name has to stay inside the folder, even though the source exists.
  EXPECT_FALSE(RenameMacroFile(u"C.hex", u"../C.hex", sub));
  EXPECT_FALSE(RenameMacroFile(u"missing.hex", u"D.hex", sub));

  EXPECT_TRUE(DeleteMacroFile(u"C.hex", sub));
  EXPECT_FALSE(std::filesystem::exists(dataRoot_ / "MacroMouseT402Data" / "C.hex"));
  EXPECT_FALSE(DeleteMacroFile(u"C.hex", sub));
  // An empty name would leave the folder's own path, so it is refused.
  EXPECT_FALSE(DeleteMacroFile(u"", u"\\MacroMouseT402Data"));  // never the folder
  EXPECT_TRUE(std::filesystem::exists(dataRoot_ / "MacroMouseT402Data"));

  std::vector<std::u16string> names{u"kept"};
  ListHexFiles(U16(dataRoot_ / "MacroMouseT402Data"), names);
  // The listing adds to the vector it is given and does not clear it first, so a caller that wants
  // a fresh list has to pass an empty one.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"B.hex"}));
  // An empty folder name adds nothing and leaves the earlier entries.
  ListHexFiles(u"", names);
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(StoreLoadingTest, StartupBytes) {
  struct Case {
    std::vector<uint8_t> dataFile;     // empty: none
    std::vector<uint8_t> programFile;  // empty: none
    std::array<uint8_t, 4> expected;
  };
  // In order: no file gives the built-in bytes; the program folder's file is used when the user
  // has none; the user's file wins over it; a longer file counts with its first four bytes; a
  // shorter one is filled up with zeros.
  const Case cases[] = {
      {{}, {}, {0x01, 0x02, 0xFF, 0x04}},
      {{}, Bytes({9, 8, 7, 6}), {9, 8, 7, 6}},
      {Bytes({1, 1, 1, 1}), Bytes({9, 8, 7, 6}), {1, 1, 1, 1}},
      {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}, {1, 2, 3, 4}},
      {Bytes({5, 6}), {}, {5, 6, 0, 0}},
  };
  for (const Case& c : cases) {
    // Both files are removed each time round, or those of the previous case would still be found.
    std::filesystem::remove(dataRoot_ / "DriverTempCPIAndLedData.bin");
    std::filesystem::remove(programFolder_ / "DriverTempCPIAndLedData.bin");
    if (!c.dataFile.empty()) WriteFile(dataRoot_ / "DriverTempCPIAndLedData.bin", c.dataFile);
    if (!c.programFile.empty()) WriteFile(programFolder_ / "DriverTempCPIAndLedData.bin", c.programFile);
    // A known filler, so that bytes the load failed to set would show: the two-byte file has to
    // give 5, 6, 0, 0 and not 5, 6, 0xAA, 0xAA.
    DriverTempData.Set({0xAA, 0xAA, 0xAA, 0xAA});
    files().LoadDriverTempData(MacroDataNames::DriverTempFile);
    EXPECT_EQ(DriverTempData.Copy(), c.expected);
  }
}

TEST_F(StoreLoadingTest, StartupBytesAreSavedToTheDataFolder) {
  DriverTempData.Set({3, 4, 0x80, 2});
  ASSERT_TRUE(files().SaveDriverTempData(MacroDataNames::DriverTempFile));
  EXPECT_EQ(ReadFile(dataRoot_ / "DriverTempCPIAndLedData.bin"), Bytes({3, 4, 0x80, 2}));
  // Saving refuses a name that leaves the data folder, as the loads do.
  EXPECT_FALSE(files().SaveDriverTempData(u"../x.bin"));
}

TEST_F(StoreLoadingTest, TheDataFolderLiesInTheUsersDataFolder) {
  // Redirects the user's data folder for the length of this test, so that InitMacroDataRoot
  // without an argument does not create anything in the real one.
  platform::paths::ScopedFolderOverride userData(platform::paths::Folder::UserData, (root_ / "share").string());
  EXPECT_EQ(DefaultMacroDataRoot(), root_ / "share" / "Corvane_MacroBin");
  ASSERT_TRUE(InitMacroDataRoot());
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "share" / "Corvane_MacroBin"));
}

TEST_F(StoreLoadingTest, TheDataFolderIsCreatedPrivate) {
  // Neither "fresh" nor "share" exists yet, so the missing parents have to be created too.
  const auto root = root_ / "fresh" / "share" / "Corvane_MacroBin";
  ASSERT_TRUE(InitMacroDataRoot(root));
  EXPECT_EQ(MacroDataRoot.Copy(), root);
  struct stat st {};
  ASSERT_EQ(::stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // An empty path is refused.
  EXPECT_FALSE(InitMacroDataRoot(std::filesystem::path()));
}

}  // namespace
