#pragma once
// What makes the T402 page a T402 page: its names, its store, its device calls and what the T402
// has that the other T-models lack (the light strip, its voice control and LED power, two
// device layouts, the restart handshake after the writes that restart the mouse).

#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_settings.h"
#include "app/stores/shared_stores.h"
#include "pages/tmodel/tmodel_traits.h"

namespace pages {

class ILightStripPanel;

struct T402Traits {
  using Store = DeviceSettingsT402;

  static constexpr DeviceModel kModel = DeviceModel::T402;
  static constexpr std::u16string_view kSuffix = u"T402";
  static constexpr std::u16string_view kLayout = u"XML\\MousePage_T402.xml";
  static constexpr std::u16string_view kResetButton = u"reset_data_%s_%d";
  static constexpr bool kHasLightStrip = true;
  static constexpr bool kHasResetHandshake = true;
  // Items of "Setting_switch_T402": 0 profile, 1 macros, 2 advanced, 3 light strip, 4 LED, 5 rapid fire.
  static constexpr int kFireTabItem = 5;
  static constexpr int kLedTabItem = 4;
  // The LED mode options, modes 0 to 6 in this order.
  static constexpr std::array<std::u16string_view, 7> kLedModes = {u"result_LED_mode_DPI_color_breath_%s",
                                                                   u"result_LED_mode_Colorful_light_%s",
                                                                   u"result_LED_mode_rainbow_%s",
                                                                   u"result_LED_mode_flow_light_%s",
                                                                   u"result_LED_mode_waltz_%s",
                                                                   u"result_LED_mode_4_seasons_%s",
                                                                   u"result_LED_mode_off_%s"};
  // The T402's write kinds (the lParam of "WRITE_T402DATA"); the shared ones are TModelPage's.
  //
  //  kind  what is written                                        the mouse restarts
  //   1    active profile (KeyMode)                               no
  //   2    the DPI stages edited since the last write             no
  //   3    the buttons edited since the last write                no
  //   4-6  fire key 1 to 3 and the buttons that use it            no
  //   7    report rate                                            yes (then only the rate is read again)
  //   8    lighting (breath mode, rate, all or DPI-coloured)      no
  //   9    factory profile 1 ("reset_data_T402_1")                yes
  //  10    image export to the chosen file                        no
  //  11    image import from the chosen file                      yes
  //  12    light-strip colours of the entries the panel edited    no
  //  13    voice control                                          no
  //  14    LED power                                              no
  //  15    factory profile 2                                      yes
  //  16    factory profile 3                                      yes
  // Kinds 2, 3 and 8 leave out a setting the library's copy holds already: the T402 library keeps
  // that copy equal to the mouse (app/binding/device_ops_tmodel.cpp, kCopyFollowsMouse).
  static constexpr int kWriteFactory1 = 9;
  static constexpr int kWriteStripColor = 12;
  static constexpr int kWriteVoiceControl = 13;
  static constexpr int kWriteLedPower = 14;
  static constexpr int kWriteFactory2 = 15;
  static constexpr int kWriteFactory3 = 16;

  static Guarded<Store>& Settings() { return DeviceSettings_T402; }
  static Guarded<MacroList>& DeviceMacros() { return DeviceMacroList_T402; }
  static std::atomic<int>& ResetPending() { return DeviceResetPending_T402; }
  static std::pair<int, int> Ids();
  static void LoadMacroStores();

  // Profiles: three on a mouse of the old device layout, two on the new one.
  static int ProfileCount(const Store& s) { return s.NewLayout != 0 ? 2 : 3; }
  static std::vector<ProfileKeyRecord_T402>* ProfileList(Store& s, int profile);
  static std::array<std::vector<ProfileKeyRecord_T402>*, 3> ProfileLists(Store& s);
  static std::u16string KeyText(const ProfileKeyRecord_T402& r);
  static int LightAll(const Store& s) { return s.LedBreathFlag; }
  static void SetLightAll(Store& s, int all) { s.LedBreathFlag = all; }

  // Device calls.
  static int InitMCUDevice(DLLFunctionManager& d, int vid, int pid, int fireTab,
                           const ExpectedResult& expected = kOnlySuccessExpected) {
    return d.InitMCUDevice_T402.Expecting(expected, vid, pid, fireTab);
  }
  static int ReadDeviceData(DLLFunctionManager& d, int* newLayout) { return d.ReadDeviceData_T402(newLayout); }
  static int SetCallBack(DLLFunctionManager& d, DeviceEventCallBack cb, void* user) {
    return d.Device_SetCallBack_T402(cb, user);
  }
  static int SetResetCallBack(DLLFunctionManager& d, DeviceResetCallBack cb, void* user) {
    return d.Device_SetResetCallBack_T402(cb, user);
  }
  static int SaveImage(DLLFunctionManager& d, unsigned char* image) { return d.EEPROM_Save_Configuration_T402(image); }
  static int WriteImage(DLLFunctionManager& d, const unsigned char* image, int skipCheck) {
    return d.EEPROM_Write_Configuration_T402(image, skipCheck);
  }

  // The lists a read fills again.
  static void ClearBeforeRead(Store& s);
  static void StoreLayout(Store& s, int newLayout);
  static bool ReadKeyMode(DLLFunctionManager& d) { return d.ReadKeyMode_T402(); }
  static bool ReadMacros(DLLFunctionManager& d) { return d.ReadMacros_T402(); }
  static bool ReadFireKeys(DLLFunctionManager& d) { return d.ReadFireKeys_T402(); }
  static bool ReadProfileKeys(DLLFunctionManager& d, int profile, int count) {
    return d.ReadProfileKeys_T402(profile, count);
  }
  // New layout: rapid-fire records 0 to 6 and the voice control; old layout: the third profile
  // and rapid-fire records 0 to 9.
  static void ReadLayoutParts(DLLFunctionManager& d, bool newLayout, int keyCount);
  static bool ReadCpiSettings(DLLFunctionManager& d) { return d.ReadCpiSettings_T402(); }
  static bool ReadReportRate(DLLFunctionManager& d) { return d.ReadReportRate_T402(); }
  // The breath settings, the light strip and the LED mode bytes.
  static void ReadLighting(DLLFunctionManager& d);

  static bool WriteKeyMode(DLLFunctionManager& d) { return d.WriteKeyMode_T402(); }
  static bool WriteCpiSettings(DLLFunctionManager& d, int stage) { return d.WriteCpiSettings_T402(stage); }
  static bool WriteProfileKey(DLLFunctionManager& d, int profile, int key) {
    return d.WriteProfileKey_T402(profile, key);
  }
  static bool WriteFireKey(DLLFunctionManager& d, int k) { return d.WriteFireKey_T402(k); }
  // The fire key as the mouse holds it (the library's copy; no transfer).
  static int GetFireKey(DLLFunctionManager& d, int k, int* count, int* time) {
    return d.Device_Get_Fire_Key_Data_T402(k, count, time);
  }
  static bool WriteReportRate(DLLFunctionManager& d) { return d.WriteReportRate_T402(); }
  static bool WriteLighting(DLLFunctionManager& d) { return d.WriteLedBreath_T402(); }
  // Kinds 12 (light-strip colours of the entries the panel edited), 13 (voice control), 14 (LED
  // power); any other kind writes nothing.
  static bool WriteModelKind(DLLFunctionManager& d, int kind, ILightStripPanel* strip);

  // The two memory layouts have a set of factory profiles each; an image goes only to a mouse of
  // its own layout (see TraitsWithLayoutImages).
  static std::optional<std::filesystem::path> FactoryProfileFile(int n, bool newLayout);
  static bool ImageFitsMouse(const unsigned char* image, bool newLayout);

  // Factory profile n (0 to 2) of write kinds 9, 15, 16; -1 for other kinds.
  static int FactoryProfileOfKind(int kind);
  static int FactoryWriteKind(int n);
  // Report rate, factory profiles and image import restart the mouse.
  static bool RestartsMouse(int kind);
};
static_assert(TModelTraits<T402Traits> && TraitsWithLayoutImages<T402Traits>);

}  // namespace pages
