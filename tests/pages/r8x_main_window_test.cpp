// The R8X and R8X_Driver pages inside the real main window, with the simulated mice that
// HALBERD_SIMULATE=R8X,R8X_Driver plugs in: the page factory makes both pages from the main
// window's layout, each page shows only for its own model (the two share their USB ids), set calls
// run as device tasks and the commit as a write job. Pictures of both pages are saved under
// build/test/screenshots/.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <sstream>
#include <string>

#include "pages/r8x/r8x_driver_page.h"
#include "pages/r8x/r8x_page.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "sim/common/sim_device.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/simulate/simulate.h"
#include "tests/common/file_bytes.h"
#include "tests/common/main_window_harness.h"

namespace {

using testsupport::A;

class R8xMainWindowTest : public testsupport::MainWindowHarness {
 protected:
  R8xMainWindowTest() : MainWindowHarness(/*realTime=*/false, /*settleRounds=*/6) {}

  void SetUp() override {
    StartProgram();
    DeviceSettings_R8X.Set(DeviceSettingsR8X{});
    DeviceSettings_R8X_Driver.Set(DeviceSettingsR8XDriver{});
    DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_R8X(nullptr, nullptr);
    dll.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId);
    EndProgram();
  }

  void Open() {
    OpenWindow();
    r8x_ = dynamic_cast<CDialogMouseR8XSetting*>(frame_->Page(DeviceModel::R8X));
    driver_ = dynamic_cast<CDialogMouseR8XDriverSetting*>(frame_->Page(DeviceModel::R8X_Driver));
    ASSERT_NE(r8x_, nullptr);
    ASSERT_NE(driver_, nullptr);
  }
  void Notify(const char* name, const char16_t* type) {
    frame_->GetPaintManager().SendNotify(Find(name), type);
    Settle();
  }
  void ShowModel(int item) {
    host_->ChooseComboItem(Find("device_combo"), item);
    host_->Pump();
  }
  void Shoot(const std::string& name) {
    uikit::qt::EnsureGuiApplication();
    host_->Pump();
    QImage image;
    ASSERT_TRUE(testsupport::SaveShot(*frame_, name, &image));
    EXPECT_EQ(image.size(), QSize(1310, 749));
  }

  CDialogMouseR8XSetting* r8x_ = nullptr;
  CDialogMouseR8XDriverSetting* driver_ = nullptr;
};

TEST_F(R8xMainWindowTest, EachPageShowsOnlyForItsOwnModel) {
  const auto plugged = sim::PlugSimulatedDevices("R8X");
  ASSERT_EQ(plugged.size(), 1u);
  Open();
  EXPECT_EQ(r8x_->m_iConnected, 1);
  EXPECT_EQ(driver_->m_iConnected, 0);
  EXPECT_TRUE(Find("device_Mouse_R8x_page")->IsEnabled());
  EXPECT_FALSE(Find("device_Mouse_R8X_Driver_page")->IsEnabled());
  EXPECT_EQ(A(Find("profile_key_R8X_1")->GetText()), "Left Button");
  // Built in a slot not shown at start, the page still knows the layout's gun switch: it shows on
  // profile 2 only.
  EXPECT_TRUE(r8x_->GunSwitchVisible());
  EXPECT_FALSE(Find("result_gun_key_switch_pro_R8X")->IsOwnVisible());
}

TEST_F(R8xMainWindowTest, BothPagesWithTheSimulatedMice) {
  const auto plugged = sim::PlugSimulatedDevices("R8X,R8X_Driver");
  ASSERT_EQ(plugged.size(), 2u);
  Open();
  EXPECT_EQ(r8x_->m_iConnected, 1);
  EXPECT_EQ(driver_->m_iConnected, 1);
  EXPECT_EQ(frame_->Progress(), nullptr);

  // A change is set into the copy by a device task; the write button's job commits it.
  auto* slider = dynamic_cast<uikit::CSliderUI*>(Find("result_DPI1_slider_R8X"));
  ASSERT_NE(slider, nullptr);
  slider->SetValue(13);
  Notify("result_DPI1_slider_R8X", u"valuechanged");
  auto* r8xMouse = dynamic_cast<sim::SimDevice*>(plugged[0].device.get());
  ASSERT_NE(r8xMouse, nullptr);
  EXPECT_EQ(r8xMouse->Byte(sim::r8x::kCpiValueAddress), 2);
  Notify("write_data_R8X", u"click");
  EXPECT_EQ(r8xMouse->Byte(sim::r8x::kCpiValueAddress), 13);
  EXPECT_TRUE(Find("device_Mouse_R8x_page")->IsEnabled());

  ShowModel(1);
  Shoot("r8x_main_window.png");
  Notify("advanced_Settings_R8X", u"click");
  Shoot("r8x_advanced.png");
  Notify("led_Settings_R8X", u"click");
  Shoot("r8x_lighting.png");
  Notify("marco_manager_R8X", u"click");
  Shoot("r8x_macros.png");
  Notify("fire_macro_Settings_R8X", u"click");
  Shoot("r8x_rapid_fire.png");

  ShowModel(2);
  Shoot("r8x_driver_main_window.png");
  Notify("advanced_Settings_R8X_Driver", u"click");
  Shoot("r8x_driver_advanced.png");
  Notify("led_Settings_R8X_Driver", u"click");
  Shoot("r8x_driver_lighting.png");

  // The pages in the longest languages.
  for (const char* language : {"language_6", "language_10", "language_15"}) {
    host_->Click(Find(language));
    Settle();
    ShowModel(1);
    Notify("profile1_R8X", u"click");
    Shoot(std::string("r8x_") + language + ".png");
    Notify("advanced_Settings_R8X", u"click");
    Shoot(std::string("r8x_advanced_") + language + ".png");
    Notify("led_Settings_R8X", u"click");
    Shoot(std::string("r8x_lighting_") + language + ".png");
  }
}

// A traced run that imports an image and applies a factory profile on each model prints no failure:
// the R8X_Driver, which restarts with each image, is traced as away while it restarts.
TEST_F(R8xMainWindowTest, ImagesAndFactoryProfilesTraceNoFailure) {
  platform::TraceCapture trace;
  const auto plugged = sim::PlugSimulatedDevices("R8X,R8X_Driver");
  ASSERT_EQ(plugged.size(), 2u);
  Open();
  struct Model {
    const char* suffix;
    int item;
    DevicePage* page;
    const sim::r8x::FamilyTraits& traits;
  };
  const Model models[] = {{"R8X", 1, r8x_, sim::r8x::kR8x}, {"R8X_Driver", 2, driver_, sim::r8x::kR8xDriver}};
  for (const Model& m : models) {
    SCOPED_TRACE(m.suffix);
    const std::string s = m.suffix;
    const std::filesystem::path file = own_ / (s + "-image.bin");
    testfiles::WriteFile(file, sim::R8xFamilyDevice::DefaultImage(m.traits, 1));
    host_->SetFileDialogHandler([&](const uikit::FileDialogRequest&) { return platform::FromUtf8(file.string()); });
    ShowModel(m.item);
    Notify(("import_data_" + s).c_str(), u"click");
    Notify(("reset_data_" + s + "_3").c_str(), u"click");
    const std::string panel = s == "R8X" ? "device_Mouse_R8x_page" : "device_Mouse_R8X_Driver_page";
    ASSERT_TRUE(PumpUntil([&] { return m.page->m_iConnected == 1 && Find(panel)->IsEnabled(); }));
    auto* mouse = dynamic_cast<sim::SimDevice*>(plugged[m.item - 1].device.get());
    ASSERT_NE(mouse, nullptr);
    // The factory profile came last.
    EXPECT_EQ(mouse->Memory(), sim::R8xFamilyDevice::DefaultImage(m.traits, 2));
  }
  EXPECT_TRUE(trace.Contains("call Device_Set_Device_Data_R8X_Driver(")) << trace.Text();
  EXPECT_TRUE(trace.Contains(") = -1 (away, restarting)")) << trace.Text();
  // This program builds only the R8X family's libraries: the other models' opens are not bound.
  std::istringstream lines(trace.Text());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("_R8X") != std::string::npos) EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
  }
}

}  // namespace
