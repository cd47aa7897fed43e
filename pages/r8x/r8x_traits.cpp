/*
 * Carries out the R8X family's model-specific steps: loading stores, opening the mouse, reading
 * settings and naming keys, each handed on to the file manager, the device library or the text
 * functions. On the R8X_Driver, LoadStores loads the start-up bytes that Open later passes to the
 * mouse, so it has to run first.
 */
#include "pages/r8x/r8x_traits.h"

#include "app/keys/assignment_texts.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/string_constants.h"
#include "productline/device_ids.h"

namespace pages {

namespace {

constexpr int kFireRecords = 10;

void LoadMacroStores(DeviceModel model) {
  DataFileManager* files = DataFileManager::GetInstance();
  files->LoadMacroFolder(model, MacroDataNames::MacroFolder[ModelIndex(model)]);
  files->LoadMacroFile(model, MacroDataNames::MacroListFile[ModelIndex(model)], false);
}

}  // namespace

// ---- R8X ----

void R8xTraits::LoadStores() { LoadMacroStores(kModel); }

int R8xTraits::Open(DLLFunctionManager& d, const ExpectedResult& expected) {
  return d.InitMCUDevice_R8X.Expecting(expected, productline::kMakerVendorId, productline::kR8xProductId);
}

void R8xTraits::ReadSettings(DLLFunctionManager& d) {
  // Emptied first so that no record of an earlier read stays when a read below fails. The lock
  // ends with this statement and is not held during the device calls.
  Settings().Lock()->FireRecords.clear();
  for (int index = 0; index < kFireRecords; ++index) d.ReadFireMacro_R8X(index);
  d.ReadFireCountAndTime_R8X();
  d.ReadCpiSettings_R8X();
  d.ReadLedSettings_R8X();
  d.ReadKeyPressTypes_R8X();
  d.ReadKeyMode_R8X();
}

std::u16string R8xTraits::KeyText(const ProfileKeyRecord_R8X& r) {
  return GetMacroKeyText_R8X(r.Class, r.Flags, r.Value);
}

// ---- R8X_Driver ----

void R8xDriverTraits::LoadStores() {
  LoadMacroStores(kModel);
  DataFileManager::GetInstance()->LoadDriverTempData(MacroDataNames::DriverTempFile);
}

int R8xDriverTraits::Open(DLLFunctionManager& d, const ExpectedResult& expected) {
  // Works on a copy, so a later change to the store does not alter the bytes of this open.
  return OpenWith(d, DriverTempData.Copy(), expected);
}

int R8xDriverTraits::OpenWith(DLLFunctionManager& d, const std::array<uint8_t, 4>& startup,
                              const ExpectedResult& expected) {
  // Both models open with the same vendor and product id; only the library call differs.
  return d.InitMCUDevice_R8X_Driver.Expecting(expected, productline::kMakerVendorId, productline::kR8xProductId,
                                              startup[0], startup[1], startup[2], startup[3]);
}

void R8xDriverTraits::ReadSettings(DLLFunctionManager& d) {
  d.ReadFireCountAndTime_R8X_Driver();
  d.ReadCpiSettings_R8X_Driver();
  d.ReadKeyMode_R8X_Driver();
}

bool R8xDriverTraits::SaveStartupBytes() {
  return DataFileManager::GetInstance()->SaveDriverTempData(MacroDataNames::DriverTempFile);
}

std::u16string R8xDriverTraits::KeyText(const ProfileKeyRecord_R8X& r) {
  return GetMacroKeyText_R8X_Driver(r.Class, r.Flags, r.Value);
}

}  // namespace pages
