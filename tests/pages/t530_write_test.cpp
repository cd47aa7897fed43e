// Every change made on the T530 page reaches the simulated mouse through a write kind: which
// kinds the controls ask for, what each kind asks of the library, which kinds leave the panel
// disabled for the mouse's restart, and the image files.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/pointer/mouse_system_settings.h"
#include "app/stores/language_text.h"
#include "devicelib/memory_map.h"
#include "platform/simbus.h"
#include "sim/common/device_return.h"
#include "t530_fixture.h"

namespace t530test {
namespace {

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The library calls of each write kind that does not restart the mouse, with the factory memory
// and the store as the read left it (the write of kinds 2 and 3 without an edit waiting).
TEST_F(T530PageTest, EachWriteKindCallsItsExports) {
  OpenConnected();
  {
    auto s = DeviceSettings_T530.Lock();
    s->KeyMode = 1;
    s->ReportRate = 2;
    s->LedBreathRate = 5;
    s->LedBreathFlag = 1;
    s->LedBreathMode = 4;
    s->ComboKeys2 = {0x07, 0xD1, 0xF0, 0x18};
    s->ComboKeys4 = {0, 0, 0, 0};
    s->RandomTime = 77;
  }
  const DeviceSettingsT530 s = Store();
  const std::string gear = std::to_string(s.CurrentCpiStage);
  const std::string count = std::to_string(s.CpiStageCount);
  struct Case {
    int kind;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1, {"Devcie_Set_Key_Mode_T530(1) = 0"}},
      {2, {"Device_Set_Current_CPI_Gear_T530(" + gear + ") = 0", "Device_Set_Number_CPI_T530(" + count + ") = 0"}},
      {3, {}},
      {5,
       {"Device_Get_Fire_Key_Data_T530(1, &, &) = 0", "Device_Set_Fire_Key_Data_T530(1, " +
                                                          std::to_string(s.FireKeys[1].Count) + ", " +
                                                          std::to_string(s.FireKeys[1].Time) + ") = 0"}},
      {8, {"Device_Set_LED_Breath_Rate_T530(5, 1, 0) = 0", "Device_Set_LED_Breath_Mode_T530(4) = 0"}},
      {12, {"Devcie_Set_Combo_Key_T530(2, 7, 209, 240, 24) = 0", "Devcie_Set_Combo_Key_T530(4, 0, 0, 0, 0) = 0"}},
      {13, {"Device_Set_Increased_Random_Time(77) = 0"}},
      {0, {}},
      {16, {}},
  };
  for (const Case& c : cases) {
    sim::ClearCalls();
    WriteOnJobThread(c.kind);
    EXPECT_EQ(Calls(), c.calls) << "kind " << c.kind;
    EXPECT_TRUE(PanelEnabled()) << "kind " << c.kind;
  }
  EXPECT_EQ(mouse_->Byte(kRandomTime), 77);
  EXPECT_EQ(Bytes(kComboSlot2, 8), (std::vector<uint8_t>{0x07, 0xD1, 0xF0, 0x18, 0, 0, 0, 0}));
  EXPECT_TRUE(messages_.empty());
}

// Without an RGB LED the lighting calls say so.
TEST_F(T530PageTest, AMouseWithoutAnRgbLedTellsTheLightingCalls) {
  OpenConnected();
  pages::T530Traits::SetLedType(u"Single");
  sim::ClearCalls();
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(Calls("Device_Get_LED_Breath_Rate_T530"),
            std::vector<std::string>{"Device_Get_LED_Breath_Rate_T530(&, &, 1) = 0"});
  sim::ClearCalls();
  WriteOnJobThread(8);
  const DeviceSettingsT530 s = Store();
  EXPECT_EQ(Calls("Device_Set_LED_Breath_Rate_T530"),
            std::vector<std::string>{"Device_Set_LED_Breath_Rate_T530(" + std::to_string(s.LedBreathRate) + ", " +
                                     std::to_string(s.LedBreathFlag) + ", 1) = 0"});
  pages::T530Traits::SetLedType(page_->LedType());
}

TEST_F(T530PageTest, ProfileTabsAndOptionsWriteTheKeyMode) {
  OpenConnected();
  Click("profile2_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{1});
  // Profile 2 has back and forward swapped (the text of a class-1 record with bit 8 names the
  // forward button, that of bit 0x10 the back button).
  EXPECT_EQ(Text("profile_key_T530_4"), "Back Button");
  EXPECT_EQ(Find("profile2_T530")->GetFont(), 4);
  EXPECT_EQ(Find("profile1_T530")->GetFont(), 3);
  RunWrites();
  EXPECT_EQ(Store().KeyMode, 1);
  // The active profile is kept in block B.
  EXPECT_EQ(mouse_->Byte(164) & 0x0F, 1);
  // The same profile again still writes (the mouse may have switched on its own).
  Click("profile2_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{1});
}

// The T530's button dialog gives a button of the profile shown its new assignment; it goes to that
// profile's key table (profile 2: table 2).
TEST_F(T530PageTest, ButtonAssignmentGoesToTheTableOfItsProfile) {
  OpenConnected();
  int seenProfile = -1;
  pages::RegisterKeyDialog(DeviceModel::T530, [&](uikit::CPaintManagerUI&, int profile,
                                                  const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
    seenProfile = profile;
    done(ProfileKeyRecord_T402{2, 0x01, 0x04, 0x00, record.KeyIndex});  // Ctrl+A
    return true;
  });
  Click("profile2_T530");
  Click("profile_key_icon_T530_3");
  EXPECT_EQ(seenProfile, 1);
  EXPECT_EQ(Text("profile_key_T530_3"), "Ctrl+A");
  EXPECT_EQ(window_->writes, (std::vector<int>{1, 3}));
  RunWrites();
  EXPECT_EQ(Calls("Devcie_Set_Macro_Key_T530"),
            std::vector<std::string>{"Devcie_Set_Macro_Key_T530(2, 3, 2, 1, 4, 0) = 0"});
  EXPECT_EQ(Record(1, 2), (std::array<uint8_t, 4>{2, 0x01, 0x04, 0x00}));
  EXPECT_EQ(Record(0, 2), (std::array<uint8_t, 4>{1, 0x04, 0x00, 0x00}));
}

TEST_F(T530PageTest, LedModeOptionsWriteTheModeOfTheirUserData) {
  OpenConnected();
  Find<uikit::COptionUI>("result_LED_mode_3_T530")->SetUserData(u"9");
  // The option that loses the selection says so first; only the one that gains it writes.
  Select("result_LED_mode_3_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{8});
  EXPECT_EQ(Store().LedBreathMode, 9);
  RunWrites();
  EXPECT_EQ(Calls("Device_Set_LED_Breath_Mode_T530"),
            std::vector<std::string>{"Device_Set_LED_Breath_Mode_T530(9) = 0"});
  // The redraw selects the option that stands for the mode, silently.
  Find<uikit::COptionUI>("result_LED_mode_0_T530")->Selected(true, false);
  page_->ShowLighting();
  EXPECT_TRUE(Selected("result_LED_mode_3_T530"));
  EXPECT_TRUE(window_->writes.empty());

  Select("result_LED_light_half_T530");
  SetSlider("result_mode_speed_T530", 6);
  EXPECT_EQ(window_->writes, (std::vector<int>{8, 8}));
  EXPECT_EQ(Store().LedBreathFlag, 0);
  EXPECT_EQ(Store().LedBreathRate, 6);
}

TEST_F(T530PageTest, StageSliderAndCountWriteTheStages) {
  OpenConnected();
  SetSlider("result_DPI3_slider_T530", 12);
  EXPECT_EQ(Text("result_DPI3_edit_T530"), "8000");
  EXPECT_EQ(page_->PendingCpiStage(), 3);
  EXPECT_EQ(window_->writes, std::vector<int>{2});
  RunWrites();
  EXPECT_EQ(Calls("Device_Set_CPI_Value_T530"), std::vector<std::string>{"Device_Set_CPI_Value_T530(2, 12) = 0"});

  sim::ClearCalls();
  host_->ChooseComboItem(Find("result_DPI_count_setting_T530"), 2);
  EXPECT_EQ(Store().CpiStageCount, 3);
  EXPECT_EQ(Store().CurrentCpiStage, 3);
  EXPECT_TRUE(Enabled("result_DPI3_slider_T530"));
  EXPECT_FALSE(Enabled("result_DPI4_slider_T530"));
  RunWrites();
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Device_Set_Current_CPI_Gear_T530(3) = 0", "Device_Set_Number_CPI_T530(3) = 0"}));
}

// The T530 library's getters may report a value the mouse no longer holds (here the mouse's memory
// changes behind the library's back): a write of the page's value still reaches the mouse, though
// the getter already reports it.
TEST_F(T530PageTest, AWriteLandsThoughTheLibrarysGetterAlreadyReportsTheValue) {
  struct Case {
    const char* what;
    std::vector<int> addresses;  // the bytes the mouse changes behind the library
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"lighting mode, with a speed change",
       {::t402::kBreathModeAddress},
       [this] { SetSlider("result_mode_speed_T530", 6); }},
      {"stage count and current stage, with a stage value change",
       {::t402::kCpiCountAddress, ::t402::kCurrentStageAddress},
       [this] { SetSlider("result_DPI2_slider_T530", 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenConnected();
    std::vector<uint8_t> shown;
    for (int address : c.addresses) {
      shown.push_back(mouse_->Byte(address));
      mouse_->SetBytes(address, {static_cast<uint8_t>(mouse_->Byte(address) ^ 0x01)});
    }
    c.edit();
    RunWrites();
    for (size_t i = 0; i < c.addresses.size(); ++i) {
      EXPECT_EQ(mouse_->Byte(c.addresses[i]), shown[i]) << c.addresses[i];
    }
  }
}

// Fire keys: the edits are held to 2..15 and 1..4096 (an empty or "0" count never writes -1), and
// the buttons running the fire key are found by its count and time; a record with time 0 is
// never changed.
TEST_F(T530PageTest, FireKeyEditsAreHeldToTheirRangesAndRewriteOnlyTheirButtons) {
  OpenConnected([](sim::t402::Memory& m) {
    SetKey(m, 0, 8, {6, 0x13, 0x00, 0x64});  // fire key 1: count 3, time 100
    SetKey(m, 1, 8, {6, 0x13, 0x00, 0x00});  // count 3, time 0: never changed
    SetKey(m, 1, 9, {6, 0x13, 0x00, 0xC8});  // count 3, another time
  });
  for (const char* typed : {"", "0"}) {
    TypeInto("result_fire_count1_T530", typed);
    LeaveEdit("result_fire_count1_T530");
    EXPECT_EQ(Text("result_fire_count1_T530"), "2") << typed;
    RunWrites();
    EXPECT_EQ(Calls("Device_Set_Fire_Key_Data_T530").back(), "Device_Set_Fire_Key_Data_T530(0, 1, 100) = 0");
  }
  TypeInto("result_fire_count1_T530", "40");
  EXPECT_EQ(Text("result_fire_count1_T530"), "15");
  TypeInto("result_fire_time1_T530", "5000");
  EXPECT_EQ(Text("result_fire_time1_T530"), "4096");

  TypeInto("result_fire_count1_T530", "3");
  TypeInto("result_fire_time1_T530", "120");
  Select("result_fire_continue1_T530");
  window_->writes.clear();
  LeaveEdit("result_fire_time1_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{4});
  RunWrites();
  EXPECT_EQ(Record(0, 8), (std::array<uint8_t, 4>{6, 0x92, 0x00, 0x78}));
  EXPECT_EQ(Record(1, 8), (std::array<uint8_t, 4>{6, 0x13, 0x00, 0x00}));
  EXPECT_EQ(Record(1, 9), (std::array<uint8_t, 4>{6, 0x13, 0x00, 0xC8}));
  EXPECT_EQ(Store().FireKeys[0].Count, 2);
  EXPECT_EQ(Store().FireKeys[0].Time, 120);
  EXPECT_EQ(Bytes(458, 3), (std::vector<uint8_t>{2, 0x00, 0x78}));
}

// Profile 1 may hold fewer records than profile 0: every list is walked as far as it goes.
TEST_F(T530PageTest, ShortProfileListsAreWalkedAsFarAsTheyGo) {
  OpenConnected([](sim::t402::Memory& m) { SetKey(m, 0, 8, {6, 0x13, 0x00, 0x64}); });
  DeviceSettings_T530.Lock()->ProfileKeys1.resize(3);
  Click("profile2_T530");
  EXPECT_EQ(Text("profile_key_T530_3"), "Middle Button");
  Select("result_middle_key_switch_mode_T530");
  TypeInto("result_fire_time1_T530", "150");
  LeaveEdit("result_fire_time1_T530");
  RunWrites();
  EXPECT_EQ(Record(0, 8), (std::array<uint8_t, 4>{6, 0x13, 0x00, 0x96}));
  EXPECT_EQ(Record(1, 2), (std::array<uint8_t, 4>{1, 0x04, 0x00, 0x08}));
  EXPECT_EQ(Store().ProfileKeys1.size(), 3u);
  EXPECT_TRUE(Calls("Devcie_Set_Macro_Key_T530(2, 4").empty());
}

// After the kinds that restart the mouse the panel stays disabled until the mouse is read again;
// a factory profile resets the pointer settings first and writes the image as it is.
TEST_F(T530PageTest, FactoryProfilesWriteTheirImagesAndLeaveThePanelForTheRestart) {
  OpenConnected();
  for (int n = 3; n >= 1; --n) {
    MouseSystemSettings.Lock()->speedLevel = 3;
    sim::ClearCalls();
    Click("reset_data_T530_" + std::to_string(n));
    const int kind = n == 1 ? 9 : 12 + n;
    EXPECT_EQ(window_->writes, std::vector<int>{kind});
    RunWrites();
    EXPECT_EQ(Calls("EEPROM_Write_Configuration_T530"),
              std::vector<std::string>{"EEPROM_Write_Configuration_T530([2048 bytes], 1) = 0"});
    EXPECT_EQ(mouse_->MemoryImage(), sim::T530Mouse::DefaultImage(n - 1)) << n;
    EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, MouseSystemSettingsRecord{}.speedLevel);
    EXPECT_FALSE(PanelEnabled()) << n;
    EXPECT_TRUE(messages_.empty());
    // The mouse is back and read: the panel is enabled again.
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    platform::simbus::Plug(mouse_);
    ASSERT_TRUE(ReadOnJobThread());
    EXPECT_TRUE(PanelEnabled());
  }
}

TEST_F(T530PageTest, AReportRateChangeLeavesThePanelForTheRestart) {
  OpenConnected();
  Select("result_report_rate4_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{7});
  RunWrites();
  EXPECT_EQ(Calls(), std::vector<std::string>{"Devcie_Set_Report_Rate_T530(3) = 0"});
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_FALSE(PanelEnabled());
}

// A write that restarts the mouse but wrote nothing (a file that cannot be read or is too short,
// an image the mouse refuses) leaves no restart to wait for: the panel is enabled again, and the
// user is told why nothing happened (a file that cannot be read as the file's failure, not the
// mouse's).
TEST_F(T530PageTest, ARestartKindThatWroteNothingEnablesThePanelAgainAndSaysWhy) {
  OpenConnected();
  const std::string failed = A(LanguageText(u"*083"));
  const std::string notAnImage = A(LanguageText(u"*716"));
  const fs::path shortFile = testDir_ / "short.bin";
  WriteAll(shortFile, std::vector<uint8_t>(100, 0));
  const sim::t402::Memory memory = mouse_->MemoryImage();
  std::vector<uint8_t> damaged(memory.begin(), memory.end());
  damaged[43] ^= 0xFF;  // block A's checksum no longer matches: a user image the mouse refuses
  const fs::path damagedFile = testDir_ / "damaged.bin";
  WriteAll(damagedFile, damaged);
  const std::string notRead = A(LanguageText(u"*874"));
  const fs::path folder = testDir_ / "folder.bin";
  fs::create_directories(folder);
  const fs::path fifo = testDir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<fs::path, std::string> cases[] = {{testDir_ / "missing.bin", notRead},
                                                    {folder, notRead},
                                                    {fifo, notRead},
                                                    {shortFile, notAnImage},
                                                    {damagedFile, failed}};
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file.filename().string());
    sim::ClearCalls();
    messages_.clear();
    fileAnswer_ = U(file.string());
    Click("import_data_T530");
    EXPECT_EQ(window_->writes, std::vector<int>{11});
    RunWrites();
    EXPECT_TRUE(PanelEnabled());
    EXPECT_EQ(mouse_->RestartCount(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{message});
  }
  EXPECT_EQ(mouse_->MemoryImage(), memory);

  // No factory profile file in the program folder: nothing reaches the mouse, but the pointer
  // settings went back to their defaults, and the panel enabled again shows them.
  SetSlider("mouse_system_speed_T530", 3);
  ASSERT_EQ(MouseSystemSettings.Copy().speedLevel, 3);
  const std::filesystem::path program = ProgramFolder.Copy();
  ProgramFolder.Set(testDir_);
  sim::ClearCalls();
  messages_.clear();
  Click("reset_data_T530_2");
  RunWrites();
  ProgramFolder.Set(program);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_TRUE(Calls("EEPROM_Write_Configuration_T530").empty());
  EXPECT_EQ(messages_, std::vector<std::string>{failed});
  const int defaultSpeed = MouseSystemSettingsRecord{}.speedLevel;
  ASSERT_NE(defaultSpeed, 3);
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, defaultSpeed);
  EXPECT_EQ(Find<uikit::CSliderUI>("mouse_system_speed_T530")->GetValue(), defaultSpeed);
}

// While the page is not connected an import or a factory profile says "Connect Error" and writes
// nothing; the box runs on the UI thread while the write job waits for it.
TEST_F(T530PageTest, ImageWritesWithoutAConnectedPageSayConnectError) {
  OpenConnected();
  window_->GetPaintManager().SendNotify(nullptr, u"T530_Connet_Error");
  Pump();
  std::thread::id boxThread;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    boxThread = std::this_thread::get_id();
    if (auto* w = dynamic_cast<uikit::WindowImplBase*>(&window)) {
      messages_.push_back(A(w->GetPaintManager().FindControl(u"label_display")->GetText()));
    }
    window.Close(0);
  });
  const fs::path image = testDir_ / "image.bin";
  const sim::t402::Memory memory = mouse_->MemoryImage();
  WriteAll(image, std::vector<uint8_t>(memory.begin(), memory.end()));
  sim::ClearCalls();
  fileAnswer_ = U(image.string());
  for (const char* button : {"reset_data_T530_1", "import_data_T530"}) {
    Click(button);
    ASSERT_EQ(window_->writes.size(), 1u) << button;
    const int kind = window_->writes.front();
    window_->writes.clear();
    // The job waits for the box, which the UI thread shows.
    std::atomic<bool> jobDone{false};
    std::thread job([&] {
      page_->WriteToDevice(kind);
      jobDone = true;
    });
    EXPECT_TRUE(testsupport::PumpUntil(*host_, [&] { return jobDone.load(); })) << button;
    job.join();
    EXPECT_EQ(messages_, std::vector<std::string>{"Connect Error"}) << button;
    EXPECT_EQ(boxThread, std::this_thread::get_id());
    messages_.clear();
  }
  EXPECT_TRUE(Calls("EEPROM_Write_Configuration_T530").empty());
  EXPECT_TRUE(Calls("InitMCUDevice_T530").empty());
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(T530PageTest, ExportWritesTheWholeMemoryAndImportAppliesAUserImage) {
  OpenConnected();
  const fs::path file = testDir_ / "t530.bin";
  fileAnswer_ = U(file.string());
  Click("save_data_T530");
  EXPECT_EQ(window_->writes, std::vector<int>{10});
  RunWrites();
  EXPECT_EQ(Calls("Devcie_Get_Device_Data_T530"), std::vector<std::string>{"Devcie_Get_Device_Data_T530(&, 2048) = 0"});
  const sim::t402::Memory memory = mouse_->MemoryImage();
  EXPECT_EQ(ReadAll(file), std::vector<uint8_t>(memory.begin(), memory.end()));
  EXPECT_TRUE(PanelEnabled());

  // An unplugged mouse writes no file.
  fs::remove(file);
  platform::simbus::UnplugAll();
  Click("save_data_T530");
  RunWrites();
  EXPECT_FALSE(fs::exists(file));

  // The image goes back as a user image (flag 0).
  const fs::path other = testDir_ / "other.bin";
  sim::t402::Memory changed = sim::T530Mouse::DefaultImage(2);
  WriteAll(other, std::vector<uint8_t>(changed.begin(), changed.end()));
  platform::simbus::Plug(mouse_);
  ASSERT_TRUE(ReadOnJobThread());
  sim::ClearCalls();
  fileAnswer_ = U(other.string());
  Click("import_data_T530");
  RunWrites();
  EXPECT_EQ(Calls("EEPROM_Write_Configuration_T530"),
            std::vector<std::string>{"EEPROM_Write_Configuration_T530([2048 bytes], 0) = 0"});
  EXPECT_EQ(mouse_->MemoryImage(), changed);
  EXPECT_FALSE(PanelEnabled());
}

// A failed export tells what failed: a file that cannot be written (a folder stands in its place)
// is named, a mouse that cannot be read is the device's failure.
TEST_F(T530PageTest, AFailedExportNamesTheFileOrBlamesTheMouse) {
  const fs::path blocked = testDir_ / "blocked.bin";
  fs::create_directories(blocked);
  const fs::path file = testDir_ / "t530.bin";
  struct Case {
    const char* what;
    fs::path path;
    bool unplug;
    std::string message;
  };
  const Case cases[] = {
      {"file not written", blocked, false, A(LanguageText(u"*645")) + " " + blocked.string()},
      {"mouse gone", file, true, A(LanguageText(u"*083"))},
  };
  OpenConnected();
  for (const Case& c : cases) {  // the mouse goes last
    messages_.clear();
    fileAnswer_ = U(c.path.string());
    Click("save_data_T530");
    if (c.unplug) platform::simbus::UnplugAll();
    EXPECT_EQ(RunWrites(), std::vector<int>{10}) << c.what;
    EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.what;
    EXPECT_FALSE(fs::is_regular_file(c.path)) << c.what;
  }
}

}  // namespace
}  // namespace t530test
