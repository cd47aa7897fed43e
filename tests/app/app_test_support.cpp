/*
 * Gives a test its own folders and known shared state, because the stores are global objects that
 * outlive a test. AppTest::SetUp names and empties the folder, resets the stores, then sets the
 * two roots and the language lookup; TearDown undoes this after waiting for the background macro
 * writer. The file helpers create missing folders on writing and wait for that same writer on
 * reading, so a test can compare saved bytes at once.
 */
#include "app_test_support.h"

#include <fstream>
#include <iterator>

#include "app/files/file_io.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "productline/device_ids.h"
#include "tests/common/file_bytes.h"

namespace apptest {

void ResetAllStores() {
  DeviceSettings_K27.Set({});
  DeviceSettings_R8X.Set({});
  DeviceSettings_R8X_Driver.Set({});
  DeviceSettings_T402.Set({});
  DeviceSettings_T417.Set({});
  DeviceSettings_T530.Set({});
  // Three vendor and product id pairs, in the order T402, T417, T530.
  DeviceIds.Set({productline::kMakerVendorId, productline::kT402ProductId, productline::kMakerVendorId,
                 productline::kT417ProductId, productline::kMakerVendorId, productline::kT530ProductId});
  DeviceResetPending_T402 = 0;
  for (DeviceModel model : kAllDeviceModels) MacroFolderPageFlagOf(model) = 0;
  DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
  MouseSystemSettings.Set({});
  for (DeviceModel model : kAllDeviceModels) {
    MacroFileListOf(model).Set({});
    MacroFolderStoreOf(model).Set({});
  }
  KeyboardDeviceMacros.Set({});
  ForgetUnreadableMacroFilesForTest();
  DeviceMacroBuffers_R8X.Set({});
  DeviceMacroBuffers_R8X_Driver.Set({});
  DeviceMacroList_T402.Set({});
  DeviceMacroList_T417.Set({});
  DeviceMacroList_T530.Set({});
  RecordKeyPressCounts.Set({});
  RecordKeyReleaseCounts.Set({});
  RecordButtonPressCounts.Set({});
  RecordButtonReleaseCounts.Set({});
  KeyMapProfile0.Set({});
  KeyMapProfile1.Set({});
  FnKeyMapProfile0.Set({});
  FnKeyMapProfile1.Set({});
  KeyComboList.Set({});
  KeyComboTextList.Set({});
  CurrentLanguageName.Set({});
  ModifierKeyNames.Set({});
  LanguageFontMap.Set({});
  ReportRateIconImages.Set({});
}

void InstallBracketLanguage() {
  // Id *095 comes back as [*095], so expected texts name the id and depend on no language file.
  SetLanguageTextLookup([](std::u16string_view id) { return u"[" + std::u16string(id) + u"]"; });
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  // The cast keeps the low eight bits: 0x1FF becomes 0xFF.
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  testfiles::WriteFile(path, bytes);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  // A macro file as the program has saved it: the pages' saves are written in the background.
  macro_file_writer::Flush();
  return testfiles::ReadFile(path);
}

std::u16string U16(const std::filesystem::path& path) { return app::FromPath(path); }

void AppTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    // Names of parameterized tests contain slashes, which would add folder levels: A/B.C/0 becomes
    // A_B.C_0.
    if (c == '/') c = '_';
  }
  root_ = std::filesystem::path(HALBERD_TEST_TMP_DIR) / name;
  // Files of an earlier run would otherwise still be there, since TearDown leaves the folder on
  // disk.
  std::filesystem::remove_all(root_);
  dataRoot_ = root_ / "data" / "Corvane_MacroBin";
  programFolder_ = root_ / "program";
  std::filesystem::create_directories(programFolder_);
  ResetAllStores();
  ASSERT_TRUE(InitMacroDataRoot(dataRoot_));
  ProgramFolder.Set(programFolder_);
  InstallBracketLanguage();
}

void AppTest::TearDown() {
  // The test's saves reach its own folder before the next test changes the data folder.
  macro_file_writer::Flush();
  // ResetAllStores covers neither the lookup nor the two roots, so each is cleared here by itself.
  SetLanguageTextLookup({});
  ResetAllStores();
  MacroDataRoot.Set({});
  ProgramFolder.Set({});
}

}  // namespace apptest
