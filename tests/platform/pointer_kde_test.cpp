// KDE Plasma: editing its settings files (exact bytes), the reload signal after every change, and
// the X11 session's mice changed as well.

#include "platform/pointer_kde.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pointer_levels.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
namespace kconfig = platform::kconfig;

// WithValue returns the whole new text of the file. Only the line of the key changes, and it is
// rewritten without its stray spaces: "Accel = 0.2 " becomes "Accel=0.6". A new entry goes after
// the last entry of its group, ahead of the blank line that separates the next one. A new group is
// set off by a blank line unless the file is empty.
TEST(KConfigEdit, SetsAValueWhereItStandsElseAtTheEndOfItsGroupElseInANewGroup) {
  struct Case {
    const char* name;
    const char* text;
    const char* header;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"replaced in place, the rest kept", "# comment\n[Mouse]\ncursorTheme=breeze\nAccel = 0.2 \n[Other]\nAccel=1\n",
       "[Mouse]", "Accel", "# comment\n[Mouse]\ncursorTheme=breeze\nAccel=0.6\n[Other]\nAccel=1\n"},
      {"added after the group's last entry", "[Mouse]\ncursorTheme=breeze\n\n[Keyboard]\nNumLock=0\n", "[Mouse]",
       "Accel", "[Mouse]\ncursorTheme=breeze\nAccel=0.6\n\n[Keyboard]\nNumLock=0\n"},
      {"a new group at the end", "[Keyboard]\nNumLock=0\n", "[Libinput][Defaults][Pointer]", "Accel",
       "[Keyboard]\nNumLock=0\n\n[Libinput][Defaults][Pointer]\nAccel=0.6\n"},
      {"an empty file", "", "[Mouse]", "Accel", "[Mouse]\nAccel=0.6\n"},
      {"a nested group is another group", "[Libinput]\nAccel=1\n[Libinput][Defaults][Pointer]\n", "[Libinput]", "Accel",
       "[Libinput]\nAccel=0.6\n[Libinput][Defaults][Pointer]\n"},
      {"a localised entry is not the key", "[Mouse]\nAccel[de]=x\n", "[Mouse]", "Accel",
       "[Mouse]\nAccel[de]=x\nAccel=0.6\n"},
      {"the last of a repeated group", "[Mouse]\na=1\n[X]\n[Mouse]\nb=2\n", "[Mouse]", "Accel",
       "[Mouse]\na=1\n[X]\n[Mouse]\nb=2\nAccel=0.6\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kconfig::WithValue(c.text, c.header, c.key, "0.6"), std::optional<std::string>(c.expected)) << c.name;
  }
}

// The mark [$i] locks a whole file, a group or a single entry, depending on where it stands.
// nullopt tells the caller to write nothing, which differs from an empty text. In a locked group
// even a key that is not there yet cannot be added.
TEST(KConfigEdit, LockedFilesGroupsAndEntriesAreLeftAlone) {
  EXPECT_EQ(kconfig::WithValue("[$i]\n[Mouse]\nAccel=0\n", "[Mouse]", "Accel", "1"), std::nullopt);
  EXPECT_EQ(kconfig::WithValue("[Mouse][$i]\nAccel=0\n", "[Mouse]", "Accel", "1"), std::nullopt);
  EXPECT_EQ(kconfig::WithValue("[Mouse][$i]\n", "[Mouse]", "Other", "1"), std::nullopt);
  EXPECT_EQ(kconfig::WithValue("[Mouse]\nAccel[$i]=0\n", "[Mouse]", "Accel", "1"), std::nullopt);
  // A lock elsewhere does not matter.
  EXPECT_EQ(kconfig::WithValue("[Other][$i]\nx=1\n[Mouse]\nAccel=0\n", "[Mouse]", "Accel", "1"),
            std::optional<std::string>("[Other][$i]\nx=1\n[Mouse]\nAccel=1\n"));
}

// The group [Mouse] appears twice and both parts count: 0.2 is found first, then -0.4 replaces it,
// trimmed of its spaces. The entry for [de] is not taken for the key, and 9 belongs to another
// group.
TEST(KConfigEdit, ReadsTheLastValueOfItsGroupOnly) {
  const char* text = "[Mouse]\nAccel=0.2\nAccel[de]=x\n[Other]\nAccel=9\n[Mouse]\n Accel = -0.4 \n";
  EXPECT_EQ(kconfig::Value(text, "[Mouse]", "Accel"), "-0.4");
  EXPECT_EQ(kconfig::Value(text, "[Other]", "Accel"), "9");
  EXPECT_EQ(kconfig::Value(text, "[Mouse]", "Missing"), std::nullopt);
  EXPECT_EQ(kconfig::Value(text, "[None]", "Accel"), std::nullopt);
}

class KdePointerTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(nullptr); }
  // Builds the system over the scratch folder, with the X11 mice in live or with null for none.
  // The callback stands in for the reload signal: it counts the calls and answers whatever
  // reloadWorks_ holds at that moment, so a test can make the signal fail later.
  void Make(std::unique_ptr<platform::XInputPointerSystem> live) {
    system_ = std::make_unique<platform::KdePointerSystem>(
        folder_.path(),
        [this] {
          ++reloads_;
          return reloadWorks_;
        },
        std::move(live));
  }
  // Reads in binary so that exact bytes can be compared. A missing file reads as an empty string,
  // so a test for absence has to ask the file system instead.
  std::string File(const char* name) {
    std::ifstream in(fs::path(folder_.path()) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Replaces the whole file, including what the system wrote there before.
  void Put(const char* name, const std::string& text) {
    std::ofstream(fs::path(folder_.path()) / name, std::ios::binary) << text;
  }

  platformtest::ScratchFolder folder_;
  int reloads_ = 0;
  bool reloadWorks_ = true;
  // Declared last and so destroyed first, while the folder and the counters its callback uses
  // still exist.
  std::unique_ptr<platform::KdePointerSystem> system_;
};

TEST_F(KdePointerTest, WithoutSettingsFilesReadsPlasmasDefaults) {
  EXPECT_EQ(system_->Desktop(), "KDE Plasma");
  EXPECT_EQ(system_->Reaches(), platform::kAllPointerSettings & ~platform::kWheelPageSetting);
  EXPECT_EQ(system_->GetMouseSpeed(), 10);
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{6, 10, 1}));
  EXPECT_EQ(system_->GetDoubleClickTime(), 400);
  EXPECT_EQ(system_->GetWheelScrollLines(), 3);
  // Reading alone must not signal the session.
  EXPECT_EQ(reloads_, 0);
}

// Speed and precision each go to two places in kcminputrc: the [Mouse] keys that an X11 session
// reads and the [Libinput][Defaults][Pointer] group. Speed 14 is stored as 0.4 in both. Entries
// that were already in the files must survive.
TEST_F(KdePointerTest, WritesBothSessionsKeysAndTellsTheSession) {
  Put("kcminputrc", "[Mouse]\ncursorTheme=breeze_cursors\n");
  Put("kdeglobals", "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\n");
  ASSERT_TRUE(system_->SetMouseSpeed(14));
  ASSERT_TRUE(system_->SetMouse({0, 0, 0}));
  ASSERT_TRUE(system_->SetDoubleClickTime(340));
  ASSERT_TRUE(system_->SetWheelScrollLines(5));
  EXPECT_EQ(File("kcminputrc"),
            "[Mouse]\ncursorTheme=breeze_cursors\nXLbInptPointerAcceleration=0.4\nX11LibInputXAccelProfileFlat=true\n"
            "\n[Libinput][Defaults][Pointer]\nPointerAcceleration=0.4\nPointerAccelerationProfile=1\n");
  EXPECT_EQ(File("kdeglobals"),
            "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\nDoubleClickInterval=340\n"
            "WheelScrollLines=5\n");
  // One signal for each setter call, although the first two changed two keys each.
  EXPECT_EQ(reloads_, 4);

  ASSERT_TRUE(system_->SetMouse({6, 10, 1}));
  EXPECT_NE(File("kcminputrc").find("X11LibInputXAccelProfileFlat=false\n"), std::string::npos);
  // The two places encode precision differently: switched on it is Flat=false in one and profile 2
  // in the other, switched off it is Flat=true and profile 1.
  EXPECT_NE(File("kcminputrc").find("PointerAccelerationProfile=2\n"), std::string::npos);
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{6, 10, 1}));
  EXPECT_EQ(system_->GetDoubleClickTime(), 340);
  EXPECT_EQ(system_->GetWheelScrollLines(), 5);
}

TEST_F(KdePointerTest, EveryLevelRoundTripsThroughTheInputSettings) {
  for (const auto& row : platform::pointer_levels::kPointerLevels) {
    ASSERT_TRUE(system_->SetMouseSpeed(row.pointerSpeed)) << row.level;
    EXPECT_EQ(system_->GetMouseSpeed(), row.pointerSpeed) << row.level;
  }
  // An X11 session's file that only has the [Mouse] keys is read too.
  Put("kcminputrc", "[Mouse]\nXLbInptPointerAcceleration=-0.6\nX11LibInputXAccelProfileFlat=true\n");
  // The Libinput group written by the loop is gone with the old file, so the value has to come
  // from [Mouse]: -0.6 is the row of pointer speed 4.
  EXPECT_EQ(system_->GetMouseSpeed(), 4);
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{0, 0, 0}));
}

// The value -1 asks for a page per notch, which Reaches leaves out for Plasma. The setter
// therefore reports success without creating a file or sending a signal.
TEST_F(KdePointerTest, APagePerNotchIsNotPlasmasAndWritesNothing) {
  EXPECT_TRUE(system_->SetWheelScrollLines(-1));
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()) / "kdeglobals"));
  EXPECT_EQ(reloads_, 0);
}

// Two ways to fail. A locked entry stops the change before anything is written or signalled. With
// a key that is free, the signal is sent once, and its failure becomes the setter's result.
TEST_F(KdePointerTest, ALockedKeyOrASilentSessionIsAFailure) {
  const std::string locked = "[KDE]\nDoubleClickInterval[$i]=400\n";
  Put("kdeglobals", locked);
  EXPECT_FALSE(system_->SetDoubleClickTime(200));
  EXPECT_EQ(File("kdeglobals"), locked);
  EXPECT_EQ(reloads_, 0);

  reloadWorks_ = false;
  EXPECT_FALSE(system_->SetWheelScrollLines(7));
  EXPECT_EQ(reloads_, 1);
}

// An X11 layer with a single pointer device, id 8, that keeps its two properties in public members
// so that a test can look at what was set. Other property names have no value, as on a device that
// lacks them.
class OneMouse : public platform::XInputLayer {
 public:
  // The speed is a float carried as its 32-bit pattern, hence FloatBits here and BitsFloat when it
  // is checked.
  platform::XInputProperty speed{120, 32, {platform::FloatBits(0.0f)}};
  platform::XInputProperty profile{19, 8, {1, 0}};
  std::vector<int> SlavePointers() override { return {8}; }
  std::optional<platform::XInputProperty> GetProperty(int, std::string_view name) override {
    if (name == "libinput Accel Speed") return speed;
    if (name == "libinput Accel Profile Enabled") return profile;
    return std::nullopt;
  }
  bool SetProperty(int, std::string_view name, const platform::XInputProperty& value) override {
    (name == "libinput Accel Speed" ? speed : profile) = value;
    return true;
  }
};

TEST_F(KdePointerTest, AnX11SessionsMiceFollowAtOnce) {
  auto layer = std::make_unique<OneMouse>();
  // The layer is about to be moved into the system, so this plain pointer is the only way left to
  // look at it. It is valid only as long as system_ keeps the layer.
  OneMouse* mouse = layer.get();
  Make(std::make_unique<platform::XInputPointerSystem>(std::move(layer)));
  ASSERT_TRUE(system_->SetMouseSpeed(4));
  ASSERT_TRUE(system_->SetMouse({0, 0, 0}));
  // Compared with a float literal: the property holds 32 bits, and -0.6 as a double is a slightly
  // different number.
  EXPECT_EQ(platform::BitsFloat(mouse->speed.items[0]), -0.6f);
  // Switching precision off moves the set flag from the first place, where the mouse started, to
  // the second.
  EXPECT_EQ(mouse->profile.items, (std::vector<uint32_t>{0, 1}));
  // The change to the live mice comes on top of the file, which must still hold the value.
  EXPECT_NE(File("kcminputrc").find("PointerAcceleration=-0.6\n"), std::string::npos);
}

}  // namespace
