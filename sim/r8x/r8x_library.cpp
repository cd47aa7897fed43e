// CorvaneTek_R8x.so: the R8X mouse library, backed by the simulated R8X on the bus.

#include "sim/common/call_log.h"
#include "sim/r8x/CorvaneTek_R8x.h"
#include "sim/r8x/r8x_family_library.h"

// C linkage keeps each name unmangled, so a lookup by its plain name finds it; default visibility
// keeps it exported even when the build hides symbols by default.
#define R8X_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using sim::CallArg;
using sim::InRange;
using namespace sim::r8x;

// Goes to sim::Logged with each call, so an entry shows which library was called.
constexpr char kLibrary[] = "CorvaneTek_R8x";

// One FamilyLibrary serves every export, so the device opened by one call and the copy changed by
// another are the same ones the next call sees. The function-local static is built on first use,
// with thread-safe initialisation, and fixes the model's memory sizes and macro layout through
// kR8x.
FamilyLibrary& Lib() {
  static FamilyLibrary library(kR8x);
  return library;
}

// By the time this runs the operation is finished and its outcome is in result. Exports return
// what this returns, so a refused call is logged just like a successful one. The argument list is
// moved on, not copied.
int Log(const char* name, std::vector<CallArg> args, int result) {
  return sim::Logged(kLibrary, name, std::move(args), result);
}

int GetByte(size_t address, int* value) { return Lib().GetByte(address, value); }

// lo and hi are inclusive bounds on value, passed through to the family library; the range differs
// from field to field, so the caller supplies it.
int SetByte(size_t address, int value, int lo, int hi) { return Lib().SetByte(address, value, lo, hi); }

// Joins two bytes, high byte first: 0x12 at address and 0x34 at address + 1 give 0x1234, that is
// 4660. The null check has to come before Inspect because the callback writes straight through
// out.
int GetWord(size_t address, int* out) {
  if (!out) return kFailed;
  return Lib().Inspect([&](const std::vector<uint8_t>& m) {
    *out = m[address] << 8 | m[address + 1];
    // Nothing in the callback can fail once the pointer has been checked, so it reports success
    // unconditionally.
    return true;
  });
}

// Stores the value in the order GetWord reads it. The range check comes first because the casts
// below keep only 16 bits: 0x12345 would otherwise be stored as 0x2345 without an error.
int SetWord(size_t address, int value) {
  if (!InRange(value, 0, 0xFFFF)) return kFailed;
  return Lib().Change([&](std::vector<uint8_t>& m) {
    // High byte at the lower address: 0x1234 puts 0x12 here and 0x34 in the next byte. Swapping
    // the two would make GetWord return 0x3412.
    m[address] = static_cast<uint8_t>(value >> 8);
    m[address + 1] = static_cast<uint8_t>(value);
    return true;
  });
}

// address is that of the red byte; the layout places green and blue in the two bytes after it.
int GetColor(size_t address, int* r, int* g, int* b) { return Lib().GetColor(address, r, g, b); }

int SetColor(size_t address, int r, int g, int b) { return Lib().SetColor(address, r, g, b); }

// Accepts 0 to 9. Record 9 starts at 1280 + 9 * 32 = 1568 and ends before 1600. Index 10 would
// still fall inside the 2048-byte memory, so the vector's size would not reveal the mistake; the
// exports below therefore test the index before computing an address.
bool ValidFire(int index) { return InRange(index, 0, kFireRecordCount - 1); }

}  // namespace

// Getters and setters of one byte of the copy.
#define R8X_BYTE_FIELD(Getter, Setter, address, lo, hi)                                                      \
  R8X_EXPORT int Getter(int* value) { return Log(#Getter, {CallArg::Out(value)}, GetByte(address, value)); } \
  R8X_EXPORT int Setter(int value) { return Log(#Setter, {CallArg::Int(value)}, SetByte(address, value, lo, hi)); }

// Only the two ids are passed to Open: this model keeps its current stage in the settings block
// and has no start-up bytes to hand over.
R8X_EXPORT int InitMCUDevice_R8X(int vid, int pid) {
  return Log("InitMCUDevice_R8X", {CallArg::Int(vid), CallArg::Int(pid)}, Lib().Open(vid, pid));
}

// Each line defines a getter and setter pair, and the macro turns their names into the logged
// strings. The bounds apply to the setter alone; the getter receives no range. Use 0 to 1 for a
// switch and 0 to 255 where every byte value is accepted. The profile bound, kProfileCount - 1, is
// 1.
R8X_BYTE_FIELD(Device_Get_Led_Type_R8X, Device_Set_Led_Type_R8X, kLedTypeAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_Led_On_Off_R8X, Device_Set_Led_On_Off_R8X, kLedOffAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Led_B4CPI_On_Off_R8X, Device_Set_Led_B4CPI_On_Off_R8X, kB4CpiAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Led_LCPI_On_Off_R8X, Device_Set_Led_LCPI_On_Off_R8X, kLCpiAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Led_FireFn_On_Off_R8X, Device_Set_Led_FireFn_On_Off_R8X, kFireFnAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Save_KeyMode_On_Off_R8X, Device_Set_Save_KeyMode_On_Off_R8X, kSaveKeyModeAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Key_Mode_R8X, Device_Set_Key_Mode_R8X, kKeyModeAddress, 0, kProfileCount - 1)

R8X_EXPORT int Device_Get_CPI_RGB_R8X(int* red, int* green, int* blue, int stage) {
  // Colour stages count from 1, unlike the CPI value stages below, which count from 0. Stage 1 is
  // at byte 14 and stage 7 at 14 + 18 = 32, ending at 34. Stage 0 would yield address 11, among
  // the CPI values, so the range is tested before the address is formed.
  int r = InRange(stage, 1, kCpiStageCount) ? GetColor(kCpiColorAddress + 3 * (stage - 1), red, green, blue) : kFailed;
  return Log("Device_Get_CPI_RGB_R8X",
             {CallArg::Out(red), CallArg::Out(green), CallArg::Out(blue), CallArg::Int(stage)}, r);
}

R8X_EXPORT int Device_Set_CPI_RGB_R8X(int red, int green, int blue, int stage) {
  // Same 1-based mapping as the getter. Without the upper bound, stage 8 would write to bytes 35
  // to 37, which hold the LED switch and the two lighting bytes after it.
  int r = InRange(stage, 1, kCpiStageCount) ? SetColor(kCpiColorAddress + 3 * (stage - 1), red, green, blue) : kFailed;
  return Log("Device_Set_CPI_RGB_R8X",
             {CallArg::Int(red), CallArg::Int(green), CallArg::Int(blue), CallArg::Int(stage)}, r);
}

// Ranges here follow the field, not the byte: the button count runs from 1 to 16 because a
// profile's table has room for 16 records, the effect from 1 to 7, the sensor orientation from 0
// to 3.
R8X_BYTE_FIELD(Device_Get_MCULED_Control_R8X, Device_Set_MCULED_Control_R8X, kLedLightAllAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Key_Count_R8X, Device_Set_Key_Count_R8X, kKeyCountAddress, 1, kMaxButtons)
R8X_BYTE_FIELD(Device_Get_MCULED_Count_R8X, Device_Set_MCULED_Count_R8X, kLedCountAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_MCULED_Current_Mode_R8X, Device_Set_MCULED_Current_Mode_R8X, kLedEffectAddress, 1, 7)
R8X_BYTE_FIELD(Device_Get_RB_Current_Mode_R8X, Device_Set_RB_Current_Mode_R8X, kRbModeAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_MCULED_Current_Step_R8X, Device_Set_MCULED_Current_Step_R8X, kLedSpeedAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_MiddleKey_Press_Type_R8X, Device_Set_MiddleKey_Press_Type_R8X, kMiddlePressTypeAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_CPIKey_Press_Type_R8X, Device_Set_CPIKey_Press_Type_R8X, kCpiPressTypeAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_GunKey_Press_Type_R8X, Device_Set_GunKey_Press_Type_R8X, kGunPressTypeAddress, 0, 1)
R8X_BYTE_FIELD(Device_Get_Fire_Count_R8X, Device_Set_Fire_Count_R8X, kFireCountAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_Fire_Time_R8X, Device_Set_Fire_Time_R8X, kFireTimeAddress, 0, 255)
R8X_BYTE_FIELD(Device_Get_Sensor_Ori_R8X, Device_Set_Sensor_Ori_R8X, kSensorOrientationAddress, 0, 3)

R8X_EXPORT int Device_Get_DeviceVID_R8X(int* vid) {
  return Log("Device_Get_DeviceVID_R8X", {CallArg::Out(vid)}, GetWord(kVendorIdAddress, vid));
}
// The id takes two bytes, so it goes through SetWord instead of the byte-field macro; values
// outside 0 to 65535 fail.
R8X_EXPORT int Device_Set_DeviceVID_R8X(int vid) {
  return Log("Device_Set_DeviceVID_R8X", {CallArg::Int(vid)}, SetWord(kVendorIdAddress, vid));
}
R8X_EXPORT int Device_Get_DevicePID_R8X(int* pid) {
  return Log("Device_Get_DevicePID_R8X", {CallArg::Out(pid)}, GetWord(kProductIdAddress, pid));
}
// Writes bytes 2 and 3, right after the vendor id, with the same 16-bit limit.
R8X_EXPORT int Device_Set_DevicePID_R8X(int pid) {
  return Log("Device_Set_DevicePID_R8X", {CallArg::Int(pid)}, SetWord(kProductIdAddress, pid));
}

// The first field is a count, 1 to 7, and the second an index, 0 to 6, so the last of seven stages
// is current stage 6. The current stage is byte 6 of the settings block here and therefore counts
// towards the settings checksum.
R8X_BYTE_FIELD(Device_Get_CPI_Step_R8X, Device_Set_CPI_Step_R8X, kCpiCountAddress, 1, kCpiStageCount)
R8X_BYTE_FIELD(Device_Get_Current_CPI_R8X, Device_Set_Current_CPI_R8X, kCurrentCpiAddress, 0, kCpiStageCount - 1)

R8X_EXPORT int Device_Get_CPI_Value_R8X(int* value, int stage) {
  // Stages count from 0: stage 0 is byte 7 and stage 6 is byte 13. Stage 7 would land on byte 14,
  // the red of the first colour.
  int r = InRange(stage, 0, kCpiStageCount - 1) ? GetByte(kCpiValueAddress + stage, value) : kFailed;
  return Log("Device_Get_CPI_Value_R8X", {CallArg::Out(value), CallArg::Int(stage)}, r);
}

R8X_EXPORT int Device_Set_CPI_Value_R8X(int value, int stage) {
  // Only the stage can be out of range for the address; the value may be any byte.
  int r = InRange(stage, 0, kCpiStageCount - 1) ? SetByte(kCpiValueAddress + stage, value, 0, 255) : kFailed;
  return Log("Device_Set_CPI_Value_R8X", {CallArg::Int(value), CallArg::Int(stage)}, r);
}

R8X_EXPORT int Device_Get_Pro_File_Data_R8X(int profile, int button, unsigned char* b0, unsigned char* b1,
                                            unsigned char* b2) {
  // In the layout a record lies at 64 + 48 * profile + 3 * button: profile 1, button 2 is at 118.
  // The last one, profile 1, button 15, covers bytes 157 to 159, the end of the checksummed range.
  int r = Lib().GetKeyRecord(profile, button, b0, b1, b2);
  return Log("Device_Get_Pro_File_Data_R8X",
             {CallArg::Int(profile), CallArg::Int(button), CallArg::Out(b0), CallArg::Out(b1), CallArg::Out(b2)}, r);
}

R8X_EXPORT int Device_Set_Pro_File_Data_R8X(int profile, int button, unsigned char b0, unsigned char b1,
                                            unsigned char b2) {
  int r = Lib().SetKeyRecord(profile, button, b0, b1, b2);
  return Log("Device_Set_Pro_File_Data_R8X",
             {CallArg::Int(profile), CallArg::Int(button), CallArg::Int(b0), CallArg::Int(b1), CallArg::Int(b2)}, r);
}

R8X_EXPORT int Device_Get_Fire_Macro_Data_R8X(int index, unsigned char* a, unsigned char* b, unsigned char* c) {
  // Starting from failure means a bad index or a null pointer skips the callback, leaves the
  // outputs untouched and still reaches the log line.
  int r = kFailed;
  if (ValidFire(index) && a && b && c) {
    r = Lib().Inspect([&](const std::vector<uint8_t>& m) {
      // For index 3 this is 1280 + 96 = 1376, the first of three consecutive parameter bytes.
      size_t p = FireRecordAddress(index) + kFireParamOffset;
      *a = m[p];
      *b = m[p + 1];
      *c = m[p + 2];
      return true;
    });
  }
  return Log("Device_Get_Fire_Macro_Data_R8X", {CallArg::Int(index), CallArg::Out(a), CallArg::Out(b), CallArg::Out(c)},
             r);
}

R8X_EXPORT int Device_Set_Fire_Macro_Data_R8X(int index, unsigned char a, unsigned char b, unsigned char c) {
  int r = kFailed;
  // The three values are unsigned char and always fit their bytes, so the index is the only
  // argument to check.
  if (ValidFire(index)) {
    r = Lib().Change([&](std::vector<uint8_t>& m) {
      size_t p = FireRecordAddress(index) + kFireParamOffset;
      m[p] = a;
      m[p + 1] = b;
      m[p + 2] = c;
      return true;
    });
  }
  return Log("Device_Set_Fire_Macro_Data_R8X", {CallArg::Int(index), CallArg::Int(a), CallArg::Int(b), CallArg::Int(c)},
             r);
}

// The stored byte is two's complement. Going through int8_t restores the sign, so 0xFB reads as
// -5; assigning the byte directly would give 251.
R8X_EXPORT int Device_Get_Fire_YAxis_R8X(int index, int* y) {
  int r = kFailed;
  if (ValidFire(index) && y) {
    r = Lib().Inspect([&](const std::vector<uint8_t>& m) {
      *y = static_cast<int8_t>(m[FireRecordAddress(index) + kFireYAxisOffset]);
      return true;
    });
  }
  return Log("Device_Get_Fire_YAxis_R8X", {CallArg::Int(index), CallArg::Out(y)}, r);
}

R8X_EXPORT int Device_Set_Fire_YAxis_R8X(int index, int y) {
  int r = kFailed;
  // The range of a signed byte is enforced before the cast. Otherwise 200 would be stored as 0xC8
  // and read back as -56.
  if (ValidFire(index) && InRange(y, -128, 127)) {
    r = Lib().Change([&](std::vector<uint8_t>& m) {
      // Conversion to uint8_t keeps the low eight bits, so -5 becomes 0xFB, which the getter turns
      // back into -5.
      m[FireRecordAddress(index) + kFireYAxisOffset] = static_cast<uint8_t>(y);
      return true;
    });
  }
  return Log("Device_Set_Fire_YAxis_R8X", {CallArg::Int(index), CallArg::Int(y)}, r);
}

R8X_EXPORT int Device_Get_Fire_RGB_R8X(int* red, int* green, int* blue, int index) {
  // The index is the last parameter here but the first in the other rapid-fire exports. Record 2
  // has its red byte at 1280 + 64 + 4 = 1348.
  int r = ValidFire(index) ? GetColor(FireRecordAddress(index) + kFireColorOffset, red, green, blue) : kFailed;
  return Log("Device_Get_Fire_RGB_R8X",
             {CallArg::Out(red), CallArg::Out(green), CallArg::Out(blue), CallArg::Int(index)}, r);
}

R8X_EXPORT int Device_Set_Fire_RGB_R8X(int red, int green, int blue, int index) {
  int r = ValidFire(index) ? SetColor(FireRecordAddress(index) + kFireColorOffset, red, green, blue) : kFailed;
  return Log("Device_Set_Fire_RGB_R8X",
             {CallArg::Int(red), CallArg::Int(green), CallArg::Int(blue), CallArg::Int(index)}, r);
}

R8X_EXPORT int Device_Get_Fire_Buffer_R8X(int index, unsigned char* script, int size) {
  int r = kFailed;
  // A partial read of 1 to 24 bytes is allowed. The script fills bytes 7 to 30 of the record, so a
  // larger size would run into the spare byte and then the next record.
  if (ValidFire(index) && script && InRange(size, 1, static_cast<int>(kFireScriptSize))) {
    r = Lib().Inspect([&](const std::vector<uint8_t>& m) {
      size_t p = FireRecordAddress(index) + kFireScriptOffset;
      // The caller's buffer must hold at least size bytes; just that many are written, with no
      // terminator or padding.
      std::copy_n(m.begin() + static_cast<std::ptrdiff_t>(p), size, script);
      return true;
    });
  }
  return Log("Device_Get_Fire_Buffer_R8X", {CallArg::Int(index), CallArg::Out(script), CallArg::Int(size)}, r);
}

R8X_EXPORT int Device_Set_Fire_Buffer_R8X(int index, const unsigned char* script, int size) {
  // Kept in a variable because it decides two things: whether the script is stored and, below, how
  // many of the caller's bytes the log may read.
  bool sizeOk = InRange(size, 1, static_cast<int>(kFireScriptSize));
  int r = kFailed;
  if (ValidFire(index) && script && sizeOk) {
    r = Lib().Change([&](std::vector<uint8_t>& m) {
      size_t p = FireRecordAddress(index) + kFireScriptOffset;
      // A script shorter than 24 bytes replaces only the start of the field; the bytes after it
      // keep their earlier contents.
      std::copy_n(script, size, m.begin() + static_cast<std::ptrdiff_t>(p));
      return true;
    });
  }
  return Log("Device_Set_Fire_Buffer_R8X",
             {CallArg::Int(index), CallArg::Bytes(script, sizeOk ? static_cast<size_t>(size) : 0), CallArg::Int(size)},
             r);
}

// index is a macro address, not a running number: the first macro's name starts at 256, so its
// address is 256 + 33 = 289. The array sizes in the signature are not enforced by the language;
// the caller must supply buffers that large.
R8X_EXPORT int Device_Get_Marco_Buffer_R8X(int index, unsigned char name[34], unsigned char data[256]) {
  return Log("Device_Get_Marco_Buffer_R8X", {CallArg::Int(index), CallArg::Out(name), CallArg::Out(data)},
             Lib().GetMacro(index, name, data));
}

// The setter takes 224 data bytes while the getter fills 256. The full 32 and 224 bytes are handed
// to the log whatever SetMacro decides, so both buffers must be complete even for a call that
// fails.
R8X_EXPORT int Device_Set_Marco_Buffer_R8X(int index, const unsigned char name[32], const unsigned char data[224]) {
  return Log("Device_Set_Marco_Buffer_R8X",
             {CallArg::Int(index), CallArg::Bytes(name, kMacroNameSize), CallArg::Bytes(data, kR8x.macroWriteSize)},
             Lib().SetMacro(index, name, data));
}

R8X_BYTE_FIELD(Device_Get_MCU_LED_Source_R8X, Device_Set_MCU_LED_Source_R8X, kLedSourceAddress, 0, 255)

R8X_EXPORT int WriteMCUDevice_R8X(void) { return Log("WriteMCUDevice_R8X", {}, Lib().Write()); }

// Rapid-fire records have a write call of their own, apart from WriteMCUDevice_R8X; kR8x is the
// model whose traits have hasFireRecords set.
R8X_EXPORT int WriteFireData_R8X(void) { return Log("WriteFireData_R8X", {}, Lib().WriteFireRecords()); }

R8X_EXPORT int ReadMCUDevice_R8X(void) { return Log("ReadMCUDevice_R8X", {}, Lib().Read()); }

// The address comes from the caller instead of a layout constant and is passed on as a signed int,
// so a negative one reaches GetRawByte unchanged.
R8X_EXPORT int Device_Get_Data_By_Addr_R8X(int* value, int address) {
  return Log("Device_Get_Data_By_Addr_R8X", {CallArg::Out(value), CallArg::Int(address)},
             Lib().GetRawByte(value, address));
}

R8X_EXPORT int CloseMCUDevice_R8X(void) { return Log("CloseMCUDevice_R8X", {}, Lib().Close()); }

R8X_EXPORT int Device_Get_Device_Data_R8X(unsigned char* image, int size) {
  return Log("Device_Get_Device_Data_R8X", {CallArg::Out(image), CallArg::Int(size)}, Lib().GetImage(image, size));
}

R8X_EXPORT int Device_Set_Device_Data_R8X(const unsigned char* image, int size, int flag) {
  // Number of image bytes the log may read: size itself from 1 to 2048, otherwise 0. The sign is
  // tested before the cast because -1 as size_t would be enormous. SetImage still receives the
  // original size and judges it separately.
  size_t logged = size > 0 && static_cast<size_t>(size) <= kR8x.memorySize ? static_cast<size_t>(size) : 0;
  return Log("Device_Set_Device_Data_R8X", {CallArg::Bytes(image, logged), CallArg::Int(size), CallArg::Int(flag)},
             Lib().SetImage(image, size, flag));
}

R8X_EXPORT int Device_Get_Change_Data_R8X(int* data) {
  return Log("Device_Get_Change_Data_R8X", {CallArg::Out(data)}, Lib().GetChangeData(data));
}

R8X_EXPORT int Device_Get_LedSpecialKeys_R8X(int* b4cpi, int* lcpi, int* fireFn, int* saveKeyMode) {
  int r = kFailed;
  // All four pointers are needed: a single null fails the call before any output is written.
  if (b4cpi && lcpi && fireFn && saveKeyMode) {
    // One Inspect call covers the four switches, so they are read together from the same copy.
    r = Lib().Inspect([&](const std::vector<uint8_t>& m) {
      *b4cpi = m[kB4CpiAddress];
      *lcpi = m[kLCpiAddress];
      *fireFn = m[kFireFnAddress];
      *saveKeyMode = m[kSaveKeyModeAddress];
      return true;
    });
  }
  return Log("Device_Get_LedSpecialKeys_R8X",
             {CallArg::Out(b4cpi), CallArg::Out(lcpi), CallArg::Out(fireFn), CallArg::Out(saveKeyMode)}, r);
}

R8X_EXPORT int Device_Set_LedSpecialKeys_R8X(int b4cpi, int lcpi, int fireFn, int saveKeyMode) {
  int r = kFailed;
  // All four values are checked before the first is stored, so a call with 1, 1, 2, 0 fails
  // without changing any switch.
  if (InRange(b4cpi, 0, 1) && InRange(lcpi, 0, 1) && InRange(fireFn, 0, 1) && InRange(saveKeyMode, 0, 1)) {
    r = Lib().Change([&](std::vector<uint8_t>& m) {
      m[kB4CpiAddress] = static_cast<uint8_t>(b4cpi);
      m[kLCpiAddress] = static_cast<uint8_t>(lcpi);
      m[kFireFnAddress] = static_cast<uint8_t>(fireFn);
      m[kSaveKeyModeAddress] = static_cast<uint8_t>(saveKeyMode);
      return true;
    });
  }
  return Log("Device_Set_LedSpecialKeys_R8X",
             {CallArg::Int(b4cpi), CallArg::Int(lcpi), CallArg::Int(fireFn), CallArg::Int(saveKeyMode)}, r);
}

// The callback is logged only as present or absent, 1 or 0. The user pointer is logged as a
// number, through intptr_t because a pointer cannot be static_cast to an integer; it is not
// dereferenced here.
R8X_EXPORT int Device_SetCallBack_R8X(DeviceEventCallBack callback, void* user) {
  return Log("Device_SetCallBack_R8X",
             {CallArg::Int(callback ? 1 : 0), CallArg::Int(static_cast<int64_t>(reinterpret_cast<intptr_t>(user)))},
             Lib().SetCallback(callback, user));
}
