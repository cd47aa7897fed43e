/*
 * Defines the constructors, destructors and instance pointers of the model page classes from one
 * macro, and a factory that picks the class for a model. The classes add no behaviour of their
 * own: each passes its model's traits to the shared base.
 */
#include "macrolib/model_pages.h"

namespace macrolib {

// The destructor clears the pointer only if it still names this page. If page A is made, then B,
// destroying A leaves the pointer on B.
#define HALBERD_FOLDER_PAGE_DEFINE(ClassName, Model)                                                     \
  ClassName* ClassName::s_pInstance = nullptr;                                                           \
  ClassName::ClassName(uikit::HWND owner) : MacroFolderPage(FolderTraitsOf(DeviceModel::Model), owner) { \
    s_pInstance = this;                                                                                  \
  }                                                                                                      \
  ClassName::~ClassName() {                                                                              \
    if (s_pInstance == this) s_pInstance = nullptr;                                                      \
  }
HALBERD_FOLDER_PAGE_DEFINE(MarcoManagerFolder_R8X, R8X)
HALBERD_FOLDER_PAGE_DEFINE(MarcoManagerFolder_R8X_Driver, R8X_Driver)
HALBERD_FOLDER_PAGE_DEFINE(MarcoMangerFolder_T402, T402)
HALBERD_FOLDER_PAGE_DEFINE(MarcoManagerFolder_T417, T417)
HALBERD_FOLDER_PAGE_DEFINE(MarcoMangerFolder_T530, T530)
#undef HALBERD_FOLDER_PAGE_DEFINE

MacroFolderPage* CreateMacroFolderPage(DeviceModel model, uikit::HWND owner) {
  switch (model) {
    case DeviceModel::R8X:
      return new MarcoManagerFolder_R8X(owner);
    case DeviceModel::R8X_Driver:
      return new MarcoManagerFolder_R8X_Driver(owner);
    case DeviceModel::T417:
      return new MarcoManagerFolder_T417(owner);
    case DeviceModel::T530:
      return new MarcoMangerFolder_T530(owner);
    // K27 gets the T402 page, matching the fallback in FolderTraitsOf, so the result is never
    // null.
    case DeviceModel::T402:
    case DeviceModel::K27:
      break;
  }
  return new MarcoMangerFolder_T402(owner);
}

}  // namespace macrolib
