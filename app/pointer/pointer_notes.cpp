/*
 * Turns the settings a desktop reaches, the wheel mode and a refusal into text ids for up to three
 * labels. The short overload gathers the current mask and wheel mode, and the long one picks an
 * id, or null to hide, for each label.
 */
#include "app/pointer/pointer_notes.h"

#include <string>

#include "app/pointer/mouse_system_settings.h"
#include "app/stores/shared_stores.h"
#include "platform/pointer.h"
#include "platform/pointer_desktop.h"

namespace {

void ShowNote(uikit::CPaintManagerUI& manager, std::u16string_view name, std::u16string_view suffix,
              const char16_t* text) {
  uikit::CControlUI* label = manager.FindControl(std::u16string(name) + std::u16string(suffix));
  if (label == nullptr) return;
  label->SetText(text != nullptr ? text : u"");
  label->SetVisible(text != nullptr);
}

}  // namespace

void ShowPointerSettingsNotes(uikit::CPaintManagerUI& manager, std::u16string_view suffix, unsigned reaches,
                              bool wheelScrollsPage, bool refused) {
  const bool kept = reaches == 0;
  const unsigned wheelMode = wheelScrollsPage ? platform::kWheelPageSetting : platform::kWheelLinesSetting;
  // A refusal wins over the kept note: refused with a reach of 0 shows *362, not *360.
  ShowNote(manager, u"mouse_system_note_", suffix, refused ? u"*362" : kept ? u"*360" : nullptr);
  // A desktop reaching only the wheel-lines setting shows this note, and the wheel note too once
  // the wheel scrolls by page.
  ShowNote(manager, u"mouse_system_double_note_", suffix,
           !kept && (reaches & platform::kDoubleClickSetting) == 0 ? u"*361" : nullptr);
  ShowNote(manager, u"mouse_system_wheel_note_", suffix, !kept && (reaches & wheelMode) == 0 ? u"*361" : nullptr);
}

void ShowPointerSettingsNotes(uikit::CPaintManagerUI& manager, std::u16string_view suffix, bool refused) {
  const platform::PointerSettings settings = platform::DefaultPointerSettings();
  ShowPointerSettingsNotes(manager, suffix, settings.system.Reaches(), MouseSystemSettings.Copy().wheelScrollsPage != 0,
                           refused);
}
