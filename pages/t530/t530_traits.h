#pragma once
// What makes the T530 page a T530 page: its names, its store, its device calls and what the T530
// has that the other T-models lack (the LED type of its lighting calls, the button switch modes
// kept in two combo-key groups, the random extra delay of macros), and what it lacks (a third
// profile, the light strip, the restart handshake: after the writes that restart the mouse the
// page stays disabled until the mouse has left the bus and is read again when it comes back).

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_settings.h"
#include "app/stores/shared_stores.h"
#include "pages/tmodel/tmodel_traits.h"

namespace pages {

class ILightStripPanel;

struct T530Traits {
  using Store = DeviceSettingsT530;

  static constexpr DeviceModel kModel = DeviceModel::T530;
  static constexpr std::u16string_view kSuffix = u"T530";
  static constexpr std::u16string_view kLayout = u"XML\\MousePage_T530.xml";
  static constexpr std::u16string_view kResetButton = u"reset_data_%s_%d";
  static constexpr bool kHasLightStrip = false;
  static constexpr bool kHasResetHandshake = false;
  // Items of "Setting_switch_T530": 0 profile, 1 macros, 2 advanced, 3 lighting, 4 rapid fire.
  static constexpr int kFireTabItem = 4;
  static constexpr int kLedTabItem = 3;
  // The LED mode options; each one's user data is the mode it stands for.
  static constexpr std::array<std::u16string_view, 7> kLedModes = {
      u"result_LED_mode_0_%s", u"result_LED_mode_1_%s", u"result_LED_mode_2_%s", u"result_LED_mode_3_%s",
      u"result_LED_mode_4_%s", u"result_LED_mode_5_%s", u"result_LED_mode_6_%s"};
  static constexpr bool kLedModeInUserData = true;
  // The container whose user data (or number of children) gives the buttons per profile.
  static constexpr std::u16string_view kKeyPagePattern = u"profile1_page_%s";
  // Images and factory profiles go only into the mouse the page has read; otherwise this box.
  static constexpr std::u16string_view kNotConnectedMessage = u"Connect Error";

  // The T530's write kinds (the lParam of "WRITE_T530DATA"); the shared ones are TModelPage's.
  //
  //  kind  what is written                                                    the mouse restarts
  //   1    active profile (KeyMode)                                           no
  //   2    the DPI stages edited since the last write                         no
  //   3    the buttons edited since the last write                            no
  //   4-6  fire key 1 to 3 and the buttons that use it                        no
  //   7    report rate                                                        yes
  //   8    lighting: rate, all or half, the LED type, then the mode           no
  //   9    factory profile 1 ("reset_data_T530_1")                            yes
  //  10    image export to the chosen file                                    no
  //  11    image import from the chosen file                                  yes
  //  12    switch modes: the button records they changed, then the combo-key  no
  //        groups of slots 2 and 4
  //  13    random extra delay of macros (DeviceSettings_T530.RandomTime)      no
  //  14    factory profile 2 ("reset_data_T530_2")                            yes
  //  15    factory profile 3 ("reset_data_T530_3")                            yes
  // Each kind sends every call it is made of: the T530 library's getters are not trusted to tell
  // what the mouse holds (app/binding/device_ops_tmodel.cpp, kCopyFollowsMouse).
  static constexpr int kWriteFactory1 = 9;
  static constexpr int kWriteSwitchModes = 12;
  static constexpr int kWriteRandomTime = 13;
  static constexpr int kWriteFactory2 = 14;
  static constexpr int kWriteFactory3 = 15;

  static Guarded<Store>& Settings() { return DeviceSettings_T530; }
  static Guarded<MacroList>& DeviceMacros() { return DeviceMacroList_T530; }
  // The T530 has no restart handshake: nothing waits on this flag.
  static std::atomic<int>& ResetPending();
  static std::pair<int, int> Ids();
  static void LoadMacroStores();

  // The LED type of the mouse, the user data of the page's LED speed slider ("RGB" or another
  // text): the lighting calls tell the library whether the LED is an RGB one. Set when the page's
  // layout is built, read by the device jobs.
  static void SetLedType(std::u16string_view type);
  static std::u16string LedType();

  static int ProfileCount(const Store&) { return 2; }
  static std::vector<ProfileKeyRecord_T402>* ProfileList(Store& s, int profile);
  static std::array<std::vector<ProfileKeyRecord_T402>*, 3> ProfileLists(Store& s);
  static std::u16string KeyText(const ProfileKeyRecord_T402& r);
  static int LightAll(const Store& s) { return s.LedBreathFlag; }
  static void SetLightAll(Store& s, int all) { s.LedBreathFlag = all; }

  // Device calls.
  static int InitMCUDevice(DLLFunctionManager& d, int vid, int pid, int fireTab,
                           const ExpectedResult& expected = kOnlySuccessExpected) {
    return d.InitMCUDevice_T530.Expecting(expected, vid, pid, fireTab);
  }
  // The T530 keeps the new device layout only.
  static int ReadDeviceData(DLLFunctionManager& d, int* newLayout) {
    if (newLayout != nullptr) *newLayout = 1;
    return d.ReadDeviceData_T530();
  }
  static int SetCallBack(DLLFunctionManager& d, DeviceEventCallBack cb, void* user) {
    return d.Device_SetCallBack_T530(cb, user);
  }
  static int SetResetCallBack(DLLFunctionManager&, DeviceResetCallBack, void*) { return -1; }
  static int SaveImage(DLLFunctionManager& d, unsigned char* image);
  static int WriteImage(DLLFunctionManager& d, const unsigned char* image, int flag) {
    return d.EEPROM_Write_Configuration_T530(image, flag);
  }

  static void ClearBeforeRead(Store& s) { s.FireRecords.clear(); }
  static void StoreLayout(Store&, int) {}
  static bool ReadKeyMode(DLLFunctionManager& d) { return d.ReadKeyMode_T530(); }
  static bool ReadMacros(DLLFunctionManager& d) { return d.ReadMacros_T530(); }
  static bool ReadFireKeys(DLLFunctionManager& d) { return d.ReadFireKeys_T530(); }
  static bool ReadProfileKeys(DLLFunctionManager& d, int profile, int count) {
    return d.ReadProfileKeys_T530(profile, count);
  }
  // Rapid-fire records 0 to 6.
  static void ReadLayoutParts(DLLFunctionManager& d, bool newLayout, int keyCount);
  static bool ReadCpiSettings(DLLFunctionManager& d) { return d.ReadCpiSettings_T530(); }
  static bool ReadReportRate(DLLFunctionManager& d) { return d.ReadReportRate_T530(); }
  // The lighting with the LED type, the two combo-key groups and the random extra delay.
  static void ReadLighting(DLLFunctionManager& d);

  static bool WriteKeyMode(DLLFunctionManager& d) { return d.WriteKeyMode_T530(); }
  static bool WriteCpiSettings(DLLFunctionManager& d, int stage) { return d.WriteCpiSettings_T530(stage); }
  static bool WriteProfileKey(DLLFunctionManager& d, int profile, int key) {
    return d.WriteProfileKey_T530(profile, key);
  }
  static bool WriteFireKey(DLLFunctionManager& d, int k) { return d.WriteFireKey_T530(k); }
  static int GetFireKey(DLLFunctionManager& d, int k, int* count, int* time) {
    return d.Device_Get_Fire_Key_Data_T530(k, count, time);
  }
  static bool WriteReportRate(DLLFunctionManager& d) { return d.WriteReportRate_T530(); }
  static bool WriteLighting(DLLFunctionManager& d) { return d.WriteLedBreath_T530(LedType()); }
  // Kinds 12 (the combo-key groups; the page writes the button records first) and 13 (the random
  // delay); any other kind writes nothing.
  static bool WriteModelKind(DLLFunctionManager& d, int kind, ILightStripPanel* strip);

  // Factory profile n (0 to 2) of write kinds 9, 14, 15; -1 for other kinds.
  static int FactoryProfileOfKind(int kind);
  static int FactoryWriteKind(int n);
  // Report rate, factory profiles and image import restart the mouse.
  static bool RestartsMouse(int kind);
};
static_assert(TModelTraits<T530Traits>);

}  // namespace pages
