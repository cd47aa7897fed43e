#pragma once
// The per-model settings records: what was last read from or written to each device.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One DPI stage, R8X family: the library hands the colour over as (Red, Green, Blue).
struct CpiStageRecord_R8X {
  int Blue = 0;
  int Green = 0;
  int Red = 0;
  int Value = 0;
};

// One DPI stage, T402, T417 and T530.
struct CpiStageRecord_T402 {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  int Value = 0;
};

// A mouse button's assignment in one profile, R8X family: class, flags, value and the button index.
struct ProfileKeyRecord_R8X {
  uint8_t Class = 0;
  uint8_t Flags = 0;
  uint8_t Value = 0;
  int ButtonIndex = 0;
  friend bool operator==(const ProfileKeyRecord_R8X&, const ProfileKeyRecord_R8X&) = default;
};

// A mouse button's assignment in one profile, T-models: class, flags, code, value and the key index.
struct ProfileKeyRecord_T402 {
  uint8_t Class = 0;
  uint8_t Flags = 0;
  uint8_t Code = 0;
  uint8_t Value = 0;
  int KeyIndex = 0;
  friend bool operator==(const ProfileKeyRecord_T402&, const ProfileKeyRecord_T402&) = default;
};

// Button function classes shared by both record forms (classes 0 to 3 mean the same in both).
enum ButtonFunctionClass : uint8_t {
  kButtonDisabled = 0,
  kButtonMouseFunction = 1,
  kButtonKey = 2,
  kButtonConsumerUsage = 3,
};

// The 24-byte rapid-fire script of an R8X record.
using FireScript_R8X = std::array<uint8_t, 24>;

// One R8X rapid-fire record.
struct FireRecord_R8X {
  int YAxis = 0;
  int R = 0;
  int G = 0;
  int B = 0;
  FireScript_R8X Script{};
  std::array<uint8_t, 3> Params{};
};

// One T-model rapid-fire record; the script length is the model's (T417 32 bytes, the others 24).
template <std::size_t ScriptLength>
struct TModelFireRecord {
  static constexpr std::size_t kScriptLength = ScriptLength;
  int8_t XAdjust = 0;
  int8_t YAdjust = 0;
  int R = 0;
  int G = 0;
  int B = 0;
  std::array<uint8_t, ScriptLength> Script{};
};
using FireRecord_T402 = TModelFireRecord<24>;
using FireRecord_T417 = TModelFireRecord<32>;
using FireRecord_T530 = TModelFireRecord<24>;

// One of the three fire keys of a T-model mouse.
struct FireKeyEntry {
  int Count = 0;
  int Time = 0;
  int Continue = 0;
};

// One light-strip colour of the T402.
struct UartLedEntry {
  int Used = 0;
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
};

struct DeviceSettingsK27 {
  int ProfileIndex = 0;
  std::array<uint8_t, 4> LedBlock0{};  // mode, speed, brightness, sync
  std::array<uint8_t, 4> LedBlock1{};
};

struct DeviceSettingsR8X {
  int FireCount = 0;
  int FireTime = 0;
  int LedStatus = 0;
  int LedLightAll = 0;
  int LedEffect = 0;
  int LedSpeed = 0;
  int B4Cpi = 0;
  int LCpi = 0;
  int FireFn = 0;
  int SaveKey = 0;
  int MiddleKeyPressType = 0;
  int CpiKeyPressType = 0;
  int GunKeyPressType = 0;
  int KeyMode = 0;
  int CpiStageCount = 0;
  int CurrentCpiStage = 0;
  std::vector<CpiStageRecord_R8X> CpiStages;
  std::vector<ProfileKeyRecord_R8X> ProfileKeys0;
  std::vector<ProfileKeyRecord_R8X> ProfileKeys1;
  std::vector<FireRecord_R8X> FireRecords;
};

// The R8X_Driver keeps its lighting and current stage in the four start-up bytes instead.
struct DeviceSettingsR8XDriver {
  int FireCount = 0;
  int FireTime = 0;
  int KeyMode = 0;
  int CpiStageCount = 0;
  int CurrentCpiStage = 0;
  std::vector<CpiStageRecord_R8X> CpiStages;
  std::vector<ProfileKeyRecord_R8X> ProfileKeys0;
  std::vector<ProfileKeyRecord_R8X> ProfileKeys1;
  int MiddleKeyPressType = 0;
  int CpiKeyPressType = 0;
  int GunKeyPressType = 0;
};

// What the three T-models share.
template <class FireRecord>
struct TModelSettings {
  int KeyMode = 0;  // active profile, 0-based
  int CpiStageCount = 0;
  int CurrentCpiStage = 0;  // 1-based
  int ReportRate = 0;
  int LedBreathRate = 0;
  int LedBreathMode = 0;
  uint8_t FireTabVisible = 0;
  std::array<FireKeyEntry, 3> FireKeys{};
  std::array<uint8_t, 3> FireContinue{};
  int SpecialFunctionValue = 0;
  uint8_t FirePanelCheck = 1;
  std::vector<CpiStageRecord_T402> CpiStages;
  std::vector<ProfileKeyRecord_T402> ProfileKeys0;
  std::vector<ProfileKeyRecord_T402> ProfileKeys1;
  std::vector<FireRecord> FireRecords;
};

struct DeviceSettingsT402 : TModelSettings<FireRecord_T402> {
  int LedBreathFlag = 0;
  int NewLayout = 0;
  uint8_t LedOn = 0;
  int SevenFireSlots = 0;
  std::array<uint8_t, 3> VoiceControl{};
  std::array<uint8_t, 8> LedModeData{};
  std::vector<ProfileKeyRecord_T402> ProfileKeys2;
  std::vector<UartLedEntry> UartLedColors;
};

struct DeviceSettingsT417 : TModelSettings<FireRecord_T417> {
  int SevenFireSlots = 0;
  int LedSwitch = 0;
  std::vector<ProfileKeyRecord_T402> ProfileKeys2;
};

struct DeviceSettingsT530 : TModelSettings<FireRecord_T530> {
  int LedBreathFlag = 0;
  std::array<uint8_t, 4> ComboKeys2{};
  std::array<uint8_t, 4> ComboKeys4{};
  int RandomTime = 0;  // random extra macro delay, 0 = off
};
