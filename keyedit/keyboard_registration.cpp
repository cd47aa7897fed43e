// The keyboard's key dialog joins the program when it starts: the keyboard page asks for it when a
// key or the FN button is clicked.

#include "keyedit/keyboard_key_edit.h"
#include "pages/k27/keyboard_dialogs.h"

namespace keyedit {
namespace {

bool RegisterKeyboardKeyEditor() {
  pages::RegisterKeyboardKeyDialog(
      [](uikit::HWND owner, const pages::k27::KeyboardKeyRef& key) { return RunKeyboardKeyDialog(owner, key); });
  return true;
}

const bool g_registered = RegisterKeyboardKeyEditor();

}  // namespace
}  // namespace keyedit
