// The library calls of the R8X family's edits: each edit sets only the value the user changed into
// the library's copy, and the write button adds only the open and the commit. What the page
// believes the copy holds is reset by the mouse's own changes and by a read; a set or commit that
// failed is told and set again with the next write; edits made while a job runs all reach the copy.
#include <gmock/gmock.h>

#include <fstream>

#include "r8x_fixture.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace layout = sim::r8x;

const char* const kFailed = "Reading or writing the device data failed. Please try again.";

struct EditCase {
  const char* what;
  std::function<void(R8xFamilyFixtureBase&)> edit;
  std::vector<std::string> calls;  // "%s" is the model suffix
};

template <class Fixture>
void ExpectCalls(Fixture& t, const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    t.TearDown();
    t.SetUp();
    t.OpenConnected();
    c.edit(t);
    t.RunWrites();
    std::vector<std::string> expected;
    for (const std::string& call : c.calls) expected.push_back(t.S(call));
    EXPECT_THAT(t.Calls(), ElementsAreArray(expected));
    EXPECT_THAT(t.messages_, IsEmpty());
  }
}

// The R8X opens the mouse for the commit.
const std::string kR8xCommit[] = {"InitMCUDevice_R8X(13908, 34817) = 0", "WriteMCUDevice_R8X() = 0"};

std::vector<std::string> ThenR8xCommit(std::vector<std::string> sets) {
  sets.insert(sets.end(), std::begin(kR8xCommit), std::end(kR8xCommit));
  return sets;
}

TEST_F(R8xPageTest, EachEditSetsOnlyWhatChanged) {
  ExpectCalls(*this, {
                         {"DPI value, then write",
                          [](auto& t) {
                            t.SetSlider("result_DPI3_slider_R8X", 9);
                            t.Click("write_data_R8X");
                          },
                          ThenR8xCommit({"Device_Set_CPI_Value_R8X(9, 2) = 0"})},
                         {"current stage, then write",
                          [](auto& t) {
                            t.Select("result_DPI5_check_R8X");
                            t.Click("write_data_R8X");
                          },
                          ThenR8xCommit({"Device_Set_Current_CPI_R8X(4) = 0"})},
                         {"lighting mode, then write",
                          [](auto& t) {
                            t.Select("result_LED_mode_random_sleep_R8X");
                            t.Click("write_data_R8X");
                          },
                          ThenR8xCommit({"Device_Set_MCULED_Current_Mode_R8X(3) = 0"})},
                         {"profile, then write",
                          [](auto& t) {
                            t.Click("profile2_R8X");
                            t.Click("write_data_R8X");
                          },
                          ThenR8xCommit({"Device_Set_Key_Mode_R8X(1) = 0"})},
                         {"write with nothing changed", [](auto& t) { t.Click("write_data_R8X"); }, ThenR8xCommit({})},
                         {"a stage's value set back: each change once",
                          [](auto& t) {
                            t.SetSlider("result_DPI3_slider_R8X", 9);
                            t.SetSlider("result_DPI3_slider_R8X", 6);
                          },
                          {"Device_Set_CPI_Value_R8X(9, 2) = 0", "Device_Set_CPI_Value_R8X(6, 2) = 0"}},
                         {"lighting: the LED switch and a special-key switch",
                          [](auto& t) {
                            t.Select("result_LED_status_off_R8X");
                            t.Select("result_FireFn_On_Off_R8X");
                          },
                          {"Device_Set_Led_On_Off_R8X(1) = 0", "Device_Set_LedSpecialKeys_R8X(1, 1, 1, 1) = 0"}},
                         {"effect speed",
                          [](auto& t) { t.SetSlider("result_mode_speed_R8X", 6); },
                          {"Device_Set_MCULED_Current_Step_R8X(6) = 0"}},
                         {"press type",
                          [](auto& t) { t.Select("result_gun_key_switch_pro_R8X"); },
                          {"Device_Set_GunKey_Press_Type_R8X(1) = 0"}},
                         {"fire time",
                          [](auto& t) { t.TypeInto("result_fire_time_R8X", "40"); },
                          {"Device_Set_Fire_Time_R8X(40) = 0"}},
                         // Two stages in use: the count and the last stage in use as the current one.
                         {"stage count",
                          [](auto& t) { t.ChooseItem("result_DPI_count_setting_R8X", 0); },
                          {"Device_Set_CPI_Step_R8X(2) = 0"}},
                     });
}

TEST_F(R8xPageTest, AButtonSetsItsOwnRecordOnly) {
  OpenConnected();
  pages::RegisterR8XKeyDialog(DeviceModel::R8X, [](uikit::CPaintManagerUI&, int, int button) {
    DeviceSettings_R8X.Lock()->ProfileKeys0[static_cast<size_t>(button)] = {1, 2, 0, button};
    return true;
  });
  Click("profile_key_R8X_4");
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_Pro_File_Data_R8X(0, 3, 1, 2, 0) = 0"));
  // The same choice again changes nothing in the copy.
  sim::ClearCalls();
  Click("profile_key_R8X_4");
  EXPECT_THAT(Calls(), IsEmpty());
  pages::RegisterR8XKeyDialog(DeviceModel::R8X, nullptr);
}

TEST_F(R8xDriverPageTest, EachEditSetsOnlyWhatChanged) {
  // The R8X_Driver's commit: the start-up bytes (current stage, lighting, the stage's value step),
  // then the copy.
  ExpectCalls(*this, {
                         {"DPI value, then write",
                          [](auto& t) {
                            t.SetSlider("result_DPI3_slider_R8X_Driver", 9);
                            t.Click("write_data_R8X_Driver");
                          },
                          {"Device_Set_CPI_Value_R8X_Driver(9, 2) = 0",
                           "Device_WriteLedCPIData_R8X_Driver(1, 2, 255, 4) = 0", "WriteMCUDevice_R8X_Driver() = 0"}},
                         {"current stage, then write",
                          [](auto& t) {
                            t.Select("result_DPI5_check_R8X_Driver");
                            t.Click("write_data_R8X_Driver");
                          },
                          {"Device_Set_Current_CPI_R8X_Driver(4) = 0",
                           "Device_WriteLedCPIData_R8X_Driver(4, 2, 255, 10) = 0", "WriteMCUDevice_R8X_Driver() = 0"}},
                         {"lighting mode, then write",
                          [](auto& t) {
                            t.Select("result_LED_mode_random_sleep_R8X_Driver");
                            t.Click("write_data_R8X_Driver");
                          },
                          {"Device_WriteLedCPIData_R8X_Driver(1, 3, 255, 4) = 0", "WriteMCUDevice_R8X_Driver() = 0"}},
                         {"fire count",
                          [](auto& t) { t.TypeInto("result_fire_count_R8X_Driver", "12"); },
                          {"Device_Set_Fire_Count_R8X_Driver(11) = 0"}},
                     });
}

// ---- what the page believes the copy holds ----

TEST_F(R8xPageTest, TheMousesOwnChangesAreHeldByTheCopy) {
  OpenConnected();
  // The mouse's buttons move it to profile 2 and stage 3; the library's copy follows it.
  mouse_->PressProfileButton();
  mouse_->PressDpiButton();
  // The library's thread stores both, then posts the stage's redraw after a pause of its own: the
  // page is pumped until it shows the new stage, however slow the machine.
  ASSERT_TRUE(testsupport::PumpUntil(*host_,
                                     [&] {
                                       return DeviceSettings_R8X.Copy().KeyMode == 1 &&
                                              DeviceSettings_R8X.Copy().CurrentCpiStage == 2 &&
                                              Selected("result_DPI3_check_R8X");
                                     }))
      << "KeyMode " << DeviceSettings_R8X.Copy().KeyMode << ", stage " << DeviceSettings_R8X.Copy().CurrentCpiStage;
  EXPECT_THAT(CallsStarting("Device_Set_"), IsEmpty());
  // The write finds nothing to set: the copy holds the profile and stage the page now shows.
  sim::ClearCalls();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(Calls(), ElementsAreArray(kR8xCommit));
  // Back to profile 1 and stage 2 with the page: both differ from what the copy now holds.
  sim::ClearCalls();
  Click("profile1_R8X");
  Select("result_DPI2_check_R8X");
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_Key_Mode_R8X(0) = 0", "Device_Set_Current_CPI_R8X(1) = 0"));
}

TEST_F(R8xPageTest, AReadResetsWhatTheCopyIsBelievedToHold) {
  OpenConnected();
  const int stored = mouse_->Byte(layout::kCpiValueAddress + 2);
  SetSlider("result_DPI3_slider_R8X", 9);
  // Read again before any write (the mouse came back): the copy holds the mouse's value again.
  ASSERT_TRUE(ReadOnJobThread());
  ASSERT_EQ(DeviceSettings_R8X.Copy().CpiStages[2].Value, stored);
  sim::ClearCalls();
  SetSlider("result_DPI3_slider_R8X", 9);
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_CPI_Value_R8X(9, 2) = 0"));
}

TEST_F(R8xDriverPageTest, AnImageReadAgainResetsWhatTheCopyIsBelievedToHold) {
  OpenConnected();
  const fs::path file = testDir_ / "import.bin";
  {
    const std::vector<uint8_t> image = mouse_->Memory();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  SetSlider("result_DPI3_slider_R8X_Driver", 9);
  fileAnswer_ = U(file.string());
  Click("import_data_R8X_Driver");
  ASSERT_THAT(RunWrites(), ElementsAre(3));
  ASSERT_NE(DeviceSettings_R8X_Driver.Copy().CpiStages[2].Value, 9);
  sim::ClearCalls();
  SetSlider("result_DPI3_slider_R8X_Driver", 9);
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_CPI_Value_R8X_Driver(9, 2) = 0"));
}

// ---- failures ----

TEST_F(R8xPageTest, ASetThatFailedIsToldAndSetWithTheNextWrite) {
  OpenConnected();
  platform::simbus::UnplugAll();
  SetSlider("result_DPI3_slider_R8X", 9);
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_CPI_Value_R8X(9, 2) = -1"));
  EXPECT_THAT(messages_, ElementsAre(kFailed));
  // The mouse is back (the same one, its copy kept): the write sets the value, then commits.
  mouse_->Plug();
  messages_.clear();
  sim::ClearCalls();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(Calls(), ElementsAre(kR8xCommit[0], "Device_Set_CPI_Value_R8X(9, 2) = 0", kR8xCommit[1]));
  EXPECT_THAT(messages_, IsEmpty());
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress + 2), 9);
}

TEST_F(R8xPageTest, ACommitThatFailedIsToldAndItsValuesAreSetAgain) {
  OpenConnected();
  SetSlider("result_DPI3_slider_R8X", 9);
  mouse_->FailTransfers(1);
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre(kFailed));
  messages_.clear();
  sim::ClearCalls();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(Calls(), ElementsAre(kR8xCommit[0], "Device_Set_CPI_Value_R8X(9, 2) = 0", kR8xCommit[1]));
  EXPECT_THAT(messages_, IsEmpty());
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress + 2), 9);
  // Once committed it is not set again.
  sim::ClearCalls();
  Click("write_data_R8X");
  RunWrites();
  EXPECT_THAT(Calls(), ElementsAreArray(kR8xCommit));
}

TEST_F(R8xDriverPageTest, ACommitThatFailedIsToldAndItsValuesAreSetAgain) {
  OpenConnected();
  SetSlider("result_DPI3_slider_R8X_Driver", 9);
  mouse_->FailTransfers(1);
  Click("write_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre(kFailed));
  messages_.clear();
  sim::ClearCalls();
  Click("write_data_R8X_Driver");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(CallsStarting("Device_Set_"), ElementsAre("Device_Set_CPI_Value_R8X_Driver(9, 2) = 0"));
  EXPECT_THAT(messages_, IsEmpty());
}

// ---- edits while a job runs ----

TEST_F(R8xPageTest, EditsWhileAJobRunsAreAllSet) {
  OpenConnected();
  UseTaskQueue();
  SetSlider("result_DPI2_slider_R8X", 5);
  SetSlider("result_DPI2_slider_R8X", 7);
  SetSlider("result_DPI6_slider_R8X", 1);
  Select("result_LED_status_off_R8X");
  EXPECT_THAT(Calls(), IsEmpty());
  // The main window keeps the newest waiting task of a group; it sets every entry edited.
  tasks_.erase(tasks_.begin(), tasks_.begin() + 2);
  RunTasks();
  EXPECT_THAT(Calls(), ElementsAre("Device_Set_CPI_Value_R8X(7, 1) = 0", "Device_Set_CPI_Value_R8X(1, 5) = 0",
                                   "Device_Set_Led_On_Off_R8X(1) = 0"));
}

TEST_F(R8xPageTest, AnEditWhoseSetWaitsGoesWithTheWrite) {
  OpenConnected();
  UseTaskQueue();
  // The edit's set waits behind a job; the write runs first and carries it.
  SetSlider("result_DPI3_slider_R8X", 9);
  Select("result_LED_mode_random_sleep_R8X");
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(Calls(), ElementsAre(kR8xCommit[0], "Device_Set_CPI_Value_R8X(9, 2) = 0",
                                   "Device_Set_MCULED_Current_Mode_R8X(3) = 0", kR8xCommit[1]));
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress + 2), 9);
  EXPECT_EQ(mouse_->Byte(layout::kLedEffectAddress), 3);
  // The waiting sets then find the copy holding their values.
  sim::ClearCalls();
  RunTasks();
  EXPECT_THAT(Calls(), IsEmpty());
}

}  // namespace
}  // namespace r8xtest
