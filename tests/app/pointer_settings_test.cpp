// Desktop pointer settings: level conversions, reading, applying and resetting through the
// per-user settings store, and the store file itself.

#include <gtest/gtest.h>

#include <fstream>

#include "app/pointer/mouse_system_settings.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "platform/pointer.h"

namespace {

// Records what would reach the desktop and answers reads from fixed values.
class RecordingPointerSystem : public platform::PointerSystem {
 public:
  std::optional<std::array<int, 3>> mouse;
  std::optional<int> speed;
  std::vector<std::string> calls;

  std::optional<std::array<int, 3>> GetMouse() override { return mouse; }
  std::optional<int> GetMouseSpeed() override { return speed; }
  bool SetMouseSpeed(int v) override { return Add("speed " + std::to_string(v)); }
  bool SetMouse(const std::array<int, 3>& v) override {
    return Add("mouse " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
  }
  bool SetDoubleClickTime(int v) override { return Add("double " + std::to_string(v)); }
  bool SetWheelScrollLines(int v) override { return Add("wheel " + std::to_string(v)); }

 private:
  bool Add(std::string s) {
    calls.push_back(std::move(s));
    return true;
  }
};

class PointerSettingsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    store_ = std::make_unique<platform::PointerValueStore>(root_ / "config" / "halberd" / "pointer-settings");
  }
  platform::PointerSettings Settings() { return {*store_, system_}; }
  std::optional<std::string> Value(const char* key, const char* name) { return store_->Read(key, name); }

  std::unique_ptr<platform::PointerValueStore> store_;
  RecordingPointerSystem system_;
};

TEST(PointerLevels, Tables) {
  const int speeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  const int times[] = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(PointerSpeedForLevel(level), speeds[level - 1]);
    EXPECT_EQ(DoubleClickTimeForLevel(level), times[level - 1]);
    EXPECT_EQ(DoubleClickLevelForTime(times[level - 1]), level);
  }
  EXPECT_EQ(PointerSpeedForLevel(0), 0);
  EXPECT_EQ(DoubleClickTimeForLevel(12), 0);
  struct Case {
    int speed, level;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{7, 4}, Case{10, 6}, Case{19, 10}, Case{20, 11}}) {
    EXPECT_EQ(SpeedLevelForPointerSpeed(c.speed), c.level) << c.speed;
  }
  for (Case c : {Case{5000, 1}, Case{899, 2}, Case{500, 7}, Case{270, 10}, Case{269, 11}, Case{0, 11}}) {
    EXPECT_EQ(DoubleClickLevelForTime(c.speed), c.level) << c.speed;
  }
}

TEST_F(PointerSettingsTest, ReadTurnsTheStoredValuesIntoLevels) {
  struct Case {
    std::optional<std::string> doubleClick;
    std::optional<std::string> wheel;
    int speed;
    int doubleLevel, lines, page, speedLevel;
  };
  const Case cases[] = {
      {"500", "-1", 10, 7, -1, 1, 6}, {"900", "0", 7, 1, 3, 0, 4},        {std::nullopt, std::nullopt, 20, 6, 6, 0, 11},
      {"abc", "x", 0, 11, 3, 0, 1},   {" 340ms", "12", 19, 9, 12, 0, 10},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(store_->File());
    if (c.doubleClick) {
      ASSERT_TRUE(store_->Write("Control Panel\\Mouse", {{"DoubleClickSpeed", *c.doubleClick}}));
    }
    if (c.wheel) {
      ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", *c.wheel}}));
    }
    if (!c.doubleClick && !c.wheel) {
      ASSERT_TRUE(store_->Write("Other", {{"x", "1"}}));
    }
    system_.speed = c.speed;
    platform::PointerSettings settings = Settings();
    ReadMouseSystemSettings(settings);
    const auto r = MouseSystemSettings.Copy();
    EXPECT_EQ(r.doubleClickLevel, c.doubleLevel);
    EXPECT_EQ(r.wheelLines, c.lines);
    EXPECT_EQ(r.wheelScrollsPage, c.page);
    EXPECT_EQ(r.speedLevel, c.speedLevel);
  }
}

TEST_F(PointerSettingsTest, ReadTakesPrecisionFromTheDesktopAndKeepsWhatItCannotRead) {
  MouseSystemSettings.Set({1, 1, 3, 3, 3});
  system_.mouse = std::array<int, 3>{0, 0, 0};
  system_.speed = 25;  // out of range: the level stays
  platform::PointerSettings settings = Settings();
  ReadMouseSystemSettings(settings);  // no settings file yet: the wheel setting stays
  auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.enhancePrecision, 0);
  EXPECT_EQ(r.speedLevel, 3);
  EXPECT_EQ(r.wheelScrollsPage, 1);
  EXPECT_EQ(r.doubleClickLevel, 6);
  EXPECT_EQ(r.wheelLines, 6);
  system_.mouse = std::array<int, 3>{0, 0, 1};
  ReadMouseSystemSettings(settings);
  EXPECT_EQ(MouseSystemSettings.Copy().enhancePrecision, 1);
}

TEST_F(PointerSettingsTest, ApplyWritesTheValuesAndTellsTheDesktopInOrder) {
  MouseSystemSettings.Set({1, 0, 7, 4, 5});
  platform::PointerSettings settings = Settings();
  ApplyMouseSystemSettings(settings);
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "1");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold1"), "6");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold2"), "10");
  EXPECT_EQ(Value("Control Panel\\Mouse", "DoubleClickSpeed"), "480");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "6");
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "5");
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"speed 6", "mouse 6 10 1", "double 480", "wheel 5"}));

  // A level out of range writes and applies nothing for its setting; scrolling by page is -1.
  system_.calls.clear();
  MouseSystemSettings.Set({0, 1, 0, 12, 5});
  ApplyMouseSystemSettings(settings);
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "0");
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "-1");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "6");  // left from before
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"mouse 0 0 0", "wheel -1"}));
}

TEST_F(PointerSettingsTest, ResetAppliesTheProgramsDefaults) {
  MouseSystemSettings.Set({1, 1, 2, 9, 12});
  platform::PointerSettings settings = Settings();
  ResetMouseSystemSettings(settings);
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "10");
  EXPECT_EQ(Value("Control Panel\\Mouse", "DoubleClickSpeed"), "550");
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "6");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "0");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold1"), "0");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold2"), "0");
  const auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.speedLevel, 6);
  EXPECT_EQ(r.doubleClickLevel, 6);
  EXPECT_EQ(r.wheelLines, 6);
  EXPECT_EQ(r.enhancePrecision, 0);
  EXPECT_EQ(r.wheelScrollsPage, 0);
}

TEST_F(PointerSettingsTest, StoredDesktopParametersRoundTripBetweenRuns) {
  platform::StoredPointerSystem stored(*store_);
  platform::PointerSettings settings{*store_, stored};
  MouseSystemSettings.Set({1, 0, 3, 8, 4});
  ApplyMouseSystemSettings(settings);
  MouseSystemSettings.Set({});
  ReadMouseSystemSettings(settings);
  const auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.enhancePrecision, 1);
  EXPECT_EQ(r.speedLevel, 8);
  EXPECT_EQ(r.doubleClickLevel, 3);
  EXPECT_EQ(r.wheelLines, 4);
}

TEST_F(PointerSettingsTest, StoreFileIsPlainLinesAndRefusesLineBreaks) {
  ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "3"}}));
  ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "4"}}));
  std::ifstream in(store_->File());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Control Panel\\Desktop\tWheelScrollLines\t4\n");
  EXPECT_FALSE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "4\nEvil\tx\t1"}}));
  EXPECT_EQ(store_->Read("Evil", "x"), std::nullopt);
  EXPECT_EQ(std::filesystem::status(store_->File().parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(PointerSettingsFile, FollowsXdgConfigHomeElseHome) {
  EXPECT_EQ(platform::DefaultPointerSettingsFile("/c", "/h"), std::filesystem::path("/c/halberd/pointer-settings"));
  EXPECT_EQ(platform::DefaultPointerSettingsFile("rel", "/h"),
            std::filesystem::path("/h/.config/halberd/pointer-settings"));
  EXPECT_TRUE(platform::DefaultPointerSettingsFile(nullptr, nullptr).empty());
}

}  // namespace
