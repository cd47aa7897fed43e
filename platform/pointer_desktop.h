#pragma once
// Which desktop the pointer settings go to, chosen once per run: GNOME and Budgie, Cinnamon and MATE
// through GSettings; KDE Plasma through its settings files and reload signal; any other X11 session
// through the libinput properties of its mice. Where none of these is found (a bare window manager
// on Wayland, no session at all, or HALBERD_POINTER=file, as the tests run) the values stay in
// Halberd's own file.

#include <filesystem>
#include <memory>

#include "platform/pointer.h"

namespace platform {

enum class DesktopFamily { kOther, kGnome, kCinnamon, kMate, kKde };

// The family named by XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME",
// "Budgie:GNOME", "X-Cinnamon", "MATE", "KDE"); the first entry known wins, case ignored.
DesktopFamily FamilyOfDesktop(const char* currentDesktop);

// The pointer system of this session; nullptr when the values stay in Halberd's file.
// `choice` is HALBERD_POINTER ("file" keeps them there), `display` the X11 display ($DISPLAY when
// null), `configFolder` the user's configuration folder (Plasma's files).
std::unique_ptr<PointerSystem> ConnectPointerSystem(const char* currentDesktop, const char* choice, const char* display,
                                                    const std::filesystem::path& configFolder);

// The program's pointer settings: the per-user file and the session's pointer system, both made on
// first use (from the environment).
PointerSettings DefaultPointerSettings();

// Puts `settings` in place of the program's pointer settings until called again with nullptr
// (tests). The settings must outlive their use.
void SetPointerSettings(const PointerSettings* settings);

}  // namespace platform
