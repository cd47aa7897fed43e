/*
 * Builds the table of constants that the macro editors and the step codec read for each mouse
 * model. Make fills in the T-model defaults, R8XFamily changes what its two models share, and one
 * function per model sets the rest. MacroTraitsOf builds a model's traits on first request and
 * then keeps handing out the same object.
 */
#include "macro/macro_traits.h"

#include "app/stores/string_constants.h"

namespace macro {

namespace {

// The record button's images; the red dot sits in the left part that is not stretched.
constexpr const char16_t* kRecordingImage = u"file='Image\\recbtn_dn.png' corner='36,10,10,10'";
constexpr const char16_t* kIdleImage = u"file='Image\\recbtn_nr.png' corner='36,10,10,10'";

MacroModelTraits Make(DeviceModel model) {
  // The braces zero every field, so the two dialog switches that no function here sets stay false,
  // and the layout and class name pointers stay null until the model's own function fills them.
  MacroModelTraits t{};
  t.model = model;
  t.suffix = ModelSuffix(model);
  t.family = MacroFamily::TModel;
  t.fourLoopOptions = false;
  t.nameBytes = 16;
  t.dataBytes = 224;
  t.sizeLimit = 224;
  t.maxEncodedBytes = 224;
  t.fileRoomBase = 5;
  t.folderRoomBase = 5;
  t.nameChars = 7;
  t.maxLoopCount = 254;
  t.maxDelayEntry = 65534;
  t.delayUnitMs = 1;
  t.maxDelayMs = 65534;
  t.delayEntryAllowsMinus = true;
  t.newMacroData = {0x00};
  t.importTrimMode = 1;
  t.macroListFile = MacroDataNames::MacroListFile[ModelIndex(model)];
  t.macroFolder = MacroDataNames::MacroFolder[ModelIndex(model)];
  t.recordingImage = kRecordingImage;
  t.idleImage = kIdleImage;
  return t;
}

MacroModelTraits R8XFamily(DeviceModel model) {
  MacroModelTraits t = Make(model);
  t.nameBytes = 32;
  t.nameChars = 15;
  // Entered in delay units, not milliseconds: 255 units of 8 ms are the 2040 ms below, the most
  // that one delay byte holds.
  t.maxDelayEntry = 255;
  t.delayUnitMs = 8;
  t.maxDelayMs = 2040;
  t.newMacroData = {};
  return t;
}

MacroModelTraits MakeR8X() {
  MacroModelTraits t = R8XFamily(DeviceModel::R8X);
  t.family = MacroFamily::R8X;
  // Leaves the file page less room than the folder page: 13 + 210 stays below 224, so 210 step
  // bytes fit here against 218 with the folder's base of 5.
  t.fileRoomBase = 13;
  t.delayEntryAllowsMinus = false;
  t.importTrimMode = 0;
  t.pageLayout = u"XML\\MarcoManagerFile_R8X.xml";
  t.editLayout = u"XML\\MarcoEdit_R8X.xml";
  t.editClassName = u"MarcoEdit_R8X";
  return t;
}

MacroModelTraits MakeR8XDriver() {
  MacroModelTraits t = R8XFamily(DeviceModel::R8X_Driver);
  t.family = MacroFamily::R8X_Driver;
  // Only the data field grows. sizeLimit and maxEncodedBytes keep Make's 224, so EncodeMacroSteps
  // accepts up to 2016 bytes by default while HasRoomForStep still stops additions at 224.
  t.dataBytes = 2016;
  t.importTrimMode = 5;
  t.pageLayout = u"XML\\MarcoManagerFile_R8X_Driver.xml";
  t.editLayout = u"XML\\MarcoEdit_R8X_Driver.xml";
  t.editClassName = u"MarcoEdit_R8X_Driver";
  return t;
}

MacroModelTraits MakeT402() {
  MacroModelTraits t = Make(DeviceModel::T402);
  t.pageLayout = u"XML\\MarcoManagerFile_T402.xml";
  t.editLayout = u"XML\\MarcoEdit_T402.xml";
  t.editClassName = u"MarcoEdit_T402";
  return t;
}

MacroModelTraits MakeT417() {
  MacroModelTraits t = Make(DeviceModel::T417);
  t.pageLayout = u"XML\\MarcoManagerFile_T417.xml";
  t.editLayout = u"XML\\MarcoEdit_T417.xml";
  t.editClassName = u"MarcoEdit_T417";
  return t;
}

MacroModelTraits MakeT530() {
  MacroModelTraits t = Make(DeviceModel::T530);
  t.fourLoopOptions = true;
  t.dataBytes = 488;
  t.sizeLimit = 488;
  t.maxEncodedBytes = 488;
  t.fileRoomBase = 4;
  t.folderRoomBase = 4;
  t.maxLoopCount = 126;
  t.importTrimMode = 3;
  t.pageLayout = u"XML\\MarcoManagerFile_T530.xml";
  t.editLayout = u"XML\\MarcoEdit_T530.xml";
  t.editClassName = u"MarcoEdit_T530";
  t.recordingImage = u"file='Image\\MacroBtnS_03.png' corner='36,10,10,10'";
  t.idleImage = u"file='Image\\MacroBtnS_01.png' corner='36,10,10,10'";
  return t;
}

}  // namespace

// The returned references stay valid until the program's static objects are destroyed, so callers
// may hold on to them.
const MacroModelTraits& MacroTraitsOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::R8X: {
      static const MacroModelTraits traits = MakeR8X();
      return traits;
    }
    case DeviceModel::R8X_Driver: {
      static const MacroModelTraits traits = MakeR8XDriver();
      return traits;
    }
    case DeviceModel::T417: {
      static const MacroModelTraits traits = MakeT417();
      return traits;
    }
    case DeviceModel::T530: {
      static const MacroModelTraits traits = MakeT530();
      return traits;
    }
    case DeviceModel::T402:
    case DeviceModel::K27:
      break;
  }
  static const MacroModelTraits traits = MakeT402();
  return traits;
}

std::u16string ControlName(const MacroModelTraits& traits, std::u16string_view base) {
  // Copied into an owned string first, so the result does not depend on the lifetime of `base`.
  std::u16string name(base);
  if (traits.suffix.empty()) return name;
  name += u'_';
  name += traits.suffix;
  return name;
}

}  // namespace macro
