// The T417 page's device images: export, import, the three factory profiles, and the factory
// profile a damaged stored configuration gets; what each write sends to the library, what reaches
// the simulated mouse, and what the user sees when nothing can be written.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app/pointer/mouse_system_settings.h"
#include "app/stores/language_text.h"
#include "t417_fixture.h"
#include "tests/common/file_bytes.h"

namespace t417test {
namespace {

using Strings = std::vector<std::string>;

using testfiles::ReadFile;

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> MemoryOf(const sim::T417Mouse& mouse) {
  const auto m = mouse.MemoryImage();
  return std::vector<uint8_t>(m.begin(), m.end());
}

const char* const kNotConnected = "The device cannot be opened. Check that it is connected and try again.";

TEST_F(T417PageTest, ExportWritesTheWholeMemory) {
  OpenConnected();
  const fs::path file = testDir_ / "export.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_T417");
  ASSERT_EQ(fileRequests_.size(), 1u);
  EXPECT_TRUE(fileRequests_[0].save);
  EXPECT_EQ(RunWrites(), std::vector<int>{10});
  EXPECT_EQ(Calls(), (Strings{"InitMCUDevice_T417(13908, 16752, 1) = 0", "EEPROM_Save_Configuration_T417(&) = 0"}));
  const std::vector<uint8_t> bytes = ReadFile(file);
  EXPECT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(bytes, MemoryOf(*mouse_));
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(mouse_->RestartCount(), 0);

  // A cancelled chooser writes nothing.
  fileAnswer_.clear();
  Click("save_data_T417");
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(T417PageTest, ExportWithTheMouseGoneWritesNoFile) {
  OpenConnected();
  const fs::path file = testDir_ / "export.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_T417");
  platform::simbus::UnplugAll();
  EXPECT_EQ(RunWrites(), std::vector<int>{10});
  EXPECT_FALSE(fs::exists(file));
  // The page has not heard of the removal yet: the failure is told.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, A(LanguageText(u"*083")));
  EXPECT_TRUE(messages_[0].onUiThread);
}

// An export to a file that cannot be written (a folder stands in its place) leaves no file and
// says which file could not be written: the mouse was read, and is not blamed.
TEST_F(T417PageTest, AnExportThatCannotWriteItsFileNamesTheFile) {
  OpenConnected();
  const fs::path blocked = testDir_ / "blocked.bin";
  fs::create_directories(blocked);
  fileAnswer_ = U(blocked.string());
  Click("save_data_T417");
  EXPECT_EQ(RunWrites(), std::vector<int>{10});
  EXPECT_TRUE(fs::is_directory(blocked));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, A(LanguageText(u"*645")) + " " + blocked.string());
  EXPECT_NE(messages_[0].text.find("blocked.bin"), std::string::npos);
  EXPECT_TRUE(messages_[0].onUiThread);
  EXPECT_TRUE(PanelEnabled());
}

TEST_F(T417PageTest, ImportWritesTheFileToTheMouseAndItRestarts) {
  OpenConnected();
  const auto image = sim::T417Mouse::DefaultImage(2);
  const fs::path file = testDir_ / "import.bin";
  WriteFile(file, image.data(), image.size());
  fileAnswer_ = U(file.string());
  Click("import_data_T417");
  ASSERT_EQ(fileRequests_.size(), 1u);
  EXPECT_FALSE(fileRequests_[0].save);
  EXPECT_EQ(A(page_->ImagePath()), file.string());
  EXPECT_EQ(RunWrites(), std::vector<int>{11});
  // The image goes to the mouse the page has open: no second open.
  EXPECT_EQ(Calls(), Strings{"EEPROM_Write_Configuration_T417([2048 bytes], 0) = 0"});
  EXPECT_EQ(mouse_->MemoryImage(), image);
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_FALSE(PanelEnabled());
  EXPECT_TRUE(messages_.empty());
}

// An import or a factory profile that writes nothing restarts nothing: the panel is enabled again
// at once instead of waiting for an arrival that never comes, and the user hears why nothing
// happened (a file that cannot be read is the file's failure; a file of another size is no image
// of this mouse; an image the library refuses is a failed write).
TEST_F(T417PageTest, AnImageWriteThatSendsNothingEnablesThePanelAgainAndSaysWhy) {
  OpenConnected();
  const std::string failed = A(LanguageText(u"*083"));
  const std::string notAnImage = A(LanguageText(u"*716"));
  const fs::path shortFile = testDir_ / "short.bin";
  const std::vector<uint8_t> half(1024, 0x11);
  WriteFile(shortFile, half.data(), half.size());
  const fs::path tinyFile = testDir_ / "tiny.bin";
  const std::vector<uint8_t> tiny(100, 0x22);
  WriteFile(tinyFile, tiny.data(), tiny.size());
  const auto damaged = [] {
    auto m = sim::T417Mouse::DefaultImage(1);
    m[20] ^= 0xFF;  // block A's checksum no longer matches
    return m;
  }();
  const fs::path damagedFile = testDir_ / "damaged.bin";
  WriteFile(damagedFile, damaged.data(), damaged.size());
  const std::string notRead = A(LanguageText(u"*874"));
  const fs::path folder = testDir_ / "folder.bin";
  fs::create_directories(folder);
  const fs::path fifo = testDir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    fs::path file;
    Strings calls;
    std::string message;
  };
  const Case cases[] = {
      {testDir_ / "missing.bin", {}, notRead},
      {folder, {}, notRead},
      {fifo, {}, notRead},
      {shortFile, {}, notAnImage},
      {tinyFile, {}, notAnImage},
      // The library refuses a user's image whose checksums do not match: the mouse does not restart.
      {damagedFile, {"EEPROM_Write_Configuration_T417([2048 bytes], 0) = -1"}, failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    ClearCalls();
    messages_.clear();
    fileAnswer_ = U(c.file.string());
    Click("import_data_T417");
    EXPECT_EQ(RunWrites(), std::vector<int>{11});
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_TRUE(PanelEnabled());
    EXPECT_EQ(mouse_->RestartCount(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_TRUE(messages_[0].onUiThread);
  }
  EXPECT_EQ(mouse_->MemoryImage(), sim::T417Mouse::DefaultImage(0));
}

// An image for a page that is no longer connected (the mouse went away before the job ran): the
// message "*081" shows on the UI thread while the job waits for it, nothing is written, and the
// panel of the lost mouse stays disabled.
TEST_F(T417PageTest, AnImageForALostMouseSaysSoOnTheUiThread) {
  OpenConnected();
  const auto image = sim::T417Mouse::DefaultImage(2);
  const fs::path file = testDir_ / "import.bin";
  WriteFile(file, image.data(), image.size());
  fileAnswer_ = U(file.string());
  Click("import_data_T417");
  Click("reset_data3_T417");
  TellMouseLost();
  EXPECT_EQ(RunWrites(), (std::vector<int>{11, 9}));
  ASSERT_EQ(messages_.size(), 2u);
  for (const ShownMessage& m : messages_) {
    EXPECT_EQ(m.text, kNotConnected);
    EXPECT_TRUE(m.onUiThread);
    EXPECT_TRUE(m.jobWaiting);
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(mouse_->MemoryImage(), sim::T417Mouse::DefaultImage(0));
  EXPECT_EQ(mouse_->RestartCount(), 0);
  EXPECT_FALSE(PanelEnabled());
}

// "reset_data1_T417" to "reset_data3_T417" remember their factory file and all send kind 9, which
// writes that file with the factory flag; the pointer settings go back to their defaults.
TEST_F(T417PageTest, FactoryProfilesOneTwoAndThree) {
  OpenConnected();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::string name = "VTRQT417BData_Cfg" + std::to_string(n) + ".bin";
    const std::vector<uint8_t> factory = ReadFile(kProgramFolder / name);
    ASSERT_EQ(factory.size(), 2048u);
    {
      auto m = MouseSystemSettings.Lock();
      m->speedLevel = 3;
      m->wheelLines = 9;
    }
    ClearCalls();
    Click("reset_data" + std::to_string(n) + "_T417");
    EXPECT_EQ(fs::path(A(page_->ImagePath())), kProgramFolder / name);
    EXPECT_EQ(RunWrites(), std::vector<int>{9});
    EXPECT_EQ(Calls(), Strings{"EEPROM_Write_Configuration_T417([2048 bytes], 1) = 0"});
    EXPECT_EQ(MemoryOf(*mouse_), factory);
    const auto defaults = sim::T417Mouse::DefaultImage(n - 1);
    EXPECT_EQ(mouse_->MemoryImage(), defaults);
    EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, MouseSystemSettingsRecord{}.speedLevel);
    EXPECT_EQ(MouseSystemSettings.Copy().wheelLines, MouseSystemSettingsRecord{}.wheelLines);
    EXPECT_FALSE(PanelEnabled());
    // The mouse comes back and is read: it shows the profile's lighting mode (1 + n - 1).
    TellMouseLost();
    Clock().Advance(2000);
    ASSERT_TRUE(ReadOnJobThread());
    EXPECT_EQ(Store().LedBreathMode, n);
    EXPECT_TRUE(PanelEnabled());
  }
  EXPECT_TRUE(messages_.empty());
}

// A mouse whose stored configuration is damaged gets factory profile 1 during the read, by its own
// path: not the image path the page last chose, and without the "*081" message although the page
// is not connected yet; the user is told that the settings were replaced. The page is read again
// when the restarted mouse arrives.
TEST_F(T417PageTest, ADamagedConfigurationRestoresFactoryProfileOne) {
  PlugMouse();
  mouse_->SetBytes(30, {0x5A});  // block A no longer matches its checksum
  OpenPage();
  Click("reset_data3_T417");  // a stale choice, never written: the page is not connected
  window_->writes.clear();
  const std::vector<uint8_t> factory = ReadFile(kProgramFolder / "VTRQT417BData_Cfg1.bin");

  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(Calls(), (Strings{"InitMCUDevice_T417(13908, 16752, 1) = 0", "ReadDeviceData_T417() = -2147418113",
                              "EEPROM_Write_Configuration_T417([2048 bytes], 1) = 0"}));
  EXPECT_EQ(MemoryOf(*mouse_), factory);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, A(LanguageText(u"*344")));
  EXPECT_TRUE(messages_[0].onUiThread);
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());

  Clock().Advance(2000);
  EXPECT_TRUE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(Store().LedBreathMode, 1);
}

}  // namespace
}  // namespace t417test
