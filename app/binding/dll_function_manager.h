#pragma once
// The binding of the six device libraries. One object loads each library by absolute path from the
// program folder and binds every export the program knows into a named member; every call into a
// device library goes through one of them:
//
//   DLLFunctionManager::GetInstance()->InitMCUDevice_T402(vid, pid, fireTab);
//
// An export that could not be bound (library or export missing) answers -1 and fills nothing, so
// the device shows as not connected. Calls into one library are serialized by that library's mutex.
// The device operations below move values between the libraries and the shared stores; each
// returns true only when every library call it made returned 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "app/binding/bound_export.h"
#include "app/binding/device_exports.h"
#include "app/stores/device_model.h"

// The T-model operations, declared once per model suffix.
#define HALBERD_TMODEL_OPERATIONS(S)               \
  bool ReadKeyMode##S();                           \
  bool WriteKeyMode##S();                          \
  bool ReadReportRate##S();                        \
  bool WriteReportRate##S();                       \
  bool ReadFireKeys##S();                          \
  bool WriteFireKey##S(int k);                     \
  bool ReadProfileKeys##S(int profile, int count); \
  bool WriteProfileKey##S(int profile, int key);   \
  bool ReadCpiSettings##S();                       \
  bool WriteCpiSettings##S(int stage);             \
  bool ReadFireMacro##S(int index);                \
  bool WriteFireMacro##S(int index);               \
  bool ReadMacros##S();                            \
  bool SetMacroData##S(int index, const uint8_t* name, const uint8_t* data, int length);

class DLLFunctionManager {
 public:
  // The program's instance, created on first use (from any thread) over the program folder's
  // libraries; never destroyed, the libraries never unloaded.
  static DLLFunctionManager* GetInstance();

  // An instance over the libraries of `programFolder` (an absolute path). GetInstance uses the
  // program folder; tests make their own.
  explicit DLLFunctionManager(std::filesystem::path programFolder);
  DLLFunctionManager(const DLLFunctionManager&) = delete;
  DLLFunctionManager& operator=(const DLLFunctionManager&) = delete;

  // Loads the six libraries and resolves their exports; returns 0.
  int LoadDeviceLibraries();
  void ResolveFunctions_K27();
  void ResolveFunctions_R8X();
  void ResolveFunctions_R8X_Driver();
  void ResolveFunctions_T402();
  void ResolveFunctions_T417();
  void ResolveFunctions_T530();

  // The library file of each model ("CorvaneTek_T402.so").
  static std::string_view LibraryFileName(DeviceModel model);
  // The names bound from a model's library, in the order they are resolved.
  static std::vector<const char*> ExportNames(DeviceModel model);
  bool IsLibraryLoaded(DeviceModel model) const { return handles_[ModelIndex(model)] != nullptr; }
  // The names of a model's list that are not bound (all of them when its library is missing).
  std::vector<const char*> UnboundExports(DeviceModel model) const;
  // The mutex that serializes calls into a model's library. Device operations hold it for their
  // whole run, so a read or write of several calls is not interleaved with another thread's calls.
  std::recursive_mutex& LibraryMutex(DeviceModel model) { return mutexes_[ModelIndex(model)]; }

  // The bound exports.
#define HALBERD_DECLARE_EXPORT(name, signature) BoundExport<signature> name{#name};
  HALBERD_K27_EXPORTS(HALBERD_DECLARE_EXPORT)
  HALBERD_R8X_EXPORTS(HALBERD_DECLARE_EXPORT)
  HALBERD_R8X_DRIVER_EXPORTS(HALBERD_DECLARE_EXPORT)
  HALBERD_T402_EXPORTS(HALBERD_DECLARE_EXPORT)
  HALBERD_T417_EXPORTS(HALBERD_DECLARE_EXPORT)
  HALBERD_T530_EXPORTS(HALBERD_DECLARE_EXPORT)
#undef HALBERD_DECLARE_EXPORT

  // Keyboard: the 216-byte profile tables, lighting blocks and device macros. A read gives the
  // table as the keyboard holds it back in `table` when one is given (on success only).
  bool ReadProfileData_K27(int profile, std::array<uint8_t, 216>* table = nullptr);
  void DecodeProfileData_K27(int profile, std::span<const uint8_t> table);
  bool WriteProfileData_K27(int profile);
  bool ReadLedData_K27(int profile);
  bool WriteLedData_K27(int profile);
  bool WriteMacros_K27();
  // The table WriteProfileData_K27 sends for a profile (0: profile 0, other: profile 1).
  static std::array<uint8_t, 216> EncodeProfileData_K27(int profile);

  // R8X.
  bool WriteDevice_R8X();
  bool ReadFireCountAndTime_R8X();
  bool WriteFireCountAndTime_R8X();
  bool ReadLedSettings_R8X();
  bool WriteLedSettings_R8X();
  bool ReadKeyPressTypes_R8X();
  bool WriteKeyPressTypes_R8X();
  bool ReadKeyMode_R8X();
  bool WriteKeyMode_R8X();
  bool ReadCpiSettings_R8X();
  bool WriteCpiSettings_R8X();
  bool ReadProfileKeys_R8X(int profile, int count);
  bool WriteProfileKeys_R8X(int count);
  bool ReadFireMacro_R8X(int index);
  bool WriteFireMacro_R8X(int index);
  bool ReadMacroBuffer_R8X(int index);
  bool WriteMacroBuffer_R8X(int index);

  // R8X_Driver.
  bool WriteDevice_R8X_Driver();
  bool ReadFireCountAndTime_R8X_Driver();
  bool WriteFireCountAndTime_R8X_Driver();
  bool WriteLedCpiData_R8X_Driver();
  bool WriteKeyPressTypes_R8X_Driver();
  bool ReadKeyMode_R8X_Driver();
  bool WriteKeyMode_R8X_Driver();
  bool ReadCpiSettings_R8X_Driver();
  bool WriteCpiSettings_R8X_Driver();
  bool ReadProfileKeys_R8X_Driver(int profile, int count);
  bool WriteProfileKeys_R8X_Driver(int count);
  bool ReadMacroBuffer_R8X_Driver(int index);
  bool WriteMacroBuffer_R8X_Driver(int index);

  // T402, T417, T530. SetMacroData: `name` is a 16-byte header of eight UTF-16 units in host order
  // (nullptr for none), sent big-endian; index -1 appends the macro, an existing index with no
  // data and length 0 deletes that macro.
  HALBERD_TMODEL_OPERATIONS(_T402)
  HALBERD_TMODEL_OPERATIONS(_T417)
  HALBERD_TMODEL_OPERATIONS(_T530)
  bool ReadLedSettings_T402();
  bool WriteLedBreath_T402();
  bool WriteUartLedColor_T402(int index);
  bool ReadLedBreath_T417();
  bool WriteLedBreath_T417();
  bool ReadLedBreath_T530(std::u16string_view ledType);
  bool WriteLedBreath_T530(std::u16string_view ledType);
  bool ReadComboKeys_T530();
  bool WriteComboKeys_T530();

 private:
  void Resolve(DeviceModel model);

  std::filesystem::path folder_;
  std::array<void*, kDeviceModelCount> handles_{};
  std::array<std::recursive_mutex, kDeviceModelCount> mutexes_;
};

#undef HALBERD_TMODEL_OPERATIONS
