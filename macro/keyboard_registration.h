#pragma once
// The keyboard macro manager's registration with the keyboard page: its macro button opens the
// manager (or brings the open one forward). Done when the program starts; callable again (tests
// that took the registration away).

namespace macro {

void RegisterKeyboardMacroManagerWindow();

}  // namespace macro
