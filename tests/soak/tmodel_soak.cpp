// The T-model mice in the soak: one table serves the family (TModelSpec gives a model's names,
// layout and store, and the settings only one model has). Every change of these pages is written
// at once; a report-rate change, a factory profile or an image import restarts the mouse, and the
// page waits for it to come back.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "app/stores/shared_stores.h"
#include "app/ui/device_page.h"
#include "app/ui/mainframe.h"
#include "devicelib/memory_map.h"
#include "platform/clock.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "sim/t402/mouse.h"
#include "sim/t417/t417_layout.h"
#include "sim/t417/t417_mouse.h"
#include "sim/t530/t530_layout.h"
#include "sim/t530/t530_mouse.h"
#include "soak.h"
#include "uikit/headless.h"
#include "uikit/list.h"

namespace soak {
namespace {

// Known faults outside the soak, reported by every run but not failing it. Set a flag to true
// once its fault is mended, so that the soak fails on it again.
//
// The T-model page (pages/tmodel): when a write job's device call fails (the mouse still there),
// the page enables its panel again and says nothing; it keeps showing the user's value, which the
// mouse does not hold (a failed DPI value write can also leave the mouse on another DPI stage).
constexpr bool kTModelWriteFailuresAreShown = true;
// The mouse stores the chunks of a block write as they come: a pull in the middle of one leaves
// the block with a wrong checksum. The page answers the damaged read with factory profile 1 and
// says nothing (the user's settings are replaced); and once a restore was tried and no full read
// has succeeded since, a damaged read leaves the page disconnected until the program restarts.
constexpr bool kTModelDamageIsTold = true;
// The T402 factory profiles shipped beside the program were images of the new layout, written
// without the library's check: on a mouse of the old layout they broke key table 3, and the
// page's answer to that damage (factory profile 1 again) broke it again. Each layout now has its
// own set, and the page writes no image that does not fit the mouse's layout.
constexpr bool kT402FactoryProfilesFitTheOldLayout = true;

// A mouse of the family on the simulated bus: its faults are reports that fail.
class TModelDevice : public SoakDevice {
 public:
  explicit TModelDevice(std::shared_ptr<sim::t402::T402Mouse> mouse) : mouse_(std::move(mouse)) {}
  void Plug() override {
    if (!AwaitReturn() && !Plugged()) platform::simbus::Plug(mouse_);
  }
  bool AwaitReturn() override {
    bool waited = false;
    for (int step = 0; !Plugged() && platform::simbus::PendingReturns() > 0 && step < 600; ++step) {
      platform::SleepMs(100);
      platform::simbus::Enumerate();
      waited = true;
    }
    return waited && Plugged();
  }
  void Unplug() override {
    const std::string path = mouse_->BusPath();
    if (!path.empty()) platform::simbus::Unplug(path);
  }
  bool Plugged() const override { return !mouse_->BusPath().empty(); }
  void FailEvery(int k) override { mouse_->FailEvery(static_cast<size_t>(std::max(k, 0))); }
  int FailedTransfers() override {
    // The mouse's log is read and emptied: the soak's millions of reports would pile up there.
    for (const sim::t402::ReportRecord& record : mouse_->Log()) failed_ += record.ok ? 0 : 1;
    mouse_->ClearLog();
    return failed_;
  }
  void UnplugAtTransfer(int n) override {
    // A report number never reached stands for none.
    mouse_->UnplugAtReport(n >= 0 ? static_cast<size_t>(n) : std::numeric_limits<size_t>::max() / 2);
  }
  Memory Snapshot() const override {
    const auto image = mouse_->MemoryImage();
    return Memory(image.begin(), image.end());
  }

 private:
  std::shared_ptr<sim::t402::T402Mouse> mouse_;
  int failed_ = 0;
};

// What sets one T-model apart in the soak.
struct TModelSpec {
  std::string name;  // the control-name suffix
  DeviceModel model;
  std::function<std::shared_ptr<sim::t402::T402Mouse>()> makeMouse;
  bool newLayout;
  int profiles;
  t402::Region fireKeys;
  // The page's store: the active profile and a button's record (class, flags, code, value in one
  // number), or nothing when the store has no such button.
  std::function<int()> keyMode;
  std::function<std::optional<int>(int profile, int key)> button;
  // The LED mode options in mode order, where the page's LED tab shows them (empty: it does not).
  std::vector<std::string> ledModes;
  // Whether the shipped factory profiles are images of this mouse's layout (the soak restores
  // them only then).
  bool factoryProfilesFit = true;
  // The factory profile buttons ("%s" the model suffix, "%d" 1 to 3).
  std::string resetButton = "reset_data_%s_%d";
  // The fields and operations of settings only this model has.
  std::function<void(SoakModel&)> addOwn;
};

template <class Store>
std::function<std::optional<int>(int, int)> StoreButton(Guarded<Store>& store) {
  return [&store](int profile, int key) -> std::optional<int> {
    const Store s = store.Copy();
    const std::vector<ProfileKeyRecord_T402>* list = nullptr;
    if (profile == 0) list = &s.ProfileKeys0;
    if (profile == 1) list = &s.ProfileKeys1;
    if constexpr (requires { s.ProfileKeys2; }) {
      if (profile == 2) list = &s.ProfileKeys2;
    }
    if (list == nullptr || key < 1 || static_cast<size_t>(key) > list->size()) return std::nullopt;
    const ProfileKeyRecord_T402& r = (*list)[static_cast<size_t>(key - 1)];
    return r.Class << 24 | r.Flags << 16 | r.Code << 8 | r.Value;
  };
}

int ParseInt(const std::u16string& text) {
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

SoakModel TModelTable(const TModelSpec& spec) {
  const std::string s = spec.name;
  SoakModel m;
  // The report's name tells the T402's two memory layouts apart, as the tests' names do.
  m.name = spec.model == DeviceModel::T402 && !spec.newLayout ? spec.name + "OldLayout" : spec.name;
  m.model = spec.model;
  m.makeDevice = [spec] { return std::make_unique<TModelDevice>(spec.makeMouse()); };
  m.panel = "device_Mouse_" + s + "_page";
  const bool newLayout = spec.newLayout;
  m.memoryProblem = [newLayout](const Memory& memory) { return TModelMemoryProblem(memory, newLayout); };
  if (!kTModelWriteFailuresAreShown) {
    m.knownFaults.insert(m.knownFaults.end(), {kWriteFailedSilently, kShownAfterSilentFailure});
  }
  if (!kTModelDamageIsTold) m.knownFaults.insert(m.knownFaults.end(), {kDamagedByPull, kNotConnectedDamaged});
  // Factory profiles that do not fit the mouse break it, and the page's restore (told) does not
  // mend it: the page then stays disconnected from the damaged mouse.
  if (!spec.factoryProfilesFit) m.knownFaults.insert(m.knownFaults.end(), {kDamaged, kNotConnectedDamaged});

  // ---- what the page shows and the mouse keeps ----
  m.fields.push_back({"profile", [spec](Soak&) { return std::optional<int>(spec.keyMode()); },
                      [](const Memory& mem) { return mem[t402::kKeyModeAddress] & 0x0F; }});
  m.fields.push_back({"DPI count",
                      [s](Soak& soak) -> std::optional<int> {
                        auto* combo = soak.Find<uikit::CComboUI>(Name("result_DPI_count_setting_%s", s));
                        if (combo == nullptr || combo->GetCurSel() < 0) return std::nullopt;
                        return combo->GetCurSel() + 1;
                      },
                      [](const Memory& mem) { return mem[t402::kCpiCountAddress] + 1; }});
  m.fields.push_back({"DPI stage",
                      [s](Soak& soak) -> std::optional<int> {
                        for (int n = 1; n <= 7; ++n) {
                          auto* check = soak.Find<uikit::COptionUI>(Name("result_DPI%d_check_%s", s, n));
                          if (check != nullptr && check->IsSelected()) return n;
                        }
                        return std::nullopt;
                      },
                      [](const Memory& mem) { return mem[t402::kCurrentStageAddress] + 1; }});
  for (int n = 1; n <= 7; ++n) {
    m.fields.push_back({"DPI value " + std::to_string(n),
                        [s, n](Soak& soak) -> std::optional<int> {
                          auto* slider = soak.Find<uikit::CSliderUI>(Name("result_DPI%d_slider_%s", s, n));
                          if (slider == nullptr) return std::nullopt;
                          return slider->GetValue();
                        },
                        [n](const Memory& mem) {
                          const uint8_t byte = mem[static_cast<size_t>(t402::kCpiValueAddress + (n - 1) / 2)];
                          return (n - 1) % 2 == 0 ? byte & 0x0F : byte >> 4;
                        }});
  }
  m.fields.push_back({"report rate",
                      [s](Soak& soak) -> std::optional<int> {
                        for (int n = 1; n <= 4; ++n) {
                          auto* option = soak.Find<uikit::COptionUI>(Name("result_report_rate%d_%s", s, n));
                          if (option != nullptr && option->IsSelected()) return n - 1;
                        }
                        return std::nullopt;
                      },
                      [](const Memory& mem) { return (mem[t402::kReportRateAddress] >> 4) & 3; }});
  for (int k = 1; k <= 3; ++k) {
    const size_t at = static_cast<size_t>(spec.fireKeys.address + 3 * (k - 1));
    m.fields.push_back({"fire count " + std::to_string(k),
                        [s, k](Soak& soak) -> std::optional<int> {
                          auto* edit = soak.Find(Name("result_fire_count%d_%s", s, k));
                          if (edit == nullptr) return std::nullopt;
                          return ParseInt(edit->GetText()) - 1;
                        },
                        [at](const Memory& mem) { return mem[at]; }});
    m.fields.push_back({"fire time " + std::to_string(k),
                        [s, k](Soak& soak) -> std::optional<int> {
                          auto* edit = soak.Find(Name("result_fire_time%d_%s", s, k));
                          if (edit == nullptr) return std::nullopt;
                          return ParseInt(edit->GetText());
                        },
                        [at](const Memory& mem) { return mem[at + 1] << 8 | mem[at + 2]; }});
  }
  if (!spec.ledModes.empty()) {
    m.fields.push_back({"LED mode",
                        [spec](Soak& soak) -> std::optional<int> {
                          for (size_t i = 0; i < spec.ledModes.size(); ++i) {
                            auto* option = soak.Find<uikit::COptionUI>(Name(spec.ledModes[i], spec.name));
                            if (option != nullptr && option->IsSelected()) return static_cast<int>(i);
                          }
                          return std::nullopt;
                        },
                        [newLayout](const Memory& mem) {
                          const int byte = mem[t402::kBreathModeAddress] & 0x0F;
                          return newLayout ? byte : byte - 1;
                        }});
  }
  for (int p = 0; p < spec.profiles; ++p) {
    for (int k = 1; k <= t402::kKeysPerTable; ++k) {
      const size_t at = static_cast<size_t>(t402::kKeyTable[p].address + 4 * (k - 1));
      m.fields.push_back(
          {"button " + std::to_string(p + 1) + "." + std::to_string(k),
           [spec, p, k](Soak&) { return spec.button(p, k); },
           [at](const Memory& mem) { return mem[at] << 24 | mem[at + 1] << 16 | mem[at + 2] << 8 | mem[at + 3]; }});
    }
  }

  // ---- what the user does ----
  // The profile tab of the active profile shows the buttons and the DPI stages.
  auto showProfileTab = [spec, s](Soak& soak) {
    auto* tabs = soak.Find<uikit::CTabLayoutUI>(Name("Setting_switch_%s", s));
    if (tabs != nullptr && tabs->GetCurSel() != 0) soak.Notify(Name("profile%d_%s", s, spec.keyMode() + 1), u"click");
  };
  auto showTab = [s](const std::string& tab) { return [s, tab](Soak& soak) { soak.Notify(Name(tab, s), u"click"); }; };
  using Changed = std::optional<std::vector<std::string>>;
  auto usable = [](Soak& soak, const std::string& name) {
    uikit::CControlUI* control = soak.Find(name);
    return control != nullptr && control->IsEnabled() && control->IsVisible();
  };

  m.operations.push_back({"choose a profile", 2, [spec, s, usable](Soak& soak) -> Changed {
                            const std::string tab = Name("profile%d_%s", s, soak.Random(1, spec.profiles));
                            if (!usable(soak, tab)) return std::nullopt;
                            soak.Notify(tab, u"click");
                            return std::vector<std::string>{"profile"};
                          }});
  m.operations.push_back({"move a DPI slider", 5, [s, showProfileTab, usable](Soak& soak) -> Changed {
                            showProfileTab(soak);
                            const int n = soak.Random(1, 7);
                            const std::string name = Name("result_DPI%d_slider_%s", s, n);
                            auto* slider = soak.Find<uikit::CSliderUI>(name);
                            if (slider == nullptr || !usable(soak, name)) return std::nullopt;
                            soak.SetSlider(name, soak.Random(slider->GetMinValue(), slider->GetMaxValue()));
                            return std::vector<std::string>{"DPI value " + std::to_string(n)};
                          }});
  m.operations.push_back({"choose the number of DPI stages", 2, [s, showProfileTab, usable](Soak& soak) -> Changed {
                            showProfileTab(soak);
                            const std::string name = Name("result_DPI_count_setting_%s", s);
                            if (!usable(soak, name)) return std::nullopt;
                            if (!soak.ChooseItem(name, soak.Random(0, 6))) return std::nullopt;
                            return std::vector<std::string>{"DPI count", "DPI stage"};
                          }});
  m.operations.push_back({"choose a DPI stage", 3, [s, showProfileTab, usable](Soak& soak) -> Changed {
                            showProfileTab(soak);
                            const std::string name = Name("result_DPI%d_check_%s", s, soak.Random(1, 7));
                            if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                            return std::vector<std::string>{"DPI stage"};
                          }});
  m.operations.push_back({"choose a report rate", 1, [s, showTab, usable](Soak& soak) -> Changed {
                            showTab("advanced_Settings_%s")(soak);
                            const std::string name = Name("result_report_rate%d_%s", s, soak.Random(1, 4));
                            if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                            return std::vector<std::string>{"report rate"};
                          }});
  m.operations.push_back(
      {"edit a fire key", 3, [s, showTab, usable](Soak& soak) -> Changed {
         showTab("advanced_Settings_%s")(soak);
         const int k = soak.Random(1, 3);
         const std::string count = Name("result_fire_count%d_%s", s, k);
         const std::string time = Name("result_fire_time%d_%s", s, k);
         if (!usable(soak, count) || !usable(soak, time)) return std::nullopt;
         const auto number = [](int n) { return platform::FromUtf8(std::to_string(n)); };
         soak.Find(count)->SetText(number(soak.Random(1, 15)));
         soak.Find(time)->SetText(number(soak.Random(0, 4096)));
         soak.Notify(soak.Random(0, 1) == 0 ? count : time, u"killfocus");
         return std::vector<std::string>{"fire count " + std::to_string(k), "fire time " + std::to_string(k)};
       }});
  m.operations.push_back(
      {"give a button a multimedia function", 4,
       [spec, s, showProfileTab, usable](Soak& soak) -> Changed {
         showProfileTab(soak);
         const int profile = spec.keyMode();
         // Button 1 stays the left button: a profile keeps its primary button.
         const int key = soak.Random(2, t402::kKeysPerTable);
         const std::string label = Name("profile_key_%s", s) + "_" + std::to_string(key);
         if (!usable(soak, label) || !spec.button(profile, key)) return std::nullopt;
         const std::u16string u = platform::FromUtf8(s);
         bool chosen = false;
         soak.ClickWithDialog(label, [&soak, &chosen, u](uikit::CWindowWnd& dialog) {
           soak.ClickIn(dialog, u"multimedia_setting_" + u);
           auto* list = dynamic_cast<uikit::CListUI*>(soak.FindIn(dialog, u"result_multimedia_value_" + u));
           if (list == nullptr || list->GetCount() == 0) return;
           list->SelectItem(soak.Random(0, list->GetCount() - 1));
           soak.ClickIn(dialog, u"btn_ok_" + u);
           chosen = true;
         });
         if (!chosen) return std::nullopt;
         return std::vector<std::string>{"button " + std::to_string(profile + 1) + "." + std::to_string(key)};
       },
       true});
  if (!spec.ledModes.empty()) {
    m.operations.push_back({"choose a lighting mode", 2, [spec, s, showTab, usable](Soak& soak) -> Changed {
                              showTab("led_Settings_%s")(soak);
                              const int mode = soak.Random(0, static_cast<int>(spec.ledModes.size()) - 1);
                              const std::string name = Name(spec.ledModes[static_cast<size_t>(mode)], s);
                              if (!usable(soak, name) || !soak.Choose(name)) return std::nullopt;
                              return std::vector<std::string>{"LED mode"};
                            }});
  }
  // Rare: a factory profile makes the mouse restart with a whole new memory; the quiet checks
  // compare everything afterwards.
  m.operations.push_back({"restore a factory profile", 1, [spec, s, showTab, usable](Soak& soak) -> Changed {
                            if (!spec.factoryProfilesFit || soak.Random(0, 3) != 0) return std::nullopt;
                            showTab("advanced_Settings_%s")(soak);
                            const std::string name = Name(spec.resetButton, s, soak.Random(1, 3));
                            if (!usable(soak, name)) return std::nullopt;
                            soak.Notify(name, u"click");
                            return std::vector<std::string>{};
                          }});
  if (spec.addOwn) spec.addOwn(m);
  return m;
}

const std::vector<std::string> kOldLayoutLedModes = {"result_LED_mode_DPI_color_breath_%s",
                                                     "result_LED_mode_Colorful_light_%s",
                                                     "result_LED_mode_rainbow_%s",
                                                     "result_LED_mode_flow_light_%s",
                                                     "result_LED_mode_waltz_%s",
                                                     "result_LED_mode_4_seasons_%s",
                                                     "result_LED_mode_off_%s"};

TModelSpec T402Spec(sim::t402::Layout layout) {
  TModelSpec spec;
  spec.name = "T402";
  spec.model = DeviceModel::T402;
  const bool isNew = layout == sim::t402::Layout::New;
  spec.makeMouse = [layout] {
    sim::t402::MouseConfig config;
    config.layout = layout;
    return std::make_shared<sim::t402::T402Mouse>(config);
  };
  spec.newLayout = isNew;
  spec.profiles = isNew ? 2 : 3;
  spec.fireKeys = t402::MapOf(isNew).fireKeys;
  spec.keyMode = [] { return DeviceSettings_T402.Lock()->KeyMode; };
  spec.button = StoreButton(DeviceSettings_T402);
  // The new layout's lighting tab is the light strip; the LED modes show on the old layout only.
  if (!isNew) spec.ledModes = kOldLayoutLedModes;
  spec.factoryProfilesFit = isNew || kT402FactoryProfilesFitTheOldLayout;
  return spec;
}

TModelSpec T417Spec() {
  TModelSpec spec;
  spec.name = "T417";
  spec.model = DeviceModel::T417;
  spec.makeMouse = [] { return std::shared_ptr<sim::t402::T402Mouse>(sim::MakeT417Mouse()); };
  spec.newLayout = false;
  spec.profiles = 3;
  spec.fireKeys = sim::t417::kOldLayout.fireKeys;
  spec.keyMode = [] { return DeviceSettings_T417.Lock()->KeyMode; };
  spec.button = StoreButton(DeviceSettings_T417);
  // Modes 0 to 5 in this order (the old layout's byte holds the mode plus one).
  spec.ledModes = {
      "result_LED_mode_off_%s",         "result_LED_mode_Random_%s",      "result_LED_mode_Breath_in_turn_%s",
      "result_LED_mode_Fixed_Color_%s", "result_LED_mode_Mixed_Color_%s", "result_LED_mode_DPI_Color_%s"};
  spec.resetButton = "reset_data%d_%s";
  return spec;
}

// The T530's own settings: the random extra delay of its macros (on the macro tab) and the
// button switch modes (on the advanced tab), which the mouse keeps in the button records of both
// profiles and in the combo-key groups of slots 2 and 4.
void AddT530Own(SoakModel& m) {
  using Changed = std::optional<std::vector<std::string>>;
  m.fields.push_back({"random delay",
                      [](Soak& soak) -> std::optional<int> {
                        auto* box = soak.Find<uikit::COptionUI>("random_time_check_T530");
                        uikit::CControlUI* edit = soak.Find("random_time_edit_T530");
                        if (box == nullptr || edit == nullptr) return std::nullopt;
                        return box->IsSelected() ? ParseInt(edit->GetText()) : 0;
                      },
                      [](const Memory& mem) { return mem[sim::t530::kRandomTimeAddress]; }});
  for (int g = 0; g < 2; ++g) {
    const size_t at = static_cast<size_t>(sim::t530::kComboKeyAddress[g]);
    m.fields.push_back(
        {"combo group " + std::to_string(g == 0 ? 2 : 4),
         [g](Soak&) -> std::optional<int> {
           const DeviceSettingsT530 store = DeviceSettings_T530.Copy();
           const std::array<uint8_t, 4>& b = g == 0 ? store.ComboKeys2 : store.ComboKeys4;
           return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
         },
         [at](const Memory& mem) { return mem[at] << 24 | mem[at + 1] << 16 | mem[at + 2] << 8 | mem[at + 3]; }});
  }
  m.operations.push_back({"set the random macro delay", 2, [](Soak& soak) -> Changed {
                            soak.Notify("marco_manager_T530", u"click");
                            const std::string box = "random_time_check_T530";
                            const std::string edit = "random_time_edit_T530";
                            if (!soak.Usable(box)) return std::nullopt;
                            if (soak.Usable(edit) && soak.Random(0, 2) != 0) {
                              // Typed, out of range as well: the page keeps it within 1 to 255.
                              soak.Find(edit)->SetText(platform::FromUtf8(std::to_string(soak.Random(0, 300))));
                              soak.Notify(edit, u"textchanged");
                            } else if (!soak.Choose(box)) {
                              return std::nullopt;
                            }
                            return std::vector<std::string>{"random delay"};
                          }});
  m.operations.push_back({"choose a button switch mode", 2, [](Soak& soak) -> Changed {
                            static const char* const kOptions[] = {
                                "result_back_key_switch_led_T530",     "result_middle_key_switch_mode_T530",
                                "result_cpi_key_switch_mode_T530",     "result_cpi+_key_switch_mode_T530",
                                "result_cpi-_key_switch_mode_T530",    "result_back_key_switch_mode_T530",
                                "result_forward_key_switch_mode_T530", "result_gun_key_switch_mode_T530"};
                            soak.Notify("advanced_Settings_T530", u"click");
                            const std::string name =
                                kOptions[soak.Random(0, static_cast<int>(std::size(kOptions)) - 1)];
                            // The records the switch modes rewrite are whichever buttons hold those functions: every
                            // button record whose value the choice changed is checked.
                            auto buttons = StoreButton(DeviceSettings_T530);
                            std::vector<std::optional<int>> before;
                            for (int p = 0; p < 2; ++p) {
                              for (int k = 1; k <= t402::kKeysPerTable; ++k) before.push_back(buttons(p, k));
                            }
                            if (!soak.Usable(name) || !soak.Choose(name)) return std::nullopt;
                            std::vector<std::string> changed = {"combo group 2", "combo group 4"};
                            for (int p = 0; p < 2; ++p) {
                              for (int k = 1; k <= t402::kKeysPerTable; ++k) {
                                if (buttons(p, k) != before[static_cast<size_t>(p * t402::kKeysPerTable + k - 1)]) {
                                  changed.push_back("button " + std::to_string(p + 1) + "." + std::to_string(k));
                                }
                              }
                            }
                            return changed;
                          }});
}

TModelSpec T530Spec() {
  TModelSpec spec;
  spec.name = "T530";
  spec.model = DeviceModel::T530;
  spec.makeMouse = [] { return std::shared_ptr<sim::t402::T402Mouse>(sim::MakeT530Mouse()); };
  spec.newLayout = true;
  spec.profiles = 2;
  spec.fireKeys = sim::t530::kNewLayout.fireKeys;
  spec.keyMode = [] { return DeviceSettings_T530.Lock()->KeyMode; };
  spec.button = StoreButton(DeviceSettings_T530);
  // Each option's user data is its mode: 0 to 6 in this order.
  for (int mode = 0; mode <= 6; ++mode) spec.ledModes.push_back("result_LED_mode_" + std::to_string(mode) + "_%s");
  spec.addOwn = AddT530Own;
  return spec;
}

void RunSoak(const TModelSpec& spec) {
  const SoakModel table = TModelTable(spec);
  Soak soak(table);
  ASSERT_TRUE(soak.Open()) << soak.Report();
  const std::vector<std::string> findings = soak.Run(OperationsPerModel());
  std::cout << soak.Report();
  EXPECT_TRUE(findings.empty()) << soak.Report();
}

TEST(Soak, T402) { RunSoak(T402Spec(sim::t402::Layout::New)); }
TEST(Soak, T402OldLayout) { RunSoak(T402Spec(sim::t402::Layout::Old)); }
TEST(Soak, T417) { RunSoak(T417Spec()); }
TEST(Soak, T530) { RunSoak(T530Spec()); }

}  // namespace
}  // namespace soak
