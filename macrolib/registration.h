#pragma once
// The folder-style macro pages' registration with the device pages: each mouse page makes its
// model's folder page from the class name its layout uses ("MacroSettingFolderPage_R8X"). Done
// when the program starts; callable again (tests that took a registration away).

namespace macrolib {

void RegisterMacroFolderPages();

}  // namespace macrolib
