#pragma once
// The notes of a mouse page's pointer panel, which say where its values go. Every mouse page calls
// ShowPointerSettingsNotes after showing its pointer settings and after applying a change. The
// labels are looked up by name with the page's model suffix; a layout without one is left alone:
//  - "mouse_system_note_<suffix>": "*360" when no desktop takes the values (Halberd keeps them in
//    its own file), "*362" when the desktop did not take the last change; hidden otherwise;
//  - "mouse_system_double_note_<suffix>": "*361" when the desktop has no double-click setting;
//  - "mouse_system_wheel_note_<suffix>": "*361" when it has no setting for the wheel's current
//    mode (lines per notch, or a page per notch).
// The per-setting notes stay hidden while "*360" covers them all.

#include <string_view>

#include "uikit/paintmanager.h"

// With the program's pointer settings and MouseSystemSettings.
void ShowPointerSettingsNotes(uikit::CPaintManagerUI& manager, std::u16string_view suffix, bool refused = false);
// With the settings a desktop reaches (platform::PointerSetting bits) and the wheel mode given.
void ShowPointerSettingsNotes(uikit::CPaintManagerUI& manager, std::u16string_view suffix, unsigned reaches,
                              bool wheelScrollsPage, bool refused);
