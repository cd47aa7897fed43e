// An X11 session's mice through a fake XInput layer: which devices get the values, the exact
// property items they get, and refusals.

#include "platform/pointer_xinput.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/pointer_levels.h"

namespace {

using platform::BitsFloat;
using platform::FloatBits;
using platform::XInputProperty;

constexpr uint32_t kFloatAtom = 120;  // the server's "FLOAT" atom
// INTEGER is one of the atoms the X protocol predefines; FLOAT is not, so a real server hands out
// its number at run time and the value above is just this fake's. SetProperty refuses a write
// whose type differs from the stored one, so a caller has to send the right atom for each
// property.
constexpr uint32_t kIntegerAtom = 19;

constexpr char kSpeed[] = "libinput Accel Speed";
constexpr char kProfile[] = "libinput Accel Profile Enabled";
constexpr char kAvailable[] = "libinput Accel Profiles Available";
constexpr char kTapping[] = "libinput Tapping Enabled";

// Devices are data: each a map of its properties. A device may refuse a property (the server's
// BadValue) or drop the change silently.
class FakeXInput : public platform::XInputLayer {
 public:
  struct Device {
    bool pointer = true;
    std::map<std::string, XInputProperty> properties;
    std::set<std::string> refused;
    std::set<std::string> ignored;
  };
  std::map<int, Device> devices;
  // Counts calls to SetProperty, refused and ignored ones included, so an unchanged count proves
  // that no write was tried.
  int sets = 0;

  // The map keeps its keys sorted, so ids come out in ascending order: device 10 is listed before
  // device 13.
  std::vector<int> SlavePointers() override {
    std::vector<int> ids;
    for (const auto& [id, device] : devices) {
      if (device.pointer) ids.push_back(id);
    }
    return ids;
  }
  std::optional<XInputProperty> GetProperty(int id, std::string_view name) override {
    auto device = devices.find(id);
    if (device == devices.end()) return std::nullopt;
    auto property = device->second.properties.find(std::string(name));
    if (property == device->second.properties.end()) return std::nullopt;
    return property->second;
  }
  // Both at() calls throw for an unknown device or a property it lacks, so a stray speed write to
  // device 12 fails the test loudly instead of passing as a refusal. An ignored property still
  // returns true with its items unchanged, which a caller can notice only by reading back.
  bool SetProperty(int id, std::string_view name, const XInputProperty& value) override {
    ++sets;
    Device& device = devices.at(id);
    XInputProperty& property = device.properties.at(std::string(name));
    if (device.refused.count(std::string(name)) != 0) return false;
    // Type, format and item count must all match what is stored: two profile flags sent to device
    // 13, which holds three, are refused.
    if (value.type != property.type || value.format != property.format || value.items.size() != property.items.size()) {
      return false;
    }
    if (device.ignored.count(std::string(name)) == 0) property.items = value.items;
    return true;
  }
};

// A 32-bit item carries the float's bit pattern, not its rounded value; SpeedOf turns it back.
XInputProperty Float(float value) { return {kFloatAtom, 32, {FloatBits(value)}}; }
XInputProperty Flags(std::vector<uint32_t> items) { return {kIntegerAtom, 8, std::move(items)}; }

// Starts at speed 0 with the adaptive profile on, the first flag. Any count other than 2 gives the
// three-flag form.
FakeXInput::Device Mouse(int profiles = 2) {
  FakeXInput::Device mouse;
  mouse.properties[kSpeed] = Float(0.0f);
  mouse.properties[kProfile] = Flags(profiles == 2 ? std::vector<uint32_t>{1, 0} : std::vector<uint32_t>{1, 0, 0});
  mouse.properties[kAvailable] = Flags(profiles == 2 ? std::vector<uint32_t>{1, 1} : std::vector<uint32_t>{1, 1, 1});
  return mouse;
}

class XInputPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto layer = std::make_unique<FakeXInput>();
    // The raw pointer is taken before the layer moves into system_, which then owns it; fake_ is
    // usable only while system_ lives.
    fake_ = layer.get();
    fake_->devices[10] = Mouse();
    FakeXInput::Device touchpad = Mouse();
    // Tapping is the one property that tells this device from a plain mouse; its speed and profile
    // are the same.
    touchpad.properties[kTapping] = Flags({1});
    fake_->devices[11] = touchpad;
    FakeXInput::Device evdev;  // a pointer on another driver: no libinput properties
    evdev.properties["Device Accel Profile"] = {kIntegerAtom, 32, {0}};
    fake_->devices[12] = evdev;
    fake_->devices[13] = Mouse(3);
    // Has every property of a mouse, so only the pointer flag can keep it from being written.
    FakeXInput::Device keyboard = Mouse();
    keyboard.pointer = false;
    fake_->devices[14] = keyboard;
    system_ = std::make_unique<platform::XInputPointerSystem>(std::move(layer));
  }
  // Reads the fake's stored value directly, so a check does not depend on the getters under test.
  float SpeedOf(int id) { return BitsFloat(fake_->devices.at(id).properties.at(kSpeed).items.at(0)); }
  std::vector<uint32_t> ProfileOf(int id) { return fake_->devices.at(id).properties.at(kProfile).items; }

  FakeXInput* fake_ = nullptr;
  std::unique_ptr<platform::XInputPointerSystem> system_;
};

TEST_F(XInputPointerTest, EveryLevelReachesEveryMouseAndNothingElse) {
  EXPECT_TRUE(system_->HasMice());
  EXPECT_EQ(system_->Reaches(), platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting);
  for (const auto& row : platform::pointer_levels::kPointerLevels) {
    ASSERT_TRUE(system_->SetMouseSpeed(row.pointerSpeed)) << row.level;
    EXPECT_EQ(SpeedOf(10), static_cast<float>(row.accelSpeed)) << row.level;
    EXPECT_EQ(SpeedOf(13), static_cast<float>(row.accelSpeed)) << row.level;
    // The level read back has to be the integer that was set, although the device holds only a
    // float.
    EXPECT_EQ(system_->GetMouseSpeed(), row.pointerSpeed) << row.level;
  }
  EXPECT_EQ(SpeedOf(11), 0.0f);  // the touchpad keeps its own
  EXPECT_EQ(SpeedOf(14), 0.0f);  // not a pointer
  EXPECT_EQ(fake_->devices.at(12).properties.size(), 1u);
}

// The third number selects the profile: 0 turns on flat, {0, 1}, and 1 turns on adaptive, {1, 0}.
// The reading has to give back the other two numbers as well, 6 and 10 with precision on and 0 and
// 0 without.
TEST_F(XInputPointerTest, PrecisionPicksTheAdaptiveOrTheFlatProfile) {
  ASSERT_TRUE(system_->SetMouse({0, 0, 0}));
  EXPECT_EQ(ProfileOf(10), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(ProfileOf(13), (std::vector<uint32_t>{0, 1, 0}));  // a driver that also offers "custom"
  EXPECT_EQ(ProfileOf(11), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{0, 0, 0}));
  ASSERT_TRUE(system_->SetMouse({6, 10, 1}));
  EXPECT_EQ(ProfileOf(10), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(ProfileOf(13), (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{6, 10, 1}));
  // X11 has no double-click or wheel setting: those stay with the caller.
  EXPECT_EQ(system_->GetDoubleClickTime(), std::nullopt);
  // Both setters below report success, so only the unchanged count shows that they left the
  // devices alone.
  const int sets = fake_->sets;
  EXPECT_TRUE(system_->SetDoubleClickTime(340));
  EXPECT_TRUE(system_->SetWheelScrollLines(5));
  EXPECT_EQ(fake_->sets, sets);
}

// Device 10 comes first in id order, so device 13 getting 0.8 shows that a failure does not end
// the round, while the overall result is still false.
TEST_F(XInputPointerTest, ARefusedOrDroppedValueFailsAndTheOtherMiceStillGetIt) {
  fake_->devices.at(10).refused.insert(kSpeed);
  EXPECT_FALSE(system_->SetMouseSpeed(18));
  EXPECT_EQ(SpeedOf(10), 0.0f);
  EXPECT_EQ(SpeedOf(13), 0.8f);
  fake_->devices.at(10).refused.clear();
  fake_->devices.at(10).ignored.insert(kProfile);  // the server said yes but the value did not change
  EXPECT_FALSE(system_->SetMouse({0, 0, 0}));
  EXPECT_EQ(ProfileOf(10), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(ProfileOf(13), (std::vector<uint32_t>{0, 1, 0}));
}

// Device 13 now offers adaptive only. Flat fails as a whole even though device 10 has it, and
// device 13 keeps its profile; adaptive still succeeds.
TEST_F(XInputPointerTest, AProfileTheMouseDoesNotOfferIsRefused) {
  fake_->devices.at(13).properties.at(kAvailable).items = {1, 0, 0};
  EXPECT_FALSE(system_->SetMouse({0, 0, 0}));
  EXPECT_EQ(ProfileOf(13), (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_TRUE(system_->SetMouse({6, 10, 1}));
}

// The touchpad, the evdev pointer and the non-pointer remain, and none counts as a mouse. Setting
// then fails instead of succeeding over an empty list.
TEST_F(XInputPointerTest, WithoutMiceThereIsNothingToReadOrSet) {
  fake_->devices.erase(10);
  fake_->devices.erase(13);
  EXPECT_FALSE(system_->HasMice());
  EXPECT_EQ(system_->GetMouseSpeed(), std::nullopt);
  EXPECT_EQ(system_->GetMouse(), std::nullopt);
  EXPECT_FALSE(system_->SetMouseSpeed(10));
  EXPECT_FALSE(system_->SetMouse({0, 0, 0}));
}

TEST(XInputConnection, NoDisplayNoLayer) {
  EXPECT_EQ(platform::ConnectXInput(""), nullptr);
  EXPECT_EQ(platform::ConnectXInput(":987"), nullptr);  // no server on that display
}

}  // namespace
