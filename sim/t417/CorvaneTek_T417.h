#pragma once
// Exported interface of the T417 mouse library, CorvaneTek_T417.so. The program loads it by file
// name and resolves these names; the declarations give the call shapes, for example as
// decltype(&InitMCUDevice_T417) for the program's function pointers.
//
// The library is the T402 library's working for the T417's memory (sim/t417/t417_layout.h):
// InitMCUDevice_T417 opens the mouse, ReadDeviceData_T417 reads its whole configuration into the
// library's copy, getters read the copy, setters change the copy and the mouse at once. Results
// are 0 on success and -1 on failure (no mouse opened, a failed transfer, an argument out of range
// or a null pointer), except ReadDeviceData_T417, which returns its code itself: 0, 0x8000FFFF (a
// stored checksum does not match), 0x80070006 (no mouse open) or 0x80004005 (a report could not be
// exchanged). Devcie_Set_Report_Rate_T417 and EEPROM_Write_Configuration_T417 make the mouse
// restart: it leaves the bus and comes back a while later, to be opened again.
//
// Ranges: profiles (key mode) 0 to 2, key tables 1 to 3, keys 1 to 12; CPI stages 0 to 7 with
// 4-bit values, current stage (gear) 1 to 8, stage count 1 to 8; report rate codes 0 to 3; fire
// keys 0 to 2; rapid-fire records 0 to 9 with 32-byte scripts; macros of at most 256 data bytes;
// lighting rate 0 to 7 and mode 0 to 14.

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CORVANETEK_DEVICE_EVENT_CALLBACK
#define CORVANETEK_DEVICE_EVENT_CALLBACK
typedef void (*DeviceEventCallBack)(int* keyMode, int* cpiStage, void* user);
#endif

int InitMCUDevice_T417(int vid, int pid, int fireTab);
int Device_Get_LED_Breath_Mode_T417(int* mode);
int Device_Set_LED_Breath_Mode_T417(int mode);
int Device_Get_VID_T417(int* vid);
int Device_Set_VID_T417(int vid);
int Device_Get_PID_T417(int* pid);
int Device_Set_PID_T417(int pid);
int Device_Get_Number_CPI_T417(int* count);
int Device_Set_Number_CPI_T417(int count);
int Device_Get_CPI_Value_T417(int stage, int* value);
int Device_Set_CPI_Value_T417(int stage, int value);
int Device_Get_CPI_Color_T417(int stage, unsigned char* r, unsigned char* g, unsigned char* b);
int Device_Set_CPI_Color_T417(int stage, int r, int g, int b);
int Device_Get_User_Color_T417(int n, unsigned char* r, unsigned char* g, unsigned char* b);
int Device_Set_User_Color_T417(int n, int r, int g, int b);
int Devcie_Get_USB_Product_String_T417(char* text);  // 17 bytes
int Devcie_Set_USB_Product_String_T417(const char* text);
int Device_Get_Current_CPI_Gear_T417(int* stage);
int Device_Set_Current_CPI_Gear_T417(int stage);
int Devcie_Get_Macro_Key_T417(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                              unsigned char* b3);
int Devcie_Set_Macro_Key_T417(int table, int key, int b0, int b1, int b2, int b3);
int Devcie_Import_Base_Macro_T417(const unsigned char* area);  // 512 bytes
int Devcie_Import_Patch_Code_T417(const unsigned char* patch);
int Devcie_Import_Configuration_T417(const unsigned char* image);  // always -1
int Devcie_Get_Report_Rate_T417(int* code);
int Devcie_Set_Report_Rate_T417(int code);
int Devcie_Get_Sensor_Rotation_T417(int* degrees);
int Devcie_Set_Sensor_Rotation_T417(int degrees);
int Device_Get_LED_Breath_Rate_T417(int* rate);
int Device_Set_LED_Breath_Rate_T417(int rate);
int EEPROM_Save_Configuration_T417(unsigned char image[2048]);
// flag 1 writes the image as it is (a factory profile); 0 refuses one whose checksums do not match.
int EEPROM_Write_Configuration_T417(const unsigned char image[2048], int flag);
int Device_Get_Data_By_Addr_T417(int* value, int address);
int Devcie_Get_Key_Mode_T417(int* mode);
int Devcie_Set_Key_Mode_T417(int mode);
int ReadDeviceData_T417(void);
int Device_Get_Fire_Key_Data_T417(int which, int* value, int* number);
int Device_Set_Fire_Key_Data_T417(int which, int value, int number);
// i = -1 appends a macro (the data end with its 0x00); an existing i deletes macro i.
int Device_Set_Macro_Data_T417(int i, const unsigned char header[16], const unsigned char* data, int length);
// Macro i: big-endian UTF-16 name, its step bytes (at most 256), the device address of its first
// step and the byte count; -1 when there is no macro i.
int Device_Get_Macro_Data_T417(int i, unsigned char header[16], unsigned char* data, int* address, int* size);
int Device_Get_Fire_Macro_Data_T417(int index, unsigned char script[32], int* p1, int* p2, int* r, int* g, int* b);
// p1 and p2, the X and Y adjustments, are signed bytes: -128 to 127, or the byte itself (0 to 255);
// the getter gives the byte (0 to 255).
int Device_Set_Fire_Macro_Data_T417(int index, const unsigned char script[32], int p1, int p2, int r, int g, int b);
// Reads one input report of the mouse and gives its first four bytes; waits for it.
int Device_Get_Change_Data_T417(int* data);
// Registers the change callback (profile 0-based, stage 1-based), called on the library's thread.
int Device_SetCallBack_T417(DeviceEventCallBack callback, void* user);

#ifdef __cplusplus
}
#endif
