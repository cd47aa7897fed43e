// Failures of the T-model page reach the user: a write the mouse did not take is told once and the
// page then shows what the mouse holds; a damaged configuration replaced by factory profile 1 is
// told, and a later damaged read restores again rather than leaving the page disconnected.
#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <tuple>

#include "app/stores/language_text.h"
#include "devicelib/memory_map.h"
#include "page_fixture.h"
#include "uikit/combo.h"

namespace pagetest {
namespace {

struct Message {
  std::string text;
  bool onUiThread = false;
};

class TModelFailureTest : public T402PageTest {
 protected:
  void SetUp() override {
    T402PageTest::SetUp();
    uiThread_ = std::this_thread::get_id();
    host_->SetModalHandler([this](uikit::CWindowWnd& window) {
      if (auto* w = dynamic_cast<uikit::WindowImplBase*>(&window)) {
        if (uikit::CControlUI* label = w->GetPaintManager().FindControl(u"label_display")) {
          messages_.push_back({A(label->GetText()), std::this_thread::get_id() == uiThread_});
        }
      }
      window.Close(0);
    });
  }

  static std::string TextOf(const char16_t* id) { return A(LanguageText(id)); }

  // Every stage value, the stage count and the current stage as the page shows them and as the
  // mouse holds them.
  void ExpectStagesShowTheMouse() {
    const Memory memory = mouse_->MemoryImage();
    for (int n = 1; n <= 7; ++n) {
      SCOPED_TRACE("stage " + std::to_string(n));
      const uint8_t byte = memory[static_cast<size_t>(t402::kCpiValueAddress + (n - 1) / 2)];
      const int held = (n - 1) % 2 == 0 ? byte & 0x0F : byte >> 4;
      EXPECT_EQ(Find<uikit::CSliderUI>("result_DPI" + std::to_string(n) + "_slider_T402")->GetValue(), held);
      EXPECT_EQ(Selected("result_DPI" + std::to_string(n) + "_check_T402"),
                n == memory[t402::kCurrentStageAddress] + 1);
    }
    EXPECT_EQ(Find<uikit::CComboUI>("result_DPI_count_setting_T402")->GetCurSel(), memory[t402::kCpiCountAddress]);
  }

  std::thread::id uiThread_;
  std::vector<Message> messages_;
};

// --- writes --------------------------------------------------------------------------------

// The report of the stage write that fails (counted from the write's first report).
class TModelWriteFailureTest : public TModelFailureTest, public ::testing::WithParamInterface<int> {};

TEST_P(TModelWriteFailureTest, AFailedStageValueWriteIsToldOnceAndThePageShowsTheMouse) {
  OpenConnected();
  const std::string before = Text("result_DPI5_edit_T402");
  SetSlider("result_DPI5_slider_T402", 4);
  ASSERT_EQ(Text("result_DPI5_edit_T402"), "2000");
  window_->writes.clear();
  mouse_->FailReports(static_cast<size_t>(GetParam()), 1);
  EXPECT_FALSE(WriteOnJobThread(2));

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*083"));
  EXPECT_TRUE(messages_[0].onUiThread);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  ExpectStagesShowTheMouse();
  const uint8_t byte = mouse_->Byte(t402::kCpiValueAddress + 2);
  EXPECT_EQ(Text("result_DPI5_edit_T402"), (byte & 0x0F) == 4 ? "2000" : before);
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(TModelFailureTest, AFailedButtonWriteIsToldOnceAndThePageShowsTheMouse) {
  OpenConnected();
  const std::string before = Text("profile_key_T402_3");
  pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402& record,
                                                 pages::KeyDialogDone done) {
    done(ProfileKeyRecord_T402{2, 0x01, 0x04, 0x00, record.KeyIndex});  // Ctrl+A
    return true;
  });
  Click("profile_key_icon_T402_3");
  ASSERT_EQ(Text("profile_key_T402_3"), "Ctrl+A");
  window_->writes.clear();
  mouse_->FailReports(0, 1);  // the button's single write
  EXPECT_FALSE(WriteOnJobThread(3));

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*083"));
  EXPECT_TRUE(messages_[0].onUiThread);
  EXPECT_TRUE(PanelEnabled());
  const bool held = Bytes(192 + 8, 4) == std::vector<uint8_t>{2, 0x01, 0x04, 0x00};
  EXPECT_EQ(Text("profile_key_T402_3"), held ? "Ctrl+A" : before);
  const ProfileKeyRecord_T402 shown = Store().ProfileKeys0[2];
  EXPECT_EQ(Bytes(192 + 8, 4), (std::vector<uint8_t>{shown.Class, shown.Flags, shown.Code, shown.Value}));
}

INSTANTIATE_TEST_SUITE_P(FailedReport, TModelWriteFailureTest, ::testing::Values(0, 1));

TEST_F(TModelFailureTest, AWriteJobTellsItsFailureOnceHoweverManySettingsFail) {
  OpenConnected();
  SetSlider("result_DPI3_slider_T402", 5);
  SetSlider("result_DPI5_slider_T402", 4);
  window_->writes.clear();
  mouse_->FailReports(0, 6);  // both stage writes fail whole; the re-read after them succeeds
  EXPECT_FALSE(WriteOnJobThread(2));
  EXPECT_EQ(messages_.size(), 1u);
  ExpectStagesShowTheMouse();

  // A write that succeeds says nothing.
  messages_.clear();
  SetSlider("result_DPI2_slider_T402", 3);
  RunWrites();
  EXPECT_TRUE(messages_.empty());
  ExpectStagesShowTheMouse();
}

// The mouse pulled during the write: the re-read finds no mouse, and the page shows it as lost
// instead of a message.
TEST_F(TModelFailureTest, AWriteFailedByAPullShowsTheMouseAsLost) {
  OpenConnected();
  SetSlider("result_DPI5_slider_T402", 4);
  window_->writes.clear();
  mouse_->UnplugAtReport(1);
  EXPECT_FALSE(WriteOnJobThread(2));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

// --- image files ----------------------------------------------------------------------------

// Each way an image export or import can fail is told once, and leaves the mouse as it was: an
// export whose file cannot be written (a folder stands in its place; the message names the file),
// an import of a file that cannot be read (missing, a folder, a FIFO: the file's failure, not the
// mouse's), of a file shorter than an image, and of an image whose checksums do not match.
TEST_F(TModelFailureTest, ImageExportAndImportFailuresAreTold) {
  OpenConnected();
  const Memory before = mouse_->MemoryImage();
  const fs::path blocked = testDir_ / "blocked.bin";
  fs::create_directories(blocked);
  const fs::path shortFile = testDir_ / "short.bin";
  std::ofstream(shortFile, std::ios::binary).write(std::string(100, '\x11').data(), 100);
  Memory damaged = sim::t402::DefaultImage(Layout::New);
  damaged[87] = 0x11;  // without a new checksum
  const fs::path damagedFile = testDir_ / "damaged.bin";
  std::ofstream(damagedFile, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
  const fs::path fifo = testDir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* button;
    fs::path file;
    std::string message;
  };
  const Case cases[] = {{"save_data_T402", blocked, TextOf(u"*645") + " " + blocked.string()},
                        {"import_data_T402", testDir_ / "missing.bin", TextOf(u"*874")},
                        {"import_data_T402", blocked, TextOf(u"*874")},
                        {"import_data_T402", fifo, TextOf(u"*874")},
                        {"import_data_T402", shortFile, TextOf(u"*716")},
                        {"import_data_T402", damagedFile, TextOf(u"*716")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.file.filename().string());
    messages_.clear();
    fileAnswer_ = U(c.file.string());
    Click(c.button);
    ASSERT_EQ(window_->writes.size(), 1u);
    RunWrites();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_TRUE(messages_[0].onUiThread);
    EXPECT_EQ(mouse_->MemoryImage(), before);
    EXPECT_EQ(page_->m_iConnected, 1);
    EXPECT_TRUE(PanelEnabled());
  }
  EXPECT_TRUE(fs::is_directory(blocked));
  // Only the export's file is given back to the file chooser as not written (its folder is not
  // one to open in next); an import's file, written or not, is not.
  EXPECT_EQ(host_->notWritten, std::vector<std::u16string>{U(blocked.string())});
}

// --- memory layouts -------------------------------------------------------------------------

namespace layouts {

Memory Image(const fs::path& file) {
  Memory image{};
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(image.data()), image.size());
  return image;
}

void WriteImage(const fs::path& file, const Memory& image) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// A memory the mouse reads back whole, as its layout has it.
bool Readable(const Memory& memory, Layout layout) {
  return !t402::ValidateImage(memory.data(), layout == Layout::New).has_value();
}

}  // namespace layouts

// Each factory profile, on a mouse of each memory layout: the mouse gets the profile of its own
// layout, restarts, and is read again whole.
class FactoryProfileLayoutTest : public TModelFailureTest,
                                 public ::testing::WithParamInterface<std::tuple<Layout, int>> {};

TEST_P(FactoryProfileLayoutTest, TheMouseGetsTheProfileOfItsOwnLayoutAndIsReadAgain) {
  const auto [layout, n] = GetParam();
  MouseConfig config;
  config.layout = layout;
  OpenConnected(config);
  Click("reset_data_T402_" + std::to_string(n));
  ASSERT_EQ(window_->writes.size(), 1u);
  RunWrites();

  const fs::path file = kProgramFolder / sim::t402::FactoryProfileFileName(n, layout);
  EXPECT_EQ(A(page_->ImagePath()), file.string());
  EXPECT_EQ(layouts::Image(file), sim::t402::FactoryProfileImage(n, layout));
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(n, layout));
  EXPECT_TRUE(layouts::Readable(mouse_->MemoryImage(), layout));
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(Store().NewLayout, layout == Layout::New ? 1 : 0);
  // The profile's own stage colours show: factory profile n rotates them by n - 1 places.
  const uint32_t firstColors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  EXPECT_EQ(Find("result_DPI1_color_T402")->GetBkColor(), firstColors[n - 1]);
}

INSTANTIATE_TEST_SUITE_P(EachLayoutAndProfile, FactoryProfileLayoutTest,
                         ::testing::Combine(::testing::Values(Layout::New, Layout::Old), ::testing::Values(1, 2, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<Layout, int>>& info) {
                           return std::string(std::get<0>(info.param) == Layout::New ? "New" : "Old") + "Layout" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A damaged configuration of an old-layout mouse is replaced by factory profile 1 of the old
// layout, which the mouse then reads whole: the page is connected again, not left broken.
TEST_F(TModelFailureTest, AnOldLayoutMouseWithDamagedSettingsGetsTheOldLayoutsProfileOne) {
  MouseConfig config;
  config.layout = Layout::Old;
  Memory damaged = sim::t402::DefaultImage(Layout::Old);
  damaged[290 + 48] ^= 0xFF;  // key table 3's checksum
  config.memory = damaged;
  PlugMouse(config);
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(1, Layout::Old));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*344"));
  platform::SleepMs(2000);
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_EQ(Store().ProfileKeys2.size(), 12u);
}

// An image of the other layout is refused, from the user or as a factory profile, before anything
// reaches the mouse; so is one with checksums that do not match. The mouse keeps what it held and
// the page stays connected.
TEST_F(TModelFailureTest, AnImageOfTheOtherLayoutIsRefusedAndChangesNothing) {
  MouseConfig config;
  config.layout = Layout::Old;
  OpenConnected(config);
  const Memory before = mouse_->MemoryImage();

  // A new-layout image whose bytes where the old layout keeps key table 3 happen to carry a
  // matching checksum: the breath-mode byte still tells the layouts apart.
  Memory otherLayout = sim::t402::FactoryProfileImage(1, Layout::New);
  otherLayout[290 + 48] = t402::Checksum(otherLayout.data() + 290, 48);
  ASSERT_TRUE(layouts::Readable(otherLayout, Layout::Old));
  const fs::path userFile = testDir_ / "other_layout.bin";
  layouts::WriteImage(userFile, otherLayout);
  fileAnswer_ = U(userFile.string());
  Click("import_data_T402");
  RunWrites();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*716"));

  // Factory files that are not images of the old layout: the new layout's profile in its place,
  // and a damaged one (the library would write it unchecked).
  const fs::path folder = testDir_ / "program";
  fs::create_directories(folder);
  layouts::WriteImage(folder / sim::t402::FactoryProfileFileName(1, Layout::Old),
                      sim::t402::FactoryProfileImage(1, Layout::New));
  Memory damaged = sim::t402::FactoryProfileImage(2, Layout::Old);
  damaged[87] ^= 0x01;
  layouts::WriteImage(folder / sim::t402::FactoryProfileFileName(2, Layout::Old), damaged);
  const fs::path program = ProgramFolder.Copy();
  ProgramFolder.Set(folder);
  for (int n : {1, 2}) {
    SCOPED_TRACE("factory profile " + std::to_string(n));
    messages_.clear();
    Click("reset_data_T402_" + std::to_string(n));
    RunWrites();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, TextOf(u"*716"));
  }
  ProgramFolder.Set(program);

  EXPECT_EQ(mouse_->MemoryImage(), before);
  EXPECT_EQ(mouse_->RestartCount(), 0);
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
}

// --- damaged configurations -----------------------------------------------------------------

Memory DamagedImage() {
  Memory damaged = sim::t402::DefaultImage(Layout::New);
  damaged[163] ^= 0xFF;  // block A's checksum
  return damaged;
}

TEST_F(TModelFailureTest, ARestoredDamagedConfigurationIsToldAndALaterDamagedReadRestoresAgain) {
  MouseConfig config;
  config.memory = DamagedImage();
  PlugMouse(config);
  OpenPage();

  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(1));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*344"));
  EXPECT_TRUE(messages_[0].onUiThread);

  // Damaged again right after the restore (the factory profile did not mend it): no restart loop,
  // the page says so and shows no mouse.
  platform::SleepMs(2000);
  mouse_->SetMemory(DamagedImage());
  messages_.clear();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(page_->m_iConnected, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*345"));

  // The next read (the user plugs the mouse in again) restores again, and the mouse is then read.
  messages_.clear();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*344"));
  platform::SleepMs(2000);
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
}

TEST_F(TModelFailureTest, ARestoreCutShortByAPullIsTriedAgainWhenTheMouseIsBack) {
  OpenConnected();
  // The reports of a whole read; the restore's image write follows them.
  EXPECT_TRUE(ReadOnJobThread());
  const size_t readReports = mouse_->LogSize();
  mouse_->SetMemory(DamagedImage());
  mouse_->ClearLog();
  mouse_->UnplugAtReport(readReports + 10);
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 0);
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*083"));
  EXPECT_NE(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(1));

  // Back: the damaged read restores again (not left disconnected), and says so.
  messages_.clear();
  mouse_->UnplugAtReport(1000000);
  mousePath_ = platform::simbus::Plug(mouse_);
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(mouse_->MemoryImage(), sim::t402::FactoryProfileImage(1));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, TextOf(u"*344"));
  platform::SleepMs(2000);
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 1);
}

}  // namespace
}  // namespace pagetest
