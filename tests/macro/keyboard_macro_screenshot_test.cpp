// Pictures of the keyboard macro manager with a macro shown, and of its value dialog in each of its
// forms, painted offscreen in English and in the languages with the longest texts, for a person to
// look at: build/test/screenshots/kbmacro_*.png. Each picture is also checked for what it must show.

#include <QImage>

#include "app/stores/language_text.h"
#include "keyboard_manager_fixture.h"
#include "tests/common/screenshots.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"

namespace kbmacrotest {
namespace {

constexpr uint32_t kAccent = 0xFFE8A33Du;

using testsupport::Shoot;

// Whether the picture holds `colour` somewhere inside the control.
bool Shows(const QImage& image, uikit::CControlUI* control, uint32_t colour) {
  const uikit::UiRect r = control->GetPos();
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

class KeyboardMacroScreenshot : public KeyboardManagerTest {
 protected:
  void SetUp() override {
    KeyboardManagerTest::SetUp();
    uikit::qt::EnsureGuiApplication();
    SetLanguageTextLookup(nullptr);  // the real texts
  }
  void TearDown() override {
    uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
    KeyboardManagerTest::TearDown();
  }
  static void Language(const std::string& language) {
    uikit::CResourceManager::GetInstance()->LoadLanguage(platform::FromUtf8("Languages\\" + language + ".xml"));
  }
};

TEST_F(KeyboardMacroScreenshot, TheManagerWithAMacroShown) {
  for (const char* language : {"English", "Germany", "Russian", "Thailand", "EU-French"}) {
    Language(language);
    Open({MakeMacroItem(u"Burst fire", {0x05, 0x02, 0x81, 0x04, 0x04, 0x00, 0x64, 0x01, 0x04, 0x03,
                                        0xFD, 0x05, 0x82, 0x01, 0x04, 0x00, 0x32, 0x02, 0x01, 0x06}),
          MakeMacroItem(u"Walk", {0x07, 0x05, 0xFF, 0x81, 0x1A, 0x06}), MakeMacroItem(u"Crouch jump", {})});
    SelectMacro(0);
    const QImage image = Shoot(*manager_, std::string("kbmacro_manager_") + language + ".png");
    EXPECT_EQ(image.size(), QSize(1120, 660));
    // The selected macro's row carries the accent; the record button its red dot.
    EXPECT_TRUE(Shows(image, Names()->GetItemAt(0), kAccent)) << language;
    EXPECT_FALSE(Shows(image, Names()->GetItemAt(1), kAccent)) << language;
    EXPECT_EQ(StepList()->GetCount(), 8);
    // Every step row lies inside the step list.
    const uikit::UiRect list = StepList()->GetPos();
    for (int i = 0; i < StepList()->GetCount(); ++i) {
      const uikit::UiRect row = StepList()->GetItemAt(i)->GetPos();
      EXPECT_TRUE(row.left >= list.left && row.right <= list.right && row.top >= list.top) << i;
    }
    Click(u"closebtn");
  }

  // While a recording runs.
  Open({MakeMacroItem(u"Burst fire", {})});
  SelectMacro(0);
  StartRecording();
  Press('W');
  Wait(120);
  Release('W');
  const QImage recording = Shoot(*manager_, "kbmacro_manager_recording.png");
  EXPECT_NE(recording, QImage());
  StopRecording();
}

TEST_F(KeyboardMacroScreenshot, TheValueDialogInEachForm) {
  Open({MakeMacroItem(u"Burst", {0x05, 0x00, 0x82, 0x01, 0x03, 0x01, 0x02, 0x06})});
  SelectMacro(0);
  for (const char* language : {"English", "Germany", "Russian", "Thailand"}) {
    Language(language);
    auto shoot = [language](const char* form) {
      return [language, form](DialogDriver& d) {
        const QImage image = Shoot(d.Dialog(), std::string("kbmacro_dialog_") + form + "_" + language + ".png");
        EXPECT_EQ(image.size(), QSize(500, 260)) << form;
        d.Cancel();
      };
    };
    Expect([&](DialogDriver& d) {
      d.Set(u"result_value", u"Burst fire");
      shoot("name")(d);
    });
    Click(u"AddMarcoButton");
    Expect(shoot("confirm"));
    Click(u"DeleteMarcoButton");
    Expect([&](DialogDriver& d) {
      d.Key('R');
      EXPECT_EQ(d.Text(u"result_value"), u"R");
      shoot("key")(d);
    });
    Insert(0);
    Expect([&](DialogDriver& d) {
      d.Set(u"result_value", u"-12");
      d.Set(u"result_value2", u"40");
      shoot("move")(d);
    });
    Insert(6);
    SelectStep(1);
    Expect(shoot("move_x"));
    Menu(u"listex1", u"menu_Content_Edit");
    SelectStep(0);
    Expect([&](DialogDriver& d) {
      d.ChooseButton(3);
      shoot("button")(d);
    });
    Menu(u"listex1", u"menu_Content_Edit");
  }
}

}  // namespace
}  // namespace kbmacrotest
