/*
 * Keeps one list of export names and expands it twice, first into a struct of typed function
 * pointers and then into the code that fills them with dlsym. The pointer types are taken from the
 * declarations in the library's header, so a changed signature there reaches the tests without an
 * edit here. Tests call the library through the table that T402() returns, which is filled on the
 * first call and shared afterwards.
 */
#pragma once
// The T402 library as the program sees it: loaded by absolute path from the program folder, every
// export resolved by name.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "devicelib/CorvaneTek_T402.h"

// Each entry serves both as a C++ identifier and, through #name, as the string to look up. It must
// therefore match the header and the exported symbol letter for letter, including spellings such
// as Devcie. A new export needs only a line here once the header declares it.
#define T402_EXPORT_LIST(X)                 \
  X(InitMCUDevice_T402)                     \
  X(Device_Get_LED_Breath_Mode_T402)        \
  X(Device_Set_LED_Breath_Mode_T402)        \
  X(Device_Get_VID_T402)                    \
  X(Device_Set_VID_T402)                    \
  X(Device_Get_PID_T402)                    \
  X(Device_Set_PID_T402)                    \
  X(Device_Get_Number_CPI_T402)             \
  X(Device_Set_Number_CPI_T402)             \
  X(Device_Get_CPI_Value_T402)              \
  X(Device_Set_CPI_Value_T402)              \
  X(Device_Get_CPI_Color_T402)              \
  X(Device_Set_CPI_Color_T402)              \
  X(Device_Get_User_Color_T402)             \
  X(Device_Set_User_Color_T402)             \
  X(Devcie_Get_USB_Product_String_T402)     \
  X(Devcie_Set_USB_Product_String_T402)     \
  X(Device_Get_Current_CPI_Gear_T402)       \
  X(Device_Set_Current_CPI_Gear_T402)       \
  X(Devcie_Set_Key_Mode_T402)               \
  X(Devcie_Get_Macro_Key_T402)              \
  X(Devcie_Set_Macro_Key_T402)              \
  X(Devcie_Import_Base_Macro_T402)          \
  X(Devcie_Import_Patch_Code_T402)          \
  X(Devcie_Import_Configuration_T402)       \
  X(Devcie_Get_Report_Rate_T402)            \
  X(Devcie_Set_Report_Rate_T402)            \
  X(Devcie_Get_Sensor_Rotation_T402)        \
  X(Devcie_Set_Sensor_Rotation_T402)        \
  X(Device_Get_LED_Breath_Rate_T402)        \
  X(Device_Set_LED_Breath_Rate_T402)        \
  X(EEPROM_Save_Configuration_T402)         \
  X(Device_Get_Data_By_Addr_T402)           \
  X(Devcie_Get_Key_Mode_T402)               \
  X(ReadDeviceData_T402)                    \
  X(Device_Get_Fire_Key_Data_T402)          \
  X(Device_Set_Fire_Key_Data_T402)          \
  X(Device_Get_Macro_Data_T402)             \
  X(Device_Set_Macro_Data_T402)             \
  X(Device_Get_Fire_Macro_Data_T402)        \
  X(Device_Set_Fire_Macro_Data_T402)        \
  X(EEPROM_Write_Configuration_T402)        \
  X(Device_Get_Change_Data_T402)            \
  X(Device_SetCallBack_T402)                \
  X(Devcie_Exmport_Base_Macro_T402)         \
  X(Devcie_Get_Uart_Led_Data_T402)          \
  X(Devcie_Set_Uart_Led_Data_T402)          \
  X(Devcie_Get_Led_Mode_Data_T402)          \
  X(Devcie_Set_Led_Mode_Data_T402)          \
  X(Device_Get_Uart_Led_Voice_Control_T402) \
  X(Device_Set_Uart_Led_Voice_Control_T402) \
  X(Devcie_Set_LED_Power_T402)              \
  X(Devcie_Get_LED_Power_T402)              \
  X(Device_SetResetCallBack_T402)

namespace t402test {

inline const char* LibraryPath() { return HALBERD_TEST_BIN_DIR "/CorvaneTek_T402.so"; }

struct Api {
// The leading :: is needed because the field has the same name as the function. decltype does not
// evaluate its operand, so the tests need not link against the library.
#define T402_FIELD(name) decltype(&::name) name = nullptr;
  T402_EXPORT_LIST(T402_FIELD)
#undef T402_FIELD
};

// Loads the library once per process and resolves every export; throws when one is missing.
inline const Api& T402() {
  // The language makes this initialisation safe when several threads call at once. If the lambda
  // throws, the object stays uninitialised and the next call tries again.
  static const Api api = [] {
    // RTLD_NOW makes unresolved symbols fail here and not at some later call; RTLD_LOCAL keeps the
    // library's symbols out of the global scope, so they are reached through this handle. The
    // handle is never closed, which keeps the pointers valid until the process ends.
    void* handle = dlopen(LibraryPath(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    Api a;
#define T402_RESOLVE(name)                                            \
  a.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!a.name) throw std::runtime_error("missing export " #name);
    T402_EXPORT_LIST(T402_RESOLVE)
#undef T402_RESOLVE
    return a;
  }();
  return api;
}

}  // namespace t402test
