/*
 * Checks platform::files against real entries on disk: files, folders, links, pipes and devices.
 * Tests that touch the disk build their own ScratchFolder, call one function, then check both its
 * answer and what the folder holds afterwards, since a refused operation must also leave nothing
 * behind. Output buffers and vectors are often filled with junk first, so that a function which
 * forgets to clear them is caught. Name checks need no disk and run from tables, once for UTF-8
 * and once for UTF-16.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using platform::files::ReadStatus;
using platformtest::Entries;
using platformtest::Pattern;
using platformtest::ReadText;
using platformtest::ScratchFolder;
using platformtest::WriteText;

// The string is built from both iterators, so its length is the vector's and zero bytes in the
// content do not cut it short.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Uses lstat, so a symlink is reported as a link and not as what it points to. A missing entry
// gives 0, which passes no S_ISREG check.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// ---- Reading into a buffer of fixed capacity ----

TEST(ReadFileInto, ReadsAtMostTheCapacityAndZeroFillsTheRest) {
  ScratchFolder dir;
  struct Case {
    size_t fileSize;
    ReadStatus status;
    size_t size;
  };
  // The sizes sit around the buffer's 2048 bytes. A file of exactly 2048 is still Ok, while 2049
  // is Truncated with the same size of 2048, so the status alone tells the two apart.
  const Case cases[] = {
      {0, ReadStatus::Ok, 0},
      {5, ReadStatus::Ok, 5},
      {2047, ReadStatus::Ok, 2047},
      {2048, ReadStatus::Ok, 2048},
      {2049, ReadStatus::Truncated, 2048},
      {5000, ReadStatus::Truncated, 2048},
  };
  for (const auto& c : cases) {
    const std::string path = dir / ("f" + std::to_string(c.fileSize));
    const auto content = Pattern(c.fileSize);
    WriteBytes(path, content);
    // The 0xAA fill makes any byte that the call leaves untouched differ from the zeros expected
    // past the content.
    std::vector<uint8_t> buffer(2048, 0xAA);
    const auto result = platform::files::ReadFileInto(path, buffer);
    EXPECT_EQ(result.status, c.status) << c.fileSize;
    EXPECT_EQ(result.size, c.size) << c.fileSize;
    for (size_t i = 0; i < buffer.size(); ++i) {
      // For the 5-byte file, bytes 0 to 4 must match the content and bytes 5 to 2047 must be zero.
      // The condition also keeps the index inside content, which is shorter than the buffer in
      // such cases.
      ASSERT_EQ(buffer[i], i < c.size ? content[i] : 0) << "file " << c.fileSize << " byte " << i;
    }
  }
}

TEST(ReadFileInto, FailsCleanlyOnWhatIsNotAReadableFile) {
  ScratchFolder dir;
  WriteText(dir / "file", "x");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // opening it for reading must not block
  ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
  struct Case {
    std::string path;
    ReadStatus status;
  };
  // A path that leads nowhere is NotFound, including one that runs through a plain file and a link
  // without a target. Something that exists but is no regular file, such as a folder, pipe or
  // device, is NotRegularFile.
  const Case cases[] = {
      {dir / "missing", ReadStatus::NotFound},    {dir / "missing/inner", ReadStatus::NotFound},
      {dir / "file/inner", ReadStatus::NotFound}, {dir / "dangling", ReadStatus::NotFound},
      {dir.path(), ReadStatus::NotRegularFile},   {dir / "fifo", ReadStatus::NotRegularFile},
      {"/dev/null", ReadStatus::NotRegularFile},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(16, 0xAA);
    const auto result = platform::files::ReadFileInto(c.path, buffer);
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.size, 0u) << c.path;
    // A failed read zeroes the buffer as well, so a caller that ignores the status finds no old
    // bytes in it.
    EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0)) << c.path;
  }
}

TEST(ReadFileUpTo, ReadsAtMostTheLimitAndSaysWhenTheFileIsLonger) {
  ScratchFolder dir;
  const std::vector<uint8_t> content = Pattern(5000);
  WriteText(dir / "f", std::string(content.begin(), content.end()));
  WriteText(dir / "empty", "");
  struct Case {
    const char* file;
    size_t limit;
    ReadStatus status;
    size_t size;
  };
  // Truncated means that bytes remain beyond the limit, not that the limit was reached: 5000 of
  // 5000 is Ok, and a limit of 0 is Truncated for "f" but Ok for the empty file.
  for (const Case& c : {Case{"f", 4999, ReadStatus::Truncated, 4999}, Case{"f", 5000, ReadStatus::Ok, 5000},
                        Case{"f", 100000, ReadStatus::Ok, 5000}, Case{"f", 0, ReadStatus::Truncated, 0},
                        Case{"empty", 0, ReadStatus::Ok, 0}, Case{"missing", 10, ReadStatus::NotFound, 0}}) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.limit));
    // The old element must be gone afterwards even when the file is missing, where a size of 0 is
    // expected.
    std::vector<uint8_t> data = {9};
    const auto result = platform::files::ReadFileUpTo(dir / c.file, c.limit, data);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.size, c.size);
    // Must stop the test on a mismatch, because the comparison below walks content for as many
    // bytes as data holds.
    ASSERT_EQ(data.size(), c.size);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), content.begin()));
  }
  std::vector<uint8_t> data;
  EXPECT_EQ(platform::files::ReadFileUpTo(dir.path(), 10, data).status, ReadStatus::NotRegularFile);
  // /dev/zero would readily supply 10 bytes and more, so this shows that the kind of entry is
  // checked, not just whether reading works.
  EXPECT_EQ(platform::files::ReadFileUpTo("/dev/zero", 10, data).status, ReadStatus::NotRegularFile);
}

TEST(ReadWholeFile, ReadsAnySizeAndRefusesNonFiles) {
  ScratchFolder dir;
  // The same path is rewritten with a larger size in each round, so a wrong length would show as a
  // difference from that round's content.
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{300001}}) {
    const auto content = Pattern(size, 3);
    WriteBytes(dir / "f", content);
    std::vector<uint8_t> data = {1, 2, 3};
    ASSERT_TRUE(platform::files::ReadWholeFile(dir / "f", data)) << size;
    EXPECT_EQ(data, content) << size;
  }
  std::vector<uint8_t> data = {1, 2, 3};
  EXPECT_FALSE(platform::files::ReadWholeFile(dir.path(), data));
  // Failure empties the vector instead of leaving the caller's three old bytes.
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(platform::files::ReadWholeFile(dir / "missing", data));
}

// ---- Atomic writing ----

TEST(WriteFileAtomic, WritesExactBytesAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const auto first = Pattern(2048);
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "image.bin", first));
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::files::ReadWholeFile(dir / "image.bin", back));
  EXPECT_EQ(back, first);

  // Writing no bytes is a real write: the 2048 bytes from before must be replaced by an empty
  // file, not kept.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "image.bin", std::vector<uint8_t>{}));
  ASSERT_TRUE(platform::files::ReadWholeFile(dir / "image.bin", back));
  EXPECT_TRUE(back.empty());
  // Entries lists dot names too, as the stale-file test below relies on, so a leftover temporary
  // file would appear here.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"image.bin"});
}

TEST(WriteFileAtomic, ReplacingKeepsThePermissionBits) {
  ScratchFolder dir;
  WriteText(dir / "macro.hex", "old");
  // 0640 differs from the 0644 that a new file gets by default under umask 022, so a replacement
  // that took the default mode would be noticed.
  ASSERT_EQ(chmod((dir / "macro.hex").c_str(), 0640), 0);
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "macro.hex", Pattern(10)));
  EXPECT_EQ(ModeOf(dir / "macro.hex") & 07777, 0640u);
}

TEST(WriteFileAtomic, ANewFileGetsTheGivenModeLessTheUmask) {
  ScratchFolder dir;
  // The umask belongs to the whole process. Fixing it at 022 makes the expected modes independent
  // of the environment, and the old value is put back after the two writes. 022 clears nothing
  // from 0600.
  const mode_t old = ::umask(022);
  const std::vector<uint8_t> data = {1};
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "private", data, 0600));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "shared", data));
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat((dir / "private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// What a save killed midway leaves is ours to delete, and nothing else is.
TEST(RemoveStaleTempFiles, DeletesOnlyOurOwnTemporaryFiles) {
  ScratchFolder dir;
  // The names that count as ours are ".halberd-", sixteen lowercase hexadecimal digits and ".tmp".
  for (const char* name : {".halberd-0123456789abcdef.tmp", ".halberd-ffffffffffffffff.tmp"})
    WriteText(dir / name, "x");
  // Each of these misses the pattern in one way: uppercase digits, too few digits, no leading dot,
  // an extra letter at the end, or no resemblance at all.
  for (const char* name : {".halberd-0123456789ABCDEF.tmp", ".halberd-0123.tmp", "halberd-0123456789abcdef.tmp",
                           ".halberd-0123456789abcdef.tmpx", "a.hex"}) {
    WriteText(dir / name, "x");
  }
  ::mkdir((dir / "sub").c_str(), 0700);
  // Matches the pattern but lies one level down; the cleanup must not descend into folders.
  WriteText(dir / "sub/.halberd-0123456789abcdef.tmp", "x");
  ::symlink("a.hex", (dir / ".halberd-1111111111111111.tmp").c_str());
  ::mkdir((dir / ".halberd-2222222222222222.tmp").c_str(), 0700);
  // The result counts deleted files. The link and the folder whose names fit the pattern are
  // neither counted nor removed, because only regular files qualify.
  EXPECT_EQ(platform::files::RemoveStaleTempFiles(dir.path()), 2);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{
                                     ".halberd-0123.tmp", ".halberd-0123456789ABCDEF.tmp",
                                     ".halberd-0123456789abcdef.tmpx", ".halberd-1111111111111111.tmp",
                                     ".halberd-2222222222222222.tmp", "a.hex", "halberd-0123456789abcdef.tmp", "sub"}));
  EXPECT_EQ(Entries(dir / "sub"), std::vector<std::string>{".halberd-0123456789abcdef.tmp"});
  // A missing folder simply has nothing to delete and gives 0.
  EXPECT_EQ(platform::files::RemoveStaleTempFiles(dir / "missing"), 0);
}

TEST(WriteFileAtomic, FailsWithoutHarmWhenTheTargetCannotBeWritten) {
  ScratchFolder dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  WriteText(dir / "folder/inside", "keep");
  WriteText(dir / "file", "keep");
  const std::string targets[] = {
      dir / "folder",           // a folder stands at the path
      dir / "folder/",          // no file name
      dir / "missing/new.bin",  // the folder is missing
      dir / "file/new.bin",     // a file stands where the folder should be
      "",
  };
  for (const auto& target : targets) {
    EXPECT_FALSE(platform::files::WriteFileAtomic(target, Pattern(100))) << target;
  }
  EXPECT_EQ(ReadText(dir / "folder/inside"), "keep");
  EXPECT_EQ(ReadText(dir / "file"), "keep");
  // Exact listings of both folders also prove that none of the failed writes left a temporary
  // file.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"file", "folder"}));
  EXPECT_EQ(Entries(dir / "folder"), std::vector<std::string>{"inside"});
}

TEST(WriteFileAtomic, AWriteThatFailsHalfwayKeepsTheOldContent) {
  // A file size limit makes the write fail after 1000 bytes, as a full disk would.
  ScratchFolder dir;
  const auto old = Pattern(500, 9);
  WriteBytes(dir / "macro.hex", old);
  // Runs in a child process because the size limit and the ignored signal would otherwise stay in
  // force for the tests that follow.
  const int status = platformtest::RunInChild([&] {
    // By default SIGXFSZ kills a process that exceeds its file size limit. Ignored, it lets the
    // write fail with an error that WriteFileAtomic has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    // The exit code is 0 when the write fails as wanted, 1 when it wrongly succeeds and 2 when the
    // limit could not be set.
    return platform::files::WriteFileAtomic(dir / "macro.hex", Pattern(5000)) ? 1 : 0;
  });
  ASSERT_TRUE(platformtest::ExitedWith(status, 0)) << status;
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::files::ReadWholeFile(dir / "macro.hex", back));
  EXPECT_EQ(back, old);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"macro.hex"});
}

TEST(WriteFileAtomic, ASymlinkAtThePathIsReplacedNotFollowed) {
  ScratchFolder dir;
  WriteText(dir / "target", "precious");
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "out.bin").c_str()), 0);
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir / "out.bin", Pattern(4)));
  EXPECT_EQ(ReadText(dir / "target"), "precious");
  // ModeOf does not follow links, so this holds only if the link itself was replaced by a regular
  // file.
  EXPECT_TRUE(S_ISREG(ModeOf(dir / "out.bin")));
}

// ---- Folders ----

TEST(CreateFolders, CreatesMissingParentsAndRefusesFilesInTheWay) {
  ScratchFolder dir;
  EXPECT_TRUE(platform::files::CreateFolders(dir / "a/b/c", 0700));
  EXPECT_TRUE(platform::files::IsFolder(dir / "a/b/c"));
  EXPECT_EQ(ModeOf(dir / "a/b/c") & 0777, 0700u);
  EXPECT_TRUE(platform::files::CreateFolders(dir / "a/b/c"));  // already there
  // Doubled and trailing slashes are accepted; here "a" exists already and only "d" is new.
  EXPECT_TRUE(platform::files::CreateFolders(dir / "a//d/"));

  WriteText(dir / "file", "x");
  EXPECT_FALSE(platform::files::CreateFolders(dir / "file"));
  EXPECT_FALSE(platform::files::CreateFolders(dir / "file/sub"));
  EXPECT_FALSE(platform::files::CreateFolders(""));
  EXPECT_EQ(ReadText(dir / "file"), "x");
}

TEST(FileExists, SeesEveryKindOfEntry) {
  ScratchFolder dir;
  WriteText(dir / "file", "x");
  ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
  EXPECT_TRUE(platform::files::FileExists(dir / "file"));
  EXPECT_TRUE(platform::files::FileExists(dir.path()));
  // The entry itself counts, so a link to nothing exists here, although ReadFileInto reports
  // NotFound for the same kind of link.
  EXPECT_TRUE(platform::files::FileExists(dir / "dangling"));
  EXPECT_FALSE(platform::files::FileExists(dir / "missing"));
  EXPECT_FALSE(platform::files::FileExists(""));
  EXPECT_TRUE(platform::files::IsRegularFile(dir / "file"));
  EXPECT_FALSE(platform::files::IsRegularFile(dir.path()));
  EXPECT_FALSE(platform::files::IsFolder(dir / "file"));
}

TEST(ListHexFiles, ListsOnlyRegularHexFilesSortedByBytes) {
  ScratchFolder dir;
  // The extension matches in any letter case, and ".hex" with nothing before the dot counts. "hex"
  // lacks the dot, and "x.hexx" and "x.he" are one letter off.
  for (const char* name : {"b.hex", "A.HEX", "c.Hex", ".hex", "notes.txt", "hex", "x.hexx", "x.he"}) {
    WriteText(dir / name, "x");
  }
  ASSERT_EQ(mkdir((dir / "folder.hex").c_str(), 0755), 0);
  // The link leads to a regular file and still must not be listed: the entry is judged, not its
  // target.
  ASSERT_EQ(symlink((dir / "b.hex").c_str(), (dir / "link.hex").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "pipe.hex").c_str(), 0600), 0);

  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(platform::files::ListHexFiles(dir.path(), names));
  // Byte order puts '.' (0x2E) before 'A' (0x41) and capitals before small letters. The "stale"
  // element is gone because the list is replaced, not extended.
  EXPECT_EQ(names, (std::vector<std::string>{".hex", "A.HEX", "b.hex", "c.Hex"}));

  EXPECT_FALSE(platform::files::ListHexFiles(dir / "missing", names));
  // A failed listing clears the names found by the successful call above.
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(platform::files::ListHexFiles(dir / "b.hex", names));
  EXPECT_FALSE(platform::files::ListHexFiles("", names));
}

// ---- Copy, rename, delete ----

TEST(CopyFileNoOverwrite, CopiesExactlyAndNeverReplaces) {
  ScratchFolder dir;
  const auto content = Pattern(70000, 5);
  WriteBytes(dir / "src.hex", content);
  WriteText(dir / "taken.hex", "mine");
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);

  ASSERT_TRUE(platform::files::CopyFileNoOverwrite(dir / "src.hex", dir / "copy.hex"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::files::ReadWholeFile(dir / "copy.hex", back));
  EXPECT_EQ(back, content);

  EXPECT_FALSE(platform::files::CopyFileNoOverwrite(dir / "src.hex", dir / "taken.hex"));
  EXPECT_EQ(ReadText(dir / "taken.hex"), "mine");
  EXPECT_FALSE(platform::files::CopyFileNoOverwrite(dir / "src.hex", dir / "folder"));
  EXPECT_FALSE(platform::files::CopyFileNoOverwrite(dir / "missing.hex", dir / "new1.hex"));
  EXPECT_FALSE(platform::files::CopyFileNoOverwrite(dir / "folder", dir / "new2.hex"));
  EXPECT_FALSE(platform::files::CopyFileNoOverwrite(dir / "src.hex", dir / "missing/new3.hex"));
  // None of new1.hex, new2.hex or new3.hex appears, so a copy that fails leaves no empty or
  // partial target.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"copy.hex", "folder", "src.hex", "taken.hex"}));
}

TEST(RenameNoReplace, RenamesOnlyOntoAFreeName) {
  using RenameFn = bool (*)(const std::string&, const std::string&);
  // Both implementations must behave alike, so the fallback is called directly instead of
  // depending on a file system that needs it.
  const std::pair<const char*, RenameFn> ways[] = {
      {"rename", &platform::files::RenameNoReplace},
      {"link fallback", &platform::files::detail::RenameByLink},
  };
  for (const auto& [label, rename] : ways) {
    ScratchFolder dir;
    WriteText(dir / "old.hex", "old");
    WriteText(dir / "taken.hex", "taken");

    EXPECT_FALSE(rename(dir / "old.hex", dir / "taken.hex")) << label;
    EXPECT_EQ(ReadText(dir / "old.hex"), "old") << label;
    EXPECT_EQ(ReadText(dir / "taken.hex"), "taken") << label;

    EXPECT_FALSE(rename(dir / "missing.hex", dir / "free.hex")) << label;
    EXPECT_FALSE(platform::files::FileExists(dir / "free.hex")) << label;

    EXPECT_TRUE(rename(dir / "old.hex", dir / "new.hex")) << label;
    EXPECT_EQ(ReadText(dir / "new.hex"), "old") << label;
    // The old name must be gone as well; a rename by linking that did not remove it would leave
    // three entries.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"new.hex", "taken.hex"})) << label;
  }
}

TEST(DeleteRegularFile, DeletesFilesOnly) {
  ScratchFolder dir;
  WriteText(dir / "file.hex", "x");
  WriteText(dir / "target", "keep");
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link.hex").c_str()), 0);

  EXPECT_TRUE(platform::files::DeleteRegularFile(dir / "file.hex"));
  // The file was deleted just above, so a name that no longer exists counts as failure, not as
  // success.
  EXPECT_FALSE(platform::files::DeleteRegularFile(dir / "file.hex"));
  EXPECT_FALSE(platform::files::DeleteRegularFile(dir / "folder"));
  // A link is refused even though its target is a regular file, and both the link and the target
  // stay.
  EXPECT_FALSE(platform::files::DeleteRegularFile(dir / "link.hex"));
  EXPECT_FALSE(platform::files::DeleteRegularFile(""));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"folder", "link.hex", "target"}));
  EXPECT_EQ(ReadText(dir / "target"), "keep");
}

// ---- Safe names ----

TEST(IsSafeFileName, AcceptsOnlyASinglePlainComponent) {
  // The name is a std::string so that the case with an embedded zero byte keeps its full length of
  // 3.
  struct Case {
    std::string name;
    bool safe;
  };
  // The limit is 255 bytes, and dots are refused only when the whole name is "." or "..".
  // Backslashes are refused like slashes. The "Gr..." literal is split because a following 'e'
  // would be read as another digit of the \x9F escape.
  const Case cases[] = {
      {"Default.hex", true},
      {"My macros 2.hex", true},
      {"a..b", true},
      {"...", true},
      {".hidden", true},
      {"-dash", true},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       true},
      {"\xE2\x82\xAC", true},      // euro sign
      {"\xF0\x9F\x98\x80", true},  // emoji
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/abs", false},
      {"a\\b", false},
      {"..\\up", false},
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"del\x7f", false},
      {"c1\xC2\x85", false},    // U+0085, a control character
      {"\xFF", false},          // not UTF-8
      {"\xC0\xAF", false},      // overlong '/'
      {"\xED\xA0\x80", false},  // a surrogate in UTF-8
      {"\xE2\x82", false},      // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::files::IsSafeFileName(std::string_view(c.name)), c.safe) << '"' << c.name << '"';
  }
}

TEST(IsSafeFileName, Utf16NamesFollowTheSameRules) {
  struct Case {
    std::u16string name;
    bool safe;
  };
  // The limit counts UTF-8 bytes, not UTF-16 units: 255 letters 'a' take 255 bytes and pass, while
  // 86 characters of 3 bytes each take 258 and fail. A surrogate pair is accepted, but either half
  // alone is not.
  const Case cases[] = {
      {u"Macro.hex", true},
      {u"\u5b8f.hex", true},
      {u"\U0001F600", true},
      {std::u16string(255, u'a'), true},
      {std::u16string(86, u'\u5b8f'), false},  // 258 bytes in UTF-8
      {u"", false},
      {u"..", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"a\u0001", false},
      {u"a\u009f", false},
      {std::u16string(1, char16_t(0xD800)), false},         // lone high surrogate
      {std::u16string(1, char16_t(0xDC00)) + u"x", false},  // lone low surrogate
  };
  for (const auto& c : cases) {
    // Reports the length in place of the name, since some of these names are not valid UTF-16 and
    // could not be converted for printing.
    EXPECT_EQ(platform::files::IsSafeFileName(std::u16string_view(c.name)), c.safe) << c.name.size();
  }
}

}  // namespace
