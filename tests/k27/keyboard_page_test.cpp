// The keyboard page against the K27 stand-in library and a simulated keyboard: reading and the key
// grid's images, the lighting panel, the full write's calls and bytes, the refused write, image
// export, import and reset as device tasks, and the key and FN dialogs opened from the page.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "../app/trace_lines.h"
#include "app/files/file_io.h"
#include "app/stores/language_text.h"
#include "app/stores/string_constants.h"
#include "k27_fixture.h"
#include "pages/k27/keyboard_dialogs.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/k27/k27_layout.h"
#include "tests/common/file_bytes.h"

namespace k27test {
namespace {

namespace layout = sim::k27;
using Names = std::vector<std::string>;

constexpr int kSpaceBar = 94;  // "KB_5E": the space bar in the default table
constexpr int kF1 = 1;         // "KB_01"
constexpr int kF2 = 2;         // "KB_02"

using testfiles::ReadFile;
using testfiles::WriteFile;

// The image the page gives a key with these codes.
std::string ExpectedImage(int current, int defaultCode) {
  if (current == 0x2C) return defaultCode == 0x2C ? "Image\\key_normal_Spacebar.png" : "Image\\key_change_Spacebar.png";
  return current == defaultCode ? "Image\\key_normal.png" : "Image\\key_change.png";
}

std::array<uint8_t, 216> DefaultTable() {
  std::array<uint8_t, 216> table{};
  std::copy(std::begin(layout::kDefaultKeyCodes), std::end(layout::kDefaultKeyCodes), table.begin());
  for (int j = 0; j < layout::kFnKeyCount; ++j) table[layout::kFnKeyOffset + j] = layout::kFirstFnDefaultCode + j;
  return table;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& memory, size_t address, size_t length) {
  return std::vector<uint8_t>(memory.begin() + static_cast<long>(address),
                              memory.begin() + static_cast<long>(address + length));
}

class KeyboardReadTest : public KeyboardPageTest {};

TEST_F(KeyboardReadTest, ReadShowsEveryKeyOfTheActiveProfileWithItsImageAndLighting) {
  ASSERT_EQ(layout::kDefaultKeyCodes[kSpaceBar], 0x2C);
  auto kb = PlugKeyboard();
  const size_t table1 = layout::ProfileTableAddress(1);
  kb->SetByte(layout::kActiveProfileAddress, 1);
  kb->SetByte(table1 + kF1, 0x04);        // F1 gives A
  kb->SetByte(table1 + kF2, 0x2C);        // F2 gives the space bar's code
  kb->SetByte(table1 + kSpaceBar, 0x28);  // the space bar gives Enter
  const uint8_t led[4] = {3, 1, 2, 1};
  for (int b = 0; b < 4; ++b) kb->SetByte(layout::LedBlockAddress(1) + b, led[b]);
  OpenPage();
  EXPECT_FALSE(Find("device_keyboard_page")->IsEnabled());

  ASSERT_TRUE(ReadOnJobThread());
  ASSERT_EQ(CallNames(), (Names{"InitMCUDevice", "Device_GetProFileData", "Device_GetProFileData", "Device_GetLedData",
                                "Device_GetLedData", "Device_GetProFileIndex"}));
  EXPECT_EQ(sim::Calls(kLibrary)[0].args[0].value, productline::kMakerVendorId);
  EXPECT_EQ(sim::Calls(kLibrary)[0].args[1].value, productline::kKeyboardProductId);
  EXPECT_TRUE(Find("device_keyboard_page")->IsEnabled());
  EXPECT_EQ(page_->KeyCount(), layout::kDefaultKeyCount);
  // Every key of profile 1, by the rule of its codes.
  for (int i = 0; i < layout::kDefaultKeyCount; ++i) {
    EXPECT_EQ(Image(i), ExpectedImage(kb->Byte(table1 + i), layout::kDefaultKeyCodes[i])) << i;
  }
  EXPECT_EQ(Image(kF1), "Image\\key_change.png");
  EXPECT_EQ(Image(kF2), "Image\\key_change_Spacebar.png");
  EXPECT_EQ(Image(kSpaceBar), "Image\\key_change.png");
  EXPECT_EQ(Image(0), "Image\\key_normal.png");
  // Drawn with fixed corners, so that wide keys keep the narrow keys' edges.
  EXPECT_EQ(A(Find<uikit::CButtonUI>("KB_01")->GetNormalImage()), "file='Image\\key_change.png' corner='5,5,5,5'");
  EXPECT_EQ(Key(1, "KB_01").text, u"A");

  EXPECT_TRUE(Find<uikit::COptionUI>("profile1")->IsSelected());
  EXPECT_FALSE(Find<uikit::COptionUI>("profile0")->IsSelected());
  EXPECT_EQ(Find<uikit::CComboUI>("led_type_combo")->GetCurSel(), 3);
  EXPECT_EQ(Find<uikit::CSliderUI>("led_Speed")->GetValue(), 1);
  EXPECT_EQ(Find<uikit::CSliderUI>("led_light")->GetValue(), 2);
  EXPECT_EQ(A(Find("led_Speed_dispaly")->GetText()), "1");
  EXPECT_EQ(A(Find("led_light_display")->GetText()), "2");
  EXPECT_TRUE(Find<uikit::COptionUI>("led_sync")->IsSelected());
  // Showing the panel changed nothing in the stores.
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1, (std::array<uint8_t, 4>{3, 1, 2, 1}));
  EXPECT_EQ(DeviceSettings_K27.Copy().ProfileIndex, 1);
}

// A keyboard that opens but cannot be read whole is shown as not connected: the page would show
// settings the keyboard may not hold, and its write would be refused. The next read (the next
// arrival) brings it back.
TEST_F(KeyboardReadTest, AReadThatFailsAfterOpeningLeavesThePanelDisabled) {
  // The read's transfers in order: profile table 0 and 1, lighting block 0 and 1, active profile.
  OpenConnected();
  for (int failing = 0; failing < 5; ++failing) {
    SCOPED_TRACE(failing);
    if (failing == 0) {
      keyboard_->FailTransfers(1);
    } else {
      keyboard_->FailEvery(failing + 1);  // transfer `failing` (and, for 1, transfer 3 too)
    }
    EXPECT_FALSE(ReadOnJobThread());
    EXPECT_EQ(page_->m_iConnected, 0);
    EXPECT_FALSE(Find("device_keyboard_page")->IsEnabled());
    keyboard_->StopFailing();
    EXPECT_TRUE(ReadOnJobThread());
    EXPECT_EQ(page_->m_iConnected, 1);
    EXPECT_TRUE(Find("device_keyboard_page")->IsEnabled());
  }
}

TEST_F(KeyboardReadTest, AKeyboardThatCannotBeOpenedLeavesThePanelDisabled) {
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(CallNames(), Names{"InitMCUDevice"});
  EXPECT_FALSE(Find("device_keyboard_page")->IsEnabled());
}

TEST_F(KeyboardReadTest, TheConnectionNotificationsDisableAndEnableThePanel) {
  OpenConnected();
  window_->GetPaintManager().SendNotify(nullptr, u"K27_Connet_Error");
  Pump();
  EXPECT_FALSE(Find("device_keyboard_page")->IsEnabled());
  window_->GetPaintManager().SendNotify(nullptr, u"READ_K27DATA");
  Pump();
  EXPECT_TRUE(Find("device_keyboard_page")->IsEnabled());
}

TEST_F(KeyboardReadTest, CombinationsTheKeyboardHoldsAreKeptThroughTheNextWrite) {
  auto kb = PlugKeyboard();
  const size_t table0 = layout::ProfileTableAddress(0);
  kb->SetByte(table0 + 5, 225);  // entry 1 ...
  kb->SetByte(table0 + layout::kComboOffset + 2, 0x85);
  kb->SetByte(table0 + layout::kComboOffset + 3, 0x04);  // ... Ctrl+Alt+A
  kb->SetByte(table0 + layout::kComboOffset, 0x04);      // entry 0 is used by no key
  kb->SetByte(table0 + layout::kComboOffset + 1, 0x05);
  OpenConnected();
  const KeyData key = Key(0, "KB_05");
  EXPECT_EQ(key.type, kKeyTypeCombination);
  EXPECT_EQ(key.text, u"Ctrl+Alt+A");
  EXPECT_EQ(key.currentCode, 224);
  EXPECT_EQ(Combinations(), (std::vector<pages::k27::CombinationEntry>{{u"Ctrl+Alt+A", 0x8504}}));

  ASSERT_TRUE(WriteOnJobThread());
  EXPECT_EQ(kb->Byte(table0 + 5), 224);
  EXPECT_EQ(kb->Byte(table0 + layout::kComboOffset), 0x85);
  EXPECT_EQ(kb->Byte(table0 + layout::kComboOffset + 1), 0x04);
  EXPECT_EQ(kb->Byte(table0 + layout::kComboOffset + 2), 0);
}

// ---- lighting and profiles ----

class KeyboardLightingTest : public KeyboardPageTest {};

TEST_F(KeyboardLightingTest, ChangesGoToTheShownProfilesBlockAndNeverToTheKeyboard) {
  auto kb = PlugKeyboard();
  kb->SetByte(layout::ProfileTableAddress(1) + kF1, 0x04);
  OpenConnected();
  EXPECT_EQ(Image(kF1), "Image\\key_normal.png");  // profile 0 shows

  Select("profile1");
  EXPECT_EQ(DeviceSettings_K27.Copy().ProfileIndex, 1);
  EXPECT_EQ(Image(kF1), "Image\\key_change.png");
  SetSlider("led_Speed", 3);
  EXPECT_EQ(A(Find("led_Speed_dispaly")->GetText()), "3");
  SetSlider("led_light", 1);
  EXPECT_EQ(A(Find("led_light_display")->GetText()), "1");
  Find<uikit::CComboUI>("led_type_combo")->SelectItem(5, true);
  Pump();
  Select("led_sync");
  const DeviceSettingsK27 s = DeviceSettings_K27.Copy();
  EXPECT_EQ(s.LedBlock1, (std::array<uint8_t, 4>{5, 3, 1, 1}));
  EXPECT_EQ(s.LedBlock0, (std::array<uint8_t, 4>{0, 2, 4, 0}));

  // The sync option means the same both ways: redrawing shows what was stored and stores nothing.
  Select("profile0");
  EXPECT_FALSE(Find<uikit::COptionUI>("led_sync")->IsSelected());
  EXPECT_EQ(Find<uikit::CSliderUI>("led_Speed")->GetValue(), 2);
  Select("profile1");
  EXPECT_TRUE(Find<uikit::COptionUI>("led_sync")->IsSelected());
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1, (std::array<uint8_t, 4>{5, 3, 1, 1}));
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock0, (std::array<uint8_t, 4>{0, 2, 4, 0}));
  Select("led_sync");
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1[3], 0);

  EXPECT_TRUE(CallNames().empty());
  EXPECT_EQ(window_->writes.size(), 0u);
}

// ---- the full write ----

class KeyboardWriteTest : public KeyboardPageTest {};

TEST_F(KeyboardWriteTest, TheWriteButtonSendsTheWholeConfigurationInOrder) {
  OpenConnected();
  const MacroItemPtr macro = MakeMacroItem(u"Burst", {0x81, 0x04, 0x01, 0x04});
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    KeyMapProfile0.Lock()->at(u"KB_01")->currentCode = 0x04;
    KeyData& combo = *KeyMapProfile1.Lock()->at(u"KB_02");
    combo.type = kKeyTypeCombination;
    combo.currentCode = 224;
    combo.text = u"Ctrl+A";
    pages::k27::SetCombinations({{u"Ctrl+A", 0x8104}});
    KeyData& fn = *FnKeyMapProfile0.Lock()->at(u"FN_3");
    fn.type = kKeyTypeMacro;
    fn.currentCode = 192;
    fn.macro = macro;
    KeyboardDeviceMacros.Set({macro});
    auto s = DeviceSettings_K27.Lock();
    s->ProfileIndex = 1;
    s->LedBlock0 = {1, 2, 3, 0};
    s->LedBlock1 = {4, 0, 1, 1};
  }
  Click("write_data_K27");
  EXPECT_EQ(window_->writes.size(), 1u);
  EXPECT_TRUE(CallNames().empty());  // the main window runs the write job

  ASSERT_TRUE(WriteOnJobThread());
  ASSERT_EQ(CallNames(),
            (Names{"InitMCUDevice", "Device_WriteProFileData", "Device_WriteProFileData", "Device_WriteProFileIndex",
                   "Device_WriteMarcoData", "Device_WriteLedData", "Device_WriteLedData", "Device_ReloadDevice"}));
  const std::vector<sim::Call> calls = sim::Calls(kLibrary);
  EXPECT_EQ(calls[1].args[0].value, 0);
  EXPECT_EQ(calls[2].args[0].value, 1);
  EXPECT_EQ(calls[3].args[0].value, 1);
  EXPECT_EQ(calls[4].args[0].value, 0);
  EXPECT_EQ(calls[5].args[0].value, 0);
  EXPECT_EQ(calls[6].args[0].value, 1);

  std::array<uint8_t, 216> expected0 = DefaultTable();
  expected0[kF1] = 0x04;
  expected0[layout::kComboOffset] = 0x81;
  expected0[layout::kComboOffset + 1] = 0x04;
  expected0[layout::kFnKeyOffset + 2] = 192;
  std::array<uint8_t, 216> expected1 = DefaultTable();
  expected1[kF2] = 224;
  expected1[layout::kComboOffset] = 0x81;
  expected1[layout::kComboOffset + 1] = 0x04;
  const std::vector<uint8_t> memory = keyboard_->Memory();
  EXPECT_EQ(Slice(memory, layout::ProfileTableAddress(0), 216),
            std::vector<uint8_t>(expected0.begin(), expected0.end()));
  EXPECT_EQ(Slice(memory, layout::ProfileTableAddress(1), 216),
            std::vector<uint8_t>(expected1.begin(), expected1.end()));
  EXPECT_EQ(memory[layout::kActiveProfileAddress], 1);
  EXPECT_EQ(Slice(memory, layout::LedBlockAddress(0), 4), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(Slice(memory, layout::LedBlockAddress(1), 4), (std::vector<uint8_t>{4, 0, 1, 1}));
  std::vector<uint8_t> slot(layout::kMacroStride, 0);
  for (size_t i = 0; i < 5; ++i) slot[2 * i + 1] = static_cast<uint8_t>(u"Burst"[i]);  // big-endian name
  slot[32] = 0x81;
  slot[33] = 0x04;
  slot[34] = 0x01;
  slot[35] = 0x04;
  EXPECT_EQ(Slice(memory, layout::MacroAddress(0), layout::kMacroStride), slot);
  EXPECT_EQ(keyboard_->ReloadCount(), 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardWriteTest, AWriteWithoutTheKeyboardSendsNothingAndSaysNothing) {
  OpenConnected();
  keyboard_->Unplug();
  Click("write_data_K27");
  EXPECT_EQ(window_->writes.size(), 1u);
  EXPECT_FALSE(WriteOnJobThread());
  EXPECT_EQ(CallNames(), Names{"InitMCUDevice"});
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardWriteTest, AFailingStepDoesNotStopTheOthersButTheWriteReportsIt) {
  OpenConnected();
  keyboard_->FailTransfers(1);  // the first profile table
  EXPECT_FALSE(WriteOnJobThread());
  EXPECT_EQ(CallNames().size(), 7u);
  EXPECT_EQ(CallNames().back(), "Device_ReloadDevice");
  // The user hears of it: the keyboard does not hold what the page shows.
  EXPECT_EQ(messages_, std::vector<std::u16string>{LanguageText(u"*083")});
}

// The write is refused with a message unless the keyboard's tables were read and the
// key maps hold keys; nothing reaches the keyboard.
TEST_F(KeyboardWriteTest, TheWriteIsRefusedUntilTheKeyboardWasRead) {
  const std::u16string notRead = LanguageText(u"*822");
  ASSERT_NE(notRead, u"*822");
  struct Case {
    const char* what;
    std::function<void(KeyboardWriteTest&)> prepare;
  };
  const Case cases[] = {
      {"never read",
       [](KeyboardWriteTest& t) {
         t.PlugKeyboard();
         t.OpenPage();
       }},
      {"the tables could not be read",
       [](KeyboardWriteTest& t) {
         t.PlugKeyboard()->FailTransfers(1);
         t.OpenPage();
         EXPECT_FALSE(t.ReadOnJobThread());
       }},
      {"the keyboard was lost",
       [](KeyboardWriteTest& t) {
         t.OpenConnected();
         t.window_->GetPaintManager().SendNotify(nullptr, u"K27_Connet_Error");
         t.Pump();
       }},
      {"no defaults file, no keys",
       [](KeyboardWriteTest& t) {
         for (Guarded<KeyMap>* map : {&KeyMapProfile0, &KeyMapProfile1, &FnKeyMapProfile0, &FnKeyMapProfile1}) {
           map->Lock()->clear();
         }
         ProgramFolder.Set(t.testDir_);  // the page's set-up finds no defaults file here
         t.PlugKeyboard();
         t.OpenPage();
         ProgramFolder.Set(kProgramFolder);
         EXPECT_TRUE(KeyMapProfile0.Copy().empty());
         EXPECT_TRUE(t.ReadOnJobThread());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.prepare(*this);
    sim::ClearCalls();
    messages_.clear();
    Click("write_data_K27");
    EXPECT_EQ(messages_, std::vector<std::u16string>{notRead});
    EXPECT_EQ(window_->writes.size(), 0u);
    // A write job that runs anyway refuses too, and says so.
    EXPECT_FALSE(WriteOnJobThread());
    EXPECT_TRUE(CallNames().empty());
    EXPECT_EQ(messages_.size(), 2u);
  }
}

// ---- export, import and reset ----

class KeyboardImageTest : public KeyboardPageTest {};

TEST_F(KeyboardImageTest, ExportWritesTheWholeImageAsADeviceTask) {
  OpenConnected();
  keyboard_->SetByte(2047, 0x5A);
  const fs::path file = testDir_ / "export.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_K27");
  EXPECT_EQ(fileRequests_, 1);
  ASSERT_EQ(tasks_.size(), 1u);
  // Nothing happens on the UI thread: the keyboard is untouched until the task runs.
  EXPECT_TRUE(CallNames().empty());
  EXPECT_TRUE(Find("loading_gif")->IsVisible());

  EXPECT_EQ(RunTasks(), 1);
  EXPECT_EQ(CallNames(), (Names{"InitMCUDevice", "Device_ReadEEPromData"}));
  EXPECT_EQ(ReadFile(file), keyboard_->Memory());
  EXPECT_EQ(ReadFile(file).size(), 2048u);
  EXPECT_FALSE(Find("loading_gif")->IsVisible());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardImageTest, ExportFailuresAreToldAndWriteNoFile) {
  const fs::path file = testDir_ / "export.bin";
  // A folder where the file should go: the keyboard is read, the file cannot be written.
  const fs::path blocked = testDir_ / "blocked.bin";
  fs::create_directories(blocked);
  struct Case {
    const char* what;
    std::function<void(sim::K27Device&)> before;
    fs::path path;
    std::u16string message;
  };
  const Case cases[] = {
      {"keyboard gone", [](sim::K27Device& kb) { kb.Unplug(); }, file, LanguageText(u"*081")},
      {"read failed", [](sim::K27Device& kb) { kb.FailTransfers(1); }, file, LanguageText(u"*083")},
      {"file not written", [](sim::K27Device&) {}, blocked, LanguageText(u"*645") + u" " + U(blocked.string())},
  };
  OpenConnected();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    fileAnswer_ = U(c.path.string());
    Click("save_data_K27");
    c.before(*keyboard_);
    RunTasks();
    EXPECT_EQ(messages_, std::vector<std::u16string>{c.message});
    EXPECT_FALSE(fs::is_regular_file(c.path));
    EXPECT_FALSE(Find("loading_gif")->IsVisible());
    keyboard_->StopFailing();
    keyboard_->Plug();
  }
  // Only the file that could not be written is given back to the file chooser (its folder is not
  // one to open in next); a keyboard that failed says nothing of its file's folder.
  EXPECT_EQ(host_->notWritten, std::vector<std::u16string>{U(blocked.string())});
  // A cancelled chooser does nothing at all.
  messages_.clear();
  sim::ClearCalls();
  fileAnswer_.clear();
  Click("save_data_K27");
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(CallNames().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KeyboardImageTest, ImportWritesTheImageReloadsAndReadsTheKeyboardBack) {
  OpenConnected();
  std::vector<uint8_t> image = sim::K27Device::DefaultImage();
  image[layout::ProfileTableAddress(0) + kF1] = 0x04;
  image[layout::LedBlockAddress(0) + 1] = 4;
  const fs::path file = testDir_ / "import.bin";
  WriteFile(file, image);
  fileAnswer_ = U(file.string());
  Click("import_data_K27");
  ASSERT_EQ(tasks_.size(), 1u);
  EXPECT_TRUE(CallNames().empty());
  EXPECT_EQ(RunTasks(), 1);

  EXPECT_EQ(CallNames(), (Names{"InitMCUDevice", "Device_WriteEEpromData", "Device_ReloadDevice", "InitMCUDevice",
                                "Device_GetProFileData", "Device_GetProFileData", "Device_GetLedData",
                                "Device_GetLedData", "Device_GetProFileIndex"}));
  EXPECT_EQ(keyboard_->Memory(), image);
  EXPECT_EQ(keyboard_->ReloadCount(), 1);
  EXPECT_EQ(Key(0, "KB_01").currentCode, 0x04);
  EXPECT_EQ(Key(0, "KB_01").text, u"A");
  EXPECT_EQ(Image(kF1), "Image\\key_change.png");
  EXPECT_EQ(A(Find("led_Speed_dispaly")->GetText()), "4");
  EXPECT_TRUE(messages_.empty());
}

// A file that is not exactly one image is refused with a message and changes nothing.
TEST_F(KeyboardImageTest, AnImportOfTheWrongSizeIsRefused) {
  OpenConnected();
  const std::vector<uint8_t> before = keyboard_->Memory();
  for (size_t size : {size_t{0}, size_t{2047}, size_t{2049}, size_t{4096}}) {
    SCOPED_TRACE(size);
    messages_.clear();
    const fs::path file = testDir_ / ("size-" + std::to_string(size) + ".bin");
    WriteFile(file, std::vector<uint8_t>(size, 0x11));
    fileAnswer_ = U(file.string());
    Click("import_data_K27");
    EXPECT_EQ(messages_, std::vector<std::u16string>{LanguageText(u"*823")});
    EXPECT_TRUE(tasks_.empty());
  }
  EXPECT_TRUE(CallNames().empty());
  EXPECT_EQ(keyboard_->Memory(), before);
  EXPECT_EQ(Key(0, "KB_01").currentCode, layout::kDefaultKeyCodes[kF1]);
}

// A file that cannot be read (missing, a folder, a FIFO) is not imported: the keyboard is not
// touched, and the message blames the file, not the keyboard.
TEST_F(KeyboardImageTest, AnImportOfAFileThatCannotBeReadSaysSo) {
  OpenConnected();
  const std::vector<uint8_t> before = keyboard_->Memory();
  const fs::path folder = testDir_ / "folder.bin";
  fs::create_directories(folder);
  const fs::path fifo = testDir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& file : {testDir_ / "missing.bin", folder, fifo}) {
    SCOPED_TRACE(file.filename().string());
    messages_.clear();
    fileAnswer_ = U(file.string());
    Click("import_data_K27");
    EXPECT_TRUE(tasks_.empty());
    EXPECT_EQ(messages_, std::vector<std::u16string>{LanguageText(u"*874")});
  }
  EXPECT_TRUE(CallNames().empty());
  EXPECT_EQ(keyboard_->Memory(), before);
}

TEST_F(KeyboardImageTest, AFailedImportLeavesTheStoresAsTheyWereAndSaysSo) {
  OpenConnected();
  const fs::path file = testDir_ / "import.bin";
  std::vector<uint8_t> image = sim::K27Device::DefaultImage();
  image[layout::ProfileTableAddress(0) + kF1] = 0x04;
  WriteFile(file, image);
  fileAnswer_ = U(file.string());
  struct Case {
    const char* what;
    std::function<void(sim::K27Device&)> before;
    const char16_t* text;
  };
  const Case cases[] = {
      {"keyboard gone", [](sim::K27Device& kb) { kb.Unplug(); }, u"*081"},
      {"image write failed", [](sim::K27Device& kb) { kb.FailTransfers(1); }, u"*083"},
      {"no transfer succeeds", [](sim::K27Device& kb) { kb.FailTransfers(-1); }, u"*083"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    Click("import_data_K27");
    c.before(*keyboard_);
    RunTasks();
    EXPECT_EQ(messages_, std::vector<std::u16string>{LanguageText(c.text)});
    EXPECT_EQ(Key(0, "KB_01").currentCode, layout::kDefaultKeyCodes[kF1]);
    EXPECT_EQ(Image(kF1), "Image\\key_normal.png");
    keyboard_->StopFailing();
    keyboard_->Plug();
  }
}

TEST_F(KeyboardImageTest, ResetAppliesTheKeyboardDefaultsFile) {
  auto kb = PlugKeyboard();
  kb->SetByte(layout::ProfileTableAddress(0) + kF1, 0x04);
  kb->SetByte(layout::LedBlockAddress(0), 6);
  OpenConnected();
  EXPECT_EQ(Image(kF1), "Image\\key_change.png");
  Click("reset_data_K27");
  EXPECT_EQ(fileRequests_, 0);
  EXPECT_EQ(RunTasks(), 1);
  EXPECT_EQ(keyboard_->Memory(), ReadFile(kProgramFolder / "DefaultData_1.bin"));
  EXPECT_EQ(keyboard_->Memory(), sim::K27Device::DefaultImage());
  EXPECT_EQ(Key(0, "KB_01").currentCode, layout::kDefaultKeyCodes[kF1]);
  EXPECT_EQ(Image(kF1), "Image\\key_normal.png");
  EXPECT_EQ(Find<uikit::CComboUI>("led_type_combo")->GetCurSel(), 0);
  EXPECT_TRUE(messages_.empty());

  // Without the defaults file nothing happens.
  sim::ClearCalls();
  ProgramFolder.Set(testDir_);
  Click("reset_data_K27");
  ProgramFolder.Set(kProgramFolder);
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(CallNames().empty());
  EXPECT_TRUE(messages_.empty());
}

// ---- the dialogs the page opens ----

class KeyboardPageDialogTest : public KeyboardPageTest {
 protected:
  void TearDown() override {
    pages::RegisterKeyboardMacroManager(nullptr);
    KeyboardPageTest::TearDown();
  }
};

TEST_F(KeyboardPageDialogTest, AKeyClickOpensTheKeyDialogForThatKeyOfTheShownProfile) {
  OpenConnected();
  Select("profile1");
  pages::k27::KeyboardKeyRef opened;
  dialogScript_ = [&](keyedit::KeyEdit& dialog) {
    opened = dialog.Key();
    EXPECT_EQ(A(dialog.GetPaintManager().FindControl(u"current_value")->GetText()), "Current: F1");
    ClickIn(dialog, "multimedia_setting");
    dynamic_cast<uikit::CComboUI*>(dialog.GetPaintManager().FindControl(u"result_mulitmedia_value"))->SelectItem(4);
    ClickIn(dialog, "btn_ok");
  };
  Click("KB_01");
  EXPECT_EQ(opened, (pages::k27::KeyboardKeyRef{1, false, u"KB_01"}));
  EXPECT_EQ(Key(1, "KB_01").currentCode, 164);
  EXPECT_EQ(Key(1, "KB_01").text, u"Mute");
  EXPECT_EQ(Key(0, "KB_01").currentCode, layout::kDefaultKeyCodes[kF1]);
  EXPECT_EQ(Image(kF1), "Image\\key_change.png");
  EXPECT_TRUE(CallNames().empty());  // the dialog writes nothing

  // Back to its default: the key's image keeps its folder.
  dialogScript_ = [&](keyedit::KeyEdit& dialog) { ClickIn(dialog, "btn_reset"); };
  Click("KB_01");
  EXPECT_EQ(Image(kF1), "Image\\key_normal.png");
}

TEST_F(KeyboardPageDialogTest, EachNotificationOfThePageAndTheKeyDialogIsTracedOnce) {
  // The kit traces each notification ("sender----type"); the page and the dialog add no line of their own.
  OpenConnected();
  platform::TraceCapture trace;
  dialogScript_ = [&](keyedit::KeyEdit& dialog) {
    ClickIn(dialog, "multimedia_setting");
    ClickIn(dialog, "btn_cancel");
  };
  Click("KB_01");
  Select("profile1");
  const std::vector<std::string> lines = apptest::TraceLines(trace);
  EXPECT_TRUE(apptest::TracedOnce(lines, "KB_01", "click"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "multimedia_setting", "click"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "btn_cancel", "click"));
  EXPECT_TRUE(apptest::TracedOnce(lines, "profile1", "selectchanged"));
}

TEST_F(KeyboardPageDialogTest, TheFnButtonOpensTheFnVariantOnTheFirstFnKey) {
  OpenConnected();
  pages::k27::KeyboardKeyRef opened;
  bool comboShown = false;
  dialogScript_ = [&](keyedit::KeyEdit& dialog) {
    opened = dialog.Key();
    comboShown = dialog.GetPaintManager().FindControl(u"FN_key_setting")->IsVisible();
    ClickIn(dialog, "btn_cancel");
  };
  Click("FN_Setting");
  EXPECT_EQ(opened, (pages::k27::KeyboardKeyRef{0, true, u"FN_1"}));
  EXPECT_TRUE(comboShown);
}

TEST_F(KeyboardPageDialogTest, TheMacroButtonOpensAMacroManagerEachTime) {
  OpenConnected();
  Click("marco_manager");  // none registered yet: nothing happens
  int opened = 0;
  pages::RegisterKeyboardMacroManager([&](uikit::HWND owner) {
    EXPECT_EQ(owner, window_->GetHWND());
    ++opened;
  });
  Click("marco_manager");
  Click("marco_manager");
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace k27test
