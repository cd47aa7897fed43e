// Pictures of the T402 page with a simulated mouse, painted offscreen, for a person to look at:
// build/test/screenshots/t402_*.png.
#include "app/pointer/mouse_system_settings.h"
#include "page_fixture.h"
#include "uikit/qt/render.h"

namespace pagetest {
namespace {

class T402ScreenshotTest : public T402PageTest {
 protected:
  void Save(const std::string& name) {
    Pump();
    const fs::path folder = fs::path(HALBERD_TEST_BIN_DIR).parent_path() / "screenshots";
    fs::create_directories(folder);
    const fs::path file = folder / name;
    ASSERT_TRUE(uikit::qt::SaveWindowPng(*window_, file.string()));
    EXPECT_GT(fs::file_size(file), 10000u) << file;
  }
};

TEST_F(T402ScreenshotTest, PageWithASimulatedMouse) {
  uikit::qt::EnsureGuiApplication();
  ReadMouseSystemSettings();
  OpenConnected();
  Save("t402_profile.png");
  Click("advanced_Settings_T402");
  Save("t402_advanced.png");
  Click("led_Settings_T402");
  Save("t402_light_strip_missing.png");
}

TEST_F(T402ScreenshotTest, LightingOfAnOldLayoutMouse) {
  uikit::qt::EnsureGuiApplication();
  OpenConnected([] {
    MouseConfig c;
    c.layout = Layout::Old;
    return c;
  }());
  Click("led_Settings_T402");
  Save("t402_lighting_old_layout.png");
}

}  // namespace
}  // namespace pagetest
