// Every stand-in library exports exactly the names the program binds from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "standin_library.h"

namespace {

using standin_test::Library;

// Compares the exported names of five shared libraries with hand-kept lists, in both directions. A
// table pairs a library file with its names, and a value-parameterised suite turns a row of it
// into one test instance named after the file. The instance loads the library, resolves the listed
// names one by one, then collects the dynamic symbols the library defines and requires the two
// sets to be equal. The table is the only source of expected names, so an export added, removed or
// renamed in a library needs the same change here.
struct ExportList {
  // Used to load the library and as its label: PrintTo shows it, and the part before the first dot
  // becomes the test name, so two rows must differ in that part.
  const char* file;
  // Exact symbol names in any order, since the test sorts a copy. Sorting keeps duplicates, so a
  // name entered twice here would fail against a library that exports it once.
  std::vector<std::string> names;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ExportList. Without it the parameter would be printed as raw bytes instead of a file name.
void PrintTo(const ExportList& list, std::ostream* os) { *os << list.file; }

// The names are matched character for character, so spellings such as "Marco" and "Devcie_" have
// to stay as they are: correcting one here breaks both the lookup and the comparison. The suffix
// is no rule to generate names from either; the T530 list ends with two names that carry none.
const std::vector<ExportList>& Lists() {
  // A function-local static is built on the first call, so the suite registration below can use it
  // without depending on the order in which globals are initialised.
  static const std::vector<ExportList> lists = {
      {"CorvaneTek_K27.so",
       {"InitMCUDevice", "Device_GetProFileData", "Device_GetMarcoData", "Device_GetProFileIndex",
        "Device_WriteProFileData", "Device_WriteMarcoData", "Device_WriteProFileIndex", "Device_ReloadDevice",
        "Device_WriteEEpromData", "Device_ReadEEPromData", "Device_GetLedData", "Device_WriteLedData"}},
      {"CorvaneTek_R8x.so",
       {"InitMCUDevice_R8X",
        "Device_Get_Led_Type_R8X",
        "Device_Set_Led_Type_R8X",
        "Device_Get_Led_On_Off_R8X",
        "Device_Set_Led_On_Off_R8X",
        "Device_Get_Led_B4CPI_On_Off_R8X",
        "Device_Set_Led_B4CPI_On_Off_R8X",
        "Device_Get_Led_LCPI_On_Off_R8X",
        "Device_Set_Led_LCPI_On_Off_R8X",
        "Device_Get_Led_FireFn_On_Off_R8X",
        "Device_Set_Led_FireFn_On_Off_R8X",
        "Device_Get_Save_KeyMode_On_Off_R8X",
        "Device_Set_Save_KeyMode_On_Off_R8X",
        "Device_Get_Key_Mode_R8X",
        "Device_Set_Key_Mode_R8X",
        "Device_Get_CPI_RGB_R8X",
        "Device_Set_CPI_RGB_R8X",
        "Device_Get_MCULED_Control_R8X",
        "Device_Set_MCULED_Control_R8X",
        "Device_Get_Key_Count_R8X",
        "Device_Set_Key_Count_R8X",
        "Device_Get_MCULED_Count_R8X",
        "Device_Set_MCULED_Count_R8X",
        "Device_Get_MCULED_Current_Mode_R8X",
        "Device_Set_MCULED_Current_Mode_R8X",
        "Device_Get_RB_Current_Mode_R8X",
        "Device_Set_RB_Current_Mode_R8X",
        "Device_Get_MCULED_Current_Step_R8X",
        "Device_Set_MCULED_Current_Step_R8X",
        "Device_Get_MiddleKey_Press_Type_R8X",
        "Device_Set_MiddleKey_Press_Type_R8X",
        "Device_Get_CPIKey_Press_Type_R8X",
        "Device_Set_CPIKey_Press_Type_R8X",
        "Device_Get_GunKey_Press_Type_R8X",
        "Device_Set_GunKey_Press_Type_R8X",
        "Device_Get_Fire_Count_R8X",
        "Device_Set_Fire_Count_R8X",
        "Device_Get_Fire_Time_R8X",
        "Device_Set_Fire_Time_R8X",
        "Device_Get_Sensor_Ori_R8X",
        "Device_Set_Sensor_Ori_R8X",
        "Device_Get_DeviceVID_R8X",
        "Device_Set_DeviceVID_R8X",
        "Device_Get_DevicePID_R8X",
        "Device_Set_DevicePID_R8X",
        "Device_Get_CPI_Step_R8X",
        "Device_Set_CPI_Step_R8X",
        "Device_Get_Current_CPI_R8X",
        "Device_Set_Current_CPI_R8X",
        "Device_Get_CPI_Value_R8X",
        "Device_Set_CPI_Value_R8X",
        "Device_Get_Pro_File_Data_R8X",
        "Device_Set_Pro_File_Data_R8X",
        "Device_Get_Fire_Macro_Data_R8X",
        "Device_Set_Fire_Macro_Data_R8X",
        "Device_Get_Fire_YAxis_R8X",
        "Device_Set_Fire_YAxis_R8X",
        "Device_Get_Fire_RGB_R8X",
        "Device_Set_Fire_RGB_R8X",
        "Device_Get_Fire_Buffer_R8X",
        "Device_Set_Fire_Buffer_R8X",
        "Device_Get_Marco_Buffer_R8X",
        "Device_Set_Marco_Buffer_R8X",
        "Device_Get_MCU_LED_Source_R8X",
        "Device_Set_MCU_LED_Source_R8X",
        "WriteMCUDevice_R8X",
        "WriteFireData_R8X",
        "ReadMCUDevice_R8X",
        "Device_Get_Data_By_Addr_R8X",
        "CloseMCUDevice_R8X",
        "Device_Get_Device_Data_R8X",
        "Device_Set_Device_Data_R8X",
        "Device_Get_Change_Data_R8X",
        "Device_Get_LedSpecialKeys_R8X",
        "Device_Set_LedSpecialKeys_R8X",
        "Device_SetCallBack_R8X"}},
      {"CorvaneTek_R8x_Driver.so",
       {"InitMCUDevice_R8X_Driver",
        "CloseMCUDevice_R8X_Driver",
        "ReadMCUDevice_R8X_Driver",
        "WriteMCUDevice_R8X_Driver",
        "Device_Get_Key_Mode_R8X_Driver",
        "Device_Set_Key_Mode_R8X_Driver",
        "Device_Get_CPI_RGB_R8X_Driver",
        "Device_Set_CPI_RGB_R8X_Driver",
        "Device_Get_Fire_Count_R8X_Driver",
        "Device_Set_Fire_Count_R8X_Driver",
        "Device_Get_Fire_Time_R8X_Driver",
        "Device_Set_Fire_Time_R8X_Driver",
        "Device_Get_CPI_Step_R8X_Driver",
        "Device_Set_CPI_Step_R8X_Driver",
        "Device_Get_Current_CPI_R8X_Driver",
        "Device_Set_Current_CPI_R8X_Driver",
        "Device_Get_CPI_Value_R8X_Driver",
        "Device_Set_CPI_Value_R8X_Driver",
        "Device_Get_Pro_File_Data_R8X_Driver",
        "Device_Set_Pro_File_Data_R8X_Driver",
        "Device_Get_Marco_Buffer_R8X_Driver",
        "Device_Set_Marco_Buffer_R8X_Driver",
        "Device_WriteLedCPIData_R8X_Driver",
        "Device_Get_Device_Data_R8X_Driver",
        "Device_Set_Device_Data_R8X_Driver",
        "Device_Set_Led_LCPI_R8X_Driver",
        "Device_Get_Led_LCPI_R8X_Driver",
        "Device_Set_Led_B4CPI_R8X_Driver",
        "Device_Get_Led_B4CPI_R8X_Driver"}},
      {"CorvaneTek_T417.so",
       {"InitMCUDevice_T417",
        "Device_Get_LED_Breath_Mode_T417",
        "Device_Set_LED_Breath_Mode_T417",
        "Device_Get_VID_T417",
        "Device_Set_VID_T417",
        "Device_Get_PID_T417",
        "Device_Set_PID_T417",
        "Device_Get_Number_CPI_T417",
        "Device_Set_Number_CPI_T417",
        "Device_Get_CPI_Value_T417",
        "Device_Set_CPI_Value_T417",
        "Device_Get_CPI_Color_T417",
        "Device_Set_CPI_Color_T417",
        "Device_Get_User_Color_T417",
        "Device_Set_User_Color_T417",
        "Devcie_Get_USB_Product_String_T417",
        "Devcie_Set_USB_Product_String_T417",
        "Device_Get_Current_CPI_Gear_T417",
        "Device_Set_Current_CPI_Gear_T417",
        "Devcie_Get_Macro_Key_T417",
        "Devcie_Set_Macro_Key_T417",
        "Devcie_Import_Base_Macro_T417",
        "Devcie_Import_Patch_Code_T417",
        "Devcie_Import_Configuration_T417",
        "Devcie_Get_Report_Rate_T417",
        "Devcie_Set_Report_Rate_T417",
        "Devcie_Get_Sensor_Rotation_T417",
        "Devcie_Set_Sensor_Rotation_T417",
        "Device_Get_LED_Breath_Rate_T417",
        "Device_Set_LED_Breath_Rate_T417",
        "EEPROM_Save_Configuration_T417",
        "EEPROM_Write_Configuration_T417",
        "Device_Get_Data_By_Addr_T417",
        "Devcie_Get_Key_Mode_T417",
        "Devcie_Set_Key_Mode_T417",
        "ReadDeviceData_T417",
        "Device_Get_Fire_Key_Data_T417",
        "Device_Set_Fire_Key_Data_T417",
        "Device_Set_Macro_Data_T417",
        "Device_Get_Macro_Data_T417",
        "Device_Get_Fire_Macro_Data_T417",
        "Device_Set_Fire_Macro_Data_T417",
        "Device_Get_Change_Data_T417",
        "Device_SetCallBack_T417"}},
      {"CorvaneTek_T530.so",
       {"InitMCUDevice_T530",
        "Device_Get_LED_Breath_Mode_T530",
        "Device_Set_LED_Breath_Mode_T530",
        "Device_Get_VID_T530",
        "Device_Set_VID_T530",
        "Device_Get_PID_T530",
        "Device_Set_PID_T530",
        "Device_Get_Number_CPI_T530",
        "Device_Set_Number_CPI_T530",
        "Device_Get_CPI_Value_T530",
        "Device_Set_CPI_Value_T530",
        "Device_Get_CPI_Color_T530",
        "Device_Set_CPI_Color_T530",
        "Device_Get_User_Color_T530",
        "Device_Set_User_Color_T530",
        "Devcie_Get_USB_Product_String_T530",
        "Devcie_Set_USB_Product_String_T530",
        "Device_Get_Current_CPI_Gear_T530",
        "Device_Set_Current_CPI_Gear_T530",
        "Devcie_Get_Macro_Key_T530",
        "Devcie_Set_Macro_Key_T530",
        "Devcie_Import_Base_Macro_T530",
        "Devcie_Import_Patch_Code_T530",
        "Devcie_Import_Configuration_T530",
        "Devcie_Get_Report_Rate_T530",
        "Devcie_Set_Report_Rate_T530",
        "Devcie_Get_Sensor_Rotation_T530",
        "Devcie_Set_Sensor_Rotation_T530",
        "Device_Get_LED_Breath_Rate_T530",
        "Device_Set_LED_Breath_Rate_T530",
        "EEPROM_Save_Configuration_T530",
        "EEPROM_Write_Configuration_T530",
        "Device_Get_Data_By_Addr_T530",
        "Devcie_Get_Key_Mode_T530",
        "Devcie_Set_Key_Mode_T530",
        "ReadDeviceData_T530",
        "Device_Get_Fire_Key_Data_T530",
        "Device_Set_Fire_Key_Data_T530",
        "Device_Set_Macro_Data_T530",
        "Device_Get_Macro_Data_T530",
        "Device_Get_Fire_Macro_Data_T530",
        "Device_Set_Fire_Macro_Data_T530",
        "Devcie_Get_Combo_Key_T530",
        "Devcie_Set_Combo_Key_T530",
        "Devcie_Get_Device_Data_T530",
        "Device_Get_Change_Data_T530",
        "Device_SetCallBack_T530",
        "Device_Get_Increased_Random_Time",
        "Device_Set_Increased_Random_Time"}},
  };
  return lists;
}

// Has no state of its own; it only ties the parameter type to the suite, so the library is loaded
// afresh in the test body.
class StandinExports : public ::testing::TestWithParam<ExportList> {};

// Two checks that complement each other: the lookup proves that a listed name can be bound at run
// time, and the symbol list shows exports nobody listed, which a lookup by name can't reveal.
TEST_P(StandinExports, EveryBoundNameResolvesAndNothingElseIsExported) {
  const ExportList& list = GetParam();
  Library lib(list.file);
  // Fatal, because without a loaded library neither the lookups nor the symbol list below would
  // mean anything.
  ASSERT_TRUE(lib.Loaded());
  // Not fatal, so one run reports all the missing names of a library, with the name itself as the
  // message.
  for (const std::string& name : list.names) EXPECT_NE(lib.Symbol(name.c_str()), nullptr) << name;

  std::vector<std::string> exported = standin_test::DefinedDynamicSymbols(lib.Path());
  // A copy, because the list belongs to the parameter, is const here and must keep its order.
  std::vector<std::string> expected = list.names;
  // The symbol table's order has nothing to do with the order of the list, so both sides are
  // sorted before they are compared. The K27 list, for example, starts with InitMCUDevice but
  // sorts to Device_GetLedData first.
  std::sort(exported.begin(), exported.end());
  std::sort(expected.begin(), expected.end());
  // Vector equality covers length and content: one extra helper left visible in a library fails
  // here even when all the lookups above succeeded.
  EXPECT_EQ(exported, expected);
}

// The lambda supplies the last part of the test name, so a filter can pick one library by name
// instead of by its index in the table.
INSTANTIATE_TEST_SUITE_P(Libraries, StandinExports, ::testing::ValuesIn(Lists()),
                         [](const ::testing::TestParamInfo<ExportList>& info) {
                           std::string name = info.param.file;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so the extension has to go: "CorvaneTek_K27.so"
                           // becomes "CorvaneTek_K27". A file name without a dot is kept whole,
                           // since find then gives npos.
                           name = name.substr(0, name.find('.'));
                           // A hyphen would be refused for the same reason; none of the present
                           // file names has one, so this matters only for a row added later.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
