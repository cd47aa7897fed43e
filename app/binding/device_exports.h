#pragma once
// The exports the program binds from each device library: exact names (misspellings included)
// and call shapes, in the order they are resolved. Every export returns an int, 0 for success.
// X(name, signature) for each.

#include "app/binding/bound_export.h"

// Keyboard K27 (12).
#define HALBERD_K27_EXPORTS(X)                                                                   \
  X(InitMCUDevice, int(int, int))                                                                \
  X(Device_GetProFileData, int(int, unsigned char*))                                             \
  X(Device_GetMarcoData, int(int, unsigned char*, unsigned char*))                               \
  X(Device_GetProFileIndex, int(int*))                                                           \
  X(Device_WriteProFileData, int(int, const unsigned char*))                                     \
  X(Device_WriteMarcoData, int(int, const unsigned char*, const unsigned char*))                 \
  X(Device_WriteProFileIndex, int(int))                                                          \
  X(Device_ReloadDevice, int())                                                                  \
  X(Device_WriteEEpromData, int(const unsigned char*))                                           \
  X(Device_ReadEEPromData, int(unsigned char*))                                                  \
  X(Device_GetLedData, int(int, unsigned char*, unsigned char*, unsigned char*, unsigned char*)) \
  X(Device_WriteLedData, int(int, unsigned char, unsigned char, unsigned char, unsigned char))

// R8X (76).
#define HALBERD_R8X_EXPORTS(X)                                                                   \
  X(InitMCUDevice_R8X, int(int, int))                                                            \
  X(Device_Get_Led_Type_R8X, int(int*))                                                          \
  X(Device_Set_Led_Type_R8X, int(int))                                                           \
  X(Device_Get_Led_On_Off_R8X, int(int*))                                                        \
  X(Device_Set_Led_On_Off_R8X, int(int))                                                         \
  X(Device_Get_Led_B4CPI_On_Off_R8X, int(int*))                                                  \
  X(Device_Set_Led_B4CPI_On_Off_R8X, int(int))                                                   \
  X(Device_Get_Led_LCPI_On_Off_R8X, int(int*))                                                   \
  X(Device_Set_Led_LCPI_On_Off_R8X, int(int))                                                    \
  X(Device_Get_Led_FireFn_On_Off_R8X, int(int*))                                                 \
  X(Device_Set_Led_FireFn_On_Off_R8X, int(int))                                                  \
  X(Device_Get_Save_KeyMode_On_Off_R8X, int(int*))                                               \
  X(Device_Set_Save_KeyMode_On_Off_R8X, int(int))                                                \
  X(Device_Get_Key_Mode_R8X, int(int*))                                                          \
  X(Device_Set_Key_Mode_R8X, int(int))                                                           \
  X(Device_Get_CPI_RGB_R8X, int(int*, int*, int*, int))                                          \
  X(Device_Set_CPI_RGB_R8X, int(int, int, int, int))                                             \
  X(Device_Get_MCULED_Control_R8X, int(int*))                                                    \
  X(Device_Set_MCULED_Control_R8X, int(int))                                                     \
  X(Device_Get_Key_Count_R8X, int(int*))                                                         \
  X(Device_Set_Key_Count_R8X, int(int))                                                          \
  X(Device_Get_MCULED_Count_R8X, int(int*))                                                      \
  X(Device_Set_MCULED_Count_R8X, int(int))                                                       \
  X(Device_Get_MCULED_Current_Mode_R8X, int(int*))                                               \
  X(Device_Set_MCULED_Current_Mode_R8X, int(int))                                                \
  X(Device_Get_RB_Current_Mode_R8X, int(int*))                                                   \
  X(Device_Set_RB_Current_Mode_R8X, int(int))                                                    \
  X(Device_Get_MCULED_Current_Step_R8X, int(int*))                                               \
  X(Device_Set_MCULED_Current_Step_R8X, int(int))                                                \
  X(Device_Get_MiddleKey_Press_Type_R8X, int(int*))                                              \
  X(Device_Set_MiddleKey_Press_Type_R8X, int(int))                                               \
  X(Device_Get_CPIKey_Press_Type_R8X, int(int*))                                                 \
  X(Device_Set_CPIKey_Press_Type_R8X, int(int))                                                  \
  X(Device_Get_GunKey_Press_Type_R8X, int(int*))                                                 \
  X(Device_Set_GunKey_Press_Type_R8X, int(int))                                                  \
  X(Device_Get_Fire_Count_R8X, int(int*))                                                        \
  X(Device_Set_Fire_Count_R8X, int(int))                                                         \
  X(Device_Get_Fire_Time_R8X, int(int*))                                                         \
  X(Device_Set_Fire_Time_R8X, int(int))                                                          \
  X(Device_Get_Sensor_Ori_R8X, int(int*))                                                        \
  X(Device_Set_Sensor_Ori_R8X, int(int))                                                         \
  X(Device_Get_DeviceVID_R8X, int(int*))                                                         \
  X(Device_Set_DeviceVID_R8X, int(int))                                                          \
  X(Device_Get_DevicePID_R8X, int(int*))                                                         \
  X(Device_Set_DevicePID_R8X, int(int))                                                          \
  X(Device_Get_CPI_Step_R8X, int(int*))                                                          \
  X(Device_Set_CPI_Step_R8X, int(int))                                                           \
  X(Device_Get_Current_CPI_R8X, int(int*))                                                       \
  X(Device_Set_Current_CPI_R8X, int(int))                                                        \
  X(Device_Get_CPI_Value_R8X, int(int*, int))                                                    \
  X(Device_Set_CPI_Value_R8X, int(int, int))                                                     \
  X(Device_Get_Pro_File_Data_R8X, int(int, int, unsigned char*, unsigned char*, unsigned char*)) \
  X(Device_Set_Pro_File_Data_R8X, int(int, int, unsigned char, unsigned char, unsigned char))    \
  X(Device_Get_Fire_Macro_Data_R8X, int(int, unsigned char*, unsigned char*, unsigned char*))    \
  X(Device_Set_Fire_Macro_Data_R8X, int(int, unsigned char, unsigned char, unsigned char))       \
  X(Device_Get_Fire_YAxis_R8X, int(int, int*))                                                   \
  X(Device_Set_Fire_YAxis_R8X, int(int, int))                                                    \
  X(Device_Get_Fire_RGB_R8X, int(int*, int*, int*, int))                                         \
  X(Device_Set_Fire_RGB_R8X, int(int, int, int, int))                                            \
  X(Device_Get_Fire_Buffer_R8X, int(int, unsigned char*, int))                                   \
  X(Device_Set_Fire_Buffer_R8X, int(int, const unsigned char*, int))                             \
  X(Device_Get_Marco_Buffer_R8X, int(int, unsigned char*, unsigned char*))                       \
  X(Device_Set_Marco_Buffer_R8X, int(int, const unsigned char*, const unsigned char*))           \
  X(Device_Get_MCU_LED_Source_R8X, int(int*))                                                    \
  X(Device_Set_MCU_LED_Source_R8X, int(int))                                                     \
  X(WriteMCUDevice_R8X, int())                                                                   \
  X(WriteFireData_R8X, int())                                                                    \
  X(ReadMCUDevice_R8X, int())                                                                    \
  X(Device_Get_Data_By_Addr_R8X, int(int*, int))                                                 \
  X(CloseMCUDevice_R8X, int())                                                                   \
  X(Device_Get_Device_Data_R8X, int(unsigned char*, int))                                        \
  X(Device_Set_Device_Data_R8X, int(const unsigned char*, int, int))                             \
  X(Device_Get_Change_Data_R8X, int(int*))                                                       \
  X(Device_Get_LedSpecialKeys_R8X, int(int*, int*, int*, int*))                                  \
  X(Device_Set_LedSpecialKeys_R8X, int(int, int, int, int))                                      \
  X(Device_SetCallBack_R8X, int(DeviceEventCallBack, void*))

// R8X_Driver (29).
#define HALBERD_R8X_DRIVER_EXPORTS(X)                                                                    \
  X(InitMCUDevice_R8X_Driver, int(int, int, unsigned char, unsigned char, unsigned char, unsigned char)) \
  X(CloseMCUDevice_R8X_Driver, int())                                                                    \
  X(ReadMCUDevice_R8X_Driver, int())                                                                     \
  X(WriteMCUDevice_R8X_Driver, int())                                                                    \
  X(Device_Get_Key_Mode_R8X_Driver, int(int*))                                                           \
  X(Device_Set_Key_Mode_R8X_Driver, int(int))                                                            \
  X(Device_Get_CPI_RGB_R8X_Driver, int(int*, int*, int*, int))                                           \
  X(Device_Set_CPI_RGB_R8X_Driver, int(int, int, int, int))                                              \
  X(Device_Get_Fire_Count_R8X_Driver, int(int*))                                                         \
  X(Device_Set_Fire_Count_R8X_Driver, int(int))                                                          \
  X(Device_Get_Fire_Time_R8X_Driver, int(int*))                                                          \
  X(Device_Set_Fire_Time_R8X_Driver, int(int))                                                           \
  X(Device_Get_CPI_Step_R8X_Driver, int(int*))                                                           \
  X(Device_Set_CPI_Step_R8X_Driver, int(int))                                                            \
  X(Device_Get_Current_CPI_R8X_Driver, int(int*))                                                        \
  X(Device_Set_Current_CPI_R8X_Driver, int(int))                                                         \
  X(Device_Get_CPI_Value_R8X_Driver, int(int*, int))                                                     \
  X(Device_Set_CPI_Value_R8X_Driver, int(int, int))                                                      \
  X(Device_Get_Pro_File_Data_R8X_Driver, int(int, int, unsigned char*, unsigned char*, unsigned char*))  \
  X(Device_Set_Pro_File_Data_R8X_Driver, int(int, int, unsigned char, unsigned char, unsigned char))     \
  X(Device_Get_Marco_Buffer_R8X_Driver, int(int, unsigned char*, unsigned char*))                        \
  X(Device_Set_Marco_Buffer_R8X_Driver, int(int, const unsigned char*, const unsigned char*))            \
  X(Device_WriteLedCPIData_R8X_Driver, int(unsigned char, unsigned char, unsigned char, unsigned char))  \
  X(Device_Get_Device_Data_R8X_Driver, int(unsigned char*, int))                                         \
  X(Device_Set_Device_Data_R8X_Driver, int(const unsigned char*, int, int))                              \
  X(Device_Set_Led_LCPI_R8X_Driver, int(int))                                                            \
  X(Device_Get_Led_LCPI_R8X_Driver, int(int*))                                                           \
  X(Device_Set_Led_B4CPI_R8X_Driver, int(int))                                                           \
  X(Device_Get_Led_B4CPI_R8X_Driver, int(int*))

// The T-model exports up to the fire-macro setter, shared by T402, T417 and T530 (42), with the
// breath-rate pair and the full read passed in because their shapes differ per model.
#define HALBERD_TMODEL_COMMON_EXPORTS(X, S, BREATH_RATE_GET, BREATH_RATE_SET, READ_DEVICE_DATA)             \
  X(InitMCUDevice##S, int(int, int, int))                                                                   \
  X(Device_Get_LED_Breath_Mode##S, int(int*))                                                               \
  X(Device_Set_LED_Breath_Mode##S, int(int))                                                                \
  X(Device_Get_VID##S, int(int*))                                                                           \
  X(Device_Set_VID##S, int(int))                                                                            \
  X(Device_Get_PID##S, int(int*))                                                                           \
  X(Device_Set_PID##S, int(int))                                                                            \
  X(Device_Get_Number_CPI##S, int(int*))                                                                    \
  X(Device_Set_Number_CPI##S, int(int))                                                                     \
  X(Device_Get_CPI_Value##S, int(int, int*))                                                                \
  X(Device_Set_CPI_Value##S, int(int, int))                                                                 \
  X(Device_Get_CPI_Color##S, int(int, unsigned char*, unsigned char*, unsigned char*))                      \
  X(Device_Set_CPI_Color##S, int(int, int, int, int))                                                       \
  X(Device_Get_User_Color##S, int(int, unsigned char*, unsigned char*, unsigned char*))                     \
  X(Device_Set_User_Color##S, int(int, int, int, int))                                                      \
  X(Devcie_Get_USB_Product_String##S, int(char*))                                                           \
  X(Devcie_Set_USB_Product_String##S, int(const char*))                                                     \
  X(Device_Get_Current_CPI_Gear##S, int(int*))                                                              \
  X(Device_Set_Current_CPI_Gear##S, int(int))                                                               \
  X(Devcie_Get_Macro_Key##S, int(int, int, unsigned char*, unsigned char*, unsigned char*, unsigned char*)) \
  X(Devcie_Set_Macro_Key##S, int(int, int, int, int, int, int))                                             \
  X(Devcie_Import_Base_Macro##S, int(const unsigned char*))                                                 \
  X(Devcie_Import_Patch_Code##S, int(const unsigned char*))                                                 \
  X(Devcie_Import_Configuration##S, int(const unsigned char*))                                              \
  X(Devcie_Get_Report_Rate##S, int(int*))                                                                   \
  X(Devcie_Set_Report_Rate##S, int(int))                                                                    \
  X(Devcie_Get_Sensor_Rotation##S, int(int*))                                                               \
  X(Devcie_Set_Sensor_Rotation##S, int(int))                                                                \
  X(Device_Get_LED_Breath_Rate##S, BREATH_RATE_GET)                                                         \
  X(Device_Set_LED_Breath_Rate##S, BREATH_RATE_SET)                                                         \
  X(EEPROM_Save_Configuration##S, int(unsigned char*))                                                      \
  X(EEPROM_Write_Configuration##S, int(const unsigned char*, int))                                          \
  X(Device_Get_Data_By_Addr##S, int(int*, int))                                                             \
  X(Devcie_Get_Key_Mode##S, int(int*))                                                                      \
  X(Devcie_Set_Key_Mode##S, int(int))                                                                       \
  X(ReadDeviceData##S, READ_DEVICE_DATA)                                                                    \
  X(Device_Get_Fire_Key_Data##S, int(int, int*, int*))                                                      \
  X(Device_Set_Fire_Key_Data##S, int(int, int, int))                                                        \
  X(Device_Set_Macro_Data##S, int(int, const unsigned char*, const unsigned char*, int))                    \
  X(Device_Get_Macro_Data##S, int(int, unsigned char*, unsigned char*, int*, int*))                         \
  X(Device_Get_Fire_Macro_Data##S, int(int, unsigned char*, int*, int*, int*, int*, int*))                  \
  X(Device_Set_Fire_Macro_Data##S, int(int, const unsigned char*, int, int, int, int, int))

// T402 (53 of its 54 exports; the base-macro export is not bound).
#define HALBERD_T402_EXPORTS(X)                                                                  \
  HALBERD_TMODEL_COMMON_EXPORTS(X, _T402, int(int*, int*), int(int, int), int(int*))             \
  X(Device_Get_Change_Data_T402, int(int*))                                                      \
  X(Device_SetCallBack_T402, int(DeviceEventCallBack, void*))                                    \
  X(Device_SetResetCallBack_T402, int(DeviceResetCallBack, void*))                               \
  X(Devcie_Get_Uart_Led_Data_T402, int(int, unsigned char*, unsigned char*, unsigned char*))     \
  X(Devcie_Set_Uart_Led_Data_T402, int(int, int, int, int))                                      \
  X(Devcie_Get_Led_Mode_Data_T402, int(unsigned char*))                                          \
  X(Devcie_Set_Led_Mode_Data_T402, int(const unsigned char*))                                    \
  X(Devcie_Set_LED_Power_T402, int(int))                                                         \
  X(Devcie_Get_LED_Power_T402, int(int*))                                                        \
  X(Device_Get_Uart_Led_Voice_Control_T402, int(unsigned char*, unsigned char*, unsigned char*)) \
  X(Device_Set_Uart_Led_Voice_Control_T402, int(int, int, int))

// T417 (44).
#define HALBERD_T417_EXPORTS(X)                                       \
  HALBERD_TMODEL_COMMON_EXPORTS(X, _T417, int(int*), int(int), int()) \
  X(Device_Get_Change_Data_T417, int(int*))                           \
  X(Device_SetCallBack_T417, int(DeviceEventCallBack, void*))

// T530 (49); the two random-time exports carry no suffix.
#define HALBERD_T530_EXPORTS(X)                                                                          \
  HALBERD_TMODEL_COMMON_EXPORTS(X, _T530, int(int*, int*, int), int(int, int, int), int())               \
  X(Devcie_Get_Combo_Key_T530, int(int, unsigned char*, unsigned char*, unsigned char*, unsigned char*)) \
  X(Devcie_Set_Combo_Key_T530, int(int, int, int, int, int))                                             \
  X(Devcie_Get_Device_Data_T530, int(unsigned char*, int))                                               \
  X(Device_Get_Change_Data_T530, int(int*))                                                              \
  X(Device_SetCallBack_T530, int(DeviceEventCallBack, void*))                                            \
  X(Device_Get_Increased_Random_Time, int(int*))                                                         \
  X(Device_Set_Increased_Random_Time, int(int))
