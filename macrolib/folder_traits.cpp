/*
 * Builds one record of page differences per model and hands out references to it. FolderTraitsOf
 * selects a function-local static, which the first call for that model fills through its maker;
 * the maker starts from Make and then switches on the flags that differ from the defaults. Later
 * calls return the same object, so a page can hold the reference.
 */
#include "macrolib/folder_traits.h"

namespace macrolib {

namespace {

FolderPageTraits Make(DeviceModel model, const char16_t* layout) {
  FolderPageTraits t;
  t.model = model;
  t.macro = &macro::MacroTraitsOf(model);
  t.layout = layout;
  // The separators go on both ends: a macroFolder of "MacroMouseT530Data" gives
  // "\MacroMouseT530Data\".
  t.subFolder.assign(1, u'\\');
  t.subFolder += t.macro->macroFolder;
  t.subFolder += u'\\';
  return t;
}

FolderPageTraits MakeR8X() {
  FolderPageTraits t = Make(DeviceModel::R8X, u"XML\\MarcoManagerFolder_R8X.xml");
  t.macroNodeItemAttr = true;
  t.copiesNodeStyles = true;
  return t;
}

FolderPageTraits MakeR8XDriver() {
  FolderPageTraits t = Make(DeviceModel::R8X_Driver, u"XML\\MarcoManagerFolder_R8X_Driver.xml");
  return t;
}

FolderPageTraits MakeT402() {
  FolderPageTraits t = Make(DeviceModel::T402, u"XML\\MarcoManagerFolder_T402.xml");
  t.languageModifierNames = true;
  return t;
}

FolderPageTraits MakeT417() {
  FolderPageTraits t = Make(DeviceModel::T417, u"XML\\MarcoManagerFolder_T417.xml");
  return t;
}

FolderPageTraits MakeT530() {
  FolderPageTraits t = Make(DeviceModel::T530, u"XML\\MarcoManagerFolder_T530.xml");
  t.traceRecordedButtons = true;
  t.macroNodeItemAttr = true;
  t.showsExpanders = true;
  t.randomDelay = true;
  return t;
}

}  // namespace

const FolderPageTraits& FolderTraitsOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::R8X: {
      static const FolderPageTraits traits = MakeR8X();
      return traits;
    }
    case DeviceModel::R8X_Driver: {
      static const FolderPageTraits traits = MakeR8XDriver();
      return traits;
    }
    case DeviceModel::T417: {
      static const FolderPageTraits traits = MakeT417();
      return traits;
    }
    case DeviceModel::T530: {
      static const FolderPageTraits traits = MakeT530();
      return traits;
    }
    // These leave the switch and share the fallback below, as would a value with no case, so a
    // valid reference always comes back.
    case DeviceModel::T402:
    case DeviceModel::K27:
      break;
  }
  static const FolderPageTraits traits = MakeT402();
  return traits;
}

}  // namespace macrolib
