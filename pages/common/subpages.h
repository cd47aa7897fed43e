#pragma once
// The panels and dialogs that a device page hosts but other parts of the program supply: the
// macro pages, the rapid-fire panels, the light-strip panel and the button assignment dialogs.
// Each part registers what it supplies when the program starts; a device page asks for them by
// the names its layout uses. What is not registered is simply absent: the layout builder skips
// the element and the page goes on without it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stores/device_model.h"
#include "app/stores/device_settings.h"
#include "uikit/control.h"
#include "uikit/paintmanager.h"

namespace pages {

// Makes a sub-page for a layout class name ("MacroSettingFilePage_T402"); `owner` is the window
// that the device page was given. The control tree owns the result.
using SubPageCreator = std::function<uikit::CControlUI*(uikit::HWND owner)>;

// Registers (or replaces, or with an empty creator removes) the creator of a class name. Class
// names compare without regard to case.
void RegisterSubPage(std::u16string_view className, SubPageCreator creator);

// A new sub-page of that class, or null when nothing supplies it.
uikit::CControlUI* CreateSubPage(std::u16string_view className, uikit::HWND owner);

// What a T-model page asks of its rapid-fire panel (the panel derives from this as well as from
// its control class).
class IFireKeyPanel {
 public:
  virtual ~IFireKeyPanel() = default;
  // The panel shows no fire key (after a device read).
  virtual void ResetCurrentFireKey() = 0;
  // Shows the first fire key when it shows none yet (the rapid-fire tab was opened).
  virtual void ShowDefaultFireKey() = 0;
};

// What the T402 page asks of its light-strip panel.
class ILightStripPanel {
 public:
  virtual ~ILightStripPanel() = default;
  // Shows the store's light-strip settings (the light-strip tab was opened on a new-layout mouse).
  virtual void ShowPanel() = 0;
  // The light-strip entry being edited. Called on the write job's thread: keep the value where
  // another thread may read it (an atomic).
  virtual int CurrentEffect() const = 0;
  // The entries edited since the last call, in edit order, each once: what write kind 12 sends.
  // Called on the write job's thread. Empty when nothing was edited: kind 12 then sends the
  // current entry.
  virtual std::vector<int> TakeEditedEffects() = 0;
};

// What a page does with a confirmed button assignment, once the dialog's device work is over (the
// macros it placed on or took off the mouse, the LED mode bytes): `record` is the button's record
// as it now stands. Runs on the UI thread.
using KeyDialogDone = std::function<void(const ProfileKeyRecord_T402& record)>;

// The button assignment dialog of a T-model mouse. It runs modally over `owner` (the page's paint
// manager) for `record`, a copy of the assignment of button `record.KeyIndex` in profile `profile`
// (the page's KeyMode when the button was clicked), and returns true when the user confirmed. Its
// device work then runs as a device task (app/ui/device_tasks.h), off the UI thread and in order
// with the page's writes, and `done` runs once it is over; the page then stores the record and
// writes it into that profile. A cancelled dialog returns false and never calls `done`.
using KeyDialogRunner = std::function<bool(uikit::CPaintManagerUI& owner, int profile,
                                           const ProfileKeyRecord_T402& record, KeyDialogDone done)>;

// Registers (an empty runner removes) the dialog of a model.
void RegisterKeyDialog(DeviceModel model, KeyDialogRunner runner);

// Runs the model's dialog; false without running anything when none is registered.
bool RunKeyDialog(DeviceModel model, uikit::CPaintManagerUI& owner, int profile, const ProfileKeyRecord_T402& record,
                  KeyDialogDone done);

// The button assignment dialog of an R8X-family mouse (R8X or R8X_Driver). It runs modally over
// `owner` (the page's paint manager) for button `buttonIndex` (0-based) of profile `profile` (0 or
// 1) of the model's store, and returns true when the user confirmed: the store's record then holds
// the new assignment and any macro it needs has been set into the library's copy; the page redraws
// the button and sets every button record into the library. The dialog keeps the two indexes, not
// a pointer into the store's lists, which a read may replace.
using R8XKeyDialogRunner = std::function<bool(uikit::CPaintManagerUI& owner, int profile, int buttonIndex)>;

// Registers (an empty runner removes) the dialog of DeviceModel::R8X or DeviceModel::R8X_Driver.
void RegisterR8XKeyDialog(DeviceModel model, R8XKeyDialogRunner runner);

// Runs the model's dialog; false without running anything when none is registered.
bool RunR8XKeyDialog(DeviceModel model, uikit::CPaintManagerUI& owner, int profile, int buttonIndex);

}  // namespace pages
