// Pictures of the T402 page with a simulated mouse, painted offscreen, for a person to look at:
// build/test/screenshots/t402_*.png.
#include <QFontMetrics>

#include "app/pointer/mouse_system_settings.h"
#include "app/pointer/pointer_notes.h"
#include "app/ui/language.h"
#include "page_fixture.h"
#include "platform/pointer.h"
#include "uikit/qt/qtpainter.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"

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

// The pointer panel's notes, all shown (an X11 session without double-click or wheel settings, and
// a refused change): every language's texts fit their labels as Qt wraps them.
TEST_F(T402ScreenshotTest, PointerNotesFitInEveryLanguage) {
  uikit::qt::EnsureGuiApplication();
  OpenConnected();
  Click("advanced_Settings_T402");
  const unsigned x11 = platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting;
  uikit::CPaintManagerUI& manager = window_->GetPaintManager();
  for (const LanguageEntry& language : kLanguages) {
    uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + std::u16string(language.file));
    ShowPointerSettingsNotes(manager, u"T402", x11, false, true);
    Pump();
    const std::pair<const char*, std::vector<std::u16string>> notes[] = {
        {"mouse_system_note_T402", {u"*360", u"*362"}},
        {"mouse_system_double_note_T402", {u"*361"}},
        {"mouse_system_wheel_note_T402", {u"*361"}},
    };
    for (const auto& [name, ids] : notes) {
      uikit::CControlUI* label = Find(name);
      ASSERT_TRUE(label->IsVisible()) << name;
      const uikit::UiRect rc = label->GetPos();
      const uikit::UiRect pad = label->GetTextPadding();
      const int width = rc.right - rc.left - pad.left - pad.right;
      const int height = rc.bottom - rc.top - pad.top - pad.bottom;
      const QFontMetrics metrics(uikit::qt::QtPainter::FontOf(*manager.GetFontInfo(label->GetFont())));
      for (const std::u16string& id : ids) {
        const std::u16string text = uikit::CResourceManager::GetInstance()->GetText(id);
        ASSERT_NE(text, id) << A(std::u16string(language.file));
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, uikit::qt::ToQString(text));
        EXPECT_LE(needed.height(), height) << A(std::u16string(language.file)) << " " << name << " " << A(text);
        EXPECT_LE(needed.width(), width) << A(std::u16string(language.file)) << " " << name << " " << A(text);
      }
    }
    if (language.file == u"English.xml" || language.file == u"Russian.xml") {
      Save("t402_pointer_notes_" + A(std::u16string(language.file.substr(0, language.file.size() - 4))) + ".png");
    }
  }
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

}  // namespace
}  // namespace pagetest
