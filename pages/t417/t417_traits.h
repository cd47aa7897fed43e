#pragma once
// What makes the T417 page a T417 page: its names, its store, its device calls and how the T417
// differs from the T402: three profiles of twelve buttons, ten rapid-fire records of 32 bytes,
// lighting modes 0 to 5, the all-or-half LED choice kept on the page only, a read that waits
// 500 ms before it opens the mouse, one write kind for the three factory profiles, image writes
// only to the mouse the page has open, and no restart handshake: after the writes that restart
// the mouse the panel stays disabled until the mouse has gone away and arrived again.

#include <array>
#include <atomic>
#include <string_view>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_settings.h"
#include "app/stores/shared_stores.h"
#include "pages/tmodel/tmodel_traits.h"

namespace pages {

class ILightStripPanel;

struct T417Traits {
  using Store = DeviceSettingsT417;

  static constexpr DeviceModel kModel = DeviceModel::T417;
  static constexpr std::u16string_view kSuffix = u"T417";
  static constexpr std::u16string_view kLayout = u"XML\\MousePage_T417.xml";
  static constexpr std::u16string_view kResetButton = u"reset_data%d_%s";
  static constexpr bool kHasLightStrip = false;
  static constexpr bool kHasResetHandshake = false;
  // Items of "Setting_switch_T417": 0 profile, 1 macros, 2 advanced, 3 lighting, 4 rapid fire.
  static constexpr int kFireTabItem = 4;
  static constexpr int kLedTabItem = 3;
  // The LED mode options, modes 0 to 5 in this order.
  static constexpr std::array<std::u16string_view, 6> kLedModes = {
      u"result_LED_mode_off_%s",         u"result_LED_mode_Random_%s",      u"result_LED_mode_Breath_in_turn_%s",
      u"result_LED_mode_Fixed_Color_%s", u"result_LED_mode_Mixed_Color_%s", u"result_LED_mode_DPI_Color_%s"};
  // The mouse needs a moment after it (re)appears on the bus before it answers.
  static constexpr int kReadDelayMs = 500;
  // An image (import or factory profile) goes only to the mouse the page has open; otherwise the
  // page says so with this text.
  static constexpr std::u16string_view kNotConnectedMessage = u"*081";
  // "reset_data1_T417" to "reset_data3_T417" all send kind 9, which applies the factory profile of
  // the button clicked last.
  static constexpr bool kFactoryKindUsesChosenFile = true;

  // The T417's write kinds (the lParam of "WRITE_T417DATA"); all are TModelPage's shared kinds
  // except 9.
  //
  //  kind  what is written                                             the mouse restarts
  //   1    active profile (KeyMode)                                    no
  //   2    current stage and stage count, and each DPI stage whose     no
  //        value or colour was edited since the last write
  //   3    the buttons edited since the last write                     no
  //   4-6  fire key 1 to 3 and the buttons that use it                 no
  //   7    report rate                                                 yes
  //   8    lighting: speed, then mode (all or half stays on the page)  no
  //   9    the factory profile of the reset button clicked last        yes
  //  10    image export to the chosen file                             no
  //  11    image import from the chosen file                           yes
  //  any other kind writes nothing.
  // Each kind sends every call it is made of: the T417 library's getters are not trusted to tell
  // what the mouse holds (app/binding/device_ops_tmodel.cpp, kCopyFollowsMouse).
  // After 7, 9 and 11 the panel stays disabled until the mouse has arrived again and been read,
  // unless the write failed or sent nothing (no readable file, page not connected).
  static constexpr int kWriteFactory = 9;

  static Guarded<Store>& Settings() { return DeviceSettings_T417; }
  static Guarded<MacroList>& DeviceMacros() { return DeviceMacroList_T417; }
  // The T417 has no restart handshake; the flag is never raised.
  static std::atomic<int>& ResetPending();
  static std::pair<int, int> Ids();
  static void LoadMacroStores();

  // Profiles: always three.
  static int ProfileCount(const Store&) { return 3; }
  static std::vector<ProfileKeyRecord_T402>* ProfileList(Store& s, int profile);
  static std::array<std::vector<ProfileKeyRecord_T402>*, 3> ProfileLists(Store& s);
  static std::u16string KeyText(const ProfileKeyRecord_T402& r);
  // All or half of the LEDs: a page value only, never read from or written to the mouse.
  static int LightAll(const Store& s) { return s.LedSwitch; }
  static void SetLightAll(Store& s, int all) { s.LedSwitch = all; }

  // Device calls.
  static int InitMCUDevice(DLLFunctionManager& d, int vid, int pid, int fireTab,
                           const ExpectedResult& expected = kOnlySuccessExpected) {
    return d.InitMCUDevice_T417.Expecting(expected, vid, pid, fireTab);
  }
  // The T417 has one memory layout: `newLayout` is always 0.
  static int ReadDeviceData(DLLFunctionManager& d, int* newLayout);
  static int SetCallBack(DLLFunctionManager& d, DeviceEventCallBack cb, void* user) {
    return d.Device_SetCallBack_T417(cb, user);
  }
  // No such export: the page never calls it (kHasResetHandshake is false).
  static int SetResetCallBack(DLLFunctionManager&, DeviceResetCallBack, void*) { return -1; }
  static int SaveImage(DLLFunctionManager& d, unsigned char* image) { return d.EEPROM_Save_Configuration_T417(image); }
  static int WriteImage(DLLFunctionManager& d, const unsigned char* image, int flag) {
    return d.EEPROM_Write_Configuration_T417(image, flag);
  }

  static void ClearBeforeRead(Store& s) { s.FireRecords.clear(); }
  static void StoreLayout(Store&, int) {}
  static bool ReadKeyMode(DLLFunctionManager& d) { return d.ReadKeyMode_T417(); }
  static bool ReadMacros(DLLFunctionManager& d) { return d.ReadMacros_T417(); }
  static bool ReadFireKeys(DLLFunctionManager& d) { return d.ReadFireKeys_T417(); }
  static bool ReadProfileKeys(DLLFunctionManager& d, int profile, int count) {
    return d.ReadProfileKeys_T417(profile, count);
  }
  // The third profile and rapid-fire records 0 to 9.
  static void ReadLayoutParts(DLLFunctionManager& d, bool newLayout, int keyCount);
  static bool ReadCpiSettings(DLLFunctionManager& d) { return d.ReadCpiSettings_T417(); }
  static bool ReadReportRate(DLLFunctionManager& d) { return d.ReadReportRate_T417(); }
  // Speed, then mode.
  static void ReadLighting(DLLFunctionManager& d) { d.ReadLedBreath_T417(); }

  static bool WriteKeyMode(DLLFunctionManager& d) { return d.WriteKeyMode_T417(); }
  static bool WriteCpiSettings(DLLFunctionManager& d, int stage) { return d.WriteCpiSettings_T417(stage); }
  static bool WriteProfileKey(DLLFunctionManager& d, int profile, int key) {
    return d.WriteProfileKey_T417(profile, key);
  }
  static bool WriteFireKey(DLLFunctionManager& d, int k) { return d.WriteFireKey_T417(k); }
  // The fire key as the mouse holds it (the library's copy; no transfer).
  static int GetFireKey(DLLFunctionManager& d, int k, int* count, int* time) {
    return d.Device_Get_Fire_Key_Data_T417(k, count, time);
  }
  static bool WriteReportRate(DLLFunctionManager& d) { return d.WriteReportRate_T417(); }
  static bool WriteLighting(DLLFunctionManager& d) { return d.WriteLedBreath_T417(); }
  // The T417 has no kinds of its own above 11: nothing is written.
  static bool WriteModelKind(DLLFunctionManager&, int, ILightStripPanel*) { return true; }

  // Kind 9 is the factory profile kind (the page applies the profile chosen last); -1 for others.
  static int FactoryProfileOfKind(int kind) { return kind == kWriteFactory ? 0 : -1; }
  static int FactoryWriteKind(int n) { return (n >= 0 && n < 3) ? kWriteFactory : 0; }
  // Report rate, factory profiles and image import restart the mouse.
  static bool RestartsMouse(int kind) { return kind == 7 || kind == kWriteFactory || kind == 11; }
};
static_assert(TModelTraits<T417Traits>);
static_assert(TraitsWithReadDelay<T417Traits> && TraitsWithNotConnectedMessage<T417Traits> &&
              TraitsWithChosenFactoryFile<T417Traits>);

}  // namespace pages
