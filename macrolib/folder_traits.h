#pragma once
// What tells the five models' folder pages apart, beyond what their macro editors differ in
// (macro::MacroModelTraits): the page's layout, the model's macro folder, the debugger trace of
// recorded buttons, how the tree's macro nodes are made, and the T530's random macro delay.

#include <string>

#include "app/stores/device_model.h"
#include "macro/macro_traits.h"

namespace macrolib {

struct FolderPageTraits {
  DeviceModel model;
  const macro::MacroModelTraits* macro;  // the model's editor traits (names, fields, limits)
  const char16_t* layout;                // "XML\MarcoManagerFolder_T530.xml"
  // The model's macro folder as a sub-folder of the macro data folder: "\MacroMouseT530Data\".
  std::u16string subFolder;
  // Writes "<button>-----down+\n" or "<button>-----up+\n" for every recorded button event (T530).
  bool traceRecordedButtons = false;
  // Macro nodes carry the left-aligned item attribute (R8X, T530: made by AddMacroTreeNode).
  bool macroNodeItemAttr = false;
  // The tree's expanders are switched visible before the tree is filled (T530).
  bool showsExpanders = false;
  // The two default attribute lists are copied once at initialisation (R8X) instead of being read
  // at every rebuild.
  bool copiesNodeStyles = false;
  // Modifier rows show the current language's modifier names (T402).
  bool languageModifierNames = false;
  // The page answers the random delay controls "random_time_check_T530" and "random_time_edit_T530".
  bool randomDelay = false;
};

// The traits of a mouse model (the K27 has no folder page and gets T402's).
const FolderPageTraits& FolderTraitsOf(DeviceModel model);

}  // namespace macrolib
