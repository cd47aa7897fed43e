#pragma once
// The pointer settings of KDE Plasma: its input settings file "kcminputrc" (the X11 session's
// "[Mouse]" keys and the Wayland session's defaults for every pointer,
// "[Libinput][Defaults][Pointer]"), the double-click interval and wheel lines of "kdeglobals"
// ("[KDE]"), and the running session's reload signal (org.kde.KGlobalSettings.notifyChange with
// "settings changed" / "mouse"), on which KWin and the Qt applications read them again. In an X11
// session the mice's libinput properties are changed too, since there the files are read only at
// login. Plasma has no setting for scrolling a page per wheel notch.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pointer.h"
#include "platform/pointer_xinput.h"

namespace platform {

namespace kconfig {
// The value of `key` in the group with header `header` ("[Mouse]", "[Libinput][Defaults][Pointer]")
// of a KConfig file's text; the last one when the group or key appears twice. Localised entries
// ("key[de]=") are not the key.
std::optional<std::string> Value(std::string_view text, std::string_view header, std::string_view key);
// The text with `key` of that group set to `value`: the entry is replaced where it stands, else
// added at the end of the group, else the group is added at the end. nullopt when the file, the
// group or the entry is locked ("[$i]").
std::optional<std::string> WithValue(std::string_view text, std::string_view header, std::string_view key,
                                     std::string_view value);
}  // namespace kconfig

// Tells the running Plasma session that the mouse settings changed; false when it cannot be told.
using KdeReloadSignal = std::function<bool()>;
// The signal on the session bus.
bool SendKdeMouseSettingsChanged();

class KdePointerSystem : public PointerSystem {
 public:
  // `configFolder` holds kcminputrc and kdeglobals; `live` (may be null) carries the values to an
  // X11 session's mice at once.
  KdePointerSystem(std::filesystem::path configFolder, KdeReloadSignal reload,
                   std::unique_ptr<XInputPointerSystem> live);

  std::string Desktop() const override { return "KDE Plasma"; }
  unsigned Reaches() const override;
  // The files' values; Plasma's defaults (speed 0, adaptive, 400 ms, 3 lines) where they hold none.
  std::optional<std::array<int, 3>> GetMouse() override;
  std::optional<int> GetMouseSpeed() override;
  std::optional<int> GetDoubleClickTime() override;
  std::optional<int> GetWheelScrollLines() override;
  bool SetMouseSpeed(int speed) override;
  bool SetMouse(const std::array<int, 3>& thresholdsAndAcceleration) override;
  bool SetDoubleClickTime(int milliseconds) override;
  // A page per notch (-1) is not Plasma's: taken as done, nothing written.
  bool SetWheelScrollLines(int lines) override;

 private:
  std::optional<std::string> Read(const char* file, std::string_view header, std::string_view key);
  // Sets the entries of one file in one write, then sends the reload signal.
  bool Write(const char* file, const std::vector<std::array<std::string, 3>>& entries);

  const std::filesystem::path folder_;
  const KdeReloadSignal reload_;
  const std::unique_ptr<XInputPointerSystem> live_;
  std::mutex mutex_;
};

}  // namespace platform
