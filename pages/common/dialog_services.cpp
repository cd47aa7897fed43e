/*
 * Opens the program's modal dialogs, or calls a replacement when one has been set. The
 * replacements share one mutex, which guards only the stored functions, not the dialogs
 * themselves.
 */
#include "pages/common/dialog_services.h"

#include <mutex>

#include "app/stores/language_text.h"
#include "app/ui/message_box.h"
#include "pages/color/color_picker.h"
#include "uikit/backend.h"

namespace pages {
namespace {

std::mutex g_mutex;
WarningPresenter g_warning;
ColorChooser g_chooser;

}  // namespace

void SetWarningPresenter(WarningPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_warning = std::move(presenter);
}

void SetColorChooser(ColorChooser chooser) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_chooser = std::move(chooser);
}

void ShowWarning(uikit::HWND owner, std::u16string_view textId) {
  WarningPresenter presenter;
  {
    // Copied under the lock and called after it is released, so a modal presenter neither blocks
    // other threads nor deadlocks if it sets a new presenter.
    std::lock_guard<std::mutex> lock(g_mutex);
    presenter = g_warning;
  }
  if (presenter) {
    presenter(owner, textId);
    return;
  }
  (new WarrningMessage(owner, LanguageText(textId)))->ShowMessage();
}

bool ChooseColor(uikit::HWND owner, uint32_t* argb) {
  // Without a colour to fill in there is nothing to choose, so no dialog opens.
  if (argb == nullptr) return false;
  ColorChooser chooser;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    chooser = g_chooser;
  }
  if (chooser) return chooser(owner, argb);
  return (new ::ColorPicker(owner))->ShowColorDialog(argb);
}

std::u16string FileNotWrittenMessage(std::u16string_view path) {
  return LanguageText(u"*645") + u" " + std::u16string(path);
}

void ShowFileNotWritten(uikit::HWND owner, std::u16string_view path) {
  // The backend is told first, since the message box below is modal.
  uikit::CurrentBackend().FileNotWritten(uikit::CDuiString(path));
  (new WarrningMessage(owner, FileNotWrittenMessage(path)))->ShowMessage();
}

}  // namespace pages
