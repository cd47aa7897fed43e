// Desktop pointer settings: level conversions, reading, applying and resetting through a desktop
// (a recording stand-in that reaches some settings and may refuse some) and Halberd's own file.

#include <gtest/gtest.h>

#include <fstream>

#include "app/pointer/mouse_system_settings.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "platform/pointer.h"

namespace {

// A desktop that keeps what it is given, records every call, reaches the settings of `reaches`
// and refuses those of `refuses` (a refused value is not kept).
class RecordingPointerSystem : public platform::PointerSystem {
 public:
  // Both are bit masks of the platform's setting constants. With reaches left at zero the object
  // plays the part of having no desktop, yet its setters still record calls and keep values.
  unsigned reaches = 0;
  unsigned refuses = 0;
  // An empty value means that the desktop cannot tell the setting. The setters fill the same
  // members, so a value that was applied can be read back later.
  std::optional<std::array<int, 3>> mouse;
  std::optional<int> speed;
  std::optional<int> doubleClick;
  std::optional<int> wheel;
  std::vector<std::string> calls;

  std::string Desktop() const override { return reaches != 0 ? "Recording" : ""; }
  unsigned Reaches() const override { return reaches; }
  std::optional<std::array<int, 3>> GetMouse() override { return mouse; }
  std::optional<int> GetMouseSpeed() override { return speed; }
  std::optional<int> GetDoubleClickTime() override { return doubleClick; }
  std::optional<int> GetWheelScrollLines() override { return wheel; }
  bool SetMouseSpeed(int v) override { return Keep(platform::kPointerSpeedSetting, "speed", speed, v); }
  // Does by hand what Keep does for single numbers, because this setting is a triple: two
  // thresholds, then the precision switch.
  bool SetMouse(const std::array<int, 3>& v) override {
    calls.push_back("mouse " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
    if ((refuses & platform::kPointerPrecisionSetting) != 0) return false;
    mouse = v;
    return true;
  }
  bool SetDoubleClickTime(int v) override { return Keep(platform::kDoubleClickSetting, "double", doubleClick, v); }
  bool SetWheelScrollLines(int v) override { return Keep(platform::kWheelLinesSetting, "wheel", wheel, v); }

 private:
  // Logs before it decides, so a refused attempt still shows in calls. The reference points at the
  // member the matching getter returns, which therefore keeps its old value after a refusal.
  bool Keep(unsigned setting, const char* name, std::optional<int>& where, int v) {
    calls.push_back(std::string(name) + " " + std::to_string(v));
    if ((refuses & setting) != 0) return false;
    where = v;
    return true;
  }
};

class PointerSettingsTest : public apptest::AppTest {
 protected:
  // The base setup runs first because the store's path is built from root_.
  void SetUp() override {
    AppTest::SetUp();
    store_ = std::make_unique<platform::PointerValueStore>(root_ / "config" / "halberd" / "pointer-settings");
  }
  // Pairs the settings file with the recording desktop. Apply and Read each build a fresh pair, so
  // what carries over between them lives in store_, system_ and the global MouseSystemSettings.
  platform::PointerSettings Settings() { return {*store_, system_}; }
  std::optional<std::string> Value(const char* key, const char* name) { return store_->Read(key, name); }
  // Applies whatever the global MouseSystemSettings holds, so tests set that record first.
  bool Apply() {
    platform::PointerSettings settings = Settings();
    return ApplyMouseSystemSettings(settings);
  }
  void Read() {
    platform::PointerSettings settings = Settings();
    ReadMouseSystemSettings(settings);
  }

  std::unique_ptr<platform::PointerValueStore> store_;
  RecordingPointerSystem system_;
};

TEST(PointerLevels, Tables) {
  const int speeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  const int times[] = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};
  // Levels run from 1 to 11. Times fall by 70 a level, so level 7 is 900 - 6 * 70 = 480. Speeds
  // rise by 2 except for the first step, from 1 to 2. Each table value must lead back to its own
  // level.
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(PointerSpeedForLevel(level), speeds[level - 1]);
    EXPECT_EQ(DoubleClickTimeForLevel(level), times[level - 1]);
    EXPECT_EQ(DoubleClickLevelForTime(times[level - 1]), level);
    EXPECT_EQ(SpeedLevelForPointerSpeed(speeds[level - 1]), level);
  }
  // A level outside 1 to 11 gives 0, a value neither table contains, so it can stand for "no such
  // level".
  EXPECT_EQ(PointerSpeedForLevel(0), 0);
  EXPECT_EQ(DoubleClickTimeForLevel(12), 0);
  struct Case {
    int speed, level;
  };
  // A speed between two table entries takes the lower one: 7 counts as 6, which is level 4, and 19
  // counts as 18, level 10. Zero lies below the table and still gives level 1.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{7, 4}, Case{10, 6}, Case{19, 10}, Case{20, 11}}) {
    EXPECT_EQ(SpeedLevelForPointerSpeed(c.speed), c.level) << c.speed;
  }
  // The speed field holds a double-click time here. The result is the first level whose time is
  // not longer: 899 misses 900 and takes 830, level 2. Times below 200 stay at level 11.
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
  // Missing and unusable values differ. Without a stored entry the double-click level and the
  // lines are both 6. Stored text that is no number counts as 0, which gives level 11 for "abc"
  // and three lines for "x", just as for "0". " 340ms" still reads as 340, despite the blank and
  // the trailing letters.
  const Case cases[] = {
      {"500", "-1", 10, 7, -1, 1, 6}, {"900", "0", 7, 1, 3, 0, 4},        {std::nullopt, std::nullopt, 20, 6, 6, 0, 11},
      {"abc", "x", 0, 11, 3, 0, 1},   {" 340ms", "12", 19, 9, 12, 0, 10},
  };
  for (const Case& c : cases) {
    // Without this, a value stored by the case before would be read in a case that leaves it out.
    std::filesystem::remove(store_->File());
    if (c.doubleClick) {
      ASSERT_TRUE(store_->Write("Control Panel\\Mouse", {{"DoubleClickSpeed", *c.doubleClick}}));
    }
    if (c.wheel) {
      ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", *c.wheel}}));
    }
    // Writes an unrelated entry so that the file exists but lacks both values. That is not the
    // same as having no file, where the page setting keeps its old state.
    if (!c.doubleClick && !c.wheel) {
      ASSERT_TRUE(store_->Write("Other", {{"x", "1"}}));
    }
    system_.speed = c.speed;
    Read();
    const auto r = MouseSystemSettings.Copy();
    EXPECT_EQ(r.doubleClickLevel, c.doubleLevel);
    EXPECT_EQ(r.wheelLines, c.lines);
    EXPECT_EQ(r.wheelScrollsPage, c.page);
    EXPECT_EQ(r.speedLevel, c.speedLevel);
  }
}

TEST_F(PointerSettingsTest, ReadTakesPrecisionFromTheDesktopAndKeepsWhatItCannotRead) {
  // The order of the fields is precision, page per notch, double-click level, speed level and
  // wheel lines. The start values differ from the defaults, so the test can tell a kept value from
  // one that was replaced.
  MouseSystemSettings.Set({1, 1, 3, 3, 3});
  // The third number alone decides precision: 0 here turns it off, and the 1 set further down
  // turns it on.
  system_.mouse = std::array<int, 3>{0, 0, 0};
  system_.speed = 25;  // out of range: the level stays
  Read();              // no settings file yet: the wheel setting stays
  auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.enhancePrecision, 0);
  EXPECT_EQ(r.speedLevel, 3);
  EXPECT_EQ(r.wheelScrollsPage, 1);
  // With no file and no answer from the desktop, the double-click level and the lines go from 3 to
  // the default 6, although the page setting is kept.
  EXPECT_EQ(r.doubleClickLevel, 6);
  EXPECT_EQ(r.wheelLines, 6);
  system_.mouse = std::array<int, 3>{0, 0, 1};
  Read();
  EXPECT_EQ(MouseSystemSettings.Copy().enhancePrecision, 1);
}

TEST_F(PointerSettingsTest, AFirstStartWithNothingStoredShowsTheDefaults) {
  // The record as the program starts, and one left at zero: both read as the defaults.
  for (MouseSystemSettingsRecord start : {MouseSystemSettingsRecord{}, MouseSystemSettingsRecord{0, 0, 0, 0, 0}}) {
    MouseSystemSettings.Set(start);
    // This system keeps its values in the same store, which is how the program works where no
    // desktop can be reached.
    platform::StoredPointerSystem stored(*store_);
    platform::PointerSettings settings{*store_, stored};
    ReadMouseSystemSettings(settings);
    const auto r = MouseSystemSettings.Copy();
    // A start level of 0 is outside the range and becomes 6. A valid level with nothing to read
    // stays, as the test with the blocked folder shows.
    EXPECT_EQ(r.speedLevel, 6);
    EXPECT_EQ(r.doubleClickLevel, 6);
    EXPECT_EQ(r.wheelLines, 6);
    EXPECT_EQ(r.enhancePrecision, 0);
    EXPECT_EQ(r.wheelScrollsPage, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(store_->File()));  // reading writes nothing
}

TEST_F(PointerSettingsTest, WithoutADesktopApplyWritesTheFileAndTheStoredParametersInOrder) {
  // Level 7 becomes a time of 480 and speed level 4 becomes 6. Precision on is stored as
  // MouseSpeed 1 with thresholds 6 and 10, and the same three numbers go to the desktop with the
  // thresholds first.
  MouseSystemSettings.Set({1, 0, 7, 4, 5});
  EXPECT_TRUE(Apply());
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "1");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold1"), "6");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold2"), "10");
  EXPECT_EQ(Value("Control Panel\\Mouse", "DoubleClickSpeed"), "480");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "6");
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "5");
  // The setters are called even though nothing is reached, in this fixed order: speed, precision,
  // double-click, wheel.
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"speed 6", "mouse 6 10 1", "double 480", "wheel 5"}));

  // A level out of range writes and applies nothing for its setting; scrolling by page is -1.
  system_.calls.clear();
  MouseSystemSettings.Set({0, 1, 0, 12, 5});
  // Skipping a setting because its level is out of range does not count as a failure.
  EXPECT_TRUE(Apply());
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "0");
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "-1");
  EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "6");  // left from before
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"mouse 0 0 0", "wheel -1"}));
}

TEST_F(PointerSettingsTest, ADesktopGetsWhatItReachesAndTheFileKeepsTheRest) {
  // A GNOME-like desktop: speed, precision and double-click, no wheel setting.
  system_.reaches = platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting | platform::kDoubleClickSetting;
  ASSERT_TRUE(store_->Write("Control Panel\\Mouse", {{"DoubleClickSpeed", "900"}}));  // from an earlier run
  MouseSystemSettings.Set({1, 0, 9, 8, 4});
  EXPECT_TRUE(Apply());
  // The wheel value is offered to the desktop although it cannot reach that setting; the file then
  // holds it for later reads.
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"speed 14", "mouse 6 10 1", "double 340", "wheel 4"}));
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "4");
  // What the desktop takes is not copied into the file. DoubleClickSpeed is missing from this list
  // because the earlier 900 is still stored there.
  for (const char* name : {"MouseSpeed", "MouseThreshold1", "MouseSensitivity"}) {
    EXPECT_EQ(Value("Control Panel\\Mouse", name), std::nullopt) << name;
  }

  // Read back: the desktop's values win over the file's old double-click time.
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  Read();
  auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.speedLevel, 8);
  // The desktop's 340 is level 9; the 900 left in the file would have been level 1.
  EXPECT_EQ(r.doubleClickLevel, 9);
  EXPECT_EQ(r.enhancePrecision, 1);
  EXPECT_EQ(r.wheelLines, 4);

  // A change made in the desktop's own settings shows at the next read.
  system_.doubleClick = 420;
  system_.speed = 19;
  Read();
  r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.doubleClickLevel, 8);
  EXPECT_EQ(r.speedLevel, 10);
}

TEST_F(PointerSettingsTest, APagePerNotchStaysInTheFileWhereTheDesktopOnlyHasLines) {
  // A Plasma-like desktop: wheel lines but no page per notch.
  system_.reaches = platform::kAllPointerSettings & ~platform::kWheelPageSetting;
  MouseSystemSettings.Set({0, 1, 6, 6, 5});
  EXPECT_TRUE(Apply());
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "-1");
  MouseSystemSettings.Set(MouseSystemSettingsRecord{});
  // Reading must prefer the -1 in the file to these 7 lines, or the choice of a page per notch
  // would be lost at the next read.
  system_.wheel = 7;  // what the desktop held before
  Read();
  EXPECT_EQ(MouseSystemSettings.Copy().wheelScrollsPage, 1);
  EXPECT_EQ(MouseSystemSettings.Copy().wheelLines, -1);

  // Going back to lines must replace the -1 in the file too, since a page value left there would
  // keep winning over the desktop.
  MouseSystemSettings.Set({0, 0, 6, 6, 5});
  EXPECT_TRUE(Apply());
  EXPECT_EQ(system_.wheel, 5);
  EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "5");
  system_.wheel = 9;  // changed on the desktop since
  Read();
  // The file says 5 and the desktop 9. With no page value stored, the desktop's number counts.
  EXPECT_EQ(MouseSystemSettings.Copy().wheelScrollsPage, 0);
  EXPECT_EQ(MouseSystemSettings.Copy().wheelLines, 9);
}

TEST_F(PointerSettingsTest, ARefusedValueIsReportedAndNotShownAsApplied) {
  system_.reaches = platform::kAllPointerSettings & ~(platform::kWheelLinesSetting | platform::kWheelPageSetting);
  struct Case {
    unsigned refused;
    MouseSystemSettingsRecord wanted;
    MouseSystemSettingsRecord shown;
  };
  // Each row refuses one setting. Its field in shown falls back to what the desktop held, speed 10
  // and time 550 both being level 6, while the accepted settings keep their wanted levels.
  const Case cases[] = {
      {platform::kPointerSpeedSetting, {1, 0, 9, 2, 6}, {1, 0, 9, 6, 6}},
      {platform::kDoubleClickSetting, {0, 0, 11, 9, 6}, {0, 0, 6, 9, 6}},
      {platform::kPointerPrecisionSetting, {1, 0, 6, 6, 6}, {0, 0, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    // Accepted values stay in system_ from one round to the next, so each round must start again
    // from the same desktop state.
    system_.speed = 10;
    system_.doubleClick = 550;
    system_.mouse = std::array<int, 3>{0, 0, 0};
    system_.refuses = c.refused;
    MouseSystemSettings.Set(c.wanted);
    EXPECT_FALSE(Apply()) << c.refused;
    // No read happens in between: Apply itself puts the levels really in force into the global
    // record when something was refused.
    const auto r = MouseSystemSettings.Copy();
    EXPECT_EQ(r.speedLevel, c.shown.speedLevel) << c.refused;
    EXPECT_EQ(r.doubleClickLevel, c.shown.doubleClickLevel) << c.refused;
    EXPECT_EQ(r.enhancePrecision, c.shown.enhancePrecision) << c.refused;
  }
  system_.refuses = 0;
  EXPECT_TRUE(Apply());
}

TEST_F(PointerSettingsTest, AFileThatCannotBeWrittenIsAFailureToo) {
  // Without a desktop the file is where the values go; its folder is a file here.
  std::filesystem::create_directories(root_ / "blocked");
  // A plain file where a folder is needed makes the write fail whatever rights the user running
  // the test has.
  std::ofstream(root_ / "blocked" / "halberd") << "not a folder";
  platform::PointerValueStore blocked(root_ / "blocked" / "halberd" / "pointer-settings");
  platform::StoredPointerSystem stored(blocked);
  platform::PointerSettings settings{blocked, stored};
  MouseSystemSettings.Set({1, 1, 2, 3, 4});
  EXPECT_FALSE(ApplyMouseSystemSettings(settings));
  const auto r = MouseSystemSettings.Copy();
  EXPECT_EQ(r.speedLevel, 3);  // nothing holds a speed: the level stays
  // The double-click level goes from 2 and the lines from 4 to the default 6, so the record does
  // not show values that were not stored.
  EXPECT_EQ(r.doubleClickLevel, 6);
  EXPECT_EQ(r.wheelLines, 6);
  EXPECT_FALSE(ResetMouseSystemSettings(settings));
}

TEST_F(PointerSettingsTest, ResetAppliesTheProgramsDefaultsToTheFileAndTheDesktop) {
  // Runs once without a desktop and once with one that lacks just the page setting. Calls and file
  // are cleared in each round so that nothing from the first can satisfy the second.
  for (unsigned reaches : {0u, platform::kAllPointerSettings & ~platform::kWheelPageSetting}) {
    system_.reaches = reaches;
    system_.calls.clear();
    std::filesystem::remove(store_->File());
    MouseSystemSettings.Set({1, 1, 2, 9, 12});
    platform::PointerSettings settings = Settings();
    EXPECT_TRUE(ResetMouseSystemSettings(settings));
    // The defaults are speed level 6, sent as 10, precision off, double-click level 6, sent as
    // 550, and six lines. The calls are the same with and without a desktop.
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"speed 10", "mouse 0 0 0", "double 550", "wheel 6"}));
    const auto r = MouseSystemSettings.Copy();
    EXPECT_EQ(r.speedLevel, 6);
    EXPECT_EQ(r.doubleClickLevel, 6);
    EXPECT_EQ(r.wheelLines, 6);
    EXPECT_EQ(r.enhancePrecision, 0);
    EXPECT_EQ(r.wheelScrollsPage, 0);
    // The lines are stored in the file in both rounds, even where the desktop takes them; the
    // double-click time is stored just in the round without one.
    EXPECT_EQ(Value("Control Panel\\Desktop", "WheelScrollLines"), "6");
    if (reaches == 0) {
      EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSensitivity"), "10");
      EXPECT_EQ(Value("Control Panel\\Mouse", "DoubleClickSpeed"), "550");
      EXPECT_EQ(Value("Control Panel\\Mouse", "MouseSpeed"), "0");
      EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold1"), "0");
      EXPECT_EQ(Value("Control Panel\\Mouse", "MouseThreshold2"), "0");
    } else {
      EXPECT_EQ(Value("Control Panel\\Mouse", "DoubleClickSpeed"), std::nullopt);
    }
  }
}

TEST_F(PointerSettingsTest, EveryLevelRoundTripsThroughADesktopAndThroughTheFile) {
  platform::StoredPointerSystem stored(*store_);
  system_.reaches = platform::kAllPointerSettings;
  // The casts give both list entries the same pointer type, which the braced list needs.
  for (platform::PointerSystem* system :
       {static_cast<platform::PointerSystem*>(&stored), static_cast<platform::PointerSystem*>(&system_)}) {
    platform::PointerSettings settings{*store_, *system};
    for (int level = 1; level <= 11; ++level) {
      MouseSystemSettings.Set({static_cast<uint8_t>(level % 2), 0, 12 - level, level, level + 2});
      ASSERT_TRUE(ApplyMouseSystemSettings(settings));
      // Clears the record, so the values checked below must come from the desktop or the file and
      // not from the Set above.
      MouseSystemSettings.Set({});
      ReadMouseSystemSettings(settings);
      const auto r = MouseSystemSettings.Copy();
      EXPECT_EQ(r.speedLevel, level) << system->Desktop();
      EXPECT_EQ(r.doubleClickLevel, 12 - level) << system->Desktop();
      EXPECT_EQ(r.wheelLines, level + 2) << system->Desktop();
      EXPECT_EQ(r.enhancePrecision, level % 2) << system->Desktop();
    }
  }
}

TEST_F(PointerSettingsTest, StoreFileIsPlainLinesAndRefusesLineBreaks) {
  ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "3"}}));
  // A second write of the same key must replace the line; the comparison below allows exactly one
  // line, with tabs between its parts.
  ASSERT_TRUE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "4"}}));
  std::ifstream in(store_->File());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Control Panel\\Desktop\tWheelScrollLines\t4\n");
  // A line break inside a value would start a second line that reads back as an entry of its own,
  // so the write is refused.
  EXPECT_FALSE(store_->Write("Control Panel\\Desktop", {{"WheelScrollLines", "4\nEvil\tx\t1"}}));
  EXPECT_EQ(store_->Read("Evil", "x"), std::nullopt);
  // The store's folder must give its owner full rights and grant nothing to group or others.
  EXPECT_EQ(std::filesystem::status(store_->File().parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(PointerSettingsFile, FollowsXdgConfigHomeElseHome) {
  EXPECT_EQ(platform::DefaultPointerSettingsFile("/c", "/h"), std::filesystem::path("/c/halberd/pointer-settings"));
  // The arguments stand for XDG_CONFIG_HOME and HOME. A relative first path is ignored in favour
  // of .config below the home folder, and with neither there is no path at all.
  EXPECT_EQ(platform::DefaultPointerSettingsFile("rel", "/h"),
            std::filesystem::path("/h/.config/halberd/pointer-settings"));
  EXPECT_TRUE(platform::DefaultPointerSettingsFile(nullptr, nullptr).empty());
}

}  // namespace
