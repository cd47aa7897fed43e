#pragma once
// What sets the two pages of the R8X family apart: names, stores, device calls and the few
// behaviours only one model has. R8xFamilyPage<Traits> (r8x_family_page.h) is written against the
// R8xFamilyTraits concept below, so a new model's traits fail at their own line.
//
// The family keeps its settings in the device library's own copy: each change is set into that
// copy at once (a device task), and the write button commits the copy to the mouse (write kind 0).

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_settings.h"
#include "app/stores/guarded.h"
#include "app/stores/shared_stores.h"
#include "pages/r8x/r8x_macro_layout.h"

namespace pages {

// The write kinds of the family's write notification ("WRITE_R8XDATA", "WRITE_R8X_DRIVER_DATA"),
// the same for both models: the button that sends each, what it does and whether the mouse
// restarts (the R8X_Driver takes a whole image by restarting; the page then reads it again).
enum R8xWriteKind : int {
  kR8xWriteCommit = 0,
  kR8xWriteFactory1 = 1,
  kR8xWriteExport = 2,
  kR8xWriteImport = 3,
  kR8xWriteFactory2 = 4,
  kR8xWriteFactory3 = 5,
};

struct R8xWriteKindInfo {
  int kind;
  std::u16string_view button;  // "%s" stands for the model suffix
  std::u16string_view meaning;
  bool restartsDriver;  // the R8X_Driver restarts; the R8X never does
};

inline constexpr std::array<R8xWriteKindInfo, 6> kR8xWriteKinds = {{
    {kR8xWriteCommit, u"write_data_%s", u"commit the library's copy to the mouse", false},
    {kR8xWriteFactory1, u"reset_data_%s_1", u"factory profile 1", true},
    {kR8xWriteExport, u"save_data_%s", u"export the mouse's image to the chosen file", false},
    {kR8xWriteImport, u"import_data_%s", u"import the chosen image file", true},
    {kR8xWriteFactory2, u"reset_data_%s_2", u"factory profile 2", true},
    {kR8xWriteFactory3, u"reset_data_%s_3", u"factory profile 3", true},
}};

// The factory profile (0 to 2) a write kind applies; -1 for the other kinds.
constexpr int R8xFactoryProfileOfKind(int kind) {
  switch (kind) {
    case kR8xWriteFactory1:
      return 0;
    case kR8xWriteFactory2:
      return 1;
    case kR8xWriteFactory3:
      return 2;
    default:
      return -1;
  }
}

// The contract of a model's traits.
template <class T>
concept R8xFamilyTraits = requires(DLLFunctionManager& d, typename T::Store& store, const ProfileKeyRecord_R8X& key,
                                   unsigned char* image, const unsigned char* constImage, int n) {
  typename T::Store;
  { T::kModel } -> std::convertible_to<DeviceModel>;
  { T::kSuffix } -> std::convertible_to<std::u16string_view>;
  { T::kLayout } -> std::convertible_to<std::u16string_view>;
  // The container of the whole device panel (its name does not follow the suffix rule on the R8X).
  { T::kPanel } -> std::convertible_to<std::u16string_view>;
  // Image sizes: the whole image, and the smallest file an import takes.
  { T::kImageSize } -> std::convertible_to<std::size_t>;
  { T::kSmallestImportSize } -> std::convertible_to<std::size_t>;
  // The R8X_Driver's current stage and lighting live in the four start-up bytes (DriverTempData);
  // it has no change callback, no rapid-fire tab, no LED special switches, and its press types
  // stay on the page.
  { T::kStartupBytes } -> std::convertible_to<bool>;
  { T::Settings() } -> std::same_as<Guarded<typename T::Store>&>;
  // The macros read from the mouse, by device address (the button texts name them).
  { T::MacroBuffers() } -> std::same_as<Guarded<std::map<int, MacroItemPtr>>&>;
  {T::LoadStores()};
  // Opens the mouse (the R8X_Driver with the start-up bytes in force).
  { T::Open(d) } -> std::same_as<int>;
  { T::ReadDevice(d) } -> std::same_as<int>;
  // What the read adds after the library has loaded the mouse (key records excluded).
  {T::ReadSettings(d)};
  { T::ReadProfileKeys(d, n, n) } -> std::same_as<bool>;
  { T::ReadMacroBuffer(d, n) } -> std::same_as<bool>;
  // Where the macros go in the mouse's macro memory, and the send of one macro buffer.
  { T::kMacroMemory } -> std::convertible_to<r8x_macros::R8xMacroMemory>;
  { T::WriteMacroBuffer(d, n) } -> std::same_as<bool>;
  { T::WriteKeyPressTypes(d) } -> std::same_as<bool>;
  { T::Commit(d) } -> std::same_as<bool>;
  { T::GetImage(d, image, n) } -> std::same_as<int>;
  { T::SetImage(d, constImage, n, n) } -> std::same_as<int>;
  { T::KeyText(key) } -> std::convertible_to<std::u16string>;
};

// The library's set calls for the values the page sets one by one (r8x_library_copy.h).
#define HALBERD_R8X_PAGE_SETTERS(S)                                                         \
  static auto& SetKeyMode(DLLFunctionManager& d) { return d.Device_Set_Key_Mode##S; }       \
  static auto& SetCpiStep(DLLFunctionManager& d) { return d.Device_Set_CPI_Step##S; }       \
  static auto& SetCurrentCpi(DLLFunctionManager& d) { return d.Device_Set_Current_CPI##S; } \
  static auto& SetCpiValue(DLLFunctionManager& d) { return d.Device_Set_CPI_Value##S; }     \
  static auto& SetCpiRgb(DLLFunctionManager& d) { return d.Device_Set_CPI_RGB##S; }         \
  static auto& SetFireCount(DLLFunctionManager& d) { return d.Device_Set_Fire_Count##S; }   \
  static auto& SetFireTime(DLLFunctionManager& d) { return d.Device_Set_Fire_Time##S; }     \
  static auto& SetProfileKey(DLLFunctionManager& d) { return d.Device_Set_Pro_File_Data##S; }

struct R8xTraits {
  using Store = DeviceSettingsR8X;

  static constexpr DeviceModel kModel = DeviceModel::R8X;
  static constexpr std::u16string_view kSuffix = u"R8X";
  static constexpr std::u16string_view kLayout = u"XML\\MousePage_R8X.xml";
  static constexpr std::u16string_view kPanel = u"device_Mouse_R8x_page";
  static constexpr std::size_t kImageSize = 2048;
  static constexpr std::size_t kSmallestImportSize = 2048;
  static constexpr bool kStartupBytes = false;

  static Guarded<Store>& Settings() { return DeviceSettings_R8X; }
  static Guarded<std::map<int, MacroItemPtr>>& MacroBuffers() { return DeviceMacroBuffers_R8X; }
  static void LoadStores();

  static int Open(DLLFunctionManager& d, const ExpectedResult& expected = kOnlySuccessExpected);
  static int ReadDevice(DLLFunctionManager& d) { return d.ReadMCUDevice_R8X(); }
  // The ten rapid-fire records, fire count and time, DPI stages, lighting, press types, key mode.
  static void ReadSettings(DLLFunctionManager& d);
  static bool ReadProfileKeys(DLLFunctionManager& d, int profile, int count) {
    return d.ReadProfileKeys_R8X(profile, count);
  }
  static bool ReadMacroBuffer(DLLFunctionManager& d, int address) { return d.ReadMacroBuffer_R8X(address); }
  static constexpr r8x_macros::R8xMacroMemory kMacroMemory = r8x_macros::kR8xMacroMemory;
  static bool WriteMacroBuffer(DLLFunctionManager& d, int address) { return d.WriteMacroBuffer_R8X(address); }
  static bool WriteKeyPressTypes(DLLFunctionManager& d) { return d.WriteKeyPressTypes_R8X(); }
  static bool Commit(DLLFunctionManager& d) { return d.WriteDevice_R8X(); }
  static int GetImage(DLLFunctionManager& d, unsigned char* image, int size) {
    return d.Device_Get_Device_Data_R8X(image, size);
  }
  static int SetImage(DLLFunctionManager& d, const unsigned char* image, int size, int flag) {
    return d.Device_Set_Device_Data_R8X(image, size, flag);
  }
  static int SetCallBack(DLLFunctionManager& d, DeviceEventCallBack callback, void* user) {
    return d.Device_SetCallBack_R8X(callback, user);
  }
  static std::u16string KeyText(const ProfileKeyRecord_R8X& r);
  HALBERD_R8X_PAGE_SETTERS(_R8X)
};

struct R8xDriverTraits {
  using Store = DeviceSettingsR8XDriver;

  static constexpr DeviceModel kModel = DeviceModel::R8X_Driver;
  static constexpr std::u16string_view kSuffix = u"R8X_Driver";
  static constexpr std::u16string_view kLayout = u"XML\\MousePage_R8X_Driver.xml";
  static constexpr std::u16string_view kPanel = u"device_Mouse_R8X_Driver_page";
  static constexpr std::size_t kImageSize = 40960;
  // A file must reach the start-up bytes at 160 to 163.
  static constexpr std::size_t kSmallestImportSize = 164;
  static constexpr std::size_t kStartupOffset = 160;
  static constexpr bool kStartupBytes = true;

  static Guarded<Store>& Settings() { return DeviceSettings_R8X_Driver; }
  static Guarded<std::map<int, MacroItemPtr>>& MacroBuffers() { return DeviceMacroBuffers_R8X_Driver; }
  // The macro stores and the start-up bytes.
  static void LoadStores();

  static int Open(DLLFunctionManager& d, const ExpectedResult& expected = kOnlySuccessExpected);
  // Opens the mouse with the given start-up bytes (an image being imported).
  static int OpenWith(DLLFunctionManager& d, const std::array<uint8_t, 4>& startup,
                      const ExpectedResult& expected = kOnlySuccessExpected);
  static int ReadDevice(DLLFunctionManager& d) { return d.ReadMCUDevice_R8X_Driver(); }
  // Fire count and time, DPI stages, key mode.
  static void ReadSettings(DLLFunctionManager& d);
  static bool ReadProfileKeys(DLLFunctionManager& d, int profile, int count) {
    return d.ReadProfileKeys_R8X_Driver(profile, count);
  }
  static bool ReadMacroBuffer(DLLFunctionManager& d, int address) { return d.ReadMacroBuffer_R8X_Driver(address); }
  static constexpr r8x_macros::R8xMacroMemory kMacroMemory = r8x_macros::kR8xDriverMacroMemory;
  static bool WriteMacroBuffer(DLLFunctionManager& d, int address) { return d.WriteMacroBuffer_R8X_Driver(address); }
  static bool WriteKeyPressTypes(DLLFunctionManager& d) { return d.WriteKeyPressTypes_R8X_Driver(); }
  static bool WriteStartupBytes(DLLFunctionManager& d) { return d.WriteLedCpiData_R8X_Driver(); }
  static bool Commit(DLLFunctionManager& d) { return d.WriteDevice_R8X_Driver(); }
  static int GetImage(DLLFunctionManager& d, unsigned char* image, int size) {
    return d.Device_Get_Device_Data_R8X_Driver(image, size);
  }
  static int SetImage(DLLFunctionManager& d, const unsigned char* image, int size, int flag) {
    return d.Device_Set_Device_Data_R8X_Driver(image, size, flag);
  }
  // Writes the start-up bytes to the per-user start-up file; false when that failed.
  static bool SaveStartupBytes();
  static std::u16string KeyText(const ProfileKeyRecord_R8X& r);
  HALBERD_R8X_PAGE_SETTERS(_R8X_Driver)
};

#undef HALBERD_R8X_PAGE_SETTERS

static_assert(R8xFamilyTraits<R8xTraits>);
static_assert(R8xFamilyTraits<R8xDriverTraits>);

}  // namespace pages
