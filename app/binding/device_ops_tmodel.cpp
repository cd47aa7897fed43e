// T-model device operations: one implementation for T402, T417 and T530, the model differences in
// a traits struct (exports, stores, profiles, rapid-fire script length).

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <set>

#include "app/binding/device_ops_common.h"
#include "app/binding/dll_function_manager.h"
#include "app/macros/macro_file.h"
#include "app/stores/shared_stores.h"

namespace {

using M = DLLFunctionManager;

constexpr int kCpiStages = 7;
constexpr int kFireKeys = 3;
constexpr std::size_t kMacroHeader = 16;  // eight UTF-16 units
// A macro read never takes more than the device's macro area holds.
constexpr std::size_t kMacroAreaSize = 512;
// The macro area cannot hold more macros than it has bytes; the read stops there at the latest.
constexpr int kMaxDeviceMacros = static_cast<int>(kMacroAreaSize);
constexpr int kUartLedColors = 32;

// Settings whose last write failed (models whose library keeps its copy equal to the mouse). The
// library's copy takes a new value before its transfer, so after a failed transfer the copy no
// longer tells what the mouse holds: such a setting is sent again at its next write whatever the
// copy says, until a write of it succeeds.
class Doubts {
 public:
  static bool Has(DeviceModel model, int setting) {
    std::lock_guard<std::mutex> lock(Mutex());
    return Sets()[static_cast<std::size_t>(model)].count(setting) != 0;
  }
  static void Note(DeviceModel model, int setting, bool written) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& set = Sets()[static_cast<std::size_t>(model)];
    if (written) {
      set.erase(setting);
    } else {
      set.insert(setting);
    }
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::array<std::set<int>, kDeviceModelCount>& Sets() {
    static std::array<std::set<int>, kDeviceModelCount> sets;
    return sets;
  }
};

// The settings the doubts name.
enum Setting : int {
  kGear = 1,
  kCpiCount = 2,
  kCpiValue = 10,  // + stage (0 to 6)
  kCpiColor = 20,  // + stage
  kLedRate = 30,
  kLedMode = 31,
  kProfileKey = 100,  // + 16 * profile + key
};

// Writes one setting through `set` (true when the library took it). Where the model's library keeps
// its copy equal to the mouse (T::kCopyFollowsMouse), a setting whose value `same` finds in that copy
// (through the getters, which make no transfer) is not sent, unless its last write failed; a
// setting that is not sent counts as written. For any other model every setting is sent: its
// getters may report a value the mouse no longer holds, and the write would then be lost.
template <class T, class Same, class Set>
bool WriteSetting(int setting, Same same, Set set) {
  if constexpr (T::kCopyFollowsMouse) {
    if (same() && !Doubts::Has(T::kModel, setting)) return true;
    const bool written = set();
    Doubts::Note(T::kModel, setting, written);
    return written;
  } else {
    return set();
  }
}

#define HALBERD_TMODEL_ACCESSORS(S, SETTINGS, MACROS)                         \
  static auto& Settings() { return SETTINGS; }                                \
  static auto& DeviceMacros() { return MACROS; }                              \
  static auto& GetKeyMode(M& m) { return m.Devcie_Get_Key_Mode##S; }          \
  static auto& SetKeyMode(M& m) { return m.Devcie_Set_Key_Mode##S; }          \
  static auto& GetReportRate(M& m) { return m.Devcie_Get_Report_Rate##S; }    \
  static auto& SetReportRate(M& m) { return m.Devcie_Set_Report_Rate##S; }    \
  static auto& GetFireKey(M& m) { return m.Device_Get_Fire_Key_Data##S; }     \
  static auto& SetFireKey(M& m) { return m.Device_Set_Fire_Key_Data##S; }     \
  static auto& GetMacroKey(M& m) { return m.Devcie_Get_Macro_Key##S; }        \
  static auto& SetMacroKey(M& m) { return m.Devcie_Set_Macro_Key##S; }        \
  static auto& GetGear(M& m) { return m.Device_Get_Current_CPI_Gear##S; }     \
  static auto& SetGear(M& m) { return m.Device_Set_Current_CPI_Gear##S; }     \
  static auto& GetCpiCount(M& m) { return m.Device_Get_Number_CPI##S; }       \
  static auto& SetCpiCount(M& m) { return m.Device_Set_Number_CPI##S; }       \
  static auto& GetCpiValue(M& m) { return m.Device_Get_CPI_Value##S; }        \
  static auto& SetCpiValue(M& m) { return m.Device_Set_CPI_Value##S; }        \
  static auto& GetCpiColor(M& m) { return m.Device_Get_CPI_Color##S; }        \
  static auto& SetCpiColor(M& m) { return m.Device_Set_CPI_Color##S; }        \
  static auto& GetFireMacro(M& m) { return m.Device_Get_Fire_Macro_Data##S; } \
  static auto& SetFireMacro(M& m) { return m.Device_Set_Fire_Macro_Data##S; } \
  static auto& GetMacroData(M& m) { return m.Device_Get_Macro_Data##S; }      \
  static auto& SetMacroData(M& m) { return m.Device_Set_Macro_Data##S; }

// kCopyFollowsMouse: the library's copy of the mouse (what its getters report, with no transfer)
// holds what the mouse holds as long as every write to it succeeded, so a write may leave out what
// the copy holds already. Our own T402 library keeps it so: it reads the mouse whole when opened,
// its input watcher takes in the profile and stage changes of the mouse's own buttons, and its
// writes put the new value into the copy before the transfer. Most of its writes keep that value
// when the transfer fails, so the copy then no longer tells what the mouse holds: the doubts above
// send such a setting again at its next write. Its report-rate write puts the old rate back into
// the copy when it fails, so the rate the page reads after the restart is the one the mouse holds
// and the same rate chosen again is sent. The T417 and T530 libraries promise nothing of the kind:
// their writes send every call.
struct T402Traits {
  static constexpr DeviceModel kModel = DeviceModel::T402;
  static constexpr bool kCopyFollowsMouse = true;
  // Profiles 0 to 2 (profile 2 only on the old device layout).
  static std::vector<ProfileKeyRecord_T402>* ProfileList(DeviceSettingsT402& s, int profile) {
    return device_ops::ProfileListAt(s, profile, &DeviceSettingsT402::ProfileKeys0, &DeviceSettingsT402::ProfileKeys1,
                                     &DeviceSettingsT402::ProfileKeys2);
  }
  HALBERD_TMODEL_ACCESSORS(_T402, DeviceSettings_T402, DeviceMacroList_T402)
};

struct T417Traits {
  static constexpr DeviceModel kModel = DeviceModel::T417;
  static constexpr bool kCopyFollowsMouse = false;
  static std::vector<ProfileKeyRecord_T402>* ProfileList(DeviceSettingsT417& s, int profile) {
    return device_ops::ProfileListAt(s, profile, &DeviceSettingsT417::ProfileKeys0, &DeviceSettingsT417::ProfileKeys1,
                                     &DeviceSettingsT417::ProfileKeys2);
  }
  HALBERD_TMODEL_ACCESSORS(_T417, DeviceSettings_T417, DeviceMacroList_T417)
};

struct T530Traits {
  static constexpr DeviceModel kModel = DeviceModel::T530;
  static constexpr bool kCopyFollowsMouse = false;
  // Two profiles.
  static std::vector<ProfileKeyRecord_T402>* ProfileList(DeviceSettingsT530& s, int profile) {
    return device_ops::ProfileListAt(s, profile, &DeviceSettingsT530::ProfileKeys0, &DeviceSettingsT530::ProfileKeys1);
  }
  HALBERD_TMODEL_ACCESSORS(_T530, DeviceSettings_T530, DeviceMacroList_T530)
};

#undef HALBERD_TMODEL_ACCESSORS

template <class T>
struct TModelFamily {
  using Lock = std::lock_guard<std::recursive_mutex>;
  using Settings = decltype(T::Settings().Copy());
  using Record = typename std::remove_reference_t<decltype(T::Settings().Copy().FireRecords)>::value_type;

  static bool ReadKeyMode(M& m) { return device_ops::ReadIntSetting<T>(m, T::GetKeyMode(m), &Settings::KeyMode); }
  static bool WriteKeyMode(M& m) { return device_ops::WriteIntSetting<T>(m, T::SetKeyMode(m), &Settings::KeyMode); }

  static bool ReadReportRate(M& m) {
    return device_ops::ReadIntSetting<T>(m, T::GetReportRate(m), &Settings::ReportRate);
  }
  static bool WriteReportRate(M& m) {
    return device_ops::WriteIntSetting<T>(m, T::SetReportRate(m), &Settings::ReportRate);
  }

  static bool ReadFireKeys(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    for (int k = 0; k < kFireKeys; ++k) {
      int value = 0;
      int number = 0;
      if (T::GetFireKey(m)(k, &value, &number) != 0) return false;
      auto s = T::Settings().Lock();
      s->FireKeys[static_cast<std::size_t>(k)].Count = value;
      s->FireKeys[static_cast<std::size_t>(k)].Time = number;
    }
    return true;
  }

  static bool WriteFireKey(M& m, int k) {
    if (k < 0 || k >= kFireKeys) return false;
    Lock library(m.LibraryMutex(T::kModel));
    const FireKeyEntry entry = T::Settings().Copy().FireKeys[static_cast<std::size_t>(k)];
    return T::SetFireKey(m)(k, entry.Count, entry.Time) == 0;
  }

  static bool ReadProfileKeys(M& m, int profile, int count) {
    {
      auto s = T::Settings().Lock();
      if (T::ProfileList(*s, profile) == nullptr) return false;
    }
    Lock library(m.LibraryMutex(T::kModel));
    std::vector<ProfileKeyRecord_T402> keys;
    bool ok = true;
    for (int key = 0; key < count; ++key) {
      uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
      if (T::GetMacroKey(m)(profile + 1, key + 1, &b0, &b1, &b2, &b3) != 0) {
        ok = false;
        break;
      }
      keys.push_back({b0, b1, b2, b3, key});
    }
    auto s = T::Settings().Lock();
    *T::ProfileList(*s, profile) = std::move(keys);
    return ok;
  }

  // A button whose record the library's copy already holds (a button edited twice before its
  // write, a fire-key rewrite that leaves it as it was) is not sent again where that copy follows
  // the mouse: each key write sends the whole key tables and switches the profile away and back.
  static bool WriteProfileKey(M& m, int profile, int key) {
    Lock library(m.LibraryMutex(T::kModel));
    ProfileKeyRecord_T402 r;
    {
      auto s = T::Settings().Lock();
      auto* list = T::ProfileList(*s, profile);
      if (list == nullptr || key < 0 || static_cast<std::size_t>(key) >= list->size()) return false;
      r = (*list)[static_cast<std::size_t>(key)];
    }
    auto same = [&] {
      uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
      return T::GetMacroKey(m)(profile + 1, key + 1, &b0, &b1, &b2, &b3) == 0 && b0 == r.Class && b1 == r.Flags &&
             b2 == r.Code && b3 == r.Value;
    };
    return WriteSetting<T>(kProfileKey + 16 * profile + key, same, [&] {
      return T::SetMacroKey(m)(profile + 1, key + 1, r.Class, r.Flags, r.Code, r.Value) == 0;
    });
  }

  static bool ReadCpiSettings(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    int gear = 0;
    int count = 0;
    const bool gearOk = T::GetGear(m)(&gear) == 0;
    const bool countOk = T::GetCpiCount(m)(&count) == 0;
    bool ok = gearOk && countOk;
    std::vector<CpiStageRecord_T402> stages;
    for (int s = 0; s < kCpiStages; ++s) {
      int value = 0;
      uint8_t r = 0, g = 0, b = 0;
      if (T::GetCpiValue(m)(s, &value) != 0 || T::GetCpiColor(m)(s, &r, &g, &b) != 0) {
        ok = false;
        break;
      }
      stages.push_back({r, g, b, value});
    }
    auto settings = T::Settings().Lock();
    if (gearOk) settings->CurrentCpiStage = gear;
    if (countOk) settings->CpiStageCount = count;
    settings->CpiStages = std::move(stages);
    return ok;
  }

  // stage: 1-based stage whose value and colour are written too, or -1 for none. Where the
  // library's copy follows the mouse, each setting goes to the mouse only when that copy (its
  // getter: no transfer) holds another value, or cannot tell: a stage value costs three reports
  // and a colour a whole block, and the stage write runs for every stage edited, also when the
  // same stage was edited twice.
  static bool WriteCpiSettings(M& m, int stage) {
    Lock library(m.LibraryMutex(T::kModel));
    const auto settings = T::Settings().Copy();
    const bool withStage = stage != -1;
    if (withStage && (stage < 1 || static_cast<std::size_t>(stage) > settings.CpiStages.size())) return false;
    bool ok = WriteSetting<T>(
        kGear,
        [&] {
          int gear = 0;
          return T::GetGear(m)(&gear) == 0 && gear == settings.CurrentCpiStage;
        },
        [&] { return T::SetGear(m)(settings.CurrentCpiStage) == 0; });
    ok = WriteSetting<T>(
             kCpiCount,
             [&] {
               int count = 0;
               return T::GetCpiCount(m)(&count) == 0 && count == settings.CpiStageCount;
             },
             [&] { return T::SetCpiCount(m)(settings.CpiStageCount) == 0; }) &&
         ok;
    if (withStage) {
      const int s = stage - 1;
      const CpiStageRecord_T402& r = settings.CpiStages[static_cast<std::size_t>(s)];
      ok = WriteSetting<T>(
               kCpiValue + s,
               [&] {
                 int value = 0;
                 return T::GetCpiValue(m)(s, &value) == 0 && value == r.Value;
               },
               [&] { return T::SetCpiValue(m)(s, r.Value) == 0; }) &&
           ok;
      ok = WriteSetting<T>(
               kCpiColor + s,
               [&] {
                 uint8_t red = 0, green = 0, blue = 0;
                 return T::GetCpiColor(m)(s, &red, &green, &blue) == 0 && red == r.Red && green == r.Green &&
                        blue == r.Blue;
               },
               [&] { return T::SetCpiColor(m)(s, r.Red, r.Green, r.Blue) == 0; }) &&
           ok;
    }
    return ok;
  }

  static bool ReadFireMacro(M& m, int index) {
    Lock library(m.LibraryMutex(T::kModel));
    Record record;
    int p1 = 0, p2 = 0, r = 0, g = 0, b = 0;
    const bool ok = T::GetFireMacro(m)(index, record.Script.data(), &p1, &p2, &r, &g, &b) == 0;
    if (ok) {
      record.XAdjust = static_cast<int8_t>(p1 & 0xFF);
      record.YAdjust = static_cast<int8_t>(p2 & 0xFF);
      record.R = r;
      record.G = g;
      record.B = b;
    } else {
      // An empty record keeps the slot, so the records after it stay at their indexes.
      record = Record{};
    }
    T::Settings().Lock()->FireRecords.push_back(record);
    return ok;
  }

  static bool WriteFireMacro(M& m, int index) {
    Lock library(m.LibraryMutex(T::kModel));
    Record r;
    {
      auto s = T::Settings().Lock();
      if (index < 0 || static_cast<std::size_t>(index) >= s->FireRecords.size()) return false;
      r = s->FireRecords[static_cast<std::size_t>(index)];
    }
    return T::SetFireMacro(m)(index, r.Script.data(), r.XAdjust, r.YAdjust, r.R, r.G, r.B) == 0;
  }

  static bool ReadMacros(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    MacroList macros;
    // The library answers nonzero for the first index past its last macro: the list ends there.
    static constexpr ExpectedResult kEndOfList{"end of list"};
    for (int i = 0; i < kMaxDeviceMacros; ++i) {
      uint8_t header[kMacroHeader] = {};
      std::vector<uint8_t> data(kMacroAreaSize, 0);
      int address = 0;
      int size = 0;
      if (T::GetMacroData(m).Expecting(kEndOfList, i, header, data.data(), &address, &size) != 0) break;
      const std::size_t length = static_cast<std::size_t>(std::clamp(size, 0, static_cast<int>(kMacroAreaSize)));
      data.resize(length);
      macros.push_back(MakeMacroItem(DecodeMacroName(header), std::move(data), address));
    }
    T::DeviceMacros().Set(std::move(macros));
    return true;
  }

  static bool SetMacroData(M& m, int index, const uint8_t* name, const uint8_t* data, int length) {
    // The caller's header stays as it is: a copy is turned big-endian for the device.
    uint8_t header[kMacroHeader] = {};
    if (name != nullptr) std::memcpy(header, name, kMacroHeader);
    SwapUtf16ByteOrder(header, static_cast<int>(kMacroHeader));
    Lock library(m.LibraryMutex(T::kModel));
    return T::SetMacroData(m)(index, header, data, data == nullptr ? 0 : std::max(length, 0)) == 0;
  }
};

using T402 = TModelFamily<T402Traits>;
using T417 = TModelFamily<T417Traits>;
using T530 = TModelFamily<T530Traits>;

}  // namespace

#define HALBERD_TMODEL_DEFINITIONS(S, F)                                                                   \
  bool M::ReadKeyMode##S() { return F::ReadKeyMode(*this); }                                               \
  bool M::WriteKeyMode##S() { return F::WriteKeyMode(*this); }                                             \
  bool M::ReadReportRate##S() { return F::ReadReportRate(*this); }                                         \
  bool M::WriteReportRate##S() { return F::WriteReportRate(*this); }                                       \
  bool M::ReadFireKeys##S() { return F::ReadFireKeys(*this); }                                             \
  bool M::WriteFireKey##S(int k) { return F::WriteFireKey(*this, k); }                                     \
  bool M::ReadProfileKeys##S(int profile, int count) { return F::ReadProfileKeys(*this, profile, count); } \
  bool M::WriteProfileKey##S(int profile, int key) { return F::WriteProfileKey(*this, profile, key); }     \
  bool M::ReadCpiSettings##S() { return F::ReadCpiSettings(*this); }                                       \
  bool M::WriteCpiSettings##S(int stage) { return F::WriteCpiSettings(*this, stage); }                     \
  bool M::ReadFireMacro##S(int index) { return F::ReadFireMacro(*this, index); }                           \
  bool M::WriteFireMacro##S(int index) { return F::WriteFireMacro(*this, index); }                         \
  bool M::ReadMacros##S() { return F::ReadMacros(*this); }                                                 \
  bool M::SetMacroData##S(int index, const uint8_t* name, const uint8_t* data, int length) {               \
    return F::SetMacroData(*this, index, name, data, length);                                              \
  }

HALBERD_TMODEL_DEFINITIONS(_T402, T402)
HALBERD_TMODEL_DEFINITIONS(_T417, T417)
HALBERD_TMODEL_DEFINITIONS(_T530, T530)

#undef HALBERD_TMODEL_DEFINITIONS

bool M::ReadLedSettings_T402() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T402));
  int rate = 0, flag = 0, mode = 0;
  const bool rateOk = Device_Get_LED_Breath_Rate_T402(&rate, &flag) == 0;
  const bool modeOk = Device_Get_LED_Breath_Mode_T402(&mode) == 0;
  bool ok = rateOk && modeOk;
  {
    auto s = DeviceSettings_T402.Lock();
    if (rateOk) {
      s->LedBreathRate = rate;
      s->LedBreathFlag = flag;
    }
    if (modeOk) s->LedBreathMode = mode;
    if (s->NewLayout == 0) return ok;
  }
  std::vector<UartLedEntry> colors;
  for (int i = 0; i < kUartLedColors; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    // A colour that cannot be read keeps its place as black, so colour i stays entry i.
    if (Devcie_Get_Uart_Led_Data_T402(i, &r, &g, &b) != 0) {
      ok = false;
      r = g = b = 0;
    }
    colors.push_back({1, r, g, b});
  }
  int off = 0;
  const bool powerOk = Devcie_Get_LED_Power_T402(&off) == 0;
  auto s = DeviceSettings_T402.Lock();
  // The read replaces the list, whatever a caller left in it.
  s->UartLedColors = std::move(colors);
  if (powerOk) s->LedOn = off == 0 ? 1 : 0;
  return ok && powerOk;
}

// The lighting writes send the rate (an LED record block and two registers) and the mode (one
// byte); the T402's only when its library's copy holds other values.
bool M::WriteLedBreath_T402() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T402));
  const DeviceSettingsT402 s = DeviceSettings_T402.Copy();
  bool ok = true;
  if (s.NewLayout == 0) {
    ok = WriteSetting<T402Traits>(
        kLedRate,
        [&] {
          int rate = 0, flag = 0;
          return Device_Get_LED_Breath_Rate_T402(&rate, &flag) == 0 && rate == s.LedBreathRate &&
                 flag == s.LedBreathFlag;
        },
        [&] { return Device_Set_LED_Breath_Rate_T402(s.LedBreathRate, s.LedBreathFlag) == 0; });
  }
  return WriteSetting<T402Traits>(
             kLedMode,
             [&] {
               int mode = 0;
               return Device_Get_LED_Breath_Mode_T402(&mode) == 0 && mode == s.LedBreathMode;
             },
             [&] { return Device_Set_LED_Breath_Mode_T402(s.LedBreathMode) == 0; }) &&
         ok;
}

bool M::WriteUartLedColor_T402(int index) {
  UartLedEntry entry;
  {
    auto s = DeviceSettings_T402.Lock();
    if (index < 0 || static_cast<std::size_t>(index) >= s->UartLedColors.size()) return false;
    entry = s->UartLedColors[static_cast<std::size_t>(index)];
  }
  return Devcie_Set_Uart_Led_Data_T402(index, entry.R, entry.G, entry.B) == 0;
}

bool M::ReadLedBreath_T417() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T417));
  int rate = 0;
  if (Device_Get_LED_Breath_Rate_T417(&rate) != 0) return false;
  DeviceSettings_T417.Lock()->LedBreathRate = rate;
  int mode = 0;
  if (Device_Get_LED_Breath_Mode_T417(&mode) != 0) return false;
  DeviceSettings_T417.Lock()->LedBreathMode = mode;
  return true;
}

bool M::WriteLedBreath_T417() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T417));
  const DeviceSettingsT417 s = DeviceSettings_T417.Copy();
  // Both calls, always (the library's copy is not trusted to leave one out).
  const bool ok = Device_Set_LED_Breath_Rate_T417(s.LedBreathRate) == 0;
  return Device_Set_LED_Breath_Mode_T417(s.LedBreathMode) == 0 && ok;
}

namespace {
// The T530 lighting calls say whether the mouse's LED is an RGB one.
int NotRgb(std::u16string_view ledType) { return ledType == u"RGB" ? 0 : 1; }
}  // namespace

bool M::ReadLedBreath_T530(std::u16string_view ledType) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T530));
  int rate = 0, flag = 0;
  if (Device_Get_LED_Breath_Rate_T530(&rate, &flag, NotRgb(ledType)) != 0) return false;
  {
    auto s = DeviceSettings_T530.Lock();
    s->LedBreathRate = rate;
    s->LedBreathFlag = flag;
  }
  int mode = 0;
  if (Device_Get_LED_Breath_Mode_T530(&mode) != 0) return false;
  DeviceSettings_T530.Lock()->LedBreathMode = mode;
  return true;
}

bool M::WriteLedBreath_T530(std::u16string_view ledType) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T530));
  const DeviceSettingsT530 s = DeviceSettings_T530.Copy();
  // The LED type goes to the library with the rate; the mouse keeps only the rate and the flag.
  // Both calls, always (the library's copy is not trusted to leave one out).
  const bool ok = Device_Set_LED_Breath_Rate_T530(s.LedBreathRate, s.LedBreathFlag, NotRgb(ledType)) == 0;
  return Device_Set_LED_Breath_Mode_T530(s.LedBreathMode) == 0 && ok;
}

bool M::ReadComboKeys_T530() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T530));
  std::array<uint8_t, 4> c2{};
  std::array<uint8_t, 4> c4{};
  const bool ok2 = Devcie_Get_Combo_Key_T530(2, &c2[0], &c2[1], &c2[2], &c2[3]) == 0;
  const bool ok4 = Devcie_Get_Combo_Key_T530(4, &c4[0], &c4[1], &c4[2], &c4[3]) == 0;
  auto s = DeviceSettings_T530.Lock();
  if (ok2) s->ComboKeys2 = c2;
  if (ok4) s->ComboKeys4 = c4;
  return ok2 && ok4;
}

bool M::WriteComboKeys_T530() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::T530));
  const DeviceSettingsT530 s = DeviceSettings_T530.Copy();
  const auto& c2 = s.ComboKeys2;
  const auto& c4 = s.ComboKeys4;
  bool ok = Devcie_Set_Combo_Key_T530(2, c2[0], c2[1], c2[2], c2[3]) == 0;
  ok = (Devcie_Set_Combo_Key_T530(4, c4[0], c4[1], c4[2], c4[3]) == 0) && ok;
  return ok;
}
