// The K27 keyboard in the soak: its page keeps every change until the write button, which sends
// the whole configuration.
#include <gtest/gtest.h>

#include <iostream>

#include "app/keys/key_data.h"
#include "app/stores/shared_stores.h"
#include "pages/k27/keyboard_keys.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"
#include "sim_device_soak.h"
#include "soak.h"
#include "uikit/combo.h"

namespace soak {
namespace {

namespace layout = sim::k27;
using Changed = std::optional<std::vector<std::string>>;

// The same text names a key's field in the table and the control that is clicked on the page, so
// both have to come from here.
std::string KeyName(int index) { return platform::ToUtf8(KeyboardKeyName(index)); }

// Each field pairs a reader of the program's value with a reader of the device's memory for the
// same setting. An operation returns the names of the fields it changed, spelled exactly as they
// were registered, or nullopt when it could do nothing.
SoakModel K27Table() {
  SoakModel m;
  m.name = "K27";
  m.model = DeviceModel::K27;
  m.makeDevice = [] { return std::make_unique<StandInDevice>(sim::MakeK27Device()); };
  m.panel = "device_keyboard_page";
  m.writeButton = "write_data_K27";
  m.pullWithin = 30;
  m.memoryProblem = [](const Memory& mem) -> std::string {
    // The ids are stored high byte first: 0x12 followed by 0x34 gives 0x1234. The shift binds
    // tighter than the or.
    const int vendor = mem[layout::kVendorIdAddress] << 8 | mem[layout::kVendorIdAddress + 1];
    const int product = mem[layout::kProductIdAddress] << 8 | mem[layout::kProductIdAddress + 1];
    if (vendor != productline::kMakerVendorId || product != productline::kKeyboardProductId) return "the ids changed";
    if (mem[layout::kActiveProfileAddress] > 1) return "the active profile is not 0 or 1";
    // An empty text means that no problem was found.
    return "";
  };

  m.fields.push_back({"profile", [](Soak&) { return std::optional<int>(DeviceSettings_K27.Lock()->ProfileIndex); },
                      [](const Memory& mem) { return mem[layout::kActiveProfileAddress]; }});
  // The readers run long after these loops have ended, so they capture the loop variables by
  // value.
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < layout::kDefaultKeyCount; ++i) {
      m.fields.push_back({"key " + std::to_string(p) + "." + KeyName(i),
                          [p, i](Soak&) -> std::optional<int> {
                            // The map stays locked until the reader returns, which keeps the
                            // iterator valid.
                            auto map = pages::k27::KeyMapFor(p, false).Lock();
                            const auto it = map->find(KeyboardKeyName(i));
                            // A key with no entry, or with an empty one, has no value to compare.
                            if (it == map->end() || !it->second) return std::nullopt;
                            return it->second->currentCode;
                          },
                          [p, i](const Memory& mem) { return mem[layout::ProfileTableAddress(p) + i]; }});
    }
    for (int b = 0; b < 4; ++b) {
      m.fields.push_back({"lighting " + std::to_string(p) + "." + std::to_string(b),
                          [p, b](Soak&) {
                            const DeviceSettingsK27 s = DeviceSettings_K27.Copy();
                            // As the operations below show, byte 0 is the mode, 1 the speed, 2 the
                            // brightness and 3 the sync.
                            return std::optional<int>((p == 0 ? s.LedBlock0 : s.LedBlock1)[static_cast<size_t>(b)]);
                          },
                          [p, b](const Memory& mem) { return mem[layout::LedBlockAddress(p) + b]; }});
    }
  }

  // Evaluated when an operation runs, not when the table is built, because an earlier operation
  // may have changed the profile. A value other than 0 counts as profile 1.
  auto profile = [] { return DeviceSettings_K27.Lock()->ProfileIndex == 0 ? 0 : 1; };
  auto lighting = [profile](int b) { return "lighting " + std::to_string(profile()) + "." + std::to_string(b); };
  m.operations.push_back({"choose a profile", 2, [](Soak& soak) -> Changed {
                            if (!soak.Choose(soak.Random(0, 1) == 0 ? "profile0" : "profile1")) return std::nullopt;
                            return std::vector<std::string>{"profile"};
                          }});
  m.operations.push_back({"give a key a multimedia function", 6,
                          [profile](Soak& soak) -> Changed {
                            const int key = soak.Random(0, layout::kDefaultKeyCount - 1);
                            // Set only after OK has been clicked. A dialog without a usable list
                            // therefore counts as no change, and no field is reported.
                            bool chosen = false;
                            soak.ClickWithDialog(KeyName(key), [&soak, &chosen](uikit::CWindowWnd& dialog) {
                              soak.ClickIn(dialog, u"multimedia_setting");
                              auto* combo =
                                  dynamic_cast<uikit::CComboUI*>(soak.FindIn(dialog, u"result_mulitmedia_value"));
                              // An empty list would make the random range below run from 0 to -1.
                              if (combo == nullptr || combo->GetCount() == 0) return;
                              combo->SelectItem(soak.Random(0, combo->GetCount() - 1));
                              soak.ClickIn(dialog, u"btn_ok");
                              chosen = true;
                            });
                            if (!chosen) return std::nullopt;
                            return std::vector<std::string>{"key " + std::to_string(profile()) + "." + KeyName(key)};
                          },
                          true});
  m.operations.push_back({"move the brightness slider", 2, [lighting](Soak& soak) -> Changed {
                            // The slider works on the current profile only, so just that profile's
                            // brightness byte is reported.
                            if (!soak.SetSlider("led_light", soak.Random(0, 255))) return std::nullopt;
                            return std::vector<std::string>{lighting(2)};
                          }});
  m.operations.push_back({"move the speed slider", 2, [lighting](Soak& soak) -> Changed {
                            if (!soak.SetSlider("led_Speed", soak.Random(0, 255))) return std::nullopt;
                            return std::vector<std::string>{lighting(1)};
                          }});
  m.operations.push_back({"choose a lighting mode", 2, [lighting](Soak& soak) -> Changed {
                            auto* combo = soak.Find<uikit::CComboUI>("led_type_combo");
                            // The null test has to come first, since the item count is read from
                            // the same combo.
                            if (combo == nullptr ||
                                !soak.ChooseItem("led_type_combo", soak.Random(0, combo->GetCount() - 1))) {
                              return std::nullopt;
                            }
                            return std::vector<std::string>{lighting(0)};
                          }});
  m.operations.push_back({"switch the lighting sync", 1, [lighting](Soak& soak) -> Changed {
                            if (!soak.Choose("led_sync")) return std::nullopt;
                            return std::vector<std::string>{lighting(3)};
                          }});
  return m;
}

TEST(Soak, K27) {
  const SoakModel table = K27Table();
  Soak soak(table);
  // Without an opened device there is nothing to run, so this ends the test and shows the report.
  ASSERT_TRUE(soak.Open()) << soak.Report();
  const std::vector<std::string> findings = soak.Run(OperationsPerModel());
  // Printed on success as well, so a passing run also leaves a record of what was done.
  std::cout << soak.Report();
  EXPECT_TRUE(findings.empty()) << soak.Report();
}

}  // namespace
}  // namespace soak
