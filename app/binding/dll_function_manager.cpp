/*
 * Loads the device libraries from one folder and connects their exports to bound members of a
 * single object. GetInstance builds that object and runs LoadDeviceLibraries, which walks the
 * models in a fixed order, stores each handle in handles_ and passes the model to Resolve, which
 * picks the matching ResolveFunctions method. A handle must be stored before that step, because
 * the step reads it back from handles_. The same per-model export lists drive the binding, the
 * name listing and the check for unbound exports, so an entry added to a list reaches all three.
 */
#include "app/binding/dll_function_manager.h"

#include <cstring>

#include "app/binding/library_loader.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"

DLLFunctionManager* DLLFunctionManager::GetInstance() {
  // Thread-safe first use; the object lives until the process ends.
  static DLLFunctionManager* const instance = [] {
    std::filesystem::path folder = ProgramFolder.Copy();
    // This choice is made on the first call only; a program folder set later does not move the
    // instance to other libraries.
    if (folder.empty()) folder = ExecutableFolder();
    auto* manager = new DLLFunctionManager(folder);
    // Loading runs inside the initializer of the static, so other threads calling GetInstance wait
    // until the exports are bound. Nothing called from here may call GetInstance itself, since
    // re-entering the initializer on the same thread is undefined.
    manager->LoadDeviceLibraries();
    return manager;
  }();
  return instance;
}

// Only stores the folder. Until LoadDeviceLibraries runs, the handles are null and IsLibraryLoaded
// answers false.
DLLFunctionManager::DLLFunctionManager(std::filesystem::path programFolder) : folder_(std::move(programFolder)) {}

std::string_view DLLFunctionManager::LibraryFileName(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return "CorvaneTek_K27.so";
    case DeviceModel::R8X:
      return "CorvaneTek_R8x.so";
    case DeviceModel::R8X_Driver:
      return "CorvaneTek_R8x_Driver.so";
    case DeviceModel::T402:
      return "CorvaneTek_T402.so";
    case DeviceModel::T417:
      return "CorvaneTek_T417.so";
    case DeviceModel::T530:
      return "CorvaneTek_T530.so";
  }
  // Reached only for a value that no case names; LoadDeviceLibrary answers the empty name with
  // nullptr.
  return "";
}

std::vector<const char*> DLLFunctionManager::ExportNames(DeviceModel model) {
  std::vector<const char*> names;
// The list macro expands this once per entry. #name is a string literal, so the returned pointers
// stay valid for the whole run.
#define HALBERD_EXPORT_NAME(name, signature) names.push_back(#name);
  switch (model) {
    case DeviceModel::K27:
      HALBERD_K27_EXPORTS(HALBERD_EXPORT_NAME)
      break;
    case DeviceModel::R8X:
      HALBERD_R8X_EXPORTS(HALBERD_EXPORT_NAME)
      break;
    case DeviceModel::R8X_Driver:
      HALBERD_R8X_DRIVER_EXPORTS(HALBERD_EXPORT_NAME)
      break;
    case DeviceModel::T402:
      HALBERD_T402_EXPORTS(HALBERD_EXPORT_NAME)
      break;
    case DeviceModel::T417:
      HALBERD_T417_EXPORTS(HALBERD_EXPORT_NAME)
      break;
    case DeviceModel::T530:
      HALBERD_T530_EXPORTS(HALBERD_EXPORT_NAME)
      break;
  }
#undef HALBERD_EXPORT_NAME
  return names;
}

std::vector<const char*> DLLFunctionManager::UnboundExports(DeviceModel model) const {
  std::vector<const char*> names;
// Uses each entry twice, as the member to ask and as the text to report, which is why this method
// needs an object and ExportNames does not.
#define HALBERD_UNBOUND_NAME(name, signature) \
  if (!name.IsBound()) names.push_back(#name);
  switch (model) {
    case DeviceModel::K27:
      HALBERD_K27_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
    case DeviceModel::R8X:
      HALBERD_R8X_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
    case DeviceModel::R8X_Driver:
      HALBERD_R8X_DRIVER_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
    case DeviceModel::T402:
      HALBERD_T402_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
    case DeviceModel::T417:
      HALBERD_T417_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
    case DeviceModel::T530:
      HALBERD_T530_EXPORTS(HALBERD_UNBOUND_NAME)
      break;
  }
#undef HALBERD_UNBOUND_NAME
  return names;
}

int DLLFunctionManager::LoadDeviceLibraries() {
  // The order in which the libraries are loaded and bound.
  static constexpr DeviceModel kOrder[] = {DeviceModel::K27,  DeviceModel::R8X,  DeviceModel::R8X_Driver,
                                           DeviceModel::T402, DeviceModel::T417, DeviceModel::T530};
  for (DeviceModel model : kOrder) {
    handles_[ModelIndex(model)] = nullptr;
    handles_[ModelIndex(model)] = app::LoadDeviceLibrary(folder_, LibraryFileName(model));
    // Runs even after a failed load: each lookup then gives nullptr, so the members are bound to
    // no address and UnboundExports lists them.
    Resolve(model);
  }
  // A missing library does not change this result; IsLibraryLoaded and UnboundExports tell what
  // failed.
  return 0;
}

void DLLFunctionManager::Resolve(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      ResolveFunctions_K27();
      break;
    case DeviceModel::R8X:
      ResolveFunctions_R8X();
      break;
    case DeviceModel::R8X_Driver:
      ResolveFunctions_R8X_Driver();
      break;
    case DeviceModel::T402:
      ResolveFunctions_T402();
      break;
    case DeviceModel::T417:
      ResolveFunctions_T417();
      break;
    case DeviceModel::T530:
      ResolveFunctions_T530();
      break;
  }
}

// Binds each name of a list with the model's mutex. The T402 reset-callback registration is the
// one export called without it: it blocks for up to about 51 seconds while the library reopens the
// restarted mouse and then calls back into the program on the same thread; holding the mutex
// meanwhile would stall every other caller of the T402 library (the library guards its own device).
#define HALBERD_BIND_EXPORT(name, signature)         \
  name.Bind(app::ResolveDeviceExport(handle, #name), \
            std::strcmp(#name, "Device_SetResetCallBack_T402") == 0 ? nullptr : mutex);

void DLLFunctionManager::ResolveFunctions_K27() {
  void* handle = handles_[ModelIndex(DeviceModel::K27)];
  // HALBERD_BIND_EXPORT refers to `handle` and `mutex` by these names, so each ResolveFunctions
  // method must declare both. The mutex lives in the same object as the members that get its
  // address, and that object cannot be copied.
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::K27);
  HALBERD_K27_EXPORTS(HALBERD_BIND_EXPORT)
}

void DLLFunctionManager::ResolveFunctions_R8X() {
  void* handle = handles_[ModelIndex(DeviceModel::R8X)];
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::R8X);
  HALBERD_R8X_EXPORTS(HALBERD_BIND_EXPORT)
}

// Has its own handle and mutex, so its calls do not wait for those into the R8X library.
void DLLFunctionManager::ResolveFunctions_R8X_Driver() {
  void* handle = handles_[ModelIndex(DeviceModel::R8X_Driver)];
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::R8X_Driver);
  HALBERD_R8X_DRIVER_EXPORTS(HALBERD_BIND_EXPORT)
}

void DLLFunctionManager::ResolveFunctions_T402() {
  void* handle = handles_[ModelIndex(DeviceModel::T402)];
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::T402);
  // The exemption in the macro depends on the exact text of the export name; if the entry were
  // renamed, the comparison would fail and the registration would take the mutex again.
  HALBERD_T402_EXPORTS(HALBERD_BIND_EXPORT)
}

void DLLFunctionManager::ResolveFunctions_T417() {
  void* handle = handles_[ModelIndex(DeviceModel::T417)];
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::T417);
  HALBERD_T417_EXPORTS(HALBERD_BIND_EXPORT)
}

void DLLFunctionManager::ResolveFunctions_T530() {
  void* handle = handles_[ModelIndex(DeviceModel::T530)];
  std::recursive_mutex* mutex = &LibraryMutex(DeviceModel::T530);
  HALBERD_T530_EXPORTS(HALBERD_BIND_EXPORT)
}

#undef HALBERD_BIND_EXPORT
