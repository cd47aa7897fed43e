#pragma once
// The windows the keyboard page opens but other parts of the program supply: the key dialog (the
// button editors) and the keyboard macro manager (the macro editor). Each registers itself when the
// program starts; while one is missing, the page's button for it does nothing.

#include <functional>

#include "pages/k27/keyboard_keys.h"
#include "uikit/types.h"

namespace pages {

// Runs the keyboard's key dialog modally over `owner` for `key` (the FN variant for a key of the
// FN layer). True when the user confirmed; the key's record and the slot lists then hold the new
// assignment (the dialog makes no device call: the page's full write sends it).
using KeyboardKeyDialogRunner = std::function<bool(uikit::HWND owner, const k27::KeyboardKeyRef& key)>;

// Registers (an empty runner removes) the key dialog.
void RegisterKeyboardKeyDialog(KeyboardKeyDialogRunner runner);
// Runs it; false without running anything when none is registered.
bool RunKeyboardKeyDialog(uikit::HWND owner, const k27::KeyboardKeyRef& key);

// Opens the keyboard macro manager, a modeless window owned by `owner` that frees itself when
// closed; while it is open, a call brings it forward instead.
using KeyboardMacroManagerOpener = std::function<void(uikit::HWND owner)>;

// Registers (an empty opener removes) the macro manager.
void RegisterKeyboardMacroManager(KeyboardMacroManagerOpener opener);
// Opens one; false when none is registered.
bool OpenKeyboardMacroManager(uikit::HWND owner);

}  // namespace pages
