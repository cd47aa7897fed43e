/*
 * Turns the session's environment into one pairing of a value store and a pointer system. The
 * desktop list is reduced to a family, that family's interface is tried, and the X11 mice are the
 * fallback when it cannot be made. A null system means that no desktop takes the values, and the
 * stored system then stands in for it. The pairing's parts are built once, on the first request
 * that finds no replacement set.
 */
#include "platform/pointer_desktop.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pointer_gsettings.h"
#include "platform/pointer_kde.h"
#include "platform/pointer_xinput.h"
#include "platform/trace.h"

namespace platform {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for negative values other than EOF, and a plain char can be negative
  // for non-ASCII bytes, hence the inner cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

DesktopFamily FamilyOfEntry(std::string_view entry) {
  const std::string name = Lower(entry);
  if (name == "gnome" || name.starts_with("gnome-") || name == "budgie") return DesktopFamily::kGnome;
  if (name == "x-cinnamon" || name == "cinnamon") return DesktopFamily::kCinnamon;
  if (name == "mate") return DesktopFamily::kMate;
  if (name == "kde") return DesktopFamily::kKde;
  return DesktopFamily::kOther;
}

// No connection and a connection without mice give the same null, so callers have one case to
// handle.
std::unique_ptr<XInputPointerSystem> X11Mice(const char* display) {
  std::unique_ptr<XInputLayer> layer = ConnectXInput(display);
  if (!layer) return nullptr;
  auto system = std::make_unique<XInputPointerSystem>(std::move(layer));
  if (!system->HasMice()) return nullptr;
  return system;
}

std::atomic<const PointerSettings*> g_replacement{nullptr};

}  // namespace

DesktopFamily FamilyOfDesktop(const char* currentDesktop) {
  if (currentDesktop == nullptr) return DesktopFamily::kOther;
  std::string_view list(currentDesktop);
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const DesktopFamily family = FamilyOfEntry(list.substr(0, colon));
    if (family != DesktopFamily::kOther) return family;
    // npos + 1 wraps to 0, so without this break an unknown last entry would be looked at forever.
    // "ubuntu:GNOME" passes here once with colon at 6, drops 7 characters and goes on with
    // "GNOME".
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return DesktopFamily::kOther;
}

std::unique_ptr<PointerSystem> ConnectPointerSystem(const char* currentDesktop, const char* choice, const char* display,
                                                    const std::filesystem::path& configFolder) {
  if (choice != nullptr && std::string_view(choice) == "file") return nullptr;
  switch (FamilyOfDesktop(currentDesktop)) {
    case DesktopFamily::kGnome:
      if (auto system = GSettingsPointerSystem::Create(GSettingsDesktop::kGnome, nullptr, nullptr)) return system;
      break;
    case DesktopFamily::kCinnamon:
      if (auto system = GSettingsPointerSystem::Create(GSettingsDesktop::kCinnamon, nullptr, nullptr)) return system;
      break;
    case DesktopFamily::kMate:
      if (auto system = GSettingsPointerSystem::Create(GSettingsDesktop::kMate, nullptr, nullptr)) return system;
      break;
    case DesktopFamily::kKde:
      // X11Mice may be null here, which leaves the settings files as the only target. Without a
      // folder there is nothing to write to, so the X11 mice are tried alone.
      if (!configFolder.empty()) {
        return std::make_unique<KdePointerSystem>(configFolder, SendKdeMouseSettingsChanged, X11Mice(display));
      }
      break;
    case DesktopFamily::kOther:
      break;
  }
  return X11Mice(display);
}

PointerSettings DefaultPointerSettings() {
  // Tested before the statics below, so a call made under a replacement neither reads the
  // environment nor connects to a desktop.
  if (const PointerSettings* replacement = g_replacement.load()) return *replacement;
  static PointerValueStore store(DefaultPointerSettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  static StoredPointerSystem stored(store);
  // Built after the store because the lambda reads its file path. A null result is kept as well,
  // so a failed connection is not tried again.
  static const std::unique_ptr<PointerSystem> desktop = [] {
    const std::filesystem::path& file = store.File();
    std::unique_ptr<PointerSystem> system =
        ConnectPointerSystem(std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("HALBERD_POINTER"), nullptr,
                             file.empty() ? std::filesystem::path() : file.parent_path().parent_path());
    Trace(system ? "pointer settings: applied to " + system->Desktop()
                 : std::string("pointer settings: no desktop interface, kept in ") + file.string());
    return system;
  }();
  return {store, desktop ? *desktop : static_cast<PointerSystem&>(stored)};
}

void SetPointerSettings(const PointerSettings* settings) { g_replacement.store(settings); }

}  // namespace platform
