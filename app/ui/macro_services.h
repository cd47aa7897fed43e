#pragma once
// What the application core and the device pages expect of the macro pages (the file-style macro
// pages, the keyboard's macro manager and the folder-style macro library pages), which are built
// in their own libraries:
//
// - Each macro page is a container of the main window's control tree that also receives the main
//   window's notifications and builds its own layout; its constructor takes the owner MainFrame*.
//   It registers under its class name with HALBERD_REGISTER_SUB_PAGE (page_factory.h), and the
//   device page makes it from its layout through PageFactory::Program().CreateSubPage; a device
//   page that made the folder-style page sets MacroFolderPageFlag_<model> to 1.
// - On the context-menu request of its macro name list or step list, a macro page opens the popup
//   menu: `(new CMenuWndEx())->Init(list, screen point)` (menuwndex.h). The menu picks its layout
//   by the list's name and sends the chosen item's name back as a queued notification whose
//   sender is the list; the page carries the command out.

#include <array>
#include <string>
#include <string_view>

#include "app/stores/device_model.h"

namespace macro_services {

// The keyboard macro manager's lists: macro names and steps.
inline constexpr std::u16string_view kKeyboardNameList = u"listex";
inline constexpr std::u16string_view kKeyboardContentList = u"listex1";

// The mouse macro pages' lists: "Marco_Info_list_<model>" (names) and "Marco_Content_list_<model>"
// (steps). Empty for the keyboard.
std::u16string NameListName(DeviceModel model);
std::u16string ContentListName(DeviceModel model);

// The ten menu items, in the order of the menus; each is the type of the notification the menu
// sends to the list that opened it.
inline constexpr std::array<std::u16string_view, 10> kMenuItemNames = {
    u"menu_Name_New",     u"menu_Name_ChangeName", u"menu_Name_New_File",      u"menu_Name_Delete",
    u"menu_Name_Export",  u"menu_Name_Import",     u"menu_Name_Export_Single", u"menu_Name_Import_Single",
    u"menu_Content_Edit", u"menu_Content_Delete"};
bool IsMenuItemName(std::u16string_view name);

// The class names by which a device page's layout names its sub-pages ("MacroSettingFilePage_T402").
std::u16string FileMacroPageClassName(DeviceModel model);    // "MacroSettingFilePage_<model>"
std::u16string FolderMacroPageClassName(DeviceModel model);  // "MacroSettingFolderPage_<model>"
std::u16string FirePageClassName(DeviceModel model);         // "FireMacroSettingPage_<model>"
inline constexpr std::u16string_view kUartLedPageClassName = u"UartLedSettingPage_T402";

}  // namespace macro_services
