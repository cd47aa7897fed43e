#pragma once
// Exported interface of the K27 keyboard library, CorvaneTek_K27.so. The program loads it by file
// name and resolves these names; the declarations give the call shapes, for example as
// decltype(&InitMCUDevice) for the program's function pointers.
//
// Every export returns 0 on success and -1 on failure: no keyboard opened, the keyboard gone since
// it was opened, a failed transfer, an argument out of range or a null buffer. Profiles are 0 and
// 1, macro slots 0 to 5. Writes reach the keyboard at once; Device_ReloadDevice makes it take them.

#ifdef __cplusplus
extern "C" {
#endif

// Opens the keyboard with these USB ids; the other exports work on the keyboard opened last.
int InitMCUDevice(int vid, int pid);
// The profile's 216-byte key table (key codes, combination entries, FN layer).
int Device_GetProFileData(int profile, unsigned char table[216]);
int Device_WriteProFileData(int profile, const unsigned char table[216]);
// Macro slot `macro`: its name as 16 UTF-16 units in the host's byte order, and its 144 data bytes.
// -1 for a slot that holds no macro.
int Device_GetMarcoData(int macro, unsigned char name[32], unsigned char data[144]);
// Writes a macro slot; the name comes as 16 big-endian UTF-16 units, as the keyboard stores it. A
// name of zeros empties the slot.
int Device_WriteMarcoData(int macro, const unsigned char name[32], const unsigned char data[144]);
// The active profile.
int Device_GetProFileIndex(int* profile);
int Device_WriteProFileIndex(int profile);
// Makes the keyboard take what was written.
int Device_ReloadDevice(void);
// The whole 2048-byte configuration memory.
int Device_WriteEEpromData(const unsigned char image[2048]);
int Device_ReadEEPromData(unsigned char image[2048]);
// The lighting block of a profile: mode, speed, brightness, sync.
int Device_GetLedData(int profile, unsigned char* mode, unsigned char* speed, unsigned char* brightness,
                      unsigned char* sync);
int Device_WriteLedData(int profile, unsigned char mode, unsigned char speed, unsigned char brightness,
                        unsigned char sync);

#ifdef __cplusplus
}
#endif
