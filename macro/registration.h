#pragma once
// The file-style macro pages' registration with the device pages: each mouse page makes its
// model's page from the class name its layout uses ("MacroSettingFilePage_T402"). Done when the
// program starts; callable again (tests that took a registration away).

namespace macro {

void RegisterMacroFilePages();

}  // namespace macro
