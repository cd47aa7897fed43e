// The file-style macro pages join the program when it starts: each mouse page makes its model's
// page from the class name its layout uses ("MacroSettingFilePage_T402").

#include "app/ui/macro_services.h"
#include "macro/file_page.h"
#include "macro/macro_traits.h"
#include "pages/common/subpages.h"

namespace macro {
namespace {

bool RegisterFilePages() {
  for (DeviceModel model : kMacroModels) {
    pages::RegisterSubPage(macro_services::FileMacroPageClassName(model),
                           [model](uikit::HWND owner) { return CreateMacroFilePage(model, owner); });
  }
  return true;
}

const bool g_registered = RegisterFilePages();

}  // namespace
}  // namespace macro
