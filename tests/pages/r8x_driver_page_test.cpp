// The R8X_Driver page against the R8X_Driver stand-in library and a simulated R8X_Driver: the
// start-up bytes (current stage and lighting) and their file, the changes that stay on the page,
// the commit, the 40960-byte images that carry the start-up bytes, and the reads after an image.
#include <gmock/gmock.h>

#include <fstream>

#include "app/files/image_files.h"
#include "platform/clock.h"
#include "r8x_fixture.h"
#include "tests/common/file_bytes.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace layout = sim::r8x;
using Bytes4 = std::array<uint8_t, 4>;

using testfiles::WriteFile;

class DriverPageTest : public R8xDriverPageTest {
 public:
  fs::path StartupFile() { return testDir_ / "data" / "DriverTempCPIAndLedData.bin"; }
  std::vector<uint8_t> MouseStartupBytes() {
    const std::vector<uint8_t> m = mouse_->Memory();
    return {m.begin() + 160, m.begin() + 164};
  }
};

TEST_F(DriverPageTest, OpensTheMouseWithTheStartUpBytes) {
  // No start-up file: the default bytes.
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "InitMCUDevice_R8X_Driver(13908, 34817, 1, 2, 255, 4) = 0");
  EXPECT_EQ(calls[1], "ReadMCUDevice_R8X_Driver() = 0");
  // Nothing else is read: no lighting, no press types, no callback.
  EXPECT_THAT(CallsStarting("Device_SetCallBack"), IsEmpty());
  EXPECT_THAT(CallsStarting("Device_Get_Led"), IsEmpty());
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
  EXPECT_EQ(CallsStarting("Device_Get_Pro_File_Data_R8X_Driver(").size(), 18u);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(Text("profile_key_R8X_Driver_1"), "Left Button");
  // The current stage is start-up byte 0 (stage index 1), the lighting byte 1 (effect 2, LED on).
  EXPECT_TRUE(Selected("result_DPI2_check_R8X_Driver"));
  EXPECT_TRUE(Selected("result_LED_mode_random_leisure_R8X_Driver"));
  EXPECT_TRUE(Selected("result_LED_status_on_R8X_Driver"));

  // A start-up file under the per-user folder gives the bytes when the page starts.
  TearDown();
  SetUp();
  WriteFile(StartupFile(), {0x05, 0x06});
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Calls()[0], "InitMCUDevice_R8X_Driver(13908, 34817, 5, 6, 0, 0) = 0");
  EXPECT_TRUE(Selected("result_LED_mode_off_R8X_Driver") == false);
  EXPECT_TRUE(Selected("result_LED_mode_random_sleep_R8X_Driver") == false);
  // Byte 1 = 6: effect 6 (DPI light on), LED on; byte 0 = 5: stage 6 shown as current.
  EXPECT_TRUE(Selected("result_LED_mode_DPI_light_on_R8X_Driver"));
  EXPECT_TRUE(Selected("result_DPI6_check_R8X_Driver"));
}

TEST_F(DriverPageTest, AWholeByteZeroThatNamesNoStageShowsNone) {
  DriverTempData.Set({0x12, 0x02, 0xFF, 0x04});
  WriteFile(StartupFile(), {0x12, 0x02, 0xFF, 0x04});
  PlugMouse();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(Selected("result_DPI" + std::to_string(n) + "_check_R8X_Driver")) << n;
}

TEST_F(DriverPageTest, LightingChangesOnlyTheStartUpBytes) {
  WriteFile(StartupFile(), {0x01, 0x0A, 0xFF, 0x04});
  OpenConnected();
  // Byte 1 = 0x0A: LED off, effect 2.
  EXPECT_TRUE(Selected("result_LED_status_off_R8X_Driver"));
  EXPECT_TRUE(Selected("result_LED_mode_random_leisure_R8X_Driver"));
  Select("result_LED_mode_random_sport_R8X_Driver");
  EXPECT_EQ(DriverTempData.Copy()[1], 0x0C);
  Select("result_LED_status_on_R8X_Driver");
  EXPECT_EQ(DriverTempData.Copy()[1], 0x04);
  Select("result_LED_mode_off_R8X_Driver");
  EXPECT_EQ(DriverTempData.Copy()[1], 0x07);
  EXPECT_THAT(Calls(), IsEmpty());
  // The model has no all/half choice, speed slider or LED special switches.
  for (const char* name : {"result_LED_light_all_R8X_Driver", "result_mode_speed_R8X_Driver",
                           "result_B4CPI_On_Off_R8X_Driver", "fire_macro_Settings_R8X_Driver"}) {
    EXPECT_EQ(Find(name), nullptr) << name;
  }
}

TEST_F(DriverPageTest, StagesLiveInStartUpBytesZeroAndThree) {
  OpenConnected();
  // Choosing stage 3: byte 0 = 2, the stages set into the library with that stage, byte 3 = its value.
  Select("result_DPI3_check_R8X_Driver");
  EXPECT_EQ(DriverTempData.Copy(), (Bytes4{0x02, 0x02, 0xFF, 6}));
  EXPECT_THAT(CallsStarting("Device_Set_Current_CPI_R8X_Driver"),
              ElementsAre("Device_Set_Current_CPI_R8X_Driver(2) = 0"));
  // The slider of a stage that is not current changes its value, not byte 3.
  sim::ClearCalls();
  SetSlider("result_DPI5_slider_R8X_Driver", 13);
  EXPECT_EQ(DriverTempData.Copy()[3], 6);
  EXPECT_THAT(CallsStarting("Device_Set_CPI_Value_R8X_Driver(13"),
              ElementsAre("Device_Set_CPI_Value_R8X_Driver(13, 4) = 0"));
  // The current stage's slider moves byte 3 too.
  SetSlider("result_DPI3_slider_R8X_Driver", 9);
  EXPECT_EQ(DriverTempData.Copy()[3], 9);
  // Two stages with byte 0 = 0x35: the lower four bits take the count - 1.
  DriverTempData.Lock()->at(0) = 0x35;
  sim::ClearCalls();
  ChooseItem("result_DPI_count_setting_R8X_Driver", 0);
  EXPECT_EQ(DriverTempData.Copy()[0], 0x31);
  EXPECT_THAT(CallsStarting("Device_Set_CPI_Step_R8X_Driver"), ElementsAre("Device_Set_CPI_Step_R8X_Driver(2) = 0"));
  EXPECT_THAT(CallsStarting("Device_Set_Current_CPI_R8X_Driver"),
              ElementsAre("Device_Set_Current_CPI_R8X_Driver(49) = 0"));
  EXPECT_FALSE(Enabled("result_DPI3_slider_R8X_Driver"));
  // None of it reached the mouse's memory.
  EXPECT_EQ(MouseStartupBytes(), (std::vector<uint8_t>{0x01, 0x02, 0xFF, 4}));
}

TEST_F(DriverPageTest, PressTypeSwitchesArePageValuesAndCopiedBetweenProfiles) {
  OpenConnected();
  Select("result_middle_key_switch_pro2_R8X_Driver");
  EXPECT_TRUE(Selected("result_middle_key_switch_pro1_R8X_Driver"));
  EXPECT_EQ(DeviceSettings_R8X_Driver.Copy().MiddleKeyPressType, 1);
  Select("result_cpi_key_switch_pro1_R8X_Driver");
  EXPECT_TRUE(Selected("result_cpi_key_switch_pro2_R8X_Driver"));
  Select("result_cpi_key_switch_pro2_R8X_Driver");
  EXPECT_FALSE(Selected("result_cpi_key_switch_pro1_R8X_Driver"));
  EXPECT_EQ(DeviceSettings_R8X_Driver.Copy().CpiKeyPressType, 0);
  Select("result_gun_key_switch_pro2_R8X_Driver");
  Select("result_middle_key_switch_pro_R8X_Driver");
  EXPECT_EQ(DeviceSettings_R8X_Driver.Copy().GunKeyPressType, 1);
  EXPECT_THAT(Calls(), IsEmpty());
  // The page says so beside them: the mouse does not get them.
  uikit::CControlUI* note = Find("press_types_note_R8X_Driver");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsVisible());
  EXPECT_EQ(note->GetText(), u"*615");
  EXPECT_EQ(note->GetParent(), Find("result_middle_key_switch_pro_R8X_Driver")->GetParent());
}

TEST_F(DriverPageTest, AFailedCommitIsTold) {
  OpenConnected();
  SetSlider("result_DPI2_slider_R8X_Driver", 9);
  mouse_->FailTransfers(-1);
  Click("write_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre("Reading or writing the device data failed. Please try again."));
  EXPECT_NE(mouse_->Byte(layout::kCpiValueAddress + 1), 9);
  mouse_->StopFailing();
}

TEST_F(DriverPageTest, WriteSendsTheStartUpBytesCommitsAndSavesThem) {
  OpenConnected();
  Select("result_LED_mode_random_sport_R8X_Driver");
  Select("result_DPI4_check_R8X_Driver");
  sim::ClearCalls();
  Click("write_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(Calls(),
              ElementsAre("Device_WriteLedCPIData_R8X_Driver(3, 4, 255, 8) = 0", "WriteMCUDevice_R8X_Driver() = 0"));
  EXPECT_EQ(MouseStartupBytes(), (std::vector<uint8_t>{3, 4, 255, 8}));
  EXPECT_EQ(testfiles::ReadFile(StartupFile()), (std::vector<uint8_t>{3, 4, 255, 8}));
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress + 3), 8);
  // The trace names each notification's sender and type, once (the kit's line; the page adds none).
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "write_data_R8X_Driver----click"), 1);

  // Not connected: the panel is disabled and enabled again, and nothing is written or saved.
  fs::remove(StartupFile());
  window_->GetPaintManager().SendNotify(nullptr, u"R8X_DRIVER_Connet_Error");
  Pump();
  sim::ClearCalls();
  EXPECT_FALSE(WriteOnJobThread(0));
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_FALSE(fs::exists(StartupFile()));
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(DriverPageTest, ExportCarriesTheStartUpBytesInUse) {
  OpenConnected();
  DriverTempData.Set({0x02, 0x0A, 0xFF, 0x05});
  const fs::path file = testDir_ / "export.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(2));
  const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
  ASSERT_EQ(bytes.size(), 40960u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 160, bytes.begin() + 164), (std::vector<uint8_t>{2, 0x0A, 0xFF, 5}));
  std::vector<uint8_t> memory = mouse_->Memory();
  std::copy_n(bytes.begin() + 160, 4, memory.begin() + 160);
  EXPECT_EQ(bytes, memory);
}

TEST_F(DriverPageTest, ImportOpensWithTheFilesStartUpBytesAndReadsAgain) {
  platform::ScopedVirtualClock clock;
  OpenConnected();
  struct Case {
    size_t size;
    bool taken;
  };
  std::vector<uint8_t> image = sim::R8xFamilyDevice::DefaultImage(layout::kR8xDriver, 2);
  image[160] = 0x03;
  image[161] = 0x0C;
  image[162] = 0xFF;
  image[163] = 0x09;
  for (const Case& c : {Case{40960, true}, Case{2048, true}, Case{164, true}, Case{163, false}, Case{40961, false}}) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> bytes(c.size, 0);
    std::copy_n(image.begin(), std::min(c.size, image.size()), bytes.begin());
    const fs::path file = testDir_ / ("import-" + std::to_string(c.size) + ".bin");
    WriteFile(file, bytes);
    fs::remove(StartupFile());
    DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
    messages_.clear();
    sim::ClearCalls();
    fileAnswer_ = U(file.string());
    Click("import_data_R8X_Driver");
    EXPECT_THAT(RunWrites(), ElementsAre(3));
    const std::vector<sim::Call> calls = sim::Calls("CorvaneTek_R8x_Driver");
    if (!c.taken) {
      EXPECT_TRUE(calls.empty());
      EXPECT_THAT(messages_, ElementsAre("This file is not a settings image of this mouse."));
      EXPECT_EQ(DriverTempData.Copy(), (Bytes4{1, 2, 0xFF, 4}));
      EXPECT_FALSE(fs::exists(StartupFile()));
      continue;
    }
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text(), "InitMCUDevice_R8X_Driver(13908, 34817, 3, 12, 255, 9) = 0");
    EXPECT_EQ(calls[1].name, "Device_Set_Device_Data_R8X_Driver");
    EXPECT_EQ(calls[1].args[1].value, static_cast<int64_t>(c.size));
    EXPECT_EQ(calls[1].args[2].value, 0);
    EXPECT_EQ(DriverTempData.Copy(), (Bytes4{3, 0x0C, 0xFF, 9}));
    EXPECT_EQ(testfiles::ReadFile(StartupFile()), (std::vector<uint8_t>{3, 0x0C, 0xFF, 9}));
    if (c.size > layout::kChecksumAddress) {
      EXPECT_THAT(messages_, IsEmpty());
    } else {
      // The library takes no image that ends before the settings checksum: the start-up bytes
      // are the file's, the rest did not reach the mouse, and the user hears so.
      EXPECT_THAT(messages_, ElementsAre("Reading or writing the device data failed. Please try again."));
    }
    // The mouse restarted with the image and was read again.
    EXPECT_TRUE(PanelEnabled());
    EXPECT_EQ(page_->m_iConnected, 1);
    EXPECT_TRUE(Selected("result_LED_mode_random_sport_R8X_Driver"));
    EXPECT_TRUE(Selected("result_LED_status_off_R8X_Driver"));
  }
}

TEST_F(DriverPageTest, ReadsInsideAnImageNeverFallBackToAFactoryProfile) {
  platform::ScopedVirtualClock clock;
  OpenConnected();
  // The mouse's stored settings are damaged and the user's file is refused by the library (its
  // checksum does not match): every read after it finds the damage.
  mouse_->CorruptStoredConfiguration();
  std::vector<uint8_t> image = sim::R8xFamilyDevice::DefaultImage(layout::kR8xDriver, 1);
  image[layout::kChecksumAddress] ^= 0x55;
  const fs::path file = testDir_ / "broken.bin";
  WriteFile(file, image);
  fileAnswer_ = U(file.string());
  Click("import_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(3));
  // One image write (the user's), 21 reads, and the start-up bytes saved all the same.
  EXPECT_EQ(CallsStarting("Device_Set_Device_Data_R8X_Driver").size(), 1u);
  EXPECT_EQ(CallsStarting("ReadMCUDevice_R8X_Driver").size(), 21u);
  EXPECT_TRUE(fs::exists(StartupFile()));
}

TEST_F(DriverPageTest, DamagedConfigurationAtStartGetsFactoryProfileOneAndIsReadAgain) {
  platform::ScopedVirtualClock clock;
  PlugMouse();
  mouse_->CorruptStoredConfiguration();
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  const std::vector<std::string> images = CallsStarting("Device_Set_Device_Data_R8X_Driver");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].find(", 40960, 1) = 0"), std::string::npos) << images[0];
  // The factory image's start-up bytes are in force, and the page shows the mouse.
  const std::vector<uint8_t> factory = sim::R8xFamilyDevice::DefaultImage(layout::kR8xDriver, 0);
  EXPECT_EQ(DriverTempData.Copy(), (Bytes4{factory[160], factory[161], factory[162], factory[163]}));
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
}

}  // namespace
}  // namespace r8xtest
