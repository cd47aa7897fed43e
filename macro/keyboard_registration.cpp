/*
 * Passes the keyboard page a callback that opens the manager over a given owner window.
 */
#include "macro/keyboard_registration.h"

#include "macro/keyboard_macro_manager.h"
#include "pages/k27/keyboard_dialogs.h"

namespace macro {

void RegisterKeyboardMacroManagerWindow() {
  pages::RegisterKeyboardMacroManager([](uikit::HWND owner) { MarcoManger::Open(owner); });
}

namespace {

// Exists for its initializer's side effect.
const bool g_registered = [] {
  RegisterKeyboardMacroManagerWindow();
  return true;
}();

}  // namespace
}  // namespace macro
