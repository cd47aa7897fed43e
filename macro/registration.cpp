#include "macro/registration.h"

#include "app/ui/macro_services.h"
#include "macro/file_page.h"
#include "macro/macro_traits.h"
#include "pages/common/subpages.h"

namespace macro {

void RegisterMacroFilePages() {
  for (DeviceModel model : kMacroModels) {
    pages::RegisterSubPage(macro_services::FileMacroPageClassName(model),
                           [model](uikit::HWND owner) { return CreateMacroFilePage(model, owner); });
  }
}

namespace {

const bool g_registered = [] {
  RegisterMacroFilePages();
  return true;
}();

}  // namespace
}  // namespace macro
