#pragma once
// Constant texts shared by the main window, the device pages, the dialogs, the macro pages and
// the key tables. Compared exactly, case included; the misspellings belong to the interface.

#include <array>
#include <string_view>

#include "app/stores/device_model.h"

// Notification names by which the pages and the main window talk.
struct DeviceNotifyNames {
  // Per model, in the order K27, R8X, R8X_Driver, T402, T417, T530 (index with ModelIndex).
  static constexpr std::array<std::u16string_view, kDeviceModelCount> Read = {
      u"READ_K27DATA", u"READ_R8XDATA", u"READ_R8X_DRIVER_DATA", u"READ_T402DATA", u"READ_T417DATA", u"READ_T530DATA"};
  static constexpr std::array<std::u16string_view, kDeviceModelCount> Write = {
      u"WRITE_K27DATA",  u"WRITE_R8XDATA",  u"WRITE_R8X_DRIVER_DATA",
      u"WRITE_T402DATA", u"WRITE_T417DATA", u"WRITE_T530DATA"};
  static constexpr std::array<std::u16string_view, kDeviceModelCount> ConnectError = {
      u"K27_Connet_Error",  u"R8X_Connet_Error",  u"R8X_DRIVER_Connet_Error",
      u"T402_Connet_Error", u"T417_Connet_Error", u"T530_Connet_Error"};
  static constexpr std::u16string_view ChangeLanguageProfile = u"Change_Language_Profile";
  static constexpr std::u16string_view UpdateProfile = u"Update_Profile";
};

// Names of the macro data files and folders below the macro data folder, and of the R8X_Driver
// start-up file. The file names write the R8X code with a small x, the folder names with a capital X.
struct MacroDataNames {
  static constexpr std::u16string_view KeyboardMacroFile = u"MacroKeyBoardData_R8x.hex";
  // Per mouse model, indexed with ModelIndex (the K27 entry is empty: the keyboard has its own file).
  static constexpr std::array<std::u16string_view, kDeviceModelCount> MacroListFile = {u"",
                                                                                       u"MacroMouseR8xData.hex",
                                                                                       u"MacroMouseR8xDriverData.hex",
                                                                                       u"MacroMouseT402Data.hex",
                                                                                       u"MacroMouseT417Data.hex",
                                                                                       u"MacroMouseT530Data.hex"};
  static constexpr std::array<std::u16string_view, kDeviceModelCount> MacroFolder = {u"",
                                                                                     u"MacroMouseR8XData",
                                                                                     u"MacroMouseR8XDriverData",
                                                                                     u"MacroMouseT402Data",
                                                                                     u"MacroMouseT417Data",
                                                                                     u"MacroMouseT530Data"};
  static constexpr std::u16string_view DriverTempFile = u"DriverTempCPIAndLedData.bin";
};

// The keyboard's FN-layer keys; entry j names FN key j (byte 184 + j of a keyboard profile table).
inline constexpr std::array<std::u16string_view, 12> FnKeyNames = {
    u"FN_1", u"FN_2", u"FN_3", u"FN_4", u"FN_5", u"FN_6", u"FN_7", u"FN_8", u"FN_9", u"FN_10", u"FN_11", u"FN_12"};

// Entry n names the special function with keyboard code 160 + n. Two entries end in a blank.
inline constexpr std::array<std::u16string_view, 24> MediaKeyNames = {u"Scan Next Track",
                                                                      u"Scan Previous Track",
                                                                      u"Stop",
                                                                      u"Play/Pause ",
                                                                      u"Mute",
                                                                      u"Bass Boost",
                                                                      u"Loudness",
                                                                      u"Volume Increment",
                                                                      u"Volume Decrement",
                                                                      u"Bass Increment",
                                                                      u"Bass Decrement",
                                                                      u"Treble Increment",
                                                                      u"Treble Decrement",
                                                                      u"Media Select",
                                                                      u"Mail",
                                                                      u"Calculator",
                                                                      u"My Computer",
                                                                      u"WWW Search ",
                                                                      u"WWW Home",
                                                                      u"WWW Back",
                                                                      u"WWW Forward",
                                                                      u"WWW Stop",
                                                                      u"WWW Refresh",
                                                                      u"WWW Favorites"};
