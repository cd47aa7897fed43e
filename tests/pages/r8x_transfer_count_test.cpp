// The library calls of the R8X family's edits: each edit sets only the value the user changed into
// the library's copy, and the write button adds only the open and the commit. What the page
// believes the copy holds is reset by the mouse's own changes and by a read; a set or commit that
// failed is told and set again with the next write; edits made while a job runs all reach the copy.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "platform/clock.h"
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

// ---- images and factory profiles ----

// Where two memories first differ ("" when they are equal), so that a failure names the byte.
std::string FirstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  if (actual.size() != expected.size())
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      return "byte " + std::to_string(i) + ": " + std::to_string(actual[i]) + " instead of " +
             std::to_string(expected[i]);
    }
  }
  return "";
}

// The buttons of the mouse's memory that play a macro whose name field the memory does not hold.
std::vector<std::string> ButtonsWithoutTheirMacro(const std::vector<uint8_t>& m, const layout::FamilyTraits& traits) {
  std::vector<std::string> missing;
  for (int profile = 0; profile < layout::kProfileCount; ++profile) {
    for (int button = 0; button < layout::kMaxButtons; ++button) {
      const size_t r = layout::KeyRecordAddress(profile, button);
      const int address = m[r + 1] << 8 | m[r + 2];
      if ((m[r] != 6 && m[r] != 14) || address == 0xF0) continue;
      const size_t name = static_cast<size_t>(address) - traits.macroAddressOffset;
      const bool held =
          address >= static_cast<int>(layout::kMacroAreaStart + traits.macroAddressOffset) &&
          std::any_of(m.begin() + static_cast<long>(name), m.begin() + static_cast<long>(name + layout::kMacroNameSize),
                      [](uint8_t b) { return b != 0; });
      if (!held)
        missing.push_back(std::to_string(profile) + ":" + std::to_string(button) + " -> " + std::to_string(address));
    }
  }
  return missing;
}

// An image or a factory profile applied to a mouse whose button 4 of profile 1 plays a macro the
// image does not have, then the write button with nothing changed and with one DPI value changed:
// the mouse holds the image (and the one change), and no button of it plays a macro it lacks.
template <class Fixture, class Model>
void CheckWritesAfterAnImage(Fixture& t) {
  const layout::FamilyTraits& traits = Model::Traits();
  struct Apply {
    const char* what;
    const char* button;
    int variant;  // of the image the mouse takes
  };
  const Apply applies[] = {{"import", "import_data_%s", 2},
                           {"factory profile 1", "reset_data_%s_1", 0},
                           {"factory profile 2", "reset_data_%s_2", 1},
                           {"factory profile 3", "reset_data_%s_3", 2}};
  for (const Apply& apply : applies) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(std::string(apply.what) + (change ? ", one change" : ", nothing changed"));
      t.TearDown();
      t.SetUp();
      platform::ScopedVirtualClock clock;
      // The mouse before: button 4 of profile 1 plays the macro "M" at the first macro address.
      t.PlugMouse();
      std::vector<uint8_t> before = t.mouse_->Memory();
      const size_t name = layout::kMacroAreaStart;
      const size_t data = name + layout::kMacroNameSize;
      before[name + 1] = 'M';
      before[data + traits.macroLengthBytes] = 2;  // two steps' bytes follow the length
      before[data + traits.macroLengthBytes + 1] = 0x81;
      before[data + traits.macroLengthBytes + 2] = 0x82;
      const int address = static_cast<int>(name + traits.macroAddressOffset);
      const size_t record = layout::KeyRecordAddress(0, 3);
      before[record] = 6;
      before[record + 1] = static_cast<uint8_t>(address >> 8);
      before[record + 2] = static_cast<uint8_t>(address & 0xFF);
      before[layout::kChecksumAddress] = layout::SettingsChecksum(before.data());
      ASSERT_TRUE(t.mouse_->SetMemory(before));
      t.OpenPage();
      ASSERT_TRUE(t.ReadOnJobThread());
      ASSERT_EQ(t.Text(t.S("profile_key_%s_4")), "M");

      const std::vector<uint8_t> image = sim::R8xFamilyDevice::DefaultImage(traits, apply.variant);
      if (std::string(apply.what) == "import") {
        const fs::path file = t.testDir_ / "import.bin";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        t.fileAnswer_ = U(file.string());
      }
      t.Click(t.S(apply.button));
      ASSERT_EQ(t.RunWrites().size(), 1u);
      ASSERT_EQ(FirstDifference(t.mouse_->Memory(), image), "");
      // The page shows the image's values.
      EXPECT_EQ(t.Text(t.S("result_DPI3_edit_%s")),
                A(t.page_->DpiValueTable().at(image[layout::kCpiValueAddress + 2])));

      std::vector<uint8_t> expected = image;
      if (change) {
        const int value = image[layout::kCpiValueAddress + 2] == 9 ? 8 : 9;
        t.SetSlider(t.S("result_DPI3_slider_%s"), value);
        expected[layout::kCpiValueAddress + 2] = static_cast<uint8_t>(value);
        // The R8X_Driver's start-up byte 3 is the current stage's value.
        if (traits.currentStageInStartup && expected[layout::kStartupAddress] == 2) {
          expected[layout::kStartupAddress + 3] = static_cast<uint8_t>(value);
        }
        expected[layout::kChecksumAddress] = layout::SettingsChecksum(expected.data());
      }
      t.Click(t.S("write_data_%s"));
      EXPECT_THAT(t.RunWrites(), ElementsAre(0));
      EXPECT_EQ(FirstDifference(t.mouse_->Memory(), expected), "");
      EXPECT_THAT(ButtonsWithoutTheirMacro(t.mouse_->Memory(), traits), IsEmpty());
      EXPECT_THAT(t.messages_, IsEmpty());
    }
  }
}

TEST_F(R8xPageTest, AWriteAfterAnImageOrFactoryProfileKeepsWhatTheMouseTook) {
  CheckWritesAfterAnImage<R8xPageTest, R8xModel>(*this);
}

TEST_F(R8xDriverPageTest, AWriteAfterAnImageOrFactoryProfileKeepsWhatTheMouseTook) {
  CheckWritesAfterAnImage<R8xDriverPageTest, R8xDriverModel>(*this);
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
