// The T530 page inside the real main window, with the simulated mouse that HALBERD_SIMULATE=T530
// plugs in: the page factory makes the page from the main window's layout, the start-up read job
// fills it, its changes become write jobs, and a restart of the mouse is a removal and an arrival.
// Pictures of every tab are saved under build/test/screenshots/.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "pages/t530/t530_page.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "sim/t530/t530_mouse.h"
#include "tests/common/main_window_harness.h"

namespace {

using testsupport::A;

class T530MainWindowTest : public testsupport::MainWindowHarness {
 protected:
  // A restart of the mouse takes its real time while the window goes on, as in the program.
  T530MainWindowTest() : MainWindowHarness(/*realTime=*/true, /*settleRounds=*/6) {}

  void SetUp() override {
    StartProgram();
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    setenv("HALBERD_SIMULATE", "T530", 1);
    const auto plugged = sim::PlugSimulatedDevicesFromEnvironment();
    unsetenv("HALBERD_SIMULATE");
    ASSERT_EQ(plugged.size(), 1u);
    mouse_ = std::dynamic_pointer_cast<sim::T530Mouse>(plugged[0].device);
    ASSERT_NE(mouse_, nullptr);
    sim::ClearCalls();
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T530(nullptr, nullptr);
    dll.InitMCUDevice_T530(productline::kMakerVendorId, productline::kT530ProductId, 0);
    EndProgram();
  }

  void Open() {
    OpenWindow();
    page_ = dynamic_cast<CDialogMouseT530Setting*>(frame_->Page(DeviceModel::T530));
    ASSERT_NE(page_, nullptr);
  }
  bool PanelEnabled() { return Find("device_Mouse_T530_page")->IsEnabled(); }
  void Notify(const std::string& name, const char16_t* type) {
    frame_->GetPaintManager().SendNotify(Find(name), type);
    Settle();
  }
  void Toggle(const std::string& name) {
    auto* option = dynamic_cast<uikit::COptionUI*>(Find(name));
    ASSERT_NE(option, nullptr) << name;
    option->Selected(!option->IsSelected(), true);
  }
  int ShownTab() { return dynamic_cast<uikit::CTabLayoutUI*>(Find("Setting_switch_T530"))->GetCurSel(); }
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> texts;
    for (const sim::Call& call : sim::Calls("CorvaneTek_T530")) {
      const std::string text = call.Text();
      if (text.rfind(prefix, 0) == 0) texts.push_back(text);
    }
    return texts;
  }
  void Shoot(const std::string& name) {
    uikit::qt::EnsureGuiApplication();
    host_->Pump();
    QImage image;
    ASSERT_TRUE(testsupport::SaveShot(*frame_, name, &image));
    EXPECT_EQ(image.size(), QSize(1310, 749));
    // The T530 page is what shows: its green accent on the selected tab label.
    const uikit::UiRect& tab = Find(shownLabel_)->GetPos();
    const QRgb accent = image.pixel((tab.left + tab.right) / 2, tab.top + 6);
    EXPECT_GT(qGreen(accent), qRed(accent) + 80) << name << " " << std::hex << accent;
    EXPECT_GT(qGreen(accent), qBlue(accent) + 20) << name << " " << std::hex << accent;
  }
  void ShowTab(const std::string& label) {
    Notify(label, u"click");
    shownLabel_ = label;
  }

  CDialogMouseT530Setting* page_ = nullptr;
  std::shared_ptr<sim::T530Mouse> mouse_;
  std::string shownLabel_ = "profile1_T530";
};

TEST_F(T530MainWindowTest, TheT530PageWithTheSimulatedMouse) {
  Open();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_EQ(A(Find("profile_key_T530_1")->GetText()), "Left Button");
  // Built in a slot of the page area not shown at start, the page still tells the library that
  // its layout shows the rapid-fire tab.
  EXPECT_EQ(DeviceSettings_T530.Copy().FireTabVisible, 1);
  EXPECT_EQ(Calls("InitMCUDevice_T530").front(), "InitMCUDevice_T530(13908, 21248, 1) = 0");
  // The only device: its slot of the page area shows.
  auto* combo = dynamic_cast<uikit::CComboUI*>(Find("device_combo"));
  EXPECT_EQ(A(combo->GetText()), "T530");
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  EXPECT_EQ(tabs->GetItemAt(tabs->GetCurSel())->GetUserData(), u"T530");

  Shoot("t530_main_window.png");
  ShowTab("advanced_Settings_T530");
  Shoot("t530_advanced.png");
  ShowTab("led_Settings_T530");
  Shoot("t530_lighting.png");
  ShowTab("marco_manager_T530");
  Shoot("t530_macros.png");
  ShowTab("fire_macro_Settings_T530");
  Shoot("t530_rapid_fire.png");
  // The pages in the languages with the longest texts.
  for (const char* language : {"language_6", "language_10", "language_15"}) {
    host_->Click(Find(language));
    Settle();
    ShowTab("profile1_T530");
    Shoot(std::string("t530_") + language + ".png");
    ShowTab("advanced_Settings_T530");
    Shoot(std::string("t530_advanced_") + language + ".png");
    ShowTab("led_Settings_T530");
    Shoot(std::string("t530_lighting_") + language + ".png");
  }
}

TEST_F(T530MainWindowTest, ChangesReachTheMouseThroughWriteJobsAndTheTabStays) {
  Open();
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI2_slider_T530"));
  slider->SetValue(4);
  Notify("result_DPI2_slider_T530", u"valuechanged");
  EXPECT_EQ(mouse_->Byte(44) >> 4, 4);  // stage 2: the high half of the first stage byte
  EXPECT_TRUE(PanelEnabled());

  // Every job ends with "Update_Profile": the tab the user works on stays.
  ShowTab("led_Settings_T530");
  ASSERT_EQ(ShownTab(), 3);
  Toggle("result_LED_light_half_T530");
  Settle();
  EXPECT_EQ(ShownTab(), 3);
  ShowTab("advanced_Settings_T530");
  Toggle("result_middle_key_switch_mode_T530");
  Settle();
  EXPECT_EQ(ShownTab(), 2);
  EXPECT_EQ(mouse_->Bytes(996, 4), (std::vector<uint8_t>{0x07, 0xD1, 0xF0, 0x18}));
  EXPECT_EQ(mouse_->Bytes(192 + 8, 4), (std::vector<uint8_t>{1, 0x04, 0x00, 0x08}));
  ShowTab("marco_manager_T530");
  Toggle("random_time_check_T530");
  Settle();
  EXPECT_EQ(ShownTab(), 1);
  // One change, one write.
  EXPECT_EQ(Calls("Device_Set_Increased_Random_Time"),
            std::vector<std::string>{"Device_Set_Increased_Random_Time(10) = 0"});
  EXPECT_EQ(mouse_->Byte(1000), 10);
}

// Random-delay edits made while a job runs are not lost: the write that runs afterwards takes the
// newest value.
TEST_F(T530MainWindowTest, RandomDelayEditsMadeWhileAJobRunsAreNotLost) {
  Open();
  ShowTab("marco_manager_T530");
  page_->DeviceWorkMutex().lock();  // the next job waits here, as behind a long write
  Toggle("random_time_check_T530");
  host_->Pump();
  auto* edit = dynamic_cast<uikit::CEditUI*>(Find("random_time_edit_T530"));
  for (const char16_t* typed : {u"2", u"25", u"250"}) {
    edit->SetText(typed);
    frame_->GetPaintManager().SendNotify(edit, u"textchanged");
    host_->Pump();
  }
  page_->DeviceWorkMutex().unlock();
  Settle();
  EXPECT_EQ(mouse_->Byte(1000), 250);
  const std::vector<std::string> writes = Calls("Device_Set_Increased_Random_Time");
  ASSERT_FALSE(writes.empty());
  EXPECT_LE(writes.size(), 2u);
  EXPECT_EQ(writes.back(), "Device_Set_Increased_Random_Time(250) = 0");
  EXPECT_EQ(DeviceSettings_T530.Copy().RandomTime, 250);
}

// A polling-rate change restarts the mouse: the panel stays disabled while it is away, and the
// page reads it again when it is back.
TEST_F(T530MainWindowTest, APollingRateChangeIsReadAgainWhenTheMouseIsBack) {
  Open();
  mouse_->SetRestartDelayMs(300);
  ShowTab("advanced_Settings_T530");
  Toggle("result_report_rate4_T530");
  bool disabledMeanwhile = false;
  ASSERT_TRUE(PumpUntil([&] {
    disabledMeanwhile = disabledMeanwhile || !PanelEnabled();
    return mouse_->RestartCount() == 1 && page_->m_iConnected == 1 && PanelEnabled() && frame_->Progress() == nullptr;
  }));
  Settle();
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_EQ(DeviceSettings_T530.Copy().ReportRate, 3);
  EXPECT_TRUE(dynamic_cast<uikit::COptionUI*>(Find("result_report_rate4_T530"))->IsSelected());
}

// An export whose file cannot be written (a folder stands in its place) names the file in the
// message box, a long path wrapped inside it: build/test/screenshots/t530_export_not_written.png.
TEST_F(T530MainWindowTest, AnExportThatCannotWriteItsFileNamesItInTheMessageBox) {
  uikit::qt::EnsureGuiApplication();
  Open();
  const std::filesystem::path blocked =
      own_ / "a folder for the exported settings of every mouse" / "t530-settings-before-the-tournament.bin";
  std::filesystem::create_directories(blocked);
  host_->SetFileDialogHandler([&](const uikit::FileDialogRequest&) { return platform::FromUtf8(blocked.string()); });
  std::vector<std::string> texts;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    if (auto* box = dynamic_cast<uikit::WindowImplBase*>(&window)) {
      if (uikit::CControlUI* label = box->GetPaintManager().FindControl(u"label_display")) {
        texts.push_back(A(label->GetText()));
        const uikit::UiRect& r = label->GetPos();
        EXPECT_GT(r.right - r.left, 0);
      }
      QImage image;
      EXPECT_TRUE(testsupport::SaveShot(window, "t530_export_not_written.png", &image));
    }
    window.Close(0);
  });
  Notify("save_data_T530", u"click");
  Settle();
  EXPECT_EQ(texts, std::vector<std::string>{"The file could not be written: " + blocked.string()});
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_TRUE(PanelEnabled());
}

}  // namespace
