#pragma once
// Exported interface of the R8X mouse library, CorvaneTek_R8x.so. The program loads it by file name
// and resolves these names; the declarations give the call shapes, for example as
// decltype(&InitMCUDevice_R8X) for the program's function pointers.
//
// The library keeps a copy of the mouse's configuration: ReadMCUDevice_R8X fills it from the mouse,
// the getters and setters work on it, WriteMCUDevice_R8X commits all of it to the mouse and
// WriteFireData_R8X only the rapid-fire records. Every export returns 0 on success and -1 on
// failure: no mouse opened, the mouse gone since it was opened, no copy read yet, a failed transfer,
// an argument out of range or a null pointer. ReadMCUDevice_R8X returns 0x8000FFFF for a stored
// configuration whose checksum does not match. Device_Get_Device_Data_R8X,
// Device_Set_Device_Data_R8X and Device_Get_Data_By_Addr_R8X work on the mouse itself.
//
// Ranges: profile (key mode) 0 and 1; switches 0 and 1; LED effect 1 to 7; stage count 1 to 7;
// current stage 0 to 6; CPI value stages 0 to 6, colour stages 1 to 7; buttons 0 to 15; rapid-fire
// records 0 to 9; byte values 0 to 255; Y axis -128 to 127; sensor orientation 0 to 3; ids 0 to
// 0xFFFF.

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CORVANETEK_DEVICE_EVENT_CALLBACK
#define CORVANETEK_DEVICE_EVENT_CALLBACK
// Called on the library's own thread when the mouse's buttons changed the profile or the DPI stage:
// the active profile and the current stage (R8X: 0-based), valid during the call, and the user
// pointer given at registration.
typedef void (*DeviceEventCallBack)(int* keyMode, int* cpiStage, void* user);
#endif

int InitMCUDevice_R8X(int vid, int pid);
int Device_Get_Led_Type_R8X(int* value);
int Device_Set_Led_Type_R8X(int value);
int Device_Get_Led_On_Off_R8X(int* off);  // 0 LED on, 1 off
int Device_Set_Led_On_Off_R8X(int off);
int Device_Get_Led_B4CPI_On_Off_R8X(int* on);
int Device_Set_Led_B4CPI_On_Off_R8X(int on);
int Device_Get_Led_LCPI_On_Off_R8X(int* on);
int Device_Set_Led_LCPI_On_Off_R8X(int on);
int Device_Get_Led_FireFn_On_Off_R8X(int* on);
int Device_Set_Led_FireFn_On_Off_R8X(int on);
int Device_Get_Save_KeyMode_On_Off_R8X(int* on);
int Device_Set_Save_KeyMode_On_Off_R8X(int on);
int Device_Get_Key_Mode_R8X(int* profile);
int Device_Set_Key_Mode_R8X(int profile);
int Device_Get_CPI_RGB_R8X(int* red, int* green, int* blue, int stage);  // stage 1 to 7
int Device_Set_CPI_RGB_R8X(int red, int green, int blue, int stage);
int Device_Get_MCULED_Control_R8X(int* lightAll);  // 1 all LEDs, 0 half
int Device_Set_MCULED_Control_R8X(int lightAll);
int Device_Get_Key_Count_R8X(int* count);  // buttons per profile, 1 to 16
int Device_Set_Key_Count_R8X(int count);
int Device_Get_MCULED_Count_R8X(int* count);
int Device_Set_MCULED_Count_R8X(int count);
int Device_Get_MCULED_Current_Mode_R8X(int* effect);  // 1 to 7
int Device_Set_MCULED_Current_Mode_R8X(int effect);
int Device_Get_RB_Current_Mode_R8X(int* mode);
int Device_Set_RB_Current_Mode_R8X(int mode);
int Device_Get_MCULED_Current_Step_R8X(int* speed);
int Device_Set_MCULED_Current_Step_R8X(int speed);
int Device_Get_MiddleKey_Press_Type_R8X(int* type);
int Device_Set_MiddleKey_Press_Type_R8X(int type);
int Device_Get_CPIKey_Press_Type_R8X(int* type);
int Device_Set_CPIKey_Press_Type_R8X(int type);
int Device_Get_GunKey_Press_Type_R8X(int* type);
int Device_Set_GunKey_Press_Type_R8X(int type);
int Device_Get_Fire_Count_R8X(int* count);  // shots minus 1; 255 continuous fire
int Device_Set_Fire_Count_R8X(int count);
int Device_Get_Fire_Time_R8X(int* time);
int Device_Set_Fire_Time_R8X(int time);
int Device_Get_Sensor_Ori_R8X(int* orientation);
int Device_Set_Sensor_Ori_R8X(int orientation);
int Device_Get_DeviceVID_R8X(int* vid);  // the ids stored in the configuration
int Device_Set_DeviceVID_R8X(int vid);
int Device_Get_DevicePID_R8X(int* pid);
int Device_Set_DevicePID_R8X(int pid);
int Device_Get_CPI_Step_R8X(int* count);  // stages in use
int Device_Set_CPI_Step_R8X(int count);
int Device_Get_Current_CPI_R8X(int* stage);  // 0-based
int Device_Set_Current_CPI_R8X(int stage);
int Device_Get_CPI_Value_R8X(int* value, int stage);  // stage 0 to 6, value step 0 to 255
int Device_Set_CPI_Value_R8X(int value, int stage);
int Device_Get_Pro_File_Data_R8X(int profile, int button, unsigned char* b0, unsigned char* b1, unsigned char* b2);
int Device_Set_Pro_File_Data_R8X(int profile, int button, unsigned char b0, unsigned char b1, unsigned char b2);
// The three parameter bytes of a rapid-fire record.
int Device_Get_Fire_Macro_Data_R8X(int index, unsigned char* a, unsigned char* b, unsigned char* c);
int Device_Set_Fire_Macro_Data_R8X(int index, unsigned char a, unsigned char b, unsigned char c);
int Device_Get_Fire_YAxis_R8X(int index, int* y);
int Device_Set_Fire_YAxis_R8X(int index, int y);
int Device_Get_Fire_RGB_R8X(int* red, int* green, int* blue, int index);
int Device_Set_Fire_RGB_R8X(int red, int green, int blue, int index);
// The record's script; size 1 to 24 (the program passes 24).
int Device_Get_Fire_Buffer_R8X(int index, unsigned char* script, int size);
int Device_Set_Fire_Buffer_R8X(int index, const unsigned char* script, int size);
// The macro at a macro-memory address (the buffer index the button records hold, 289 on): a 34-byte
// name field (16 big-endian UTF-16 units, then 2 zero bytes) and 256 data bytes (the macro's
// flag, length byte and length bytes more, then zeros); -1 when the address holds no macro. The
// setter stores the 32-byte name and the macro's bytes of the 224-byte data field; -1 when the
// macro would reach past its field or the macro memory (which ends at 1280).
int Device_Get_Marco_Buffer_R8X(int index, unsigned char name[34], unsigned char data[256]);
int Device_Set_Marco_Buffer_R8X(int index, const unsigned char name[32], const unsigned char data[224]);
int Device_Get_MCU_LED_Source_R8X(int* source);
int Device_Set_MCU_LED_Source_R8X(int source);
int WriteMCUDevice_R8X(void);
int WriteFireData_R8X(void);
int ReadMCUDevice_R8X(void);
// One byte of the mouse's memory, address 0 to 2047.
int Device_Get_Data_By_Addr_R8X(int* value, int address);
// Closes the mouse and forgets the copy; always 0.
int CloseMCUDevice_R8X(void);
// The mouse's whole 2048-byte memory (size 1 to 2048 bytes from the start).
int Device_Get_Device_Data_R8X(unsigned char* image, int size);
// Writes an image (size 256 to 2048) to the mouse and to the copy; flag 0 for a user's file, which
// must carry a valid settings checksum, 1 for a factory profile, written as it is.
int Device_Set_Device_Data_R8X(const unsigned char* image, int size, int flag);
// The first four bytes of the last change report of the mouse, 0 before any.
int Device_Get_Change_Data_R8X(int* data);
int Device_Get_LedSpecialKeys_R8X(int* b4cpi, int* lcpi, int* fireFn, int* saveKeyMode);
int Device_Set_LedSpecialKeys_R8X(int b4cpi, int lcpi, int fireFn, int saveKeyMode);
// Registers the change callback; always 0.
int Device_SetCallBack_R8X(DeviceEventCallBack callback, void* user);

#ifdef __cplusplus
}
#endif
