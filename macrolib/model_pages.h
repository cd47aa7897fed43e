#pragma once
// The five models' folder pages, as the device pages make them from their layouts
// ("MacroSettingFolderPage_<model>"). One implementation (MacroFolderPage); each class keeps the
// page of its class constructed last.

#include "macrolib/folder_page.h"

namespace macrolib {

#define HALBERD_FOLDER_PAGE_CLASS(ClassName) \
  class ClassName : public MacroFolderPage { \
   public:                                   \
    explicit ClassName(uikit::HWND owner);   \
    ~ClassName() override;                   \
    static ClassName* s_pInstance;           \
  };
HALBERD_FOLDER_PAGE_CLASS(MarcoManagerFolder_R8X)
HALBERD_FOLDER_PAGE_CLASS(MarcoManagerFolder_R8X_Driver)
HALBERD_FOLDER_PAGE_CLASS(MarcoMangerFolder_T402)
HALBERD_FOLDER_PAGE_CLASS(MarcoManagerFolder_T417)
HALBERD_FOLDER_PAGE_CLASS(MarcoMangerFolder_T530)
#undef HALBERD_FOLDER_PAGE_CLASS

// A new folder page of the model's class.
MacroFolderPage* CreateMacroFolderPage(DeviceModel model, uikit::HWND owner);

}  // namespace macrolib
