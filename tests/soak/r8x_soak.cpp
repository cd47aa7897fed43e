// The R8X family in the soak: its pages set every change into the library's copy at once and
// write the copy to the mouse with the write button.
#include <gtest/gtest.h>

#include <iostream>

#include "app/stores/shared_stores.h"
#include "platform/trace.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "sim_device_soak.h"
#include "soak.h"
#include "uikit/combo.h"

namespace soak {
namespace {

namespace r8x_layout = sim::r8x;
using Changed = std::optional<std::vector<std::string>>;

// Holds what differs between the two models, so that one table function can serve both. The
// functions read the stores at the moment they are called.
struct R8xSpec {
  std::string name;  // the control-name suffix
  DeviceModel model;
  std::function<std::shared_ptr<sim::R8xFamilyDevice>()> makeMouse;
  // The R8X_Driver keeps its current stage and lighting in the start-up bytes, and its press
  // types on the page only: the soak checks those on the R8X.
  bool driver;
  // Counts from 0, while the profile tabs count from 1.
  std::function<int()> keyMode;
  std::function<std::pair<int, int>()> fire;  // count (stored), time
};

// The order matters: the position plus 1 is the number the mouse stores, so rainbow is 1 and off
// is 7. The lighting operation draws from 0 to 6 and must be changed along with the length of this
// list.
const std::vector<std::string> kLedEffects = {
    "result_LED_mode_rainbow_%s",      "result_LED_mode_random_leisure_%s",   "result_LED_mode_random_sleep_%s",
    "result_LED_mode_random_sport_%s", "result_LED_mode_DPI_color_breath_%s", "result_LED_mode_DPI_light_on_%s",
    "result_LED_mode_off_%s"};

// The R8X's switches: control, memory address.
const std::vector<std::pair<std::string, size_t>> kSwitches = {
    {"result_B4CPI_On_Off_%s", r8x_layout::kB4CpiAddress},
    {"result_LCPI_On_Off_%s", r8x_layout::kLCpiAddress},
    {"result_FireFn_On_Off_%s", r8x_layout::kFireFnAddress},
    {"result_SaveKey_On_Off_%s", r8x_layout::kSaveKeyModeAddress},
    {"result_middle_key_switch_pro_%s", r8x_layout::kMiddlePressTypeAddress},
    {"result_cpi_key_switch_pro_%s", r8x_layout::kCpiPressTypeAddress},
    {"result_gun_key_switch_pro_%s", r8x_layout::kGunPressTypeAddress}};

// Builds fields that pair what the page or store shows with a byte of the mouse's memory, and
// operations that return the names of the fields they touched. The returned names must match the
// registered ones. The lambdas capture the specification and suffix by value because the table
// outlives this call.
SoakModel R8xTable(const R8xSpec& spec) {
  const std::string s = spec.name;
  SoakModel m;
  m.name = spec.name;
  m.model = spec.model;
  m.makeDevice = [spec] { return std::make_unique<StandInDevice>(spec.makeMouse()); };
  m.panel = spec.driver ? "device_Mouse_R8X_Driver_page" : "device_Mouse_R8x_page";
  m.writeButton = "write_data_" + s;
  m.pullWithin = 6;
  m.memoryProblem = [](const Memory& mem) -> std::string {
    // The checksum is computed afresh from the memory and compared with the stored byte, so a
    // settings byte written without renewing it shows up here.
    if (r8x_layout::SettingsChecksum(mem.data()) != mem[r8x_layout::kChecksumAddress])
      return "the settings checksum does not match";
    return "";
  };

  // Makes a field reader for an option control: 1 when selected, 0 when not, and no value when the
  // page has no such control.
  auto option = [s](const std::string& pattern) {
    return [s, pattern](Soak& soak) -> std::optional<int> {
      auto* o = soak.Find<uikit::COptionUI>(Name(pattern, s));
      if (o == nullptr) return std::nullopt;
      return o->IsSelected() ? 1 : 0;
    };
  };
  // Makes the matching memory reader for one address, widened to int so that it compares with the
  // page's value.
  auto byte = [](size_t at) { return [at](const Memory& mem) { return static_cast<int>(mem[at]); }; };

  m.fields.push_back(
      {"profile", [spec](Soak&) { return std::optional<int>(spec.keyMode()); }, byte(r8x_layout::kKeyModeAddress)});
  for (int n = 1; n <= r8x_layout::kCpiStageCount; ++n) {
    m.fields.push_back({"DPI value " + std::to_string(n),
                        [s, n](Soak& soak) -> std::optional<int> {
                          // Name takes the suffix before the number, although the number comes
                          // first in the pattern.
                          auto* slider = soak.Find<uikit::CSliderUI>(Name("result_DPI%d_slider_%s", s, n));
                          if (slider == nullptr) return std::nullopt;
                          return slider->GetValue();
                        },
                        byte(r8x_layout::kCpiValueAddress + static_cast<size_t>(n - 1))});
  }
  m.fields.push_back({"fire count", [spec](Soak&) { return std::optional<int>(spec.fire().first); },
                      byte(r8x_layout::kFireCountAddress)});
  m.fields.push_back({"fire time", [spec](Soak&) { return std::optional<int>(spec.fire().second); },
                      byte(r8x_layout::kFireTimeAddress)});
  // These fields exist for the R8X alone; the operations that report them are left out for the
  // driver model under the same condition further down.
  if (!spec.driver) {
    m.fields.push_back({"DPI count",
                        [s](Soak& soak) -> std::optional<int> {
                          auto* combo = soak.Find<uikit::CComboUI>(Name("result_DPI_count_setting_%s", s));
                          // A combo with nothing selected has a negative index and gives no value.
                          if (combo == nullptr || combo->GetCurSel() < 0) return std::nullopt;
                          // The first item stands for two stages: index 0 reads as 2 and index 5
                          // as 7.
                          return combo->GetCurSel() + 2;
                        },
                        byte(r8x_layout::kCpiCountAddress)});
    m.fields.push_back({"DPI stage",
                        [](Soak&) { return std::optional<int>(DeviceSettings_R8X.Lock()->CurrentCpiStage); },
                        byte(r8x_layout::kCurrentCpiAddress)});
    m.fields.push_back({"LED effect",
                        [s](Soak& soak) -> std::optional<int> {
                          // The effect is shown by separate options, so the first selected one
                          // decides. With the second one selected, i is 1 and the value is 2.
                          for (size_t i = 0; i < kLedEffects.size(); ++i) {
                            auto* o = soak.Find<uikit::COptionUI>(Name(kLedEffects[i], s));
                            if (o != nullptr && o->IsSelected()) return static_cast<int>(i) + 1;
                          }
                          return std::nullopt;
                        },
                        byte(r8x_layout::kLedEffectAddress)});
    m.fields.push_back({"LED speed",
                        [s](Soak& soak) -> std::optional<int> {
                          auto* slider = soak.Find<uikit::CSliderUI>(Name("result_mode_speed_%s", s));
                          if (slider == nullptr) return std::nullopt;
                          return slider->GetValue();
                        },
                        byte(r8x_layout::kLedSpeedAddress)});
    // There is no field for the half option: choosing it clears this one, which then reads 0.
    m.fields.push_back({"LED light all", option("result_LED_light_all_%s"), byte(r8x_layout::kLedLightAllAddress)});
    m.fields.push_back({"LED off", option("result_LED_status_off_%s"), byte(r8x_layout::kLedOffAddress)});
    // The pattern, suffix mark included, serves as the field name, and the switch operation
    // returns the same text.
    for (const auto& [pattern, at] : kSwitches) m.fields.push_back({pattern, option(pattern), byte(at)});
  }

  // ---- what the user does ----
  auto usable = [](Soak& soak, const std::string& name) {
    uikit::CControlUI* control = soak.Find(name);
    return control != nullptr && control->IsEnabled() && control->IsVisible();
  };
  // Controls on a tab that is not shown fail the visibility test, so operations show their tab
  // before they ask whether a control is usable.
  auto showTab = [s](Soak& soak, const std::string& tab) { soak.Notify(Name(tab, s), u"click"); };
  // Clicks the tab of the profile that is already active, so the profile page comes back without a
  // change of profile: key mode 0 leads to profile1. When that page is in front already, nothing
  // is sent.
  auto showProfileTab = [spec, s](Soak& soak) {
    auto* tabs = soak.Find<uikit::CTabLayoutUI>(Name("Setting_switch_%s", s));
    if (tabs != nullptr && tabs->GetCurSel() != 0) soak.Notify(Name("profile%d_%s", s, spec.keyMode() + 1), u"click");
  };

  m.operations.push_back({"choose a profile", 2, [s, usable](Soak& soak) -> Changed {
                            // The tabs are numbered 1 and 2, and the click both shows the page and
                            // chooses the profile.
                            const std::string tab = Name("profile%d_%s", s, soak.Random(1, 2));
                            if (!usable(soak, tab)) return std::nullopt;
                            soak.Notify(tab, u"click");
                            return std::vector<std::string>{"profile"};
                          }});
  m.operations.push_back({"move a DPI slider", 5, [s, showProfileTab, usable](Soak& soak) -> Changed {
                            showProfileTab(soak);
                            const int n = soak.Random(1, r8x_layout::kCpiStageCount);
                            const std::string name = Name("result_DPI%d_slider_%s", s, n);
                            auto* slider = soak.Find<uikit::CSliderUI>(name);
                            // The pointer is tested as well because the limits are read from the
                            // slider below.
                            if (slider == nullptr || !usable(soak, name)) return std::nullopt;
                            // The limits come from the slider itself, so each drawn position is
                            // one that the page allows.
                            soak.SetSlider(name, soak.Random(slider->GetMinValue(), slider->GetMaxValue()));
                            return std::vector<std::string>{"DPI value " + std::to_string(n)};
                          }});
  m.operations.push_back({"edit the rapid-fire count and time", 2, [s, showTab, usable](Soak& soak) -> Changed {
                            showTab(soak, "advanced_Settings_%s");
                            const std::string count = Name("result_fire_count_%s", s);
                            const std::string time = Name("result_fire_time_%s", s);
                            // Remembered because it decides twice: whether there is anything to
                            // edit, and whether the count may be drawn at all.
                            const bool countUsable = usable(soak, count);
                            if (!countUsable && !usable(soak, time)) return std::nullopt;
                            // The random draw is made only when the count can be edited; otherwise
                            // the time is the one to edit.
                            const bool editCount = countUsable && soak.Random(0, 1) == 0;
                            const std::string name = editCount ? count : time;
                            // The count starts at 1, while the time may also be 0.
                            const int value = editCount ? soak.Random(1, 255) : soak.Random(0, 255);
                            soak.Find(name)->SetText(platform::FromUtf8(std::to_string(value)));
                            // The two notices stand for typing into the field and then leaving it,
                            // and they follow the new text so that the page reads it.
                            soak.Notify(name, u"textchanged");
                            soak.Notify(name, u"killfocus");
                            return std::vector<std::string>{editCount ? "fire count" : "fire time"};
                          }});
  if (!spec.driver) {
    m.operations.push_back({"choose the number of DPI stages", 2, [s, showProfileTab, usable](Soak& soak) -> Changed {
                              showProfileTab(soak);
                              const std::string name = Name("result_DPI_count_setting_%s", s);
                              auto* combo = soak.Find<uikit::CComboUI>(name);
                              if (combo == nullptr || !usable(soak, name)) return std::nullopt;
                              if (!soak.ChooseItem(name, soak.Random(0, combo->GetCount() - 1))) return std::nullopt;
                              // Both fields are reported, because a new number of stages can also
                              // move the current stage.
                              return std::vector<std::string>{"DPI count", "DPI stage"};
                            }});
    m.operations.push_back({"choose a DPI stage", 3, [s, showProfileTab, usable](Soak& soak) -> Changed {
                              showProfileTab(soak);
                              // A stage above the current count may not be usable, and the
                              // operation then reports no change.
                              const std::string name = Name("result_DPI%d_check_%s", s, soak.Random(1, 7));
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              return std::vector<std::string>{"DPI stage"};
                            }});
    m.operations.push_back({"choose a lighting effect", 2, [s, showTab, usable](Soak& soak) -> Changed {
                              showTab(soak, "led_Settings_%s");
                              const std::string name = Name(kLedEffects[static_cast<size_t>(soak.Random(0, 6))], s);
                              // The order keeps an unusable option from being chosen, because the
                              // second call is skipped when the first test fails.
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              return std::vector<std::string>{"LED effect"};
                            }});
    m.operations.push_back({"move the lighting speed slider", 2, [s, showTab, usable](Soak& soak) -> Changed {
                              showTab(soak, "led_Settings_%s");
                              const std::string name = Name("result_mode_speed_%s", s);
                              auto* slider = soak.Find<uikit::CSliderUI>(name);
                              // As with the DPI sliders, a missing or unusable control ends the
                              // operation before its limits are read.
                              if (slider == nullptr || !usable(soak, name)) return std::nullopt;
                              soak.SetSlider(name, soak.Random(slider->GetMinValue(), slider->GetMaxValue()));
                              return std::vector<std::string>{"LED speed"};
                            }});
    m.operations.push_back({"light all or half", 1, [s, showTab, usable](Soak& soak) -> Changed {
                              showTab(soak, "led_Settings_%s");
                              const std::string name = Name(
                                  soak.Random(0, 1) == 0 ? "result_LED_light_all_%s" : "result_LED_light_half_%s", s);
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              // Either option changes the same byte, so one field is reported
                              // whichever was drawn.
                              return std::vector<std::string>{"LED light all"};
                            }});
    m.operations.push_back({"switch the LED on or off", 1, [s, showTab, usable](Soak& soak) -> Changed {
                              showTab(soak, "led_Settings_%s");
                              const std::string name = Name(
                                  soak.Random(0, 1) == 0 ? "result_LED_status_on_%s" : "result_LED_status_off_%s", s);
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              // The field reads 1 when the LED is off, and both options end up in
                              // it.
                              return std::vector<std::string>{"LED off"};
                            }});
    m.operations.push_back({"flip a switch", 3, [s, showTab, showProfileTab, usable](Soak& soak) -> Changed {
                              // The draw covers the seven entries of kSwitches and must be changed
                              // along with its length.
                              const auto& [pattern, at] = kSwitches[static_cast<size_t>(soak.Random(0, 6))];
                              (void)at;
                              // The press types are on the profile tab, the others on the advanced one.
                              if (pattern.find("switch_pro") != std::string::npos) {
                                showProfileTab(soak);
                              } else {
                                showTab(soak, "advanced_Settings_%s");
                              }
                              const std::string name = Name(pattern, s);
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              return std::vector<std::string>{pattern};
                            }});
  }
  return m;
}

// Returns void because a GoogleTest ASSERT leaves the function with a plain return.
void RunSoak(const R8xSpec& spec) {
  const SoakModel table = R8xTable(spec);
  Soak soak(table);
  ASSERT_TRUE(soak.Open()) << soak.Report();
  // An empty list means that the whole run went without a finding. The report goes to the output
  // either way and is repeated in the failure message.
  const std::vector<std::string> findings = soak.Run(OperationsPerModel());
  std::cout << soak.Report();
  EXPECT_TRUE(findings.empty()) << soak.Report();
}

TEST(Soak, R8X) {
  R8xSpec spec;
  spec.name = "R8X";
  spec.model = DeviceModel::R8X;
  spec.makeMouse = [] { return sim::MakeR8xDevice(); };
  spec.driver = false;
  // Reads the store anew on each call, so the value follows the profile changes made during the
  // run.
  spec.keyMode = [] { return DeviceSettings_R8X.Lock()->KeyMode; };
  spec.fire = [] {
    // A single copy supplies both numbers, so they belong to the same state of the store.
    const DeviceSettingsR8X s = DeviceSettings_R8X.Copy();
    return std::pair<int, int>(s.FireCount, s.FireTime);
  };
  RunSoak(spec);
}

TEST(Soak, R8X_Driver) {
  R8xSpec spec;
  spec.name = "R8X_Driver";
  spec.model = DeviceModel::R8X_Driver;
  spec.makeMouse = [] { return sim::MakeR8xDriverDevice(); };
  // Leaves out the DPI count and stage, the lighting and the switches, so the profile, the DPI
  // values and the rapid-fire settings remain.
  spec.driver = true;
  spec.keyMode = [] { return DeviceSettings_R8X_Driver.Lock()->KeyMode; };
  spec.fire = [] {
    // The driver model has a store and a settings type of its own; only the pair that comes out
    // has the same shape as for the R8X.
    const DeviceSettingsR8XDriver s = DeviceSettings_R8X_Driver.Copy();
    return std::pair<int, int>(s.FireCount, s.FireTime);
  };
  RunSoak(spec);
}

}  // namespace
}  // namespace soak
