/*
 * Registers a creator for each macro model under its class name, once during static initialisation
 * and again on demand.
 */
#include "macrolib/registration.h"

#include "app/ui/macro_services.h"
#include "app/ui/mainframe.h"
#include "app/ui/page_factory.h"
#include "macro/macro_traits.h"
#include "macrolib/model_pages.h"
#include "pages/common/subpages.h"

namespace macrolib {

void RegisterMacroFolderPages() {
  // Both registries: a device page asks the one it was written against.
  for (DeviceModel model : macro::kMacroModels) {
    const std::u16string className = macro_services::FolderMacroPageClassName(model);
    // The model is captured by value because the creator runs long after the loop variable is
    // gone.
    pages::RegisterSubPage(className, [model](uikit::HWND owner) { return CreateMacroFolderPage(model, owner); });
    PageFactory::Program().RegisterSubPage(className, [model](MainFrame* owner) -> uikit::CControlUI* {
      return CreateMacroFolderPage(model, owner != nullptr ? owner->GetHWND() : nullptr);
    });
  }
}

namespace {

// The constant exists only so that its initialiser runs the registration.
const bool g_registered = [] {
  RegisterMacroFolderPages();
  return true;
}();

}  // namespace
}  // namespace macrolib
