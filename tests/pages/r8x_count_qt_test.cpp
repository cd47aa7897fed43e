// The rapid-fire "Shots" and "Interval" edits of the R8X and R8X_Driver pages, typed into in the
// real window (Qt, offscreen): a number above the device's range shows the largest value, and that
// value is what the page stores and sets into the library, though the kit tells no change of a
// text the program sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "sim/common/call_log.h"
#include "tests/common/qt_main_window.h"

namespace {

class R8xCountQt : public testsupport::QtMainWindowTest {
 protected:
  R8xCountQt() : QtMainWindowTest("r8x_count_qt", "R8X,R8X_Driver") {}

  void SetUp() override {
    DeviceSettings_R8X.Set(DeviceSettingsR8X{});
    DeviceSettings_R8X_Driver.Set(DeviceSettingsR8XDriver{});
    DriverTempData.Set({0x01, 0x02, 0xFF, 0x04});
    QtMainWindowTest::SetUp();
  }
  void TearDown() override {
    QtMainWindowTest::TearDown();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_R8X(nullptr, nullptr);
  }

  // Clicks the edit, selects its text and types `digits` over it.
  void TypeOver(const std::string& name, const std::string& digits) {
    Click(name);
    ASSERT_TRUE(RunUntil([&] { return LineEditFocused(); }, 5000)) << name;
    SelectAll();
    TypeDigits(digits);
  }
  std::vector<std::string> Calls(const std::string& library, const std::string& prefix) {
    std::vector<std::string> texts;
    for (const sim::Call& call : sim::Calls(library)) {
      const std::string text = call.Text();
      if (text.rfind(prefix, 0) == 0) texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(R8xCountQt, ANumberAboveTheRangeIsStoredAsShown) {
  Open();
  struct Model {
    const char* model;
    const char* library;
    std::function<std::pair<int, int>()> stored;  // {FireCount, FireTime}
  };
  const Model models[] = {
      {"R8X", "CorvaneTek_R8x",
       [] {
         const DeviceSettingsR8X s = DeviceSettings_R8X.Copy();
         return std::pair{s.FireCount, s.FireTime};
       }},
      {"R8X_Driver", "CorvaneTek_R8x_Driver",
       [] {
         const DeviceSettingsR8XDriver s = DeviceSettings_R8X_Driver.Copy();
         return std::pair{s.FireCount, s.FireTime};
       }},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.model);
    const std::string suffix = m.model;
    ChooseDevice(m.model);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Click("advanced_Settings_" + suffix);
    // Counted shots, not continuous fire.
    auto* continuous = dynamic_cast<uikit::COptionUI*>(Find("result_fire_continue_" + suffix));
    ASSERT_NE(continuous, nullptr);
    if (continuous->IsSelected()) Click("result_fire_continue_" + suffix);
    ASSERT_FALSE(continuous->IsSelected());
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    sim::ClearCalls();
    // 300 shots: "30" stores 29, then the text becomes "255" and 254 is stored.
    TypeOver("result_fire_count_" + suffix, "300");
    EXPECT_EQ(platform::ToUtf8(Find("result_fire_count_" + suffix)->GetText()), "255");
    EXPECT_EQ(m.stored().first, 254);
    // An interval of 999 ms: 255 shown and stored.
    TypeOver("result_fire_time_" + suffix, "999");
    EXPECT_EQ(platform::ToUtf8(Find("result_fire_time_" + suffix)->GetText()), "255");
    EXPECT_EQ(m.stored().second, 255);
    // Leaving the edits shows the values stored: what was shown.
    frame_->GetPaintManager().SetFocus(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(platform::ToUtf8(Find("result_fire_count_" + suffix)->GetText()), "255");
    EXPECT_EQ(platform::ToUtf8(Find("result_fire_time_" + suffix)->GetText()), "255");
    // The library's copy got the held values last.
    const std::vector<std::string> counts = Calls(m.library, "Device_Set_Fire_Count");
    ASSERT_FALSE(counts.empty());
    EXPECT_NE(counts.back().find("(254)"), std::string::npos) << counts.back();
    const std::vector<std::string> times = Calls(m.library, "Device_Set_Fire_Time");
    ASSERT_FALSE(times.empty());
    EXPECT_NE(times.back().find("(255)"), std::string::npos) << times.back();
  }
}

}  // namespace
