// The T-model pages side by side in the real main window (headless), with the simulated T402, T417
// and T530 of simulation mode: the pointer settings are the desktop's, so what one page changes
// shows on every other page the device list brings into view, without a write of any kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/binding/dll_function_manager.h"
#include "app/pointer/mouse_system_settings.h"
#include "platform/pointer.h"
#include "platform/pointer_desktop.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "sim/t402/mouse.h"
#include "tests/common/main_window_harness.h"

namespace {

class PointerPanelMainWindowTest : public testsupport::MainWindowHarness {
 protected:
  void SetUp() override {
    StartProgram("pointer-panel");
    DeviceSettings_T402.Set(DeviceSettingsT402{});
    DeviceSettings_T417.Set(DeviceSettingsT417{});
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    DeviceResetPending_T402 = 0;
    MouseSystemSettings.Set(MouseSystemSettingsRecord{});
    // The pointer settings stay in a file of the test's own, whatever desktop runs the tests.
    store_ = std::make_unique<platform::PointerValueStore>(own_ / "pointer-settings");
    system_ = std::make_unique<platform::StoredPointerSystem>(*store_);
    settings_ = std::make_unique<platform::PointerSettings>(platform::PointerSettings{*store_, *system_});
    platform::SetPointerSettings(settings_.get());
    setenv("HALBERD_SIMULATE", "T402,T417,T530", 1);
    const auto plugged = sim::PlugSimulatedDevicesFromEnvironment();
    unsetenv("HALBERD_SIMULATE");
    for (const auto& plug : plugged) {
      if (auto mouse = std::dynamic_pointer_cast<sim::t402::T402Mouse>(plug.device)) mice_.push_back(mouse);
    }
    ASSERT_EQ(mice_.size(), 3u);
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.Device_SetCallBack_T417(nullptr, nullptr);
    dll.Device_SetCallBack_T530(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
    dll.InitMCUDevice_T417(productline::kMakerVendorId, productline::kT417ProductId, 0);
    dll.InitMCUDevice_T530(productline::kMakerVendorId, productline::kT530ProductId, 0);
    EndProgram();
    platform::SetPointerSettings(nullptr);
  }

  testsupport::UserActions User() { return {*host_, frame_->GetPaintManager()}; }
  void ChooseDevice(int item) {
    host_->ChooseComboItem(Find("device_combo"), item);
    Settle();
  }
  int Slider(const std::string& name) { return dynamic_cast<uikit::CSliderUI*>(Find(name))->GetValue(); }
  bool Selected(const std::string& name) { return dynamic_cast<uikit::COptionUI*>(Find(name))->IsSelected(); }
  size_t MouseTraffic() {
    size_t n = 0;
    for (const auto& mouse : mice_) n += mouse->LogSize();
    return n;
  }

  std::unique_ptr<platform::PointerValueStore> store_;
  std::unique_ptr<platform::StoredPointerSystem> system_;
  std::unique_ptr<platform::PointerSettings> settings_;
  std::vector<std::shared_ptr<sim::t402::T402Mouse>> mice_;
};

TEST_F(PointerPanelMainWindowTest, APointerChangeOnOnePageShowsOnThePagesChosenAfter) {
  constexpr int kT402 = 3, kT417 = 4, kT530 = 5;  // items of "device_combo", slots of "tab_switch"
  OpenWindow();
  ChooseDevice(kT530);
  ASSERT_EQ(ShownPage(), kT530);
  const int speed = Slider("mouse_system_speed_T530") == 9 ? 3 : 9;
  User().SetSlider("mouse_system_speed_T530", speed);
  User().SetSlider("mouse_system_double_speed_T530", 2);
  User().Select("result_mouse_system_iscontrol_T530");
  ASSERT_EQ(MouseSystemSettings.Copy().speedLevel, speed);
  ASSERT_EQ(MouseSystemSettings.Copy().enhancePrecision, 1);

  for (const auto& mouse : mice_) mouse->ClearLog();
  sim::ClearCalls();
  const MouseSystemSettingsRecord inForce = MouseSystemSettings.Copy();
  for (const auto& [item, suffix] : {std::pair{kT402, "T402"}, std::pair{kT417, "T417"}, std::pair{kT530, "T530"}}) {
    ChooseDevice(item);
    ASSERT_EQ(ShownPage(), item) << suffix;
    EXPECT_EQ(Slider(std::string("mouse_system_speed_") + suffix), speed) << suffix;
    EXPECT_EQ(Slider(std::string("mouse_system_double_speed_") + suffix), 2) << suffix;
    EXPECT_TRUE(Selected(std::string("result_mouse_system_iscontrol_") + suffix)) << suffix;
  }
  // Shown only: no job ran, no mouse was asked anything, and the settings are as they were.
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_EQ(MouseTraffic(), 0u);
  EXPECT_TRUE(sim::Calls("CorvaneTek_T417").empty());
  EXPECT_TRUE(sim::Calls("CorvaneTek_T530").empty());
  const MouseSystemSettingsRecord after = MouseSystemSettings.Copy();
  EXPECT_EQ(after.speedLevel, inForce.speedLevel);
  EXPECT_EQ(after.doubleClickLevel, inForce.doubleClickLevel);
  EXPECT_EQ(after.enhancePrecision, inForce.enhancePrecision);
}

}  // namespace
