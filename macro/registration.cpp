/*
 * Registers a creator of the macro file page for each mouse model with two page registries, under
 * the same class name in both, as part of program start-up.
 */
#include "macro/registration.h"

#include "app/ui/macro_services.h"
#include "app/ui/mainframe.h"
#include "app/ui/page_factory.h"
#include "macro/file_page.h"
#include "macro/macro_traits.h"
#include "pages/common/subpages.h"

namespace macro {

void RegisterMacroFilePages() {
  // Both registries: a device page asks the one it was written against.
  for (DeviceModel model : kMacroModels) {
    const std::u16string className = macro_services::FileMacroPageClassName(model);
    pages::RegisterSubPage(className, [model](uikit::HWND owner) { return CreateMacroFilePage(model, owner); });
    PageFactory::Program().RegisterSubPage(className, [model](MainFrame* owner) -> uikit::CControlUI* {
      return CreateMacroFilePage(model, owner != nullptr ? owner->GetHWND() : nullptr);
    });
  }
}

namespace {

// The bool is only a carrier: its initialiser is what makes the registration run.
const bool g_registered = [] {
  RegisterMacroFilePages();
  return true;
}();

}  // namespace
}  // namespace macro
