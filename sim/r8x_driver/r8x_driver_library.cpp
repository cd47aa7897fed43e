// CorvaneTek_R8x_Driver.so: the R8X_Driver mouse library, backed by the simulated R8X_Driver on the
// bus.

#include "sim/common/call_log.h"
#include "sim/r8x/r8x_family_library.h"
#include "sim/r8x_driver/CorvaneTek_R8x_Driver.h"

// Unmangled names and default visibility let the program resolve the exports by the names declared
// in the header.
#define DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using sim::CallArg;
using sim::InRange;
using namespace sim::r8x;

constexpr char kLibrary[] = "CorvaneTek_R8x_Driver";

// The state shared by all exports of this library: one object, built on first use with the
// kR8xDriver traits. Being in an unnamed namespace, it is separate from the function of the same
// name in the R8X library, so the two models never share a copy.
FamilyLibrary& Lib() {
  static FamilyLibrary library(kR8xDriver);
  return library;
}

// Receives an outcome that is already decided and passes it to the log under this library's name;
// the exports return what comes back.
int Log(const char* name, std::vector<CallArg> args, int result) {
  return sim::Logged(kLibrary, name, std::move(args), result);
}

}  // namespace

// Defines a getter and a setter for one byte of the copy and logs each under its own name by
// turning the macro argument into a string. lo and hi are inclusive and limit the setter only. A
// field whose address depends on a stage needs a written-out function instead.
#define DRIVER_BYTE_FIELD(Getter, Setter, address, lo, hi)                                                            \
  DRIVER_EXPORT int Getter(int* value) { return Log(#Getter, {CallArg::Out(value)}, Lib().GetByte(address, value)); } \
  DRIVER_EXPORT int Setter(int value) {                                                                               \
    return Log(#Setter, {CallArg::Int(value)}, Lib().SetByte(address, value, lo, hi));                                \
  }

DRIVER_EXPORT int InitMCUDevice_R8X_Driver(int vid, int pid, unsigned char b0, unsigned char b1, unsigned char b2,
                                           unsigned char b3) {
  // Gathers the bytes in memory order, so b0 to b3 correspond to addresses 160 to 163. The array
  // is local and exists only until this export returns.
  const uint8_t startup[kStartupSize] = {b0, b1, b2, b3};
  return Log(
      "InitMCUDevice_R8X_Driver",
      {CallArg::Int(vid), CallArg::Int(pid), CallArg::Int(b0), CallArg::Int(b1), CallArg::Int(b2), CallArg::Int(b3)},
      Lib().Open(vid, pid, startup));
}

DRIVER_EXPORT int CloseMCUDevice_R8X_Driver(void) { return Log("CloseMCUDevice_R8X_Driver", {}, Lib().Close()); }

DRIVER_EXPORT int ReadMCUDevice_R8X_Driver(void) { return Log("ReadMCUDevice_R8X_Driver", {}, Lib().Read()); }

DRIVER_EXPORT int WriteMCUDevice_R8X_Driver(void) { return Log("WriteMCUDevice_R8X_Driver", {}, Lib().Write()); }

DRIVER_BYTE_FIELD(Device_Get_Key_Mode_R8X_Driver, Device_Set_Key_Mode_R8X_Driver, kKeyModeAddress, 0, kProfileCount - 1)

DRIVER_EXPORT int Device_Get_CPI_RGB_R8X_Driver(int* red, int* green, int* blue, int stage) {
  // Colour stages start at 1, hence the subtraction: stage 3 is at 14 + 6 = 20. Checking first
  // keeps stage 0 from reaching address 11, which belongs to the CPI values.
  int r = InRange(stage, 1, kCpiStageCount) ? Lib().GetColor(kCpiColorAddress + 3 * (stage - 1), red, green, blue)
                                            : kFailed;
  return Log("Device_Get_CPI_RGB_R8X_Driver",
             {CallArg::Out(red), CallArg::Out(green), CallArg::Out(blue), CallArg::Int(stage)}, r);
}

DRIVER_EXPORT int Device_Set_CPI_RGB_R8X_Driver(int red, int green, int blue, int stage) {
  // The upper bound matters most when writing: stage 8 would overwrite bytes 35 to 37, beyond the
  // colours.
  int r = InRange(stage, 1, kCpiStageCount) ? Lib().SetColor(kCpiColorAddress + 3 * (stage - 1), red, green, blue)
                                            : kFailed;
  return Log("Device_Set_CPI_RGB_R8X_Driver",
             {CallArg::Int(red), CallArg::Int(green), CallArg::Int(blue), CallArg::Int(stage)}, r);
}

// The current stage in this group uses kStartupAddress, byte 160, and not kCurrentCpiAddress, byte
// 6, as on the R8X. It accepts 0 to 255 because the whole byte is exposed, whereas the stage count
// stays within 1 to 7.
DRIVER_BYTE_FIELD(Device_Get_Fire_Count_R8X_Driver, Device_Set_Fire_Count_R8X_Driver, kFireCountAddress, 0, 255)
DRIVER_BYTE_FIELD(Device_Get_Fire_Time_R8X_Driver, Device_Set_Fire_Time_R8X_Driver, kFireTimeAddress, 0, 255)
DRIVER_BYTE_FIELD(Device_Get_CPI_Step_R8X_Driver, Device_Set_CPI_Step_R8X_Driver, kCpiCountAddress, 1, kCpiStageCount)
DRIVER_BYTE_FIELD(Device_Get_Current_CPI_R8X_Driver, Device_Set_Current_CPI_R8X_Driver, kStartupAddress, 0, 255)

DRIVER_EXPORT int Device_Get_CPI_Value_R8X_Driver(int* value, int stage) {
  // Value stages start at 0, one lower than colour stages: the stage with colour number 3 has
  // value number 2, at byte 9.
  int r = InRange(stage, 0, kCpiStageCount - 1) ? Lib().GetByte(kCpiValueAddress + stage, value) : kFailed;
  return Log("Device_Get_CPI_Value_R8X_Driver", {CallArg::Out(value), CallArg::Int(stage)}, r);
}

DRIVER_EXPORT int Device_Set_CPI_Value_R8X_Driver(int value, int stage) {
  // The stage check protects the neighbouring colours, as stage 7 would write byte 14; the value
  // itself may be any byte.
  int r = InRange(stage, 0, kCpiStageCount - 1) ? Lib().SetByte(kCpiValueAddress + stage, value, 0, 255) : kFailed;
  return Log("Device_Set_CPI_Value_R8X_Driver", {CallArg::Int(value), CallArg::Int(stage)}, r);
}

DRIVER_EXPORT int Device_Get_Pro_File_Data_R8X_Driver(int profile, int button, unsigned char* b0, unsigned char* b1,
                                                      unsigned char* b2) {
  return Log("Device_Get_Pro_File_Data_R8X_Driver",
             {CallArg::Int(profile), CallArg::Int(button), CallArg::Out(b0), CallArg::Out(b1), CallArg::Out(b2)},
             Lib().GetKeyRecord(profile, button, b0, b1, b2));
}

// The three bytes form one record and are passed together. Profile 0, button 5 lies at 64 + 15 =
// 79 in the layout.
DRIVER_EXPORT int Device_Set_Pro_File_Data_R8X_Driver(int profile, int button, unsigned char b0, unsigned char b1,
                                                      unsigned char b2) {
  return Log("Device_Set_Pro_File_Data_R8X_Driver",
             {CallArg::Int(profile), CallArg::Int(button), CallArg::Int(b0), CallArg::Int(b1), CallArg::Int(b2)},
             Lib().SetKeyRecord(profile, button, b0, b1, b2));
}

// index is the address of the macro's first data byte, 32 past the start of its name, so the first
// macro is 256 + 32 = 288. On the R8X the same position would give 289.
DRIVER_EXPORT int Device_Get_Marco_Buffer_R8X_Driver(int index, unsigned char name[34], unsigned char data[2016]) {
  return Log("Device_Get_Marco_Buffer_R8X_Driver", {CallArg::Int(index), CallArg::Out(name), CallArg::Out(data)},
             Lib().GetMacro(index, name, data));
}

DRIVER_EXPORT int Device_Set_Marco_Buffer_R8X_Driver(int index, const unsigned char name[32],
                                                     const unsigned char data[2016]) {
  // The log is given all 32 name bytes and all 2016 data bytes, however short the macro is, so the
  // caller must pass full-size buffers.
  return Log(
      "Device_Set_Marco_Buffer_R8X_Driver",
      {CallArg::Int(index), CallArg::Bytes(name, kMacroNameSize), CallArg::Bytes(data, kR8xDriver.macroWriteSize)},
      Lib().SetMacro(index, name, data));
}

DRIVER_EXPORT int Device_WriteLedCPIData_R8X_Driver(unsigned char b0, unsigned char b1, unsigned char b2,
                                                    unsigned char b3) {
  // Sets all four bytes in one Change. Byte 160 is the one Device_Set_Current_CPI_R8X_Driver
  // writes, so the later call wins. The settings checksum covers bytes 0 to 159 and does not
  // depend on these.
  int r = Lib().Change([&](std::vector<uint8_t>& m) {
    m[kStartupAddress + 0] = b0;
    m[kStartupAddress + 1] = b1;
    m[kStartupAddress + 2] = b2;
    m[kStartupAddress + 3] = b3;
    return true;
  });
  return Log("Device_WriteLedCPIData_R8X_Driver",
             {CallArg::Int(b0), CallArg::Int(b1), CallArg::Int(b2), CallArg::Int(b3)}, r);
}

DRIVER_EXPORT int Device_Get_Device_Data_R8X_Driver(unsigned char* image, int size) {
  return Log("Device_Get_Device_Data_R8X_Driver", {CallArg::Out(image), CallArg::Int(size)},
             Lib().GetImage(image, size));
}

DRIVER_EXPORT int Device_Set_Device_Data_R8X_Driver(const unsigned char* image, int size, int flag) {
  // Limits what the log reads from the image: 40960 is logged in full, while 0, a negative size or
  // 40961 gives 0 bytes. Testing the sign first keeps a negative size from turning into a huge
  // unsigned one. The call itself gets the unaltered size.
  size_t logged = size > 0 && static_cast<size_t>(size) <= kR8xDriver.memorySize ? static_cast<size_t>(size) : 0;
  return Log("Device_Set_Device_Data_R8X_Driver",
             {CallArg::Bytes(image, logged), CallArg::Int(size), CallArg::Int(flag)},
             Lib().SetImage(image, size, flag));
}

// Accepts just 0 and 1. This switch is byte 44 and the B4CPI one below is byte 43; each is written
// alone, without touching the other.
DRIVER_EXPORT int Device_Set_Led_LCPI_R8X_Driver(int on) {
  return Log("Device_Set_Led_LCPI_R8X_Driver", {CallArg::Int(on)}, Lib().SetByte(kLCpiAddress, on, 0, 1));
}

DRIVER_EXPORT int Device_Get_Led_LCPI_R8X_Driver(int* on) {
  return Log("Device_Get_Led_LCPI_R8X_Driver", {CallArg::Out(on)}, Lib().GetByte(kLCpiAddress, on));
}

DRIVER_EXPORT int Device_Set_Led_B4CPI_R8X_Driver(int on) {
  return Log("Device_Set_Led_B4CPI_R8X_Driver", {CallArg::Int(on)}, Lib().SetByte(kB4CpiAddress, on, 0, 1));
}

DRIVER_EXPORT int Device_Get_Led_B4CPI_R8X_Driver(int* on) {
  return Log("Device_Get_Led_B4CPI_R8X_Driver", {CallArg::Out(on)}, Lib().GetByte(kB4CpiAddress, on));
}
