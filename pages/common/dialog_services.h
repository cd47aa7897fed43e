#pragma once
// The two modal dialogs that the button editors and the light-strip panel open over their owner:
// the message box and the colour picker. The dialogs belong to other parts of the program; the
// panels reach them through these calls so that tests can answer them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "uikit/types.h"

namespace pages {

// Shows the language text of `textId` ("*183") in the program's message box over `owner`.
using WarningPresenter = std::function<void(uikit::HWND owner, std::u16string_view textId)>;
// Lets the user pick a colour, starting from *argb (0xAARRGGBB); true on OK with *argb changed
// (its top byte kept), false on cancel with *argb unchanged.
using ColorChooser = std::function<bool(uikit::HWND owner, uint32_t* argb)>;

// Replace the dialogs (an empty function restores the program's own).
void SetWarningPresenter(WarningPresenter presenter);
void SetColorChooser(ColorChooser chooser);

void ShowWarning(uikit::HWND owner, std::u16string_view textId);
bool ChooseColor(uikit::HWND owner, uint32_t* argb);

// The message box text of a file that could not be written (an exported device image): the
// current language's "*645" followed by the file's path, so that the user knows which file failed
// and that the device did not.
std::u16string FileNotWrittenMessage(std::u16string_view path);
// UI thread: tells the user that the file at `path` could not be written (the message above, over
// `owner`), and the file chooser that the folder of that file is not one to open in next.
void ShowFileNotWritten(uikit::HWND owner, std::u16string_view path);

// The text id of the message for a file that could not be read (an image to import): the file
// failed, not the device.
inline constexpr std::u16string_view kFileNotReadText = u"*874";

}  // namespace pages
