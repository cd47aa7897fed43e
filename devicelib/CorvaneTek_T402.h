#pragma once
/* CorvaneTek_T402: the device library of the T402 mouse.
 *
 * One mouse per process, reached through one device object; there is no handle parameter.
 * Results: 0 on success and -1 on failure, except ReadDeviceData_T402, which returns its code
 * itself: 0, 0x8000FFFF (a stored checksum does not match), 0x80070006 (no device open) or
 * 0x80004005 (a report could not be exchanged).
 *
 * Order: InitMCUDevice_T402 opens the mouse; ReadDeviceData_T402 reads its whole configuration
 * into the library's copy, which every getter reads; setters change the copy and the mouse.
 * After a setter that restarts the mouse (report rate, whole image, patch) call
 * Device_SetResetCallBack_T402, which waits for the mouse to come back and then calls back.
 * DeviceEventCallBack runs on the library's watcher thread; DeviceResetCallBack runs on the
 * thread that called Device_SetResetCallBack_T402, before that call returns. One user word is
 * shared by both callbacks: registering either replaces it for both.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CORVANETEK_T402_BUILD)
#define CORVANETEK_T402_API __attribute__((visibility("default")))
#else
#define CORVANETEK_T402_API
#endif

/* keyMode: active profile, 0-based; cpiStage: current CPI stage, 1-based. Valid during the call. */
typedef void (*DeviceEventCallBack)(int* keyMode, int* cpiStage, void* user);
/* failed: 1 when the mouse could not be opened again after its restart, else 0. */
typedef void (*DeviceResetCallBack)(int* failed, void* user);

CORVANETEK_T402_API int InitMCUDevice_T402(int vid, int pid, int fireTab);
CORVANETEK_T402_API int Device_Get_LED_Breath_Mode_T402(int* mode);
CORVANETEK_T402_API int Device_Set_LED_Breath_Mode_T402(int mode);
CORVANETEK_T402_API int Device_Get_VID_T402(int* vid);
CORVANETEK_T402_API int Device_Set_VID_T402(int vid);
CORVANETEK_T402_API int Device_Get_PID_T402(int* pid);
CORVANETEK_T402_API int Device_Set_PID_T402(int pid);
CORVANETEK_T402_API int Device_Get_Number_CPI_T402(int* count);
CORVANETEK_T402_API int Device_Set_Number_CPI_T402(int count);
CORVANETEK_T402_API int Device_Get_CPI_Value_T402(int stage, int* value);
CORVANETEK_T402_API int Device_Set_CPI_Value_T402(int stage, int value);
CORVANETEK_T402_API int Device_Get_CPI_Color_T402(int stage, unsigned char* r, unsigned char* g, unsigned char* b);
CORVANETEK_T402_API int Device_Set_CPI_Color_T402(int stage, int r, int g, int b);
CORVANETEK_T402_API int Device_Get_User_Color_T402(int n, unsigned char* r, unsigned char* g, unsigned char* b);
CORVANETEK_T402_API int Device_Set_User_Color_T402(int n, int r, int g, int b);
CORVANETEK_T402_API int Devcie_Get_USB_Product_String_T402(char* text);
CORVANETEK_T402_API int Devcie_Set_USB_Product_String_T402(const char* text);
CORVANETEK_T402_API int Device_Get_Current_CPI_Gear_T402(int* stage);
CORVANETEK_T402_API int Device_Set_Current_CPI_Gear_T402(int stage);
CORVANETEK_T402_API int Devcie_Set_Key_Mode_T402(int mode);
CORVANETEK_T402_API int Devcie_Get_Macro_Key_T402(int table, int key, unsigned char* b0, unsigned char* b1,
                                                  unsigned char* b2, unsigned char* b3);
CORVANETEK_T402_API int Devcie_Set_Macro_Key_T402(int table, int key, int b0, int b1, int b2, int b3);
CORVANETEK_T402_API int Devcie_Import_Base_Macro_T402(const unsigned char* area);
CORVANETEK_T402_API int Devcie_Import_Patch_Code_T402(const unsigned char* patch);
CORVANETEK_T402_API int Devcie_Import_Configuration_T402(const unsigned char* image);
CORVANETEK_T402_API int Devcie_Get_Report_Rate_T402(int* code);
CORVANETEK_T402_API int Devcie_Set_Report_Rate_T402(int code);
CORVANETEK_T402_API int Devcie_Get_Sensor_Rotation_T402(int* degrees);
CORVANETEK_T402_API int Devcie_Set_Sensor_Rotation_T402(int degrees);
CORVANETEK_T402_API int Device_Get_LED_Breath_Rate_T402(int* rate, int* flag);
CORVANETEK_T402_API int Device_Set_LED_Breath_Rate_T402(int rate, int flag);
CORVANETEK_T402_API int EEPROM_Save_Configuration_T402(unsigned char* image);
CORVANETEK_T402_API int Device_Get_Data_By_Addr_T402(int* value, int address);
CORVANETEK_T402_API int Devcie_Get_Key_Mode_T402(int* mode);
CORVANETEK_T402_API int ReadDeviceData_T402(int* isNewLayout);
CORVANETEK_T402_API int Device_Get_Fire_Key_Data_T402(int which, int* value, int* number);
CORVANETEK_T402_API int Device_Set_Fire_Key_Data_T402(int which, int value, int number);
CORVANETEK_T402_API int Device_Get_Macro_Data_T402(int index, unsigned char* header, unsigned char* data, int* address,
                                                   int* size);
CORVANETEK_T402_API int Device_Set_Macro_Data_T402(int index, const unsigned char* header, const unsigned char* data,
                                                   int length);
CORVANETEK_T402_API int Device_Get_Fire_Macro_Data_T402(int slot, unsigned char* record, int* p1, int* p2, int* r,
                                                        int* g, int* b);
CORVANETEK_T402_API int Device_Set_Fire_Macro_Data_T402(int slot, const unsigned char* record, int p1, int p2, int r,
                                                        int g, int b);
CORVANETEK_T402_API int EEPROM_Write_Configuration_T402(const unsigned char* image, int skipCheck);
CORVANETEK_T402_API int Device_Get_Change_Data_T402(int* data);
CORVANETEK_T402_API int Device_SetCallBack_T402(DeviceEventCallBack callback, void* user);
CORVANETEK_T402_API int Devcie_Exmport_Base_Macro_T402(unsigned char* area);
CORVANETEK_T402_API int Devcie_Get_Uart_Led_Data_T402(int index, unsigned char* r, unsigned char* g, unsigned char* b);
CORVANETEK_T402_API int Devcie_Set_Uart_Led_Data_T402(int index, int r, int g, int b);
CORVANETEK_T402_API int Devcie_Get_Led_Mode_Data_T402(unsigned char* bytes);
CORVANETEK_T402_API int Devcie_Set_Led_Mode_Data_T402(const unsigned char* bytes);
CORVANETEK_T402_API int Device_Get_Uart_Led_Voice_Control_T402(unsigned char* level, unsigned char* bit6,
                                                               unsigned char* bit7);
CORVANETEK_T402_API int Device_Set_Uart_Led_Voice_Control_T402(int level, int bit6, int bit7);
CORVANETEK_T402_API int Devcie_Set_LED_Power_T402(int on);
CORVANETEK_T402_API int Devcie_Get_LED_Power_T402(int* off);
CORVANETEK_T402_API int Device_SetResetCallBack_T402(DeviceResetCallBack callback, void* user);

#ifdef __cplusplus
}
#endif
