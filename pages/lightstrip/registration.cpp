// The light-strip panel joins the program when it starts: the T402 page makes it by the class
// name its layout uses.

#include "pages/common/subpages.h"
#include "pages/lightstrip/uart_led_edit.h"

namespace {

const bool g_registered = [] {
  pages::RegisterSubPage(u"UartLedSettingPage_T402", [](uikit::HWND owner) { return new UartLedEdit_T402(owner); });
  return true;
}();

}  // namespace
