#pragma once
// The six device models, in the order the shared constants list them.

#include <array>
#include <cstddef>
#include <string_view>

enum class DeviceModel { K27 = 0, R8X = 1, R8X_Driver = 2, T402 = 3, T417 = 4, T530 = 5 };

inline constexpr std::size_t kDeviceModelCount = 6;

inline constexpr std::array<DeviceModel, kDeviceModelCount> kAllDeviceModels = {
    DeviceModel::K27,  DeviceModel::R8X,  DeviceModel::R8X_Driver,
    DeviceModel::T402, DeviceModel::T417, DeviceModel::T530};

inline constexpr std::size_t ModelIndex(DeviceModel model) { return static_cast<std::size_t>(model); }

// The suffix that the model's control names and exports carry ("T402"; the keyboard has none).
inline constexpr std::u16string_view ModelSuffix(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return u"K27";
    case DeviceModel::R8X:
      return u"R8X";
    case DeviceModel::R8X_Driver:
      return u"R8X_Driver";
    case DeviceModel::T402:
      return u"T402";
    case DeviceModel::T417:
      return u"T417";
    case DeviceModel::T530:
      return u"T530";
  }
  return u"";
}
