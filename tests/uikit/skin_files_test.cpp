// The skin's language files and images are read only as regular files within a bound: a FIFO, a
// device, a huge file, a folder or an unreadable file named as one is refused at once and traced,
// never read without end on the UI thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/trace.h"
#include "tests/common/strange_files.h"
#include "uikit/image.h"
#include "uikit/resources.h"

namespace {

using strangefiles::Kind;

// Places each kind of strange file under the names of a language file, an image and an animation,
// then expects all three loaders to refuse it with a traced reason. The loaders are tried first in
// a child process with a time limit, then called again here, where the trace can be captured. A
// second test probes the exact size bound of language files. Both tests use the one shared
// CResourceManager, so each resets its texts at the start and at the end.
std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(HALBERD_TEST_TMP_DIR) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Gives the reason expected right after the path in the trace. The text for a huge file stops
// before the byte count, so the same words match all three loaders whatever bound each one has.
const char* Why(Kind kind) {
  switch (kind) {
    case Kind::Fifo:
    case Kind::LinkToDevZero:
    case Kind::Folder:
      return "not a regular file";
    case Kind::HugeSparse:
      return "larger than ";
    case Kind::Unreadable:
      return "cannot read the file";
  }
  return "?";
}

TEST(SkinFiles, AStrangeLanguageFileOrImageIsRefusedAtOnce) {
  auto* texts = uikit::CResourceManager::GetInstance();
  texts->ResetLanguage();
  // A marker for the check at the end of each row: the strange files are made with "new" under the
  // same id, so a refused file must leave "kept" in place.
  texts->SetText(u"*001", u"kept");
  int row = 0;
  for (const auto& c : strangefiles::AllKinds()) {
    SCOPED_TRACE(c.label);
    const auto folder = FreshFolder("SkinFiles.row" + std::to_string(row++));
    const auto language = folder / "English.xml";
    const auto image = folder / "picture.png";
    const auto gif = folder / "animation.gif";
    std::string cannot;
    for (const auto& path : {language, image, gif}) {
      // The first failure is kept and the remaining paths are skipped, so the message names the
      // real cause.
      if (cannot.empty()) cannot = strangefiles::Make(c.kind, path, "<Language><Text id=\"*001\" value=\"new\"/>");
    }
    if (!cannot.empty()) {
      ADD_FAILURE() << "cannot set up " << c.label << ": " << cannot;
      continue;
    }
    // Stays in force until the end of the row, so the mode check, the child run and the calls
    // after it all happen under it.
    strangefiles::WithoutFileOverride asUser;
    if (c.kind == Kind::Unreadable && !strangefiles::ModesHold(language)) {
      std::printf("[  SKIPPED ] %s: file modes do not hold for this process (root whose capabilities stay)\n", c.label);
      continue;
    }
    // In a child first: a read that blocks or reads without end fails here instead of hanging.
    const std::string child = strangefiles::InChildWithin(10, [&] {
      const bool refused = !texts->LoadLanguage(platform::FromUtf8(language.string())) &&
                           uikit::ImageCache::Load(platform::FromUtf8(image.string())) == nullptr &&
                           uikit::ImageCache::LoadGif(platform::FromUtf8(gif.string())) == nullptr;
      return refused ? 0 : 1;
    });
    if (!child.empty()) {
      ADD_FAILURE() << c.label << ": " << child;
      continue;
    }
    // The child's trace and texts stay in the child, so the calls are repeated here to check them.
    platform::TraceCapture trace;
    EXPECT_FALSE(texts->LoadLanguage(platform::FromUtf8(language.string())));
    EXPECT_EQ(uikit::ImageCache::Load(platform::FromUtf8(image.string())), nullptr);
    EXPECT_EQ(uikit::ImageCache::LoadGif(platform::FromUtf8(gif.string())), nullptr);
    EXPECT_TRUE(trace.Contains("uikit: cannot read language file " + language.string() + ": " + Why(c.kind)))
        << trace.Text();
    EXPECT_TRUE(trace.Contains("uikit: cannot load image " + image.string() + ": " + Why(c.kind))) << trace.Text();
    EXPECT_TRUE(trace.Contains("uikit: cannot load animation " + gif.string() + ": " + Why(c.kind))) << trace.Text();
    EXPECT_EQ(texts->GetText(u"*001"), u"kept");
  }
  texts->ResetLanguage();
  uikit::ImageCache::Clear();
}

// Within the bound a language file is read as before, wherever its size falls.
TEST(SkinFiles, ALanguageFileUpToTheBoundIsRead) {
  auto* texts = uikit::CResourceManager::GetInstance();
  texts->ResetLanguage();
  const auto folder = FreshFolder("SkinFiles.bound");
  // The padding goes into an XML comment, so the file stays well formed at any size. Head and tail
  // take 44 and 14 bytes; with the bound of 1048576 that leaves 1048518 bytes of 'x'.
  const std::string head = "<Language><Text id=\"*001\" value=\"read\"/><!--";
  const std::string tail = "--></Language>";
  {
    // The inner block closes the stream, so the whole file is on disk before it is loaded. Binary
    // mode keeps the byte count exact.
    std::ofstream out(folder / "Full.xml", std::ios::binary);
    out << head << std::string(uikit::kMaxLanguageFileBytes - head.size() - tail.size(), 'x') << tail;
  }
  {
    // One byte more than the bound, the smallest size that must be refused.
    std::ofstream out(folder / "Over.xml", std::ios::binary);
    out << head << std::string(uikit::kMaxLanguageFileBytes - head.size() - tail.size() + 1, 'x') << tail;
  }
  EXPECT_TRUE(texts->LoadLanguage(platform::FromUtf8((folder / "Full.xml").string())));
  EXPECT_EQ(texts->GetText(u"*001"), u"read");
  platform::TraceCapture trace;
  EXPECT_FALSE(texts->LoadLanguage(platform::FromUtf8((folder / "Over.xml").string())));
  EXPECT_TRUE(trace.Contains("larger than 1048576 bytes")) << trace.Text();
  texts->ResetLanguage();
}

}  // namespace
