// R8X-family device operations: one implementation for R8X and R8X_Driver, the model differences
// in a traits struct (exports, stores, macro buffer sizes).

#include <algorithm>

#include "app/binding/device_ops_common.h"
#include "app/binding/dll_function_manager.h"
#include "app/macros/macro_file.h"
#include "app/stores/shared_stores.h"

namespace {

using M = DLLFunctionManager;

constexpr int kCpiStages = 7;
// A read gives the library room for one UTF-16 unit more than a write sends, so the two name sizes
// are not interchangeable.
constexpr std::size_t kMacroNameRead = 34;   // 17 UTF-16 units
constexpr std::size_t kMacroNameWrite = 32;  // 16 UTF-16 units

// The exports and stores both R8X-family models have.
#define HALBERD_R8X_FAMILY_ACCESSORS(S, SETTINGS, BUFFERS)                   \
  static auto& Settings() { return SETTINGS; }                               \
  static auto& Buffers() { return BUFFERS; }                                 \
  static auto& GetFireCount(M& m) { return m.Device_Get_Fire_Count##S; }     \
  static auto& SetFireCount(M& m) { return m.Device_Set_Fire_Count##S; }     \
  static auto& GetFireTime(M& m) { return m.Device_Get_Fire_Time##S; }       \
  static auto& SetFireTime(M& m) { return m.Device_Set_Fire_Time##S; }       \
  static auto& GetKeyMode(M& m) { return m.Device_Get_Key_Mode##S; }         \
  static auto& SetKeyMode(M& m) { return m.Device_Set_Key_Mode##S; }         \
  static auto& GetCpiStep(M& m) { return m.Device_Get_CPI_Step##S; }         \
  static auto& SetCpiStep(M& m) { return m.Device_Set_CPI_Step##S; }         \
  static auto& GetCurrentCpi(M& m) { return m.Device_Get_Current_CPI##S; }   \
  static auto& SetCurrentCpi(M& m) { return m.Device_Set_Current_CPI##S; }   \
  static auto& GetCpiValue(M& m) { return m.Device_Get_CPI_Value##S; }       \
  static auto& SetCpiValue(M& m) { return m.Device_Set_CPI_Value##S; }       \
  static auto& GetCpiRgb(M& m) { return m.Device_Get_CPI_RGB##S; }           \
  static auto& SetCpiRgb(M& m) { return m.Device_Set_CPI_RGB##S; }           \
  static auto& GetProfileKey(M& m) { return m.Device_Get_Pro_File_Data##S; } \
  static auto& SetProfileKey(M& m) { return m.Device_Set_Pro_File_Data##S; } \
  static auto& GetMacroBuffer(M& m) { return m.Device_Get_Marco_Buffer##S; } \
  static auto& SetMacroBuffer(M& m) { return m.Device_Set_Marco_Buffer##S; } \
  static auto& Commit(M& m) { return m.WriteMCUDevice##S; }

// What R8xFamily needs to know of a model: kModel selects the library mutex, the two sizes set the
// macro buffers, MacroLength says how much of a read macro to keep, and CurrentStageToWrite says
// where the stage to send comes from. The accessors return references to the model's stores and
// exports, so the shared code works on the originals.
struct R8xTraits {
  static constexpr DeviceModel kModel = DeviceModel::R8X;
  // The read buffer is larger than the 224 bytes a write sends; MacroLength cuts what is kept down
  // to the smaller size.
  static constexpr std::size_t kMacroReadData = 256;
  static constexpr std::size_t kMacroWriteData = 224;
  // A read macro keeps its own bytes (data[1] + 2), never more than the record's data field.
  static std::size_t MacroLength(const uint8_t* data) {
    // A data[1] of 10 keeps 12 bytes and 222 keeps 224. A 255 would give 257, past the end of the
    // 256-byte read buffer, so the cap also keeps the copy in ReadMacroBuffer inside its vector.
    return std::min<std::size_t>(static_cast<std::size_t>(data[1]) + 2, kMacroWriteData);
  }
  // The page's current stage.
  static int CurrentStageToWrite(const DeviceSettingsR8X& s) { return s.CurrentCpiStage; }
  HALBERD_R8X_FAMILY_ACCESSORS(_R8X, DeviceSettings_R8X, DeviceMacroBuffers_R8X)
};

struct R8xDriverTraits {
  static constexpr DeviceModel kModel = DeviceModel::R8X_Driver;
  static constexpr std::size_t kMacroReadData = 2016;
  static constexpr std::size_t kMacroWriteData = 2016;
  // The bytes are not consulted: the whole buffer is kept, and since the read and write sizes are
  // equal it goes back at full length.
  static std::size_t MacroLength(const uint8_t*) { return kMacroReadData; }
  // This model keeps its current stage in start-up byte 0.
  static int CurrentStageToWrite(const DeviceSettingsR8XDriver&) { return DriverTempData.Copy()[0]; }
  HALBERD_R8X_FAMILY_ACCESSORS(_R8X_Driver, DeviceSettings_R8X_Driver, DeviceMacroBuffers_R8X_Driver)
};

#undef HALBERD_R8X_FAMILY_ACCESSORS

// The shared operations, all static and without state of their own. The lock order is the library
// mutex first, then a store's lock, which is held just long enough to copy values in or out and
// not across a device call. Keep that order in new methods, since the reverse could deadlock with
// these. A library call reports success with 0.
template <class T>
struct R8xFamily {
  using Lock = std::lock_guard<std::recursive_mutex>;
  using Settings = decltype(T::Settings().Copy());

  // The two values succeed or fail separately: one that cannot be read leaves its old value in the
  // store, while the other is still updated.
  static bool ReadFireCountAndTime(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    int count = 0;
    int time = 0;
    const bool countOk = T::GetFireCount(m)(&count) == 0;
    const bool timeOk = T::GetFireTime(m)(&time) == 0;
    auto s = T::Settings().Lock();
    if (countOk) s->FireCount = count;
    if (timeOk) s->FireTime = time;
    return countOk && timeOk;
  }

  static bool WriteFireCountAndTime(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    // Working from a copy means both values come from one moment, and the store stays free for
    // other threads during the transfer.
    const auto s = T::Settings().Copy();
    const bool countOk = T::SetFireCount(m)(s.FireCount) == 0;
    // Called before the results are combined, so a failed count does not keep the time from being
    // sent.
    const bool timeOk = T::SetFireTime(m)(s.FireTime) == 0;
    return countOk && timeOk;
  }

  static bool ReadKeyMode(M& m) { return device_ops::ReadIntSetting<T>(m, T::GetKeyMode(m), &Settings::KeyMode); }
  static bool WriteKeyMode(M& m) { return device_ops::WriteIntSetting<T>(m, T::SetKeyMode(m), &Settings::KeyMode); }

  // Reads the count, the current stage and the seven stage records. The stage list is replaced
  // even after a failure, and then holds just the stages before the failing one, whereas a count
  // or current stage that failed keeps its stored value.
  static bool ReadCpiSettings(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    int count = 0;
    int current = 0;
    const bool countOk = T::GetCpiStep(m)(&count) == 0;
    const bool currentOk = T::GetCurrentCpi(m)(&current) == 0;
    bool ok = countOk && currentOk;
    std::vector<CpiStageRecord_R8X> stages;
    for (int s = 0; s < kCpiStages; ++s) {
      int value = 0, red = 0, green = 0, blue = 0;
      // The value call numbers stages from 0 and the colour call from 1: the first stage is value
      // 0 and colour 1, the last is value 6 and colour 7.
      if (T::GetCpiValue(m)(&value, s) != 0 || T::GetCpiRgb(m)(&red, &green, &blue, s + 1) != 0) {
        ok = false;
        break;
      }
      // The record is filled by position, colours in the order blue, green, red, the reverse of
      // the getter's arguments.
      stages.push_back({blue, green, red, value});
    }
    auto settings = T::Settings().Lock();
    if (countOk) settings->CpiStageCount = count;
    if (currentOk) settings->CurrentCpiStage = current;
    settings->CpiStages = std::move(stages);
    return ok;
  }

  static bool WriteCpiSettings(M& m) {
    Lock library(m.LibraryMutex(T::kModel));
    const auto settings = T::Settings().Copy();
    bool ok = T::SetCpiStep(m)(settings.CpiStageCount) == 0;
    // The call stands left of the && so that it runs even when the count failed; with ok first,
    // the short circuit would skip it.
    ok = (T::SetCurrentCpi(m)(T::CurrentStageToWrite(settings)) == 0) && ok;
    // All seven stages, whatever the stage count says.
    for (int s = 0; s < kCpiStages; ++s) {
      // A list cut short by a failed read ends the write here. With three records, the count, the
      // current stage and stages 0 to 2 have already been sent when false is returned.
      if (static_cast<std::size_t>(s) >= settings.CpiStages.size()) return false;
      const CpiStageRecord_R8X& r = settings.CpiStages[static_cast<std::size_t>(s)];
      if (T::SetCpiValue(m)(r.Value, s) != 0 || T::SetCpiRgb(m)(r.Red, r.Green, r.Blue, s + 1) != 0) return false;
    }
    return ok;
  }

  // Reads the buttons from 0 up to count and replaces one profile's list. Profile 0 goes to
  // ProfileKeys0 and every other number to ProfileKeys1. A failing button ends the list there, and
  // a count of 0 leaves it empty.
  static bool ReadProfileKeys(M& m, int profile, int count) {
    Lock library(m.LibraryMutex(T::kModel));
    std::vector<ProfileKeyRecord_R8X> keys;
    bool ok = true;
    for (int button = 0; button < count; ++button) {
      uint8_t b0 = 0, b1 = 0, b2 = 0;
      if (T::GetProfileKey(m)(profile, button, &b0, &b1, &b2) != 0) {
        ok = false;
        break;
      }
      // Since the loop stops at the first failure, a record's position equals its button number;
      // WriteProfileKeys relies on that when it indexes the lists.
      keys.push_back({b0, b1, b2, button});
    }
    // The macros the records run come along: a button's text names its macro from the buffer
    // store, so composing a text never reads the device (it runs on the UI thread).
    for (const ProfileKeyRecord_R8X& k : keys) {
      // Classes 6 and 14 carry a macro index, Flags being the high byte and Value the low one:
      // Flags 1 and Value 4 mean macro 260. The pair 0 and 0xF0 is left out, but Flags 1 with 0xF0
      // is macro 496 and is read. A macro that fails to load does not change this method's result.
      // The nested call locks the library mutex again, which works because it is recursive.
      if ((k.Class == 6 || k.Class == 14) && !(k.Flags == 0 && k.Value == 0xF0))
        ReadMacroBuffer(m, k.Flags * 256 + k.Value);
    }
    // Stored after the macros are loaded, so whoever sees the new records also finds each macro
    // whose read succeeded.
    auto settings = T::Settings().Lock();
    (profile == 0 ? settings->ProfileKeys0 : settings->ProfileKeys1) = std::move(keys);
    return ok;
  }

  static bool WriteProfileKeys(M& m, int count) {
    Lock library(m.LibraryMutex(T::kModel));
    const auto settings = T::Settings().Copy();
    bool ok = true;
    for (int button = 0; button < count; ++button) {
      const auto b = static_cast<std::size_t>(button);
      // Both profiles must have the button. With eight records in one list, five in the other and
      // a count of 8, buttons 0 to 4 are written and the call then returns false.
      if (b >= settings.ProfileKeys0.size() || b >= settings.ProfileKeys1.size()) return false;
      const ProfileKeyRecord_R8X& k0 = settings.ProfileKeys0[b];
      const ProfileKeyRecord_R8X& k1 = settings.ProfileKeys1[b];
      ok = (T::SetProfileKey(m)(0, button, k0.Class, k0.Flags, k0.Value) == 0) && ok;
      ok = (T::SetProfileKey(m)(1, button, k1.Class, k1.Flags, k1.Value) == 0) && ok;
    }
    return ok;
  }

  // Fills the buffer store on demand. An index already there is not read again, so its entry has
  // to leave the store before the device's content can be taken in anew.
  static bool ReadMacroBuffer(M& m, int index) {
    // A macro already read needs no library call, and so does not wait for the library's lock
    // (the button texts look their macros up on the UI thread while a read may hold it).
    if (T::Buffers().Lock()->count(index) != 0) return true;
    Lock library(m.LibraryMutex(T::kModel));
    // Checked again because another thread may have read the same macro while this one waited for
    // the library.
    if (T::Buffers().Lock()->count(index) != 0) return true;
    std::vector<uint8_t> name(kMacroNameRead, 0);
    std::vector<uint8_t> data(T::kMacroReadData, 0);
    // Nothing is stored on failure, so a later call for the same index tries the device again.
    if (T::GetMacroBuffer(m)(index, name.data(), data.data()) != 0) return false;
    const std::size_t length = T::MacroLength(data.data());
    auto item = MakeMacroItem(DecodeMacroName(name), std::vector<uint8_t>(data.begin(), data.begin() + length));
    T::Buffers().Lock()->emplace(index, std::move(item));
    return true;
  }

  // Sends a macro from the buffer store, not from the device's last answer. An index without an
  // entry, or with a null one, returns false before any library call.
  static bool WriteMacroBuffer(M& m, int index) {
    Lock library(m.LibraryMutex(T::kModel));
    std::vector<uint8_t> name;
    // Full size and zero-filled: a 12-byte R8X macro goes out followed by 212 zero bytes, and a
    // longer one than the buffer is cut to fit.
    std::vector<uint8_t> data(T::kMacroWriteData, 0);
    {
      auto buffers = T::Buffers().Lock();
      auto it = buffers->find(index);
      if (it == buffers->end() || !it->second) return false;
      name = EncodeMacroName(it->second->name, kMacroNameWrite);
      std::copy_n(it->second->data.begin(), std::min(it->second->data.size(), data.size()), data.begin());
    }
    return T::SetMacroBuffer(m)(index, name.data(), data.data()) == 0;
  }

  static bool Commit(M& m) { return T::Commit(m)() == 0; }
};

using R8x = R8xFamily<R8xTraits>;
using R8xDriver = R8xFamily<R8xDriverTraits>;

}  // namespace

// WriteFireCountAndTime, WriteCpiSettings, WriteProfileKeys and WriteMacroBuffer do not make this
// call themselves; running it is left to the caller.
bool M::WriteDevice_R8X() { return R8x::Commit(*this); }
bool M::ReadFireCountAndTime_R8X() { return R8x::ReadFireCountAndTime(*this); }
bool M::WriteFireCountAndTime_R8X() { return R8x::WriteFireCountAndTime(*this); }
bool M::ReadKeyMode_R8X() { return R8x::ReadKeyMode(*this); }
bool M::WriteKeyMode_R8X() { return R8x::WriteKeyMode(*this); }
bool M::ReadCpiSettings_R8X() { return R8x::ReadCpiSettings(*this); }
bool M::WriteCpiSettings_R8X() { return R8x::WriteCpiSettings(*this); }
bool M::ReadProfileKeys_R8X(int profile, int count) { return R8x::ReadProfileKeys(*this, profile, count); }
bool M::WriteProfileKeys_R8X(int count) { return R8x::WriteProfileKeys(*this, count); }
bool M::ReadMacroBuffer_R8X(int index) { return R8x::ReadMacroBuffer(*this, index); }
bool M::WriteMacroBuffer_R8X(int index) { return R8x::WriteMacroBuffer(*this, index); }

bool M::WriteDevice_R8X_Driver() { return R8xDriver::Commit(*this); }
bool M::ReadFireCountAndTime_R8X_Driver() { return R8xDriver::ReadFireCountAndTime(*this); }
bool M::WriteFireCountAndTime_R8X_Driver() { return R8xDriver::WriteFireCountAndTime(*this); }
bool M::ReadKeyMode_R8X_Driver() { return R8xDriver::ReadKeyMode(*this); }
bool M::WriteKeyMode_R8X_Driver() { return R8xDriver::WriteKeyMode(*this); }
bool M::ReadCpiSettings_R8X_Driver() { return R8xDriver::ReadCpiSettings(*this); }
bool M::WriteCpiSettings_R8X_Driver() { return R8xDriver::WriteCpiSettings(*this); }
bool M::ReadProfileKeys_R8X_Driver(int profile, int count) { return R8xDriver::ReadProfileKeys(*this, profile, count); }
bool M::WriteProfileKeys_R8X_Driver(int count) { return R8xDriver::WriteProfileKeys(*this, count); }
bool M::ReadMacroBuffer_R8X_Driver(int index) { return R8xDriver::ReadMacroBuffer(*this, index); }
bool M::WriteMacroBuffer_R8X_Driver(int index) { return R8xDriver::WriteMacroBuffer(*this, index); }

// The lighting of the R8X_Driver travels only as the four start-up bytes.
bool M::WriteLedCpiData_R8X_Driver() {
  // One copy keeps the four bytes consistent with each other. Byte 0 is also the current stage
  // that WriteCpiSettings sends for this model.
  const std::array<uint8_t, 4> bytes = DriverTempData.Copy();
  return Device_WriteLedCPIData_R8X_Driver(bytes[0], bytes[1], bytes[2], bytes[3]) == 0;
}

// The press types of the R8X_Driver stay in the page.
bool M::WriteKeyPressTypes_R8X_Driver() { return true; }

bool M::ReadLedSettings_R8X() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  int status = 0, all = 0, effect = 0, speed = 0, b4 = 0, lcpi = 0, fireFn = 0, saveKey = 0;
  const bool statusOk = Device_Get_Led_On_Off_R8X(&status) == 0;
  const bool allOk = Device_Get_MCULED_Control_R8X(&all) == 0;
  const bool effectOk = Device_Get_MCULED_Current_Mode_R8X(&effect) == 0;
  const bool speedOk = Device_Get_MCULED_Current_Step_R8X(&speed) == 0;
  // One call delivers all four values, so they are stored together or all keep their old values.
  const bool keysOk = Device_Get_LedSpecialKeys_R8X(&b4, &lcpi, &fireFn, &saveKey) == 0;
  auto s = DeviceSettings_R8X.Lock();
  if (statusOk) s->LedStatus = status;
  if (allOk) s->LedLightAll = all;
  if (effectOk) s->LedEffect = effect;
  if (speedOk) s->LedSpeed = speed;
  if (keysOk) {
    s->B4Cpi = b4;
    s->LCpi = lcpi;
    s->FireFn = fireFn;
    s->SaveKey = saveKey;
  }
  return statusOk && allOk && effectOk && speedOk && keysOk;
}

bool M::WriteLedSettings_R8X() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  const DeviceSettingsR8X s = DeviceSettings_R8X.Copy();
  bool ok = Device_Set_Led_On_Off_R8X(s.LedStatus) == 0;
  // As in the other writes, each call comes before && ok, so one refused setting does not hold
  // back the rest.
  ok = (Device_Set_MCULED_Control_R8X(s.LedLightAll) == 0) && ok;
  ok = (Device_Set_MCULED_Current_Mode_R8X(s.LedEffect) == 0) && ok;
  ok = (Device_Set_MCULED_Current_Step_R8X(s.LedSpeed) == 0) && ok;
  ok = (Device_Set_LedSpecialKeys_R8X(s.B4Cpi, s.LCpi, s.FireFn, s.SaveKey) == 0) && ok;
  return ok;
}

bool M::ReadKeyPressTypes_R8X() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  int middle = 0, cpi = 0, gun = 0;
  const bool middleOk = Device_Get_MiddleKey_Press_Type_R8X(&middle) == 0;
  const bool cpiOk = Device_Get_CPIKey_Press_Type_R8X(&cpi) == 0;
  const bool gunOk = Device_Get_GunKey_Press_Type_R8X(&gun) == 0;
  // The store is locked after the device calls, and a press type that could not be read keeps its
  // stored value.
  auto s = DeviceSettings_R8X.Lock();
  if (middleOk) s->MiddleKeyPressType = middle;
  if (cpiOk) s->CpiKeyPressType = cpi;
  if (gunOk) s->GunKeyPressType = gun;
  return middleOk && cpiOk && gunOk;
}

bool M::WriteKeyPressTypes_R8X() {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  const DeviceSettingsR8X s = DeviceSettings_R8X.Copy();
  bool ok = Device_Set_MiddleKey_Press_Type_R8X(s.MiddleKeyPressType) == 0;
  ok = (Device_Set_CPIKey_Press_Type_R8X(s.CpiKeyPressType) == 0) && ok;
  ok = (Device_Set_GunKey_Press_Type_R8X(s.GunKeyPressType) == 0) && ok;
  return ok;
}

// The record is appended, not placed at index, so the caller has to start from an empty list and
// read 0, 1, 2 and so on in order. Reading index 0 twice would put its data in records 0 and 1.
bool M::ReadFireMacro_R8X(int index) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  // The record is appended whatever the device answers, so that record i stays record i.
  FireRecord_R8X record;
  bool ok = Device_Get_Fire_Macro_Data_R8X(index, &record.Params[0], &record.Params[1], &record.Params[2]) == 0;
  ok = (Device_Get_Fire_RGB_R8X(&record.R, &record.G, &record.B, index) == 0) && ok;
  ok = (Device_Get_Fire_YAxis_R8X(index, &record.YAxis) == 0) && ok;
  ok = (Device_Get_Fire_Buffer_R8X(index, record.Script.data(), static_cast<int>(record.Script.size())) == 0) && ok;
  DeviceSettings_R8X.Lock()->FireRecords.push_back(record);
  return ok;
}

bool M::WriteFireMacro_R8X(int index) {
  std::lock_guard<std::recursive_mutex> library(LibraryMutex(DeviceModel::R8X));
  FireRecord_R8X record;
  {
    // The record is copied out under the lock, which ends with this block, so the transfers below
    // do not block users of the store.
    auto s = DeviceSettings_R8X.Lock();
    if (index < 0 || static_cast<std::size_t>(index) >= s->FireRecords.size()) return false;
    record = s->FireRecords[static_cast<std::size_t>(index)];
  }
  // Colour, script and Y axis are sent; the three Params that ReadFireMacro fetches are not part
  // of this write. The index comes last in the colour call but first in the other two.
  bool ok = Device_Set_Fire_RGB_R8X(record.R, record.G, record.B, index) == 0;
  ok = (Device_Set_Fire_Buffer_R8X(index, record.Script.data(), static_cast<int>(record.Script.size())) == 0) && ok;
  // The rapid-fire panel edits the Y axis too; it reaches the mouse with the record.
  ok = (Device_Set_Fire_YAxis_R8X(index, record.YAxis) == 0) && ok;
  return ok;
}
