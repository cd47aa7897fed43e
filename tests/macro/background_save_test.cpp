// Macro files are written by one background writer: the order of its writes and the folding of
// waiting saves of one file, reads that never see an older file than was saved, a failed write
// told on the UI thread once the UI pumps (and dropped safely when its page is gone), saves that
// reach the disk at the page's teardown and at the process's end, and a UI thread that does not
// wait for the disk (a writer held up by a gate while the page records and edits).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "macro_page_fixture.h"
#include "writer_gate.h"

namespace macrotest {
namespace {

namespace writer = macro_file_writer;

// The bytes on disk now, without waiting for the writer.
Bytes RawBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes every write wait `ms` first, while it lives.
class SlowWriter {
 public:
  explicit SlowWriter(int ms) {
    writer::SetBeforeWriteHookForTest(
        [ms](const fs::path&) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  }
  ~SlowWriter() {
    writer::Flush();
    writer::SetBeforeWriteHookForTest({});
  }
};

// A snapshot of a T402 list of one macro per name, with the record format of the T402.
MacroFileSnapshot T402File(const fs::path& path, std::initializer_list<const char16_t*> names) {
  MacroList list;
  for (const char16_t* name : names) list.push_back(Item(name, {0x00}));
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::T402);
  std::optional<MacroFileSnapshot> snapshot =
      SnapshotMacroFile(list, apptest::U16(path), false, u"\\", format.dataLen, format.nameLen);
  EXPECT_TRUE(snapshot.has_value());
  snapshot->access = app::FileAccess::Private;
  return *snapshot;
}

Bytes T402Record(const std::u16string& name) {
  Bytes record(240, 0);
  for (size_t i = 0; i < name.size(); ++i) record[2 * i + 1] = static_cast<uint8_t>(name[i]);
  return record;
}

class MacroFileWriterTest : public apptest::AppTest {};

TEST_F(MacroFileWriterTest, WaitingSavesOfOneFileFoldIntoTheNewestAndFilesKeepTheirOrder) {
  const fs::path a = dataRoot_ / "A.hex";
  const fs::path b = dataRoot_ / "B.hex";
  {
    WriterGate gate;
    writer::Save(T402File(a, {u"a1"}), {});
    gate.WaitForArrivals(1);  // a1 is being written; everything after it waits
    writer::Save(T402File(b, {u"b1"}), {});
    writer::Save(T402File(a, {u"a2"}), {});
    writer::Save(T402File(b, {u"b1", u"b2"}), {});
    writer::Save(T402File(a, {u"a3"}), {});
    writer::Save(T402File(a, {u"a3", u"a4"}), {});
    EXPECT_EQ(writer::PendingForTest(), 3u);  // a1 in progress, b (b2) and a (a4) waiting
    gate.Open();
    writer::Flush();
    EXPECT_EQ(writer::PendingForTest(), 0u);
    // b1 was folded into b2 and a2, a3 into a4; b2 was asked for before a4.
    EXPECT_EQ(gate.Paths(), (std::vector<fs::path>{a, b, a}));
  }
  Bytes expectedA = T402Record(u"a3");
  const Bytes a4 = T402Record(u"a4");
  expectedA.insert(expectedA.end(), a4.begin(), a4.end());
  Bytes expectedB = T402Record(u"b1");
  const Bytes b2 = T402Record(u"b2");
  expectedB.insert(expectedB.end(), b2.begin(), b2.end());
  EXPECT_EQ(RawBytes(a), expectedA);
  EXPECT_EQ(RawBytes(b), expectedB);
}

TEST_F(MacroFileWriterTest, AFlushWaitsForASaveFoldedIntoALaterOne) {
  const fs::path a = dataRoot_ / "A.hex";
  const fs::path b = dataRoot_ / "B.hex";
  // Writes of B wait for bOpen, writes of A for aOpen.
  std::mutex mutex;
  std::condition_variable changed;
  bool aOpen = false;
  bool bOpen = false;
  int taken = 0;
  writer::SetBeforeWriteHookForTest([&](const fs::path& path) {
    std::unique_lock<std::mutex> lock(mutex);
    ++taken;
    changed.notify_all();
    changed.wait(lock, [&] { return path == a ? aOpen : bOpen; });
  });
  auto open = [&](bool& which) {
    std::lock_guard<std::mutex> lock(mutex);
    which = true;
    changed.notify_all();
  };
  writer::Save(T402File(b, {u"b1"}), {});
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return taken >= 1; });
  }
  writer::Save(T402File(a, {u"a1"}), {});
  // While this thread flushes (for b1 and a1), a2 takes a1's place behind b2; B is written at
  // once, A only later.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writer::Save(T402File(b, {u"b2"}), {});
    writer::Save(T402File(a, {u"a2"}), {});
    open(bOpen);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    open(aOpen);
  });
  writer::Flush();
  EXPECT_EQ(RawBytes(a), T402Record(u"a2"));
  later.join();
  writer::Flush();
  writer::SetBeforeWriteHookForTest({});
  EXPECT_EQ(RawBytes(b), T402Record(u"b2"));
}

TEST_F(MacroFileWriterTest, LoadsSeeTheFileAsLastSaved) {
  // The writer is slow: a load that did not wait would read the old file or none.
  SlowWriter slow(30);
  const MacroRecordFormat format = MacroFormatOf(DeviceModel::T402);
  apptest::WriteFile(dataRoot_ / "MacroMouseT402Data.hex", T402Record(u"Old"));
  writer::Save(*SnapshotMacroFile({Item(u"New", {0x00}), Item(u"Two", {0x00})}, u"MacroMouseT402Data.hex", true, u"\\",
                                  format.dataLen, format.nameLen),
               {});
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadMacroFile_T402(u"MacroMouseT402Data.hex", false));
  const MacroList list = MacroFileList_T402.Copy();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, u"New");
  EXPECT_EQ(list[1]->name, u"Two");

  // A folder file whose first save still waits is listed and read.
  fs::create_directories(dataRoot_ / "MacroMouseT402Data");
  writer::Save(*SnapshotMacroFile({Item(u"Fresh", {0x00})}, u"Fresh.hex", true, u"\\MacroMouseT402Data\\",
                                  format.dataLen, format.nameLen),
               {});
  DataFileManager::GetInstance()->LoadMacroFolder_T402(u"MacroMouseT402Data");
  const MacroFolderStore store = MacroFolderStore_T402.Copy();
  ASSERT_EQ(store.count(u"Fresh.hex"), 1u);
  ASSERT_EQ(store.at(u"Fresh.hex").size(), 1u);
  EXPECT_EQ(store.at(u"Fresh.hex")[0]->name, u"Fresh");
}

TEST_F(MacroFileWriterTest, ASaveRequestedJustBeforeTheProcessEndsIsOnDisk) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path file = dataRoot_ / "Last.hex";
  EXPECT_EXIT(
      {
        writer::SetBeforeWriteHookForTest(
            [](const fs::path&) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        writer::Save(T402File(file, {u"Last"}), {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(RawBytes(file), T402Record(u"Last"));
}

// ---- through a file page ----

class MacroFileWriterPageTest : public MacroPageTest {
 public:
  void RecordAKey() {
    StartRecording();
    Press('A');
    Wait(50);
    Release('A');
    StopRecording();
  }
  void DeleteFirstStep() {
    SelectStep(0);
    Expect([](DialogDriver& d) { d.Ok(); });
    Menu(u"Marco_Content_list", u"menu_Content_Delete");
  }
  fs::path RawModelFile() const {
    return dataRoot_ / std::string(Traits().macroListFile.begin(), Traits().macroListFile.end());
  }
};

TEST_F(MacroFileWriterPageTest, TheUiDoesNotWaitForTheDiskAfterARecordingOrAStepEdit) {
  struct Case {
    const char* what;
    void (MacroFileWriterPageTest::*action)();
  };
  const Case cases[] = {
      {"recording stop", &MacroFileWriterPageTest::RecordAKey},
      {"step deletion", &MacroFileWriterPageTest::DeleteFirstStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWindow();
    fs::remove(RawModelFile());
    Open(DeviceModel::T402, {Item(u"Rec", {0x81, 0x02, 0x01, 0x02, 0x00})});
    SelectMacro(0);
    {
      WriterGate gate;
      (this->*c.action)();
      gate.WaitForArrivals(1);
      // The page is back while its file waits for the writer.
      EXPECT_EQ(page_->RecordState(), 0);
      EXPECT_EQ(writer::PendingForTest(), 1u);
      EXPECT_FALSE(fs::exists(RawModelFile()));
      gate.Open();
    }
    EXPECT_EQ(RawBytes(RawModelFile()), Record(u"Rec", Data(0)));
    EXPECT_NE(Data(0), (Bytes{0x81, 0x02, 0x01, 0x02, 0x00}));
    SettleSaves();
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(MacroFileWriterPageTest, AFailedSaveIsShownOnceWhenTheUiPumps) {
  Open(DeviceModel::T402, {Item(u"Rec", {0x81, 0x02, 0x01, 0x02, 0x00})});
  fs::create_directories(RawModelFile());  // a folder where the file should be
  SelectMacro(0);
  {
    WriterGate gate;
    DeleteFirstStep();
    gate.Open();
    writer::Flush();
    // The writer has failed; the page hears of it only from the UI thread's queue.
    EXPECT_TRUE(messages_.empty());
  }
  host_->Pump();
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*930]"}));
  host_->Pump();
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(MacroFileWriterPageTest, AFailureForAPageThatIsGoneIsDropped) {
  Open(DeviceModel::T402, {Item(u"Rec", {0x81, 0x02, 0x01, 0x02, 0x00})});
  fs::create_directories(RawModelFile());
  SelectMacro(0);
  {
    WriterGate gate;
    DeleteFirstStep();
    gate.WaitForArrivals(1);
    // The page waits for its saves as it goes: the write fails while it is being taken down.
    std::thread opener([&gate] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      gate.Open();
    });
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    opener.join();
  }
  host_->Pump();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MacroFileWriterPageTest, ASaveRequestedBeforeThePageGoesIsOnDiskAfterwards) {
  SlowWriter slow(100);
  Open(DeviceModel::T402, {Item(u"Rec", {0x81, 0x02, 0x01, 0x02, 0x00})});
  SelectMacro(0);
  DeleteFirstStep();
  const Bytes expected = Record(u"Rec", Data(0));
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  EXPECT_EQ(RawBytes(RawModelFile()), expected);
}

}  // namespace
}  // namespace macrotest
