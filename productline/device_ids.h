#pragma once
// USB ids of the product line. The one place these numbers are kept: the device libraries, the
// simulated devices and the program use these values. Two files carry copies that tests check
// against them: the udev rule (packaging/70-halberd.rules, test UdevRule) and the T-models' id
// labels of the main window's layout (skin/XML/main_frame.xml, "vid_T402" and the like, read at
// start; test DeviceIdLabels).

#include <cstdint>

namespace productline {

inline constexpr uint16_t kMakerVendorId = 0x3654;

inline constexpr uint16_t kKeyboardProductId = 0x2701;  // K27
inline constexpr uint16_t kR8xProductId = 0x8801;       // R8X and R8X_Driver
inline constexpr uint16_t kT402ProductId = 0x4020;
inline constexpr uint16_t kT417ProductId = 0x4170;
inline constexpr uint16_t kT530ProductId = 0x5300;

}  // namespace productline
