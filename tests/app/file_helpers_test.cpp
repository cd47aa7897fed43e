// File helpers, file choosers, safe names, the program clock and the macro checksum.

#include "app/files/file_helpers.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/files/file_dialogs.h"
#include "app/files/image_files.h"
#include "app/files/user_folders.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/trace.h"
#include "uikit/headless.h"

namespace {

using apptest::Bytes;
using apptest::ReadFile;
using apptest::U16;
using apptest::WriteFile;

// Drives the file, folder, path, name, dialog and clock helpers with real input and checks both
// what they return and what they leave untouched when they refuse. The fixture cases write files
// below root_, hand their paths to the helpers as UTF-16 text and read the result back from disk.
// Expected paths are built from dataRoot_ and programFolder_, with nullopt for a refused one. The
// plain TEST cases need no folder: they use constant tables, a virtual clock or a headless dialog
// host that must exist before a chooser is opened.
class FileHelpersTest : public apptest::AppTest {};

TEST_F(FileHelpersTest, ReadBinaryFileReadsAtMostTheCapacityAndZeroFillsTheRest) {
  std::vector<uint8_t> content(5000);
  // The factor 7 is odd, so the bytes repeat only after 256 positions and a read from a slightly
  // wrong offset gives different content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  WriteFile(root_ / "big.bin", content);
  WriteFile(root_ / "empty.bin", {});
  WriteFile(root_ / "small.bin", Bytes({5, 6}));

  // The 0xCC fill and the size of 99 are values no correct result here has, so output that was
  // never written shows up.
  std::vector<uint8_t> buffer(2048, 0xCC);
  size_t size = 99;
  ASSERT_TRUE(ReadBinaryFile(U16(root_ / "big.bin"), buffer.data(), buffer.size(), size));
  EXPECT_EQ(size, 2048u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(content.begin(), content.begin() + 2048));

  // The buffer still holds the 2048 bytes of big.bin, so an empty file must clear it all: success
  // with size 0 and no leftovers.
  ASSERT_TRUE(ReadBinaryFile(U16(root_ / "empty.bin"), buffer.data(), buffer.size(), size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(2048, 0));

  std::array<uint8_t, 4> four{9, 9, 9, 9};
  ASSERT_TRUE(ReadBinaryFile(U16(root_ / "small.bin"), four.data(), four.size(), size));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(four, (std::array<uint8_t, 4>{5, 6, 0, 0}));

  // A file that cannot be opened must change neither output. The size 7 and the four nines are set
  // anew because the read before overwrote them.
  size = 7;
  four = {9, 9, 9, 9};
  EXPECT_FALSE(ReadBinaryFile(U16(root_ / "missing.bin"), four.data(), four.size(), size));
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(four, (std::array<uint8_t, 4>{9, 9, 9, 9}));
}

// An image import reads the image size and no more: a chosen file far larger than memory (sparse)
// is read in an instant, and the trace says that it was longer.
TEST_F(FileHelpersTest, ReadBinaryFileNeverReadsPastItsCapacity) {
  const auto huge = root_ / "huge.bin";
  WriteFile(huge, Bytes({1, 2, 3}));
  // Extends the three bytes to 1 TiB without storing them. The shift is done in off_t, as 1 << 40
  // would overflow an int, and the test is skipped where the file system refuses such a length.
  if (::truncate(huge.c_str(), off_t{1} << 40) != 0) GTEST_SKIP() << "no sparse files here";
  // These are the two image sizes that DeviceImageSize gives: 2048 for the ordinary models and
  // 40960 for R8X_Driver.
  for (size_t capacity : {size_t{2048}, size_t{40960}}) {
    std::vector<uint8_t> image(capacity, 0xCC);
    size_t size = 0;
    platform::TraceCapture trace;
    ASSERT_TRUE(ReadBinaryFile(U16(huge), image.data(), image.size(), size));
    EXPECT_EQ(size, capacity);
    EXPECT_EQ(image[0], 1);
    // Everything after byte 2 lies in the file's hole and reads as zero, so a 0xCC here would mean
    // that the read stopped short.
    EXPECT_EQ(image[capacity - 1], 0);
    EXPECT_TRUE(trace.Contains("is larger than " + std::to_string(capacity) + " bytes")) << trace.Text();
  }
  // A file of exactly the image size is not "larger".
  WriteFile(root_ / "exact.bin", std::vector<uint8_t>(2048, 7));
  // The boundary case: 2048 bytes into a capacity of 2048 fills the buffer without the message
  // about a larger file.
  std::vector<uint8_t> image(2048);
  size_t size = 0;
  platform::TraceCapture trace;
  ASSERT_TRUE(ReadBinaryFile(U16(root_ / "exact.bin"), image.data(), image.size(), size));
  EXPECT_FALSE(trace.Contains("larger"));
}

// Starts from a 4096-byte file and writes three bytes, so an overwrite in place without truncation
// would leave 4093 old bytes behind.
TEST_F(FileHelpersTest, WriteBinaryFileReplacesWholeAndReportsFailure) {
  WriteFile(root_ / "image.bin", std::vector<uint8_t>(4096, 1));
  ASSERT_TRUE(WriteBinaryFile(U16(root_ / "image.bin"), Bytes({1, 2, 3})));
  EXPECT_EQ(ReadFile(root_ / "image.bin"), Bytes({1, 2, 3}));
  // Missing parent folders are not created by a write; the caller has to make them first, for
  // example with CreateFolderIfMissing.
  EXPECT_FALSE(WriteBinaryFile(U16(root_ / "no" / "such" / "folder.bin"), Bytes({1})));
  EXPECT_FALSE(WriteBinaryFile(U16(root_), Bytes({1})));  // a folder is not replaced
  EXPECT_TRUE(std::filesystem::is_directory(root_));
}

// Creation makes all missing levels at once and counts an existing folder as success, but a plain
// file of that name is a failure.
TEST_F(FileHelpersTest, FolderCreation) {
  const auto deep = root_ / "a" / "b" / "c";
  EXPECT_TRUE(CreateFolderIfMissing(U16(deep)));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(CreateFolderIfMissing(U16(deep)));
  WriteFile(root_ / "file", Bytes({1}));
  EXPECT_FALSE(CreateFolderIfMissing(U16(root_ / "file")));
  // CreateFolderPath needs a separator in its text; an empty text and a bare name are both
  // refused.
  EXPECT_FALSE(CreateFolderPath(u""));
  EXPECT_FALSE(CreateFolderPath(u"nofolderseparator"));
  EXPECT_TRUE(FileExists(U16(root_ / "file")));
  // FileExists answers for folders too, so it cannot be used to tell a file from a folder.
  EXPECT_TRUE(FileExists(U16(deep)));
  EXPECT_FALSE(FileExists(U16(root_ / "nothing")));
}

TEST(SmallHelpers, FindLastChar) {
  // The escaped text is a\b\c, five characters, and its backslashes stand at 1 and 3; the index
  // counts from zero.
  EXPECT_EQ(FindLastChar(u"a\\b\\c", u'\\'), 3u);
  EXPECT_EQ(FindLastChar(u"abc", u'\\'), std::nullopt);
}

TEST(SmallHelpers, MacroChecksum) {
  // The bytes after the first are summed, the low eight bits are kept and the result is XORed with
  // 0x5A: 1 + 2 + 3 = 6, and 6 ^ 0x5A = 0x5C.
  EXPECT_EQ(CalcMacroChecksum(Bytes({0x00, 0x01, 0x02, 0x03})), 0x5C);
  // With only byte 0, or no byte at all, the sum is 0 and the bare 0x5A remains.
  EXPECT_EQ(CalcMacroChecksum(Bytes({0x77})), 0x5A);
  EXPECT_EQ(CalcMacroChecksum({}), 0x5A);
  // The byte 0 flag is left out; the sum wraps at 256.
  EXPECT_EQ(CalcMacroChecksum(Bytes({0x01, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC})), 0xC3);
  // 0x04 + 0xFD + 0xFF + 0xFC = 0x2FC, of which 0xFC is kept, and 0xFC ^ 0x5A = 0xA6.
  EXPECT_EQ(CalcMacroChecksum(Bytes({0x00, 0x04, 0xFD, 0xFF, 0xFC})), 0xA6);
}

TEST(SmallHelpers, TickFollowsTheProgramClock) {
  // While this clock is in scope SleepMs moves virtual time, so the difference is exactly 500 and
  // the test does not wait.
  platform::ScopedVirtualClock clock(1000);
  const int64_t start = GetTickMilliseconds();
  platform::SleepMs(500);
  EXPECT_EQ(GetTickMilliseconds() - start, 500);
}

TEST(SafeNames, Table) {
  // Single dots, blanks and characters outside the basic plane are allowed. The last name holds a
  // proper surrogate pair, while the lone halves are refused in the table below.
  for (std::u16string ok : {u"Default.hex", u"Reload 2", u"\u4e2d\u6587", u"a.b", u"\U0001F600.hex"}) {
    EXPECT_TRUE(IsSafeFileName(ok)) << std::string(ok.begin(), ok.end());
  }
  // Two dots in a row are refused even inside a name, as in a..b. The name with a NUL is given its
  // length of 5, since without it the string would end at the NUL and pass as plain "nul".
  const std::u16string bad[] = {u"",
                                u".",
                                u"..",
                                u"a..b",
                                u"../x",
                                u"a/b",
                                u"a\\b",
                                u"a:b",
                                u"a*b",
                                u"a?b",
                                u"a\"b",
                                u"a<b",
                                u"a|b",
                                u"tab\t",
                                std::u16string(u"nul\0x", 5),
                                u"\x7f",
                                std::u16string(1, char16_t(0xD800)),
                                std::u16string(1, char16_t(0xDC00))};
  for (const auto& name : bad) EXPECT_FALSE(IsSafeFileName(name)) << std::string(name.begin(), name.end());
}

TEST_F(FileHelpersTest, MacroDataPathsStayInTheDataFolder) {
  // The folder part may use either slash and a lone separator means the data root itself. An empty
  // name gives the folder, and a step upwards in either part gives no path.
  EXPECT_EQ(MacroDataPath(u"\\", u"A.hex"), dataRoot_ / "A.hex");
  EXPECT_EQ(MacroDataPath(u"\\MacroMouseT402Data\\", u"A.hex"), dataRoot_ / "MacroMouseT402Data" / "A.hex");
  EXPECT_EQ(MacroDataPath(u"/MacroMouseT402Data/", u""), dataRoot_ / "MacroMouseT402Data");
  EXPECT_EQ(MacroDataPath(u"\\..\\", u"A.hex"), std::nullopt);
  EXPECT_EQ(MacroDataPath(u"\\", u"..\\A.hex"), std::nullopt);
  // Without a data root even a harmless name gives no path, rather than one relative to the
  // working folder.
  MacroDataRoot.Set({});
  EXPECT_EQ(MacroDataPath(u"\\", u"A.hex"), std::nullopt);
}

TEST(FileDialogs, SaveDefaultExtensionFollowsTheFilter) {
  uikit::HeadlessHost host;
  std::vector<uikit::FileDialogRequest> requests;
  // The handler answers both requests with a .hex path, so the second call also shows that the
  // chosen name comes back unchanged under the Bin filter.
  host.SetFileDialogHandler([&](const uikit::FileDialogRequest& r) {
    requests.push_back(r);
    return std::u16string(u"/tmp/macros.hex");
  });
  EXPECT_EQ(ShowSaveFileDialog(kHexFileFilter), u"/tmp/macros.hex");
  EXPECT_EQ(ShowSaveFileDialog(), u"/tmp/macros.hex");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].defaultExtension, u"hex");
  EXPECT_EQ(requests[0].filterName, u"Hex File");
  EXPECT_EQ(requests[0].filterPattern, u"*.hex");
  EXPECT_EQ(requests[1].defaultExtension, u"bin");
  EXPECT_EQ(requests[1].filterName, u"Bin File");
  EXPECT_EQ(requests[1].title, u"Please Seleted File");
  // A pattern of *.* names no extension, so the default is empty and not an asterisk.
  EXPECT_EQ(DefaultExtensionOf({u"All", u"*.*"}), u"");
}

TEST(FileDialogs, OpenHasNoDefaultExtensionAndCancelGivesNothing) {
  uikit::HeadlessHost host;
  // An empty path from the handler stands for a cancelled dialog, and the caller sees it as an
  // empty string.
  host.SetFileDialogHandler([](const uikit::FileDialogRequest&) { return std::u16string(); });
  EXPECT_EQ(ShowOpenFileDialog(kHexFileFilter), u"");
  EXPECT_FALSE(host.LastFileDialog().save);
  EXPECT_EQ(host.LastFileDialog().defaultExtension, u"");
  EXPECT_EQ(host.LastFileDialog().filterPattern, u"*.hex");
}

TEST_F(FileHelpersTest, ImageSizesAndFactoryProfiles) {
  EXPECT_EQ(DeviceImageSize(DeviceModel::R8X_Driver), 40960u);
  for (DeviceModel m : {DeviceModel::K27, DeviceModel::R8X, DeviceModel::T402, DeviceModel::T417, DeviceModel::T530}) {
    EXPECT_EQ(DeviceImageSize(m), 2048u);
  }
  // The profile index counts from 0 and the file name from 1, so index 2 gives Cfg3. Index 3 is
  // out of range, and K27 has no such file.
  EXPECT_EQ(FactoryProfilePath(DeviceModel::T530, 2), programFolder_ / "VTRQT5X9C1Data_Cfg3.bin");
  EXPECT_EQ(FactoryProfilePath(DeviceModel::R8X_Driver, 0), programFolder_ / "Driver_VTRQR8xData_Cfg1.bin");
  EXPECT_EQ(FactoryProfilePath(DeviceModel::T402, 1), programFolder_ / "VTRQT402BData_Cfg2.bin");
  EXPECT_EQ(FactoryProfilePath(DeviceModel::T417, 0), programFolder_ / "VTRQT417BData_Cfg1.bin");
  EXPECT_EQ(FactoryProfilePath(DeviceModel::R8X, 2), programFolder_ / "VTRQR8xData_Cfg3.bin");
  EXPECT_EQ(FactoryProfilePath(DeviceModel::T402, 3), std::nullopt);
  EXPECT_EQ(FactoryProfilePath(DeviceModel::K27, 0), std::nullopt);
}

// The start's warning names a folder others may write to; one its group may write to is still the
// user's alone when that group is the user's private group (umask 002), and only then.
TEST_F(FileHelpersTest, FoldersWritableByOthersLeavesOutTheUsersPrivateGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "the group rows need a folder given to another group (root)";
  // Looks for a group id without an entry on this machine, so that the group cannot be taken for
  // the user's private one.
  gid_t noEntry = 54321;
  while (::getgrgid(noEntry) != nullptr) ++noEntry;
  const passwd* self = ::getpwuid(::geteuid());
  ASSERT_NE(self, nullptr);
  struct Case {
    const char* label;
    mode_t mode;
    gid_t group;
    bool named;
  };
  // The sticky folder is not named although all may write to it: there, others cannot remove or
  // rename the user's files.
  const Case cases[] = {
      {"private", 0700, self->pw_gid, false},
      {"all may write", 0777, self->pw_gid, true},
      {"all may write, sticky", 01777, self->pw_gid, false},
      {"group of no entry may write", 0770, noEntry, true},
      {"the user's own group may write", 0770, self->pw_gid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path folder = root_ / "writable" / c.label;
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), c.group), 0);
    // The mode is set explicitly because create_directories is subject to the process umask.
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    // Rows that expect silence despite a group write bit hold only if the user's primary group is
    // private, so they are skipped elsewhere. The 0700 and 0777 rows still run.
    if (c.group == self->pw_gid && !c.named && (c.mode & S_IWGRP) != 0 &&
        !platform::instance::GroupIsTheUsersAlone(c.group, ::geteuid())) {
      continue;  // this machine gives the user a shared primary group
    }
    const std::vector<std::filesystem::path> named = app::FoldersWritableByOthers({folder});
    EXPECT_EQ(named.size(), c.named ? 1u : 0u);
  }
}

}  // namespace
