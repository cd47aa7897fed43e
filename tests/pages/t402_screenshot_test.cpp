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

// Stages beyond the stage count look disabled: their slider and their colour swatch too.
TEST_F(T402ScreenshotTest, DisabledDpiStagesLookDisabled) {
  uikit::qt::EnsureGuiApplication();
  OpenConnected();  // the factory memory uses six of the seven stages
  Pump();
  const QImage image = uikit::qt::RenderWindow(*window_);
  auto pixel = [&](const char* name, int dx) {
    uikit::CControlUI* control = Find(name);
    EXPECT_NE(control, nullptr) << name;
    if (control == nullptr) return 0u;
    const uikit::UiRect& r = control->GetPos();
    return static_cast<unsigned>(image.pixel(r.left + dx, (r.top + r.bottom) / 2));
  };
  EXPECT_EQ(pixel("result_DPI7_slider_T402", 4), 0xFF4A505Cu);  // the filled part, in the disabled colour
  EXPECT_EQ(pixel("result_DPI7_color_T402", 8), 0xFF2A2F38u);   // the swatch, in the disabled colour
  EXPECT_EQ(pixel("result_DPI6_slider_T402", 4), 0xFFE8452Cu);  // a stage in use keeps its look
  EXPECT_NE(pixel("result_DPI6_color_T402", 8), 0xFF2A2F38u);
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
