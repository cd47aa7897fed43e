#pragma once
// The button switch modes of the T530: the back button can switch the lighting, and the middle
// button, the DPI buttons, the back or forward button or the gun button can switch modes. The page
// shows them as eight options; the mouse keeps them in byte 3 (the switch flag) of the button
// records of both profiles and in the two four-byte combo-key groups of its slots 2 and 4.
//
// Records taking part, by function class (byte 0) and byte 1: class 1 (mouse button) with byte 1
// 4 (middle), 8 (back) or 0x10 (forward); class 9 (DPI function) with byte 1 0, 1 or 2 (DPI, DPI+,
// DPI-); class 0x0B (gun). Their switch flag is 0, 2 or 8.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/stores/device_settings.h"

namespace pages::t530 {

using ComboGroup = std::array<uint8_t, 4>;

inline constexpr ComboGroup kLightingSwitchGroup = {0x0E, 0x00, 0x00, 0x00};  // slot 2 only
inline constexpr ComboGroup kModeSwitchGroup = {0x07, 0xD1, 0xF0, 0x18};
inline constexpr ComboGroup kNoSwitchGroup = {0x00, 0x00, 0x00, 0x00};

inline constexpr uint8_t kMouseButtonClass = 1;
inline constexpr uint8_t kDpiFunctionClass = 9;
inline constexpr uint8_t kGunClass = 0x0B;
inline constexpr uint8_t kMiddleButton = 0x04;
inline constexpr uint8_t kBackButton = 0x08;
inline constexpr uint8_t kForwardButton = 0x10;

// A group switches modes when byte 0 is 0x07 and byte 1 masked with 0x87 is 0x81.
bool IsModeSwitch(const ComboGroup& group);

// The eight options, selected or not.
struct SwitchModes {
  bool backLighting = false;  // "result_back_key_switch_led_T530"
  bool middle = false;        // "result_middle_key_switch_mode_T530"
  bool dpi = false;           // "result_cpi_key_switch_mode_T530"
  bool dpiUp = false;         // "result_cpi+_key_switch_mode_T530"
  bool dpiDown = false;       // "result_cpi-_key_switch_mode_T530"
  bool backMode = false;      // "result_back_key_switch_mode_T530"
  bool forwardMode = false;   // "result_forward_key_switch_mode_T530"
  bool gun = false;           // "result_gun_key_switch_mode_T530"
  bool operator==(const SwitchModes&) const = default;
};

// The button records and groups that the options give. The back button switches either the
// lighting or modes: with back lighting chosen the back and forward mode options count as cleared.
// Groups:
//  - back lighting: slot 2 := lighting switch;
//  - middle or a DPI option: slot 2 := none, slot 4 := mode switch;
//  - back or forward mode: slot 4 := none, slot 2 := mode switch;
//  - with none of these a group stays as it is.
// Switch flags, in each profile's records (each list as far as it goes): middle 8 with the middle
// option; back 2 with back lighting or back mode; forward 2 with forward mode; the DPI, DPI+ and
// DPI- records 8 each with its own option; gun records 8 with middle or a DPI option, 2 with back
// or forward mode (the latter wins); every other participating record 0. The gun option itself
// changes nothing.
// Returns (profile, button index) of every record whose flag changed, button by button.
std::vector<std::pair<int, int>> ApplySwitchModes(const SwitchModes& modes,
                                                  std::vector<ProfileKeyRecord_T402>& profile0,
                                                  std::vector<ProfileKeyRecord_T402>& profile1, ComboGroup& slot2,
                                                  ComboGroup& slot4);

// The options that the records and groups show, an option selected when a record of either
// profile holds it:
//  - back lighting: a back record with flag 2 and slot 2 byte 0 0x0E;
//  - middle: a middle record with flag 8 and slot 4 a mode switch;
//  - back (forward) mode: a back (forward) record with flag 8 in profile 0 or 2 in profile 1, and
//    slot 2 a mode switch;
//  - DPI, DPI+, DPI-: a DPI record of byte 1 0, 1 or 2 with flag 8 and slot 4 a mode switch;
//  - gun: a gun record with a flag and either group a mode switch.
SwitchModes ShownSwitchModes(const std::vector<ProfileKeyRecord_T402>& profile0,
                             const std::vector<ProfileKeyRecord_T402>& profile1, const ComboGroup& slot2,
                             const ComboGroup& slot4);

}  // namespace pages::t530
