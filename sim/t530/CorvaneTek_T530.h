#pragma once
// Exported interface of the T530 mouse library, CorvaneTek_T530.so. The program loads it by file
// name and resolves these names; the declarations give the call shapes, for example as
// decltype(&InitMCUDevice_T530) for the program's function pointers.
//
// The library is the T402 library's working for the T530's memory (sim/t530/t530_layout.h):
// InitMCUDevice_T530 opens the mouse, ReadDeviceData_T530 reads its whole configuration into the
// library's copy, getters read the copy, setters change the copy and the mouse at once. The combo
// keys and the random extra delay are read from and written to the mouse at once. Results are 0 on
// success and -1 on failure (no mouse opened, a failed transfer, an argument out of range or a null
// pointer), except ReadDeviceData_T530, which returns its code itself: 0, 0x8000FFFF (a stored
// checksum does not match), 0x80070006 (no mouse open) or 0x80004005 (a report could not be
// exchanged). Devcie_Set_Report_Rate_T530 and EEPROM_Write_Configuration_T530 make the mouse
// restart: it leaves the bus and comes back a while later, to be opened again.
//
// Ranges: profiles (key mode) 0 and 1, key tables 1 and 2, keys 1 to 12; CPI stages 0 to 7 with
// 4-bit values, current stage (gear) 1 to 8, stage count 1 to 8; report rate codes 0 to 3; fire
// keys 0 to 2; rapid-fire records 0 to 6 with 24-byte scripts; macros of at most 488 data bytes;
// lighting rate 0 to 7, flag and notRGB 0 or 1, mode 0 to 14; combo-key slots 2 and 4; random
// delay 0 to 255.

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CORVANETEK_DEVICE_EVENT_CALLBACK
#define CORVANETEK_DEVICE_EVENT_CALLBACK
typedef void (*DeviceEventCallBack)(int* keyMode, int* cpiStage, void* user);
#endif

int InitMCUDevice_T530(int vid, int pid, int fireTab);
int Device_Get_LED_Breath_Mode_T530(int* mode);
int Device_Set_LED_Breath_Mode_T530(int mode);
int Device_Get_VID_T530(int* vid);
int Device_Set_VID_T530(int vid);
int Device_Get_PID_T530(int* pid);
int Device_Set_PID_T530(int pid);
int Device_Get_Number_CPI_T530(int* count);
int Device_Set_Number_CPI_T530(int count);
int Device_Get_CPI_Value_T530(int stage, int* value);
int Device_Set_CPI_Value_T530(int stage, int value);
int Device_Get_CPI_Color_T530(int stage, unsigned char* r, unsigned char* g, unsigned char* b);
int Device_Set_CPI_Color_T530(int stage, int r, int g, int b);
int Device_Get_User_Color_T530(int n, unsigned char* r, unsigned char* g, unsigned char* b);
int Device_Set_User_Color_T530(int n, int r, int g, int b);
int Devcie_Get_USB_Product_String_T530(char* text);  // 17 bytes
int Devcie_Set_USB_Product_String_T530(const char* text);
int Device_Get_Current_CPI_Gear_T530(int* stage);
int Device_Set_Current_CPI_Gear_T530(int stage);
int Devcie_Get_Macro_Key_T530(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                              unsigned char* b3);
int Devcie_Set_Macro_Key_T530(int table, int key, int b0, int b1, int b2, int b3);
int Devcie_Import_Base_Macro_T530(const unsigned char* area);  // -1: the T530 has no such area
int Devcie_Import_Patch_Code_T530(const unsigned char* patch);
int Devcie_Import_Configuration_T530(const unsigned char* image);  // always -1
int Devcie_Get_Report_Rate_T530(int* code);
int Devcie_Set_Report_Rate_T530(int code);
int Devcie_Get_Sensor_Rotation_T530(int* degrees);
int Devcie_Set_Sensor_Rotation_T530(int degrees);
// The lighting rate and breath flag; notRGB (1 for a mouse without RGB lighting) is taken and not
// stored.
int Device_Get_LED_Breath_Rate_T530(int* rate, int* flag, int notRGB);
int Device_Set_LED_Breath_Rate_T530(int rate, int flag, int notRGB);
int EEPROM_Save_Configuration_T530(unsigned char image[2048]);
// flag 1 writes the image as it is (a factory profile); 0 refuses one whose checksums do not match.
int EEPROM_Write_Configuration_T530(const unsigned char image[2048], int flag);
int Device_Get_Data_By_Addr_T530(int* value, int address);
int Devcie_Get_Key_Mode_T530(int* mode);
int Devcie_Set_Key_Mode_T530(int mode);
int ReadDeviceData_T530(void);
int Device_Get_Fire_Key_Data_T530(int which, int* value, int* number);
int Device_Set_Fire_Key_Data_T530(int which, int value, int number);
// i = -1 appends a macro (the data end with its 0x00); an existing i deletes macro i.
int Device_Set_Macro_Data_T530(int i, const unsigned char header[16], const unsigned char* data, int length);
// Macro i: big-endian UTF-16 name, its step bytes (at most 488), the device address of its first
// step and the byte count; -1 when there is no macro i.
int Device_Get_Macro_Data_T530(int i, unsigned char header[16], unsigned char* data, int* address, int* size);
int Device_Get_Fire_Macro_Data_T530(int index, unsigned char script[24], int* p1, int* p2, int* r, int* g, int* b);
// p1 and p2, the X and Y adjustments, are signed bytes: -128 to 127, or the byte itself (0 to 255);
// the getter gives the byte (0 to 255).
int Device_Set_Fire_Macro_Data_T530(int index, const unsigned char script[24], int p1, int p2, int r, int g, int b);
// The four bytes of combo-key group `slot` (2 or 4).
int Devcie_Get_Combo_Key_T530(int slot, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3);
int Devcie_Set_Combo_Key_T530(int slot, int b0, int b1, int b2, int b3);
// The mouse's whole memory, `size` (1 to 2048) bytes from the start.
int Devcie_Get_Device_Data_T530(unsigned char* image, int size);
// Reads one input report of the mouse and gives its first four bytes; waits for it.
int Device_Get_Change_Data_T530(int* data);
// Registers the change callback (profile 0-based, stage 1-based), called on the library's thread.
int Device_SetCallBack_T530(DeviceEventCallBack callback, void* user);
// The random extra delay of macros: 0 off, else 1 to 255.
int Device_Get_Increased_Random_Time(int* value);
int Device_Set_Increased_Random_Time(int value);

#ifdef __cplusplus
}
#endif
