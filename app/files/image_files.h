#pragma once
// Device image files ("Bin File": a device's configuration memory byte for byte) and the factory
// profile files shipped in the program folder.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/stores/device_model.h"

// The configuration image size of a model: 40960 bytes for the R8X_Driver, 2048 for the others.
constexpr std::size_t DeviceImageSize(DeviceModel model) { return model == DeviceModel::R8X_Driver ? 40960 : 2048; }

// Where the R8X_Driver image carries the four start-up bytes.
inline constexpr std::size_t kDriverImageStartupOffset = 160;

// The three factory profile file names of a mouse model (profile 1 to 3); empty names for the K27,
// whose reset applies the keyboard defaults file instead.
constexpr std::array<std::u16string_view, 3> FactoryProfileFileNames(DeviceModel model) {
  switch (model) {
    case DeviceModel::R8X:
      return {u"VTRQR8xData_Cfg1.bin", u"VTRQR8xData_Cfg2.bin", u"VTRQR8xData_Cfg3.bin"};
    case DeviceModel::R8X_Driver:
      return {u"Driver_VTRQR8xData_Cfg1.bin", u"Driver_VTRQR8xData_Cfg2.bin", u"Driver_VTRQR8xData_Cfg3.bin"};
    case DeviceModel::T402:
      return {u"VTRQT402BData_Cfg1.bin", u"VTRQT402BData_Cfg2.bin", u"VTRQT402BData_Cfg3.bin"};
    case DeviceModel::T417:
      return {u"VTRQT417BData_Cfg1.bin", u"VTRQT417BData_Cfg2.bin", u"VTRQT417BData_Cfg3.bin"};
    case DeviceModel::T530:
      return {u"VTRQT5X9C1Data_Cfg1.bin", u"VTRQT5X9C1Data_Cfg2.bin", u"VTRQT5X9C1Data_Cfg3.bin"};
    case DeviceModel::K27:
      break;
  }
  return {u"", u"", u""};
}

// The program folder's factory profile file n (0, 1, 2) of a mouse model; nullopt for another n or the K27.
std::optional<std::filesystem::path> FactoryProfilePath(DeviceModel model, int n);

// The T402 comes with two memory layouts, and a factory profile is an image of one of them: the
// files above are images of the new layout; the mice of the old layout get these, of their own.
inline constexpr std::array<std::u16string_view, 3> kT402OldLayoutFactoryProfileFileNames = {
    u"VTRQT402BData_OldLayout_Cfg1.bin", u"VTRQT402BData_OldLayout_Cfg2.bin", u"VTRQT402BData_OldLayout_Cfg3.bin"};
// Factory profile file n (0, 1, 2) of a T402 of the given layout; nullopt for another n.
std::optional<std::filesystem::path> T402FactoryProfilePath(int n, bool newLayout);

// The keyboard defaults image, shipped in the program folder.
inline constexpr std::u16string_view kKeyboardDefaultsFile = u"DefaultData_1.bin";
