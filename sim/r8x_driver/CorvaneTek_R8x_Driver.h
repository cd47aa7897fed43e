#pragma once
// Exported interface of the R8X_Driver mouse library, CorvaneTek_R8x_Driver.so. The program loads
// it by file name and resolves these names; the declarations give the call shapes, for example as
// decltype(&InitMCUDevice_R8X_Driver) for the program's function pointers.
//
// The library keeps a copy of the mouse's configuration: ReadMCUDevice_R8X_Driver fills it from the
// mouse, the getters and setters work on it, WriteMCUDevice_R8X_Driver commits it to the mouse.
// Every export returns 0 on success and -1 on failure: no mouse opened, the mouse gone since it was
// opened, no copy read yet, a failed transfer, an argument out of range or a null pointer.
// ReadMCUDevice_R8X_Driver returns 0x8000FFFF for a stored configuration whose checksum does not
// match.
//
// The four start-up bytes (current stage, lighting bits, a byte kept as it is, the current stage's
// value step) are bytes 160 to 163 of the configuration: the open hands them to the mouse, and
// Device_WriteLedCPIData_R8X_Driver sets them in the copy. The current stage of this model is
// start-up byte 0 (all of its bits).
//
// Ranges: profile 0 and 1; switches 0 and 1; stage count 1 to 7; current stage byte 0 to 255; CPI
// value stages 0 to 6, colour stages 1 to 7; buttons 0 to 15; byte values 0 to 255.

#ifdef __cplusplus
extern "C" {
#endif

int InitMCUDevice_R8X_Driver(int vid, int pid, unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
// Closes the mouse and forgets the copy; always 0.
int CloseMCUDevice_R8X_Driver(void);
int ReadMCUDevice_R8X_Driver(void);
int WriteMCUDevice_R8X_Driver(void);
int Device_Get_Key_Mode_R8X_Driver(int* profile);
int Device_Set_Key_Mode_R8X_Driver(int profile);
int Device_Get_CPI_RGB_R8X_Driver(int* red, int* green, int* blue, int stage);  // stage 1 to 7
int Device_Set_CPI_RGB_R8X_Driver(int red, int green, int blue, int stage);
int Device_Get_Fire_Count_R8X_Driver(int* count);
int Device_Set_Fire_Count_R8X_Driver(int count);
int Device_Get_Fire_Time_R8X_Driver(int* time);
int Device_Set_Fire_Time_R8X_Driver(int time);
int Device_Get_CPI_Step_R8X_Driver(int* count);
int Device_Set_CPI_Step_R8X_Driver(int count);
int Device_Get_Current_CPI_R8X_Driver(int* stage);  // start-up byte 0
int Device_Set_Current_CPI_R8X_Driver(int stage);
int Device_Get_CPI_Value_R8X_Driver(int* value, int stage);  // stage 0 to 6
int Device_Set_CPI_Value_R8X_Driver(int value, int stage);
int Device_Get_Pro_File_Data_R8X_Driver(int profile, int button, unsigned char* b0, unsigned char* b1,
                                        unsigned char* b2);
int Device_Set_Pro_File_Data_R8X_Driver(int profile, int button, unsigned char b0, unsigned char b1, unsigned char b2);
// The macro at a macro-memory address (the buffer index the button records hold, 288 on): a 34-byte
// name field (16 big-endian UTF-16 units, then 2 zero bytes) and the 2016-byte data field (the
// macro's flag, two length bytes and as many bytes as they give, then zeros); -1 when the address
// holds no macro. The setter stores the 32-byte name and the macro's bytes of the 2016-byte field;
// -1 when the macro would reach past its field or the macro memory (which ends at 40704).
int Device_Get_Marco_Buffer_R8X_Driver(int index, unsigned char name[34], unsigned char data[2016]);
int Device_Set_Marco_Buffer_R8X_Driver(int index, const unsigned char name[32], const unsigned char data[2016]);
// Sets the four start-up bytes in the copy.
int Device_WriteLedCPIData_R8X_Driver(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
// The mouse's whole 40960-byte memory (size 1 to 40960 bytes from the start).
int Device_Get_Device_Data_R8X_Driver(unsigned char* image, int size);
// Writes an image (size 256 to 40960) to the mouse and to the copy; flag 0 for a user's file, which
// must carry a valid settings checksum, 1 for a factory profile, written as it is. The mouse then
// restarts: it is away for a while and must be opened again when it is back.
int Device_Set_Device_Data_R8X_Driver(const unsigned char* image, int size, int flag);
int Device_Set_Led_LCPI_R8X_Driver(int on);
int Device_Get_Led_LCPI_R8X_Driver(int* on);
int Device_Set_Led_B4CPI_R8X_Driver(int on);
int Device_Get_Led_B4CPI_R8X_Driver(int* on);

#ifdef __cplusplus
}
#endif
