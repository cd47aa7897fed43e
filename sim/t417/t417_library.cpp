// CorvaneTek_T417.so: the T417 mouse library, the T402 library's working built with the T417's
// memory maps (sim/t417/t417_layout.h), against the simulated T417 mouse.

#include "sim/common/tmodel_library.h"
#include "sim/t417/CorvaneTek_T417.h"
#include "sim/t417/t417_layout.h"

// Plain C linkage keeps each name as written, because the program finds these functions by string
// and a C++ mangled name would not match. Default visibility keeps them in the dynamic symbol
// table even if the build hides symbols by default.
#define T417_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one Library object behind all exports, built by whichever of them is called first; C++ makes
// that first construction thread-safe. The exports share its state, so a mouse opened through
// InitMCUDevice_T417 is the one the later getters and setters work on.
sim::tmodel::Library& L() {
  // The 3 has to agree with the key table count in kOldLayout and with the profile range 0 to 2;
  // the script length and macro limit come from the layout header, so a change there reaches the
  // library too.
  static sim::tmodel::Library library(
      {"CorvaneTek_T417", sim::t417::kMaps, 3, sim::t417::kFireScriptLength, sim::t417::kMaxMacroData});
  return library;
}

}  // namespace

// As in the other wrappers, __func__ must be taken here, in the export itself: it yields the
// exported name, whereas inside a shared helper it would yield the helper's name.
T417_EXPORT int InitMCUDevice_T417(int vid, int pid, int fireTab) { return L().Init(__func__, vid, pid, fireTab); }
T417_EXPORT int Device_Get_LED_Breath_Mode_T417(int* mode) { return L().GetBreathMode(__func__, mode); }
T417_EXPORT int Device_Set_LED_Breath_Mode_T417(int mode) { return L().SetBreathMode(__func__, mode); }
T417_EXPORT int Device_Get_VID_T417(int* vid) { return L().GetVid(__func__, vid); }
T417_EXPORT int Device_Set_VID_T417(int vid) { return L().SetVid(__func__, vid); }
T417_EXPORT int Device_Get_PID_T417(int* pid) { return L().GetPid(__func__, pid); }
T417_EXPORT int Device_Set_PID_T417(int pid) { return L().SetPid(__func__, pid); }
T417_EXPORT int Device_Get_Number_CPI_T417(int* count) { return L().GetCpiCount(__func__, count); }
T417_EXPORT int Device_Set_Number_CPI_T417(int count) { return L().SetCpiCount(__func__, count); }
T417_EXPORT int Device_Get_CPI_Value_T417(int stage, int* value) { return L().GetCpiValue(__func__, stage, value); }
T417_EXPORT int Device_Set_CPI_Value_T417(int stage, int value) { return L().SetCpiValue(__func__, stage, value); }
// Nothing is checked here: the stage and the three pointers go on as they came, so the -1 for a
// bad one has to come from the Library method.
T417_EXPORT int Device_Get_CPI_Color_T417(int stage, unsigned char* r, unsigned char* g, unsigned char* b) {
  return L().GetCpiColor(__func__, stage, r, g, b);
}
// The colour parts are ints, not bytes, so a value such as 256 reaches the library intact and is
// not cut to 0 on the way.
T417_EXPORT int Device_Set_CPI_Color_T417(int stage, int r, int g, int b) {
  return L().SetCpiColor(__func__, stage, r, g, b);
}
T417_EXPORT int Device_Get_User_Color_T417(int n, unsigned char* r, unsigned char* g, unsigned char* b) {
  return L().GetUserColor(__func__, n, r, g, b);
}
T417_EXPORT int Device_Set_User_Color_T417(int n, int r, int g, int b) {
  return L().SetUserColor(__func__, n, r, g, b);
}
T417_EXPORT int Devcie_Get_USB_Product_String_T417(char* text) { return L().GetProductString(__func__, text); }
T417_EXPORT int Devcie_Set_USB_Product_String_T417(const char* text) { return L().SetProductString(__func__, text); }
T417_EXPORT int Device_Get_Current_CPI_Gear_T417(int* stage) { return L().GetCurrentStage(__func__, stage); }
T417_EXPORT int Device_Set_Current_CPI_Gear_T417(int stage) { return L().SetCurrentStage(__func__, stage); }
// Tables count from 1 while the key mode counts from 0, and no offset is applied here, so a
// profile number cannot be passed as the table unchanged.
T417_EXPORT int Devcie_Get_Macro_Key_T417(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                                          unsigned char* b3) {
  return L().GetKey(__func__, table, key, b0, b1, b2, b3);
}
T417_EXPORT int Devcie_Set_Macro_Key_T417(int table, int key, int b0, int b1, int b2, int b3) {
  return L().SetKey(__func__, table, key, b0, b1, b2, b3);
}
T417_EXPORT int Devcie_Import_Base_Macro_T417(const unsigned char* area) { return L().ImportBaseMacro(__func__, area); }
T417_EXPORT int Devcie_Import_Patch_Code_T417(const unsigned char* patch) { return L().ImportPatch(__func__, patch); }
T417_EXPORT int Devcie_Import_Configuration_T417(const unsigned char* image) {
  return L().ImportConfiguration(__func__, image);
}
T417_EXPORT int Devcie_Get_Report_Rate_T417(int* code) { return L().GetReportRate(__func__, code); }
T417_EXPORT int Devcie_Set_Report_Rate_T417(int code) { return L().SetReportRate(__func__, code); }
T417_EXPORT int Devcie_Get_Sensor_Rotation_T417(int* degrees) { return L().GetRotation(__func__, degrees); }
T417_EXPORT int Devcie_Set_Sensor_Rotation_T417(int degrees) { return L().SetRotation(__func__, degrees); }
T417_EXPORT int Device_Get_LED_Breath_Rate_T417(int* rate) { return L().GetBreathRate(__func__, rate); }
T417_EXPORT int Device_Set_LED_Breath_Rate_T417(int rate) { return L().SetBreathRate(__func__, rate); }
// The 2048 in the parameter is not enforced by the language, since an array parameter is just a
// pointer; the caller must really provide that much room.
T417_EXPORT int EEPROM_Save_Configuration_T417(unsigned char image[2048]) { return L().SaveImage(__func__, image); }
T417_EXPORT int EEPROM_Write_Configuration_T417(const unsigned char image[2048], int flag) {
  return L().WriteImage(__func__, image, flag);
}
// The output pointer comes first here, unlike in the getters that take a stage or key before it.
T417_EXPORT int Device_Get_Data_By_Addr_T417(int* value, int address) {
  return L().GetDataByAddress(__func__, value, address);
}
T417_EXPORT int Devcie_Get_Key_Mode_T417(int* mode) { return L().GetKeyMode(__func__, mode); }
T417_EXPORT int Devcie_Set_Key_Mode_T417(int mode) { return L().SetKeyMode(__func__, mode); }
// The failure codes are negative as a 32-bit int but are not -1: 0x80070006 arrives as
// -2147024890. Callers must test for nonzero, not compare with -1.
T417_EXPORT int ReadDeviceData_T417(void) { return L().ReadAll(__func__); }
T417_EXPORT int Device_Get_Fire_Key_Data_T417(int which, int* value, int* number) {
  return L().GetFireKey(__func__, which, value, number);
}
T417_EXPORT int Device_Set_Fire_Key_Data_T417(int which, int value, int number) {
  return L().SetFireKey(__func__, which, value, number);
}
T417_EXPORT int Device_Set_Macro_Data_T417(int i, const unsigned char header[16], const unsigned char* data,
                                           int length) {
  return L().SetMacro(__func__, i, header, data, length);
}
// No capacity is passed for data, so the caller's buffer must hold the longest macro, the 256
// bytes set in L().
T417_EXPORT int Device_Get_Macro_Data_T417(int i, unsigned char header[16], unsigned char* data, int* address,
                                           int* size) {
  return L().GetMacro(__func__, i, header, data, address, size);
}
// The script buffer must match the length given to L(), 32 bytes; one sized for the T530's 24-byte
// scripts would be 8 bytes short.
T417_EXPORT int Device_Get_Fire_Macro_Data_T417(int index, unsigned char script[32], int* p1, int* p2, int* r, int* g,
                                                int* b) {
  return L().GetFireMacro(__func__, index, script, p1, p2, r, g, b);
}
T417_EXPORT int Device_Set_Fire_Macro_Data_T417(int index, const unsigned char script[32], int p1, int p2, int r, int g,
                                                int b) {
  return L().SetFireMacro(__func__, index, script, p1, p2, r, g, b);
}
T417_EXPORT int Device_Get_Change_Data_T417(int* data) { return L().GetChangeData(__func__, data); }
// Both pointers are used after this call returns, so the function and whatever user points to must
// stay valid while the callback is registered.
T417_EXPORT int Device_SetCallBack_T417(DeviceEventCallBack callback, void* user) {
  return L().SetCallBack(__func__, callback, user);
}
