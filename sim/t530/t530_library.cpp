// CorvaneTek_T530.so: the T530 mouse library, the T402 library's working built with the T530's
// memory maps (sim/t530/t530_layout.h), against the simulated T530 mouse, with the T530's own combo
// keys and random extra delay.

#include "sim/common/tmodel_library.h"
#include "sim/t530/CorvaneTek_T530.h"
#include "sim/t530/t530_layout.h"

// The names are looked up as plain strings, so they must not be mangled, and they must stay
// visible outside the shared object even when the build hides symbols by default.
#define T530_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using sim::CallArg;

// Holds the single Library for this shared object, created on first use. The plain wrappers call
// its methods, while the combo-key and random-delay functions below go through its Device() to the
// mouse memory; both therefore work on the same opened mouse.
sim::tmodel::Library& L() {
  // The 2 must agree with the key table count in this model's kNewLayout and with profiles 0 and
  // 1.
  static sim::tmodel::Library library(
      {"CorvaneTek_T530", sim::t530::kMaps, 2, sim::t530::kFireScriptLength, sim::t530::kMaxMacroData});
  return library;
}

// Guards the narrowing casts in the setters below: without it 256 would be stored as 0 and -1 as
// 255.
bool IsByte(int v) { return v >= 0 && v <= 255; }

// Gives the memory address of a combo-key group: slot 2 is 992 and slot 4 is 996. Any other slot,
// 3 included, gives -1, which cannot be an address, so callers test for a result of at least 0
// before they touch the mouse.
int ComboAddress(int slot) {
  return slot == 2 ? sim::t530::kComboKeyAddress[0] : slot == 4 ? sim::t530::kComboKeyAddress[1] : -1;
}

}  // namespace

T530_EXPORT int InitMCUDevice_T530(int vid, int pid, int fireTab) { return L().Init(__func__, vid, pid, fireTab); }
T530_EXPORT int Device_Get_LED_Breath_Mode_T530(int* mode) { return L().GetBreathMode(__func__, mode); }
T530_EXPORT int Device_Set_LED_Breath_Mode_T530(int mode) { return L().SetBreathMode(__func__, mode); }
T530_EXPORT int Device_Get_VID_T530(int* vid) { return L().GetVid(__func__, vid); }
T530_EXPORT int Device_Set_VID_T530(int vid) { return L().SetVid(__func__, vid); }
T530_EXPORT int Device_Get_PID_T530(int* pid) { return L().GetPid(__func__, pid); }
T530_EXPORT int Device_Set_PID_T530(int pid) { return L().SetPid(__func__, pid); }
T530_EXPORT int Device_Get_Number_CPI_T530(int* count) { return L().GetCpiCount(__func__, count); }
T530_EXPORT int Device_Set_Number_CPI_T530(int count) { return L().SetCpiCount(__func__, count); }
T530_EXPORT int Device_Get_CPI_Value_T530(int stage, int* value) { return L().GetCpiValue(__func__, stage, value); }
T530_EXPORT int Device_Set_CPI_Value_T530(int stage, int value) { return L().SetCpiValue(__func__, stage, value); }
T530_EXPORT int Device_Get_CPI_Color_T530(int stage, unsigned char* r, unsigned char* g, unsigned char* b) {
  return L().GetCpiColor(__func__, stage, r, g, b);
}
T530_EXPORT int Device_Set_CPI_Color_T530(int stage, int r, int g, int b) {
  return L().SetCpiColor(__func__, stage, r, g, b);
}
T530_EXPORT int Device_Get_User_Color_T530(int n, unsigned char* r, unsigned char* g, unsigned char* b) {
  return L().GetUserColor(__func__, n, r, g, b);
}
T530_EXPORT int Device_Set_User_Color_T530(int n, int r, int g, int b) {
  return L().SetUserColor(__func__, n, r, g, b);
}
T530_EXPORT int Devcie_Get_USB_Product_String_T530(char* text) { return L().GetProductString(__func__, text); }
T530_EXPORT int Devcie_Set_USB_Product_String_T530(const char* text) { return L().SetProductString(__func__, text); }
T530_EXPORT int Device_Get_Current_CPI_Gear_T530(int* stage) { return L().GetCurrentStage(__func__, stage); }
T530_EXPORT int Device_Set_Current_CPI_Gear_T530(int stage) { return L().SetCurrentStage(__func__, stage); }
T530_EXPORT int Devcie_Get_Macro_Key_T530(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                                          unsigned char* b3) {
  return L().GetKey(__func__, table, key, b0, b1, b2, b3);
}
T530_EXPORT int Devcie_Set_Macro_Key_T530(int table, int key, int b0, int b1, int b2, int b3) {
  return L().SetKey(__func__, table, key, b0, b1, b2, b3);
}
T530_EXPORT int Devcie_Import_Base_Macro_T530(const unsigned char* area) { return L().ImportBaseMacro(__func__, area); }
T530_EXPORT int Devcie_Import_Patch_Code_T530(const unsigned char* patch) { return L().ImportPatch(__func__, patch); }
T530_EXPORT int Devcie_Import_Configuration_T530(const unsigned char* image) {
  return L().ImportConfiguration(__func__, image);
}
T530_EXPORT int Devcie_Get_Report_Rate_T530(int* code) { return L().GetReportRate(__func__, code); }
T530_EXPORT int Devcie_Set_Report_Rate_T530(int code) { return L().SetReportRate(__func__, code); }
T530_EXPORT int Devcie_Get_Sensor_Rotation_T530(int* degrees) { return L().GetRotation(__func__, degrees); }
T530_EXPORT int Devcie_Set_Sensor_Rotation_T530(int degrees) { return L().SetRotation(__func__, degrees); }
// Differs from the T417's export of the same purpose, which has the rate alone. A function pointer
// declared with that shorter form must not be used for this one, as the callee would read
// arguments nobody passed.
T530_EXPORT int Device_Get_LED_Breath_Rate_T530(int* rate, int* flag, int notRGB) {
  return L().GetBreathRate(__func__, rate, flag, notRGB);
}
T530_EXPORT int Device_Set_LED_Breath_Rate_T530(int rate, int flag, int notRGB) {
  return L().SetBreathRate(__func__, rate, flag, notRGB);
}
T530_EXPORT int EEPROM_Save_Configuration_T530(unsigned char image[2048]) { return L().SaveImage(__func__, image); }
// The image carries no length, so the caller must supply the full 2048 bytes whatever the flag.
T530_EXPORT int EEPROM_Write_Configuration_T530(const unsigned char image[2048], int flag) {
  return L().WriteImage(__func__, image, flag);
}
T530_EXPORT int Device_Get_Data_By_Addr_T530(int* value, int address) {
  return L().GetDataByAddress(__func__, value, address);
}
T530_EXPORT int Devcie_Get_Key_Mode_T530(int* mode) { return L().GetKeyMode(__func__, mode); }
T530_EXPORT int Devcie_Set_Key_Mode_T530(int mode) { return L().SetKeyMode(__func__, mode); }
// Success is 0 and nothing else; the failure codes are large negative ints, for example 0x80004005
// is -2147467259, so a test for -1 would miss them.
T530_EXPORT int ReadDeviceData_T530(void) { return L().ReadAll(__func__); }
T530_EXPORT int Device_Get_Fire_Key_Data_T530(int which, int* value, int* number) {
  return L().GetFireKey(__func__, which, value, number);
}
T530_EXPORT int Device_Set_Fire_Key_Data_T530(int which, int value, int number) {
  return L().SetFireKey(__func__, which, value, number);
}
T530_EXPORT int Device_Set_Macro_Data_T530(int i, const unsigned char header[16], const unsigned char* data,
                                           int length) {
  return L().SetMacro(__func__, i, header, data, length);
}
// There is no parameter for the size of data: the buffer needs room for 488 bytes, the limit given
// to L(), where the T417's callers need only 256.
T530_EXPORT int Device_Get_Macro_Data_T530(int i, unsigned char header[16], unsigned char* data, int* address,
                                           int* size) {
  return L().GetMacro(__func__, i, header, data, address, size);
}
// The script buffer is 24 bytes here, not the T417's 32, in keeping with the length given to L().
T530_EXPORT int Device_Get_Fire_Macro_Data_T530(int index, unsigned char script[24], int* p1, int* p2, int* r, int* g,
                                                int* b) {
  return L().GetFireMacro(__func__, index, script, p1, p2, r, g, b);
}
T530_EXPORT int Device_Set_Fire_Macro_Data_T530(int index, const unsigned char script[24], int p1, int p2, int r, int g,
                                                int b) {
  return L().SetFireMacro(__func__, index, script, p1, p2, r, g, b);
}
T530_EXPORT int Devcie_Get_Device_Data_T530(unsigned char* image, int size) {
  return L().GetImage(__func__, image, size);
}
T530_EXPORT int Device_Get_Change_Data_T530(int* data) { return L().GetChangeData(__func__, data); }
T530_EXPORT int Device_SetCallBack_T530(DeviceEventCallBack callback, void* user) {
  return L().SetCallBack(__func__, callback, user);
}

// Reads the group straight from the mouse, so it does not depend on an earlier
// ReadDeviceData_T530. A bad slot or a null pointer leaves r at -1 and skips the transfer, yet the
// call is still logged.
T530_EXPORT int Devcie_Get_Combo_Key_T530(int slot, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                                          unsigned char* b3) {
  int r = -1;
  int address = ComboAddress(slot);
  if (address >= 0 && b0 && b1 && b2 && b3) {
    // The bytes land in a local buffer first, so a failed read leaves all four of the caller's
    // values as they were.
    unsigned char bytes[4];
    r = L().Device().ReadBytes(address, 4, bytes);
    if (r == 0) {
      *b0 = bytes[0];
      *b1 = bytes[1];
      *b2 = bytes[2];
      *b3 = bytes[3];
    }
  }
  // Refused, failed and successful calls all leave through here, so the log gets each one with its
  // result; the outputs are filled in before this point.
  return L().Log(__func__, {CallArg::Int(slot), CallArg::Out(b0), CallArg::Out(b1), CallArg::Out(b2), CallArg::Out(b3)},
                 r);
}

// Checks the slot and all four values before anything is sent, so one bad byte means that none of
// the group is written.
T530_EXPORT int Devcie_Set_Combo_Key_T530(int slot, int b0, int b1, int b2, int b3) {
  int r = -1;
  int address = ComboAddress(slot);
  if (address >= 0 && IsByte(b0) && IsByte(b1) && IsByte(b2) && IsByte(b3)) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                    static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
    // One four-byte write covers the group exactly: slot 2 fills 992 to 995 and stops just short
    // of slot 4 at 996.
    r = L().Device().WriteBytes(address, 4, bytes);
  }
  return L().Log(__func__, {CallArg::Int(slot), CallArg::Int(b0), CallArg::Int(b1), CallArg::Int(b2), CallArg::Int(b3)},
                 r);
}

// This name and its setter's carry no _T530 ending, and the program must look them up exactly so.
T530_EXPORT int Device_Get_Increased_Random_Time(int* value) {
  int r = -1;
  if (value) {
    unsigned char byte = 0;
    r = L().Device().ReadBytes(sim::t530::kRandomTimeAddress, 1, &byte);
    // The unsigned byte widens without a sign, so a stored 200 is returned as 200; after a failed
    // read the caller's value stays untouched.
    if (r == 0) *value = byte;
  }
  return L().Log(__func__, {CallArg::Out(value)}, r);
}

// Refusing values outside 0 to 255 matters here because 256 cut to a byte would be 0, which
// switches the delay off instead of making it longer.
T530_EXPORT int Device_Set_Increased_Random_Time(int value) {
  int r = -1;
  if (IsByte(value)) {
    const unsigned char byte = static_cast<unsigned char>(value);
    r = L().Device().WriteBytes(sim::t530::kRandomTimeAddress, 1, &byte);
  }
  return L().Log(__func__, {CallArg::Int(value)}, r);
}
