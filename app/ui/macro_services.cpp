/*
 * Derives the per-model control and page class names by joining a fixed prefix to the model's
 * suffix, and tests names against the menu item table.
 */
#include "app/ui/macro_services.h"

#include <algorithm>

namespace macro_services {

namespace {
std::u16string WithSuffix(std::u16string_view prefix, DeviceModel model) {
  // Page class names are therefore empty for K27 too, not just the list names.
  if (model == DeviceModel::K27) return u"";
  return std::u16string(prefix) + std::u16string(ModelSuffix(model));
}
}  // namespace

std::u16string NameListName(DeviceModel model) { return WithSuffix(u"Marco_Info_list_", model); }
std::u16string ContentListName(DeviceModel model) { return WithSuffix(u"Marco_Content_list_", model); }

bool IsMenuItemName(std::u16string_view name) {
  // The whole name must match, case included: "menu_Name" alone gives false.
  return std::find(kMenuItemNames.begin(), kMenuItemNames.end(), name) != kMenuItemNames.end();
}

std::u16string FileMacroPageClassName(DeviceModel model) { return WithSuffix(u"MacroSettingFilePage_", model); }
std::u16string FolderMacroPageClassName(DeviceModel model) { return WithSuffix(u"MacroSettingFolderPage_", model); }
std::u16string FirePageClassName(DeviceModel model) { return WithSuffix(u"FireMacroSettingPage_", model); }

}  // namespace macro_services
