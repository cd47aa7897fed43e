// Choosing the desktop the pointer settings go to, and the program's settings in tests.

#include "platform/pointer_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scratch.h"

namespace {

using platform::DesktopFamily;

// Entries are separated by colons and tried from the left, and unknown ones are passed over:
// "Unknown:KDE" gives KDE. A null, empty or all-colon list, or one with no known entry, gives
// kOther.
TEST(PointerDesktop, TheFirstKnownEntryOfTheCurrentDesktopListNamesTheFamily) {
  struct Case {
    const char* currentDesktop;
    DesktopFamily family;
  };
  const Case cases[] = {
      {"GNOME", DesktopFamily::kGnome},
      {"ubuntu:GNOME", DesktopFamily::kGnome},
      {"Budgie:GNOME", DesktopFamily::kGnome},
      {"GNOME-Flashback:GNOME", DesktopFamily::kGnome},
      {"gnome-classic", DesktopFamily::kGnome},
      {"X-Cinnamon", DesktopFamily::kCinnamon},
      {"Cinnamon", DesktopFamily::kCinnamon},
      {"MATE", DesktopFamily::kMate},
      {"KDE", DesktopFamily::kKde},
      {"Unknown:KDE", DesktopFamily::kKde},
      {"XFCE", DesktopFamily::kOther},
      {"sway", DesktopFamily::kOther},
      {"", DesktopFamily::kOther},
      {":", DesktopFamily::kOther},
      {nullptr, DesktopFamily::kOther},
  };
  for (const Case& c : cases) {
    // Streaming a null character pointer is undefined, so the null case prints a word instead.
    EXPECT_EQ(platform::FamilyOfDesktop(c.currentDesktop), c.family) << (c.currentDesktop ? c.currentDesktop : "null");
  }
}

// The value "file" wins over whatever the desktop is, and a null result means that no desktop is
// connected. With no such value and an empty display name, KDE still connects because its settings
// are files in the given folder.
TEST(PointerDesktop, FileKeepsEverythingWithHalberdAndPlasmaNeedsNoDisplay) {
  platformtest::ScratchFolder folder;
  for (const char* desktop : {"GNOME", "KDE", "MATE", "XFCE"}) {
    EXPECT_EQ(platform::ConnectPointerSystem(desktop, "file", "", folder.path()), nullptr) << desktop;
  }
  // Without X11 no mice are changed live; nothing is written until a value is set.
  auto plasma = platform::ConnectPointerSystem("KDE", nullptr, "", folder.path());
  ASSERT_NE(plasma, nullptr);
  EXPECT_EQ(plasma->Desktop(), "KDE Plasma");
  EXPECT_EQ(platformtest::Entries(folder.path()), std::vector<std::string>{});
  // Another session without X11 has no interface.
  EXPECT_EQ(platform::ConnectPointerSystem("sway", nullptr, "", folder.path()), nullptr);
}

TEST(PointerDesktop, TheTestsKeepTheProgramsSettingsInTheFileAndCanReplaceThem) {
  // CTest runs every test with HALBERD_POINTER=file: never the tester's desktop.
  ASSERT_STREQ(std::getenv("HALBERD_POINTER"), "file");
  // The copy's values and system still refer to the program's own objects, which is what lets the
  // last check compare addresses.
  platform::PointerSettings program = platform::DefaultPointerSettings();
  EXPECT_EQ(program.system.Reaches(), 0u);
  EXPECT_EQ(program.system.Desktop(), "");

  platform::PointerValueStore store("/nonexistent/pointer-settings");
  platform::StoredPointerSystem system(store);
  const platform::PointerSettings replacement{store, system};
  platform::SetPointerSettings(&replacement);
  EXPECT_EQ(&platform::DefaultPointerSettings().values, &store);
  // The program-wide settings now refer to the locals store and system, so null must bring the
  // program's own back before these go out of scope.
  platform::SetPointerSettings(nullptr);
  EXPECT_EQ(&platform::DefaultPointerSettings().values, &program.values);
}

}  // namespace
