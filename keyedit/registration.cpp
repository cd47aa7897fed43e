// The button editors join the program when it starts: the mouse pages ask for the button dialog
// of their model and make their rapid-fire panels by the class names their layouts use.

#include "keyedit/fire_key_edit.h"
#include "keyedit/key_edit.h"
#include "keyedit/r8x_fire_key_edit.h"
#include "keyedit/r8x_key_edit.h"
#include "pages/common/subpages.h"

namespace keyedit {
namespace {

bool RegisterKeyEditors() {
  for (DeviceModel model : {DeviceModel::T402, DeviceModel::T417, DeviceModel::T530}) {
    pages::RegisterKeyDialog(model, [model](uikit::CPaintManagerUI& owner, int profile,
                                            const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
      return RunKeyDialog(model, owner.GetPaintWindow(), profile, record, std::move(done));
    });
  }
  pages::RegisterSubPage(u"FireMacroSettingPage_T402", [](uikit::HWND owner) { return new FireKeyEdit_T402(owner); });
  pages::RegisterSubPage(u"FireMacroSettingPage_T417", [](uikit::HWND owner) { return new FireKeyEdit_T417(owner); });
  pages::RegisterSubPage(u"FireMacroSettingPage_T530", [](uikit::HWND owner) { return new FireKeyEdit_T530(owner); });
  for (DeviceModel model : {DeviceModel::R8X, DeviceModel::R8X_Driver}) {
    pages::RegisterR8XKeyDialog(model, [model](uikit::CPaintManagerUI& owner, int profile, int buttonIndex) {
      return RunR8xKeyDialog(model, owner.GetPaintWindow(), profile, buttonIndex);
    });
  }
  pages::RegisterSubPage(u"FireMacroSettingPage_R8X", [](uikit::HWND owner) { return new FireKeyEdit_R8X(owner); });
  return true;
}

const bool g_registered = RegisterKeyEditors();

}  // namespace
}  // namespace keyedit
