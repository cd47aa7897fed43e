// The exported interface: each export hands its call to the one device object.
#include "devicelib/CorvaneTek_T402.h"
#include "devicelib/device.h"

namespace {
// Each call asks Instance() for the device again instead of keeping a pointer here, so all
// forwarding exports act on the same object. The unnamed namespace gives this helper internal
// linkage, which keeps it out of the library's symbols.
t402::Device& Dev() { return t402::Device::Instance(); }
}  // namespace

extern "C" {

// Nothing is checked or locked at this level: arguments go on as received and the method's int
// comes back untouched. Range checks and locking therefore belong in Device, where they also cover
// callers that bypass these exports.
int InitMCUDevice_T402(int vid, int pid, int fireTab) { return Dev().Init(vid, pid, fireTab); }
int Device_Get_LED_Breath_Mode_T402(int* mode) { return Dev().GetBreathMode(mode); }
int Device_Set_LED_Breath_Mode_T402(int mode) { return Dev().SetBreathMode(mode); }
int Device_Get_VID_T402(int* vid) { return Dev().GetVid(vid); }
int Device_Set_VID_T402(int vid) { return Dev().SetVid(vid); }
int Device_Get_PID_T402(int* pid) { return Dev().GetPid(pid); }
int Device_Set_PID_T402(int pid) { return Dev().SetPid(pid); }
int Device_Get_Number_CPI_T402(int* count) { return Dev().GetCpiCount(count); }
int Device_Set_Number_CPI_T402(int count) { return Dev().SetCpiCount(count); }
int Device_Get_CPI_Value_T402(int stage, int* value) { return Dev().GetCpiValue(stage, value); }
int Device_Set_CPI_Value_T402(int stage, int value) { return Dev().SetCpiValue(stage, value); }
// The getter fills single bytes while the matching setter takes ints, and neither wrapper narrows
// anything: a red value of 300 reaches SetCpiColor as 300, not as 44.
int Device_Get_CPI_Color_T402(int stage, unsigned char* r, unsigned char* g, unsigned char* b) {
  return Dev().GetCpiColor(stage, r, g, b);
}
int Device_Set_CPI_Color_T402(int stage, int r, int g, int b) { return Dev().SetCpiColor(stage, r, g, b); }
int Device_Get_User_Color_T402(int n, unsigned char* r, unsigned char* g, unsigned char* b) {
  return Dev().GetUserColor(n, r, g, b);
}
int Device_Set_User_Color_T402(int n, int r, int g, int b) { return Dev().SetUserColor(n, r, g, b); }
// C linkage makes the exact spelling the symbol callers bind to, so respelling Devcie_ breaks
// them. Parameter types are not part of that symbol, so a changed signature can still link against
// old callers and misread their arguments.
int Devcie_Get_USB_Product_String_T402(char* text) { return Dev().GetProductString(text); }
int Devcie_Set_USB_Product_String_T402(const char* text) { return Dev().SetProductString(text); }
int Device_Get_Current_CPI_Gear_T402(int* stage) { return Dev().GetCurrentStage(stage); }
int Device_Set_Current_CPI_Gear_T402(int stage) { return Dev().SetCurrentStage(stage); }
int Devcie_Set_Key_Mode_T402(int mode) { return Dev().SetKeyMode(mode); }
int Devcie_Get_Macro_Key_T402(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                              unsigned char* b3) {
  return Dev().GetKey(table, key, b0, b1, b2, b3);
}
int Devcie_Set_Macro_Key_T402(int table, int key, int b0, int b1, int b2, int b3) {
  return Dev().SetKey(table, key, b0, b1, b2, b3);
}
// Only a pointer crosses the interface, with no length, so the caller must supply as many bytes as
// ImportBaseMacro reads.
int Devcie_Import_Base_Macro_T402(const unsigned char* area) { return Dev().ImportBaseMacro(area); }
int Devcie_Import_Patch_Code_T402(const unsigned char* patch) { return Dev().ImportPatch(patch); }
// Answers -1 for every argument, null included: the pointer is unnamed and never read, and Dev()
// is not called, so the device object is not touched.
int Devcie_Import_Configuration_T402(const unsigned char*) { return -1; }
int Devcie_Get_Report_Rate_T402(int* code) { return Dev().GetReportRate(code); }
int Devcie_Set_Report_Rate_T402(int code) { return Dev().SetReportRate(code); }
int Devcie_Get_Sensor_Rotation_T402(int* degrees) { return Dev().GetRotation(degrees); }
int Devcie_Set_Sensor_Rotation_T402(int degrees) { return Dev().SetRotation(degrees); }
int Device_Get_LED_Breath_Rate_T402(int* rate, int* flag) { return Dev().GetBreathRate(rate, flag); }
int Device_Set_LED_Breath_Rate_T402(int rate, int flag) { return Dev().SetBreathRate(rate, flag); }
int EEPROM_Save_Configuration_T402(unsigned char* image) { return Dev().SaveImage(image); }
// The output pointer comes before the address here, unlike the indexed getters, which take their
// index first.
int Device_Get_Data_By_Addr_T402(int* value, int address) { return Dev().GetDataByAddress(value, address); }
int Devcie_Get_Key_Mode_T402(int* mode) { return Dev().GetKeyMode(mode); }
// ReadAll returns Result, not int, so this line depends on an implicit conversion; making Result a
// scoped enum would stop it compiling.
int ReadDeviceData_T402(int* isNewLayout) { return Dev().ReadAll(isNewLayout); }
int Device_Get_Fire_Key_Data_T402(int which, int* value, int* number) { return Dev().GetFireKey(which, value, number); }
int Device_Set_Fire_Key_Data_T402(int which, int value, int number) { return Dev().SetFireKey(which, value, number); }
// No buffer capacity is passed for header or data, so both must already have room for whatever
// GetMacro writes.
int Device_Get_Macro_Data_T402(int index, unsigned char* header, unsigned char* data, int* address, int* size) {
  return Dev().GetMacro(index, header, data, address, size);
}
int Device_Set_Macro_Data_T402(int index, const unsigned char* header, const unsigned char* data, int length) {
  return Dev().SetMacro(index, header, data, length);
}
// Here r, g and b are int pointers, whereas the CPI, user and strip colour getters take unsigned
// char pointers; storage for one kind cannot be reused for the other.
int Device_Get_Fire_Macro_Data_T402(int slot, unsigned char* record, int* p1, int* p2, int* r, int* g, int* b) {
  return Dev().GetFireMacro(slot, record, p1, p2, r, g, b);
}
int Device_Set_Fire_Macro_Data_T402(int slot, const unsigned char* record, int p1, int p2, int r, int g, int b) {
  return Dev().SetFireMacro(slot, record, p1, p2, r, g, b);
}
int EEPROM_Write_Configuration_T402(const unsigned char* image, int skipCheck) {
  return Dev().WriteImage(image, skipCheck);
}
int Device_Get_Change_Data_T402(int* data) { return Dev().GetChangeData(data); }
// Device has a field for each callback but a single userWord_, although both registration calls
// accept a user pointer; a caller registering both should pass the same one. Since callbacks run
// outside the non-recursive mutex_, they can call these exports without deadlocking on it.
int Device_SetCallBack_T402(DeviceEventCallBack callback, void* user) { return Dev().SetCallBack(callback, user); }
int Devcie_Exmport_Base_Macro_T402(unsigned char* area) { return Dev().ExportBaseMacro(area); }
int Devcie_Get_Uart_Led_Data_T402(int index, unsigned char* r, unsigned char* g, unsigned char* b) {
  return Dev().GetStripColor(index, r, g, b);
}
int Devcie_Set_Uart_Led_Data_T402(int index, int r, int g, int b) { return Dev().SetStripColor(index, r, g, b); }
int Devcie_Get_Led_Mode_Data_T402(unsigned char* bytes) { return Dev().GetLedModeBytes(bytes); }
int Devcie_Set_Led_Mode_Data_T402(const unsigned char* bytes) { return Dev().SetLedModeBytes(bytes); }
int Device_Get_Uart_Led_Voice_Control_T402(unsigned char* level, unsigned char* bit6, unsigned char* bit7) {
  return Dev().GetVoiceControl(level, bit6, bit7);
}
int Device_Set_Uart_Led_Voice_Control_T402(int level, int bit6, int bit7) {
  return Dev().SetVoiceControl(level, bit6, bit7);
}
// The argument is called on, while the getter below reports through off, so do not assume that a
// value read there can be passed back here unchanged.
int Devcie_Set_LED_Power_T402(int on) { return Dev().SetLedPower(on); }
int Devcie_Get_LED_Power_T402(int* off) { return Dev().GetLedPower(off); }
int Device_SetResetCallBack_T402(DeviceResetCallBack callback, void* user) {
  return Dev().SetResetCallBack(callback, user);
}

}  // extern "C"
