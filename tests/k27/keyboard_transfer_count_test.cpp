// What the keyboard's write button sends: the open, both profile tables, the active profile, the
// macro slots, both lighting blocks and the reload, whatever the keyboard held before. Nothing tells
// the program when the keyboard changes, so the write leaves nothing out: a keyboard changed behind
// the page's back, or left with an imported image the page could not read back, holds what the page
// shows once the write is over.

#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "k27_fixture.h"
#include "sim/common/call_log.h"
#include "sim/k27/k27_layout.h"

namespace k27test {
namespace {

namespace layout = sim::k27;
using Names = std::vector<std::string>;

const Names kFullWrite = {
    "InitMCUDevice",       "Device_WriteProFileData", "Device_WriteProFileData", "Device_WriteProFileIndex",
    "Device_WriteLedData", "Device_WriteLedData",     "Device_ReloadDevice"};

class KeyboardTransferCountTest : public KeyboardPageTest {
 public:
  void SetKey(int profile, const char16_t* key, int code) {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    (profile == 0 ? KeyMapProfile0 : KeyMapProfile1).Lock()->at(key)->currentCode = code;
  }
  // The write as the write button's job runs it: the calls and the keyboard's transfers.
  std::pair<Names, int> Write(bool expectOk = true) {
    sim::ClearCalls();
    const int before = keyboard_->TransferCount();
    EXPECT_EQ(WriteOnJobThread(), expectOk);
    return {CallNames(), keyboard_->TransferCount() - before};
  }
  // The user presses the write button; the main window runs its job.
  void PressWrite() {
    const size_t before = window_->writes.size();
    Click("write_data_K27");
    ASSERT_EQ(window_->writes.size(), before + 1);
    ASSERT_TRUE(WriteOnJobThread());
  }
  // The keyboard's tables and lighting blocks against the page's key maps and lighting.
  void ExpectTheKeyboardHoldsWhatThePageShows() {
    const std::vector<uint8_t> memory = keyboard_->Memory();
    const DeviceSettingsK27 settings = DeviceSettings_K27.Copy();
    for (int profile = 0; profile < layout::kProfileCount; ++profile) {
      SCOPED_TRACE(profile);
      std::array<uint8_t, 216> table{};
      {
        std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
        table = DLLFunctionManager::EncodeProfileData_K27(profile);
      }
      const auto at = memory.begin() + static_cast<long>(layout::ProfileTableAddress(profile));
      EXPECT_EQ(std::vector<uint8_t>(at, at + 216), std::vector<uint8_t>(table.begin(), table.end()));
      const auto led = memory.begin() + static_cast<long>(layout::LedBlockAddress(profile));
      const std::array<uint8_t, 4>& block = profile == 0 ? settings.LedBlock0 : settings.LedBlock1;
      EXPECT_EQ(std::vector<uint8_t>(led, led + 4), std::vector<uint8_t>(block.begin(), block.end()));
    }
  }
};

TEST_F(KeyboardTransferCountTest, TheWriteSendsEveryPart) {
  OpenConnected();
  ASSERT_TRUE(KeyboardDeviceMacros.Copy().empty());
  struct Case {
    const char* what;
    std::function<void(KeyboardTransferCountTest&)> edit;
  };
  const Case cases[] = {
      {"nothing changed", [](auto&) {}},
      {"a key of profile 1", [](auto& t) { t.SetKey(0, u"KB_01", 0x04); }},
      {"the same key again", [](auto& t) { t.SetKey(0, u"KB_01", 0x04); }},
      {"a key of profile 2", [](auto& t) { t.SetKey(1, u"KB_02", 0x05); }},
      {"profile 2's lighting",
       [](auto&) {
         DeviceSettings_K27.Lock()->LedBlock1 = {4, 0, 1, 1};
       }},
  };
  for (const Case& c : cases) {
    c.edit(*this);
    const auto [calls, transfers] = Write();
    EXPECT_EQ(calls, kFullWrite) << c.what;
    // The open makes no transfer; each other call one.
    EXPECT_EQ(transfers, static_cast<int>(kFullWrite.size()) - 1) << c.what;
  }
  ExpectTheKeyboardHoldsWhatThePageShows();
  const std::vector<uint8_t> memory = keyboard_->Memory();
  EXPECT_EQ(memory[layout::ProfileTableAddress(0) + 1], 0x04);
  EXPECT_EQ(memory[layout::ProfileTableAddress(1) + 2], 0x05);

  // Each keyboard macro slot goes too.
  KeyboardDeviceMacros.Set({MakeMacroItem(u"M", std::vector<uint8_t>{1, 2, 3})});
  Names withMacro = kFullWrite;
  withMacro.insert(withMacro.begin() + 4, "Device_WriteMarcoData");
  EXPECT_EQ(Write().first, withMacro);
  EXPECT_EQ(Write().first, withMacro);
}

// A table whose write failed is told, and the next write sends it.
TEST_F(KeyboardTransferCountTest, ATableWhoseWriteFailedLandsWithTheNextWrite) {
  OpenConnected();
  SetKey(0, u"KB_01", 0x04);
  keyboard_->FailTransfers(1);  // the table
  Write(false);
  EXPECT_NE(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
  Pump();
  EXPECT_EQ(Write().first, kFullWrite);
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
}

// The keyboard changed behind the page's back (another program, the keyboard's own keys): the
// write puts back what the page shows, also where the page's key did not change since it was read.
TEST_F(KeyboardTransferCountTest, AKeyboardChangedBehindThePagesBackHoldsWhatThePageShowsAfterTheWrite) {
  OpenConnected();
  SetKey(0, u"KB_01", 0x04);
  PressWrite();
  const uint8_t shownKey = keyboard_->Memory()[layout::ProfileTableAddress(1) + 3];
  const uint8_t shownBrightness = keyboard_->Memory()[layout::LedBlockAddress(0) + 2];
  keyboard_->SetByte(layout::ProfileTableAddress(0) + 1, 0x06);
  keyboard_->SetByte(layout::ProfileTableAddress(1) + 3, static_cast<uint8_t>(shownKey ^ 0x01));
  keyboard_->SetByte(layout::LedBlockAddress(0) + 2, static_cast<uint8_t>(shownBrightness ^ 0x01));
  messages_.clear();
  PressWrite();
  ExpectTheKeyboardHoldsWhatThePageShows();
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(1) + 3], shownKey);
  EXPECT_EQ(keyboard_->Memory()[layout::LedBlockAddress(0) + 2], shownBrightness);
  EXPECT_TRUE(messages_.empty());
}

// An image import whose reload failed leaves the page showing what it read before (it reads the
// keyboard back only after a reload that worked): the write puts that back on the keyboard.
TEST_F(KeyboardTransferCountTest, AfterAnImportWhoseReloadFailedTheWriteSendsWhatThePageShows) {
  OpenConnected();
  std::vector<uint8_t> image = keyboard_->Memory();
  const uint8_t shownKey = image[layout::ProfileTableAddress(0) + 1];
  image[layout::ProfileTableAddress(0) + 1] = static_cast<uint8_t>(shownKey ^ 0x01);
  const fs::path file = testDir_ / "import.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  fileAnswer_ = U(file.string());
  Click("import_data_K27");
  keyboard_->FailEvery(2);  // the image goes, the reload fails
  ASSERT_EQ(RunTasks(), 1);
  keyboard_->StopFailing();
  ASSERT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], shownKey ^ 0x01);
  ASSERT_EQ(Key(0, "KB_01").currentCode, shownKey);
  ASSERT_FALSE(messages_.empty());  // the failed import is told

  PressWrite();
  ExpectTheKeyboardHoldsWhatThePageShows();
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], shownKey);
}

}  // namespace
}  // namespace k27test
