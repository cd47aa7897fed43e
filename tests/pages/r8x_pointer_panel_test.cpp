// The R8X and R8X_Driver pages' pointer panel shows the desktop's pointer settings as they are in
// force: they are shared by every page, so a page redraws its panel when it comes into view and when
// a write enables it again, without applying anything to the desktop or writing to the mouse.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/pointer/mouse_system_settings.h"
#include "platform/pointer.h"
#include "platform/pointer_desktop.h"
#include "productline/device_ids.h"
#include "r8x_fixture.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/simulate/simulate.h"
#include "tests/common/main_window_harness.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;

// The pointer settings kept in a file of the test's own; every value set on the desktop is noted.
class RecordingPointerDesktop : public platform::StoredPointerSystem {
 public:
  using StoredPointerSystem::StoredPointerSystem;
  bool SetMouseSpeed(int speed) override { return Note("speed", StoredPointerSystem::SetMouseSpeed(speed)); }
  bool SetMouse(const std::array<int, 3>& v) override { return Note("mouse", StoredPointerSystem::SetMouse(v)); }
  bool SetDoubleClickTime(int ms) override { return Note("double", StoredPointerSystem::SetDoubleClickTime(ms)); }
  bool SetWheelScrollLines(int n) override { return Note("lines", StoredPointerSystem::SetWheelScrollLines(n)); }

  std::vector<std::string> sets;

 private:
  bool Note(const char* what, bool ok) {
    sets.emplace_back(what);
    return ok;
  }
};

template <class Model>
class R8xPointerPanelTest : public R8xFamilyFixture<Model> {
 protected:
  void SetUp() override {
    R8xFamilyFixture<Model>::SetUp();
    store_ = std::make_unique<platform::PointerValueStore>(this->testDir_ / "pointer-settings");
    desktop_ = std::make_unique<RecordingPointerDesktop>(*store_);
    settings_ = std::make_unique<platform::PointerSettings>(platform::PointerSettings{*store_, *desktop_});
    platform::SetPointerSettings(settings_.get());
  }
  void TearDown() override {
    platform::SetPointerSettings(nullptr);
    R8xFamilyFixture<Model>::TearDown();
  }
  int Slider(const std::string& pattern) { return this->template Find<uikit::CSliderUI>(this->S(pattern))->GetValue(); }

  std::unique_ptr<platform::PointerValueStore> store_;
  std::unique_ptr<RecordingPointerDesktop> desktop_;
  std::unique_ptr<platform::PointerSettings> settings_;
};

using PointerModels = ::testing::Types<R8xModel, R8xDriverModel>;
TYPED_TEST_SUITE(R8xPointerPanelTest, PointerModels);

TYPED_TEST(R8xPointerPanelTest, ThePanelShowsTheSettingsInForceWhenShownAndWhenAWriteEnablesItAgain) {
  this->OpenConnected();
  uikit::CControlUI* slot = this->page_->GetParent();
  ASSERT_NE(slot, nullptr);
  auto* page = this->page_;
  struct Case {
    const char* what;
    MouseSystemSettingsRecord inForce;  // precision, wheel by page, double-click, speed, lines
    std::function<void(const MouseSystemSettingsRecord&)> run;
  };
  const Case cases[] = {
      {"the page shown again",
       {1, 0, 9, 3, 2},
       [&](const MouseSystemSettingsRecord& m) {
         page->SetVisible(false);
         MouseSystemSettings.Set(m);
         page->SetVisible(true);
       }},
      {"the slot holding the page shown again (the device list's choice)",
       {0, 1, 2, 10, -1},
       [&](const MouseSystemSettingsRecord& m) {
         slot->SetVisible(false);
         MouseSystemSettings.Set(m);
         slot->SetVisible(true);
       }},
      {"the panel enabled again after a write of the copy",
       {1, 0, 4, 7, 8},
       [&](const MouseSystemSettingsRecord& m) {
         MouseSystemSettings.Set(m);
         this->Click(this->S("write_data_%s"));
         ASSERT_THAT(this->RunWrites(), ElementsAre(0));
         ASSERT_TRUE(this->PanelEnabled());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->desktop_->sets.clear();
    c.run(c.inForce);
    const MouseSystemSettingsRecord& m = c.inForce;
    EXPECT_EQ(this->Selected(this->S("result_mouse_system_iscontrol_%s")), m.enhancePrecision != 0);
    EXPECT_EQ(this->Slider("mouse_system_speed_%s"), m.speedLevel);
    EXPECT_EQ(this->Slider("mouse_system_double_speed_%s"), m.doubleClickLevel);
    EXPECT_EQ(this->Selected(this->S("result_mouse_system_isscreen_%s")), m.wheelScrollsPage != 0);
    EXPECT_EQ(this->Enabled(this->S("mouse_system_screen_speed_%s")), m.wheelScrollsPage == 0);
    if (m.wheelScrollsPage == 0) EXPECT_EQ(this->Slider("mouse_system_screen_speed_%s"), m.wheelLines);
    // Shown, not applied: nothing reached the desktop, and the record is as it was.
    EXPECT_TRUE(this->desktop_->sets.empty());
    EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, m.speedLevel);
    EXPECT_EQ(MouseSystemSettings.Copy().doubleClickLevel, m.doubleClickLevel);
  }
}

// Inside the real main window (headless) with the simulated mice of simulation mode: a pointer
// change made on the T530 page shows on the R8X and R8X_Driver pages when the "Device" list
// brings them into view, and nothing is written to any mouse.
class R8xPointerWindowTest : public testsupport::MainWindowHarness {
 protected:
  void SetUp() override {
    StartProgram("r8x-pointer-panel");
    DeviceSettings_R8X.Set(DeviceSettingsR8X{});
    DeviceSettings_R8X_Driver.Set(DeviceSettingsR8XDriver{});
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
    MouseSystemSettings.Set(MouseSystemSettingsRecord{});
    store_ = std::make_unique<platform::PointerValueStore>(own_ / "pointer-settings");
    desktop_ = std::make_unique<RecordingPointerDesktop>(*store_);
    settings_ = std::make_unique<platform::PointerSettings>(platform::PointerSettings{*store_, *desktop_});
    platform::SetPointerSettings(settings_.get());
    ASSERT_EQ(sim::PlugSimulatedDevices("R8X,R8X_Driver,T530").size(), 3u);
  }

  void TearDown() override {
    CloseWindow();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_R8X(nullptr, nullptr);
    dll.Device_SetCallBack_T530(nullptr, nullptr);
    dll.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId);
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

  std::unique_ptr<platform::PointerValueStore> store_;
  std::unique_ptr<RecordingPointerDesktop> desktop_;
  std::unique_ptr<platform::PointerSettings> settings_;
};

TEST_F(R8xPointerWindowTest, APointerChangeOnAnotherPageShowsWhenAnR8xPageIsChosen) {
  constexpr int kR8x = 1, kDriver = 2, kT530 = 5;  // items of "device_combo", slots of "tab_switch"
  OpenWindow();
  ChooseDevice(kT530);
  ASSERT_EQ(ShownPage(), kT530);
  const int speed = Slider("mouse_system_speed_T530") == 9 ? 3 : 9;
  User().SetSlider("mouse_system_speed_T530", speed);
  User().SetSlider("mouse_system_double_speed_T530", 2);
  User().Select("result_mouse_system_iscontrol_T530");
  ASSERT_EQ(MouseSystemSettings.Copy().speedLevel, speed);
  ASSERT_EQ(MouseSystemSettings.Copy().enhancePrecision, 1);

  sim::ClearCalls();
  desktop_->sets.clear();
  for (const auto& [item, suffix] : {std::pair{kR8x, "R8X"}, std::pair{kDriver, "R8X_Driver"}}) {
    ChooseDevice(item);
    ASSERT_EQ(ShownPage(), item) << suffix;
    EXPECT_EQ(Slider(std::string("mouse_system_speed_") + suffix), speed) << suffix;
    EXPECT_EQ(Slider(std::string("mouse_system_double_speed_") + suffix), 2) << suffix;
    EXPECT_TRUE(Selected(std::string("result_mouse_system_iscontrol_") + suffix)) << suffix;
  }
  // Shown only: no job ran, no library was called, nothing reached the desktop.
  EXPECT_EQ(frame_->Progress(), nullptr);
  for (const char* library : {"CorvaneTek_R8x", "CorvaneTek_R8x_Driver", "CorvaneTek_T530"}) {
    EXPECT_TRUE(sim::Calls(library).empty()) << library;
  }
  EXPECT_TRUE(desktop_->sets.empty());
  EXPECT_EQ(MouseSystemSettings.Copy().speedLevel, speed);
}

}  // namespace
}  // namespace r8xtest
