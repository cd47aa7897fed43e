// Pictures of the T402 panels and dialogs with a simulated mouse, painted offscreen with the Qt
// painter, for a person to look at: build/test/screenshots/ (the colour picker, the light strip,
// the button dialog, the rapid-fire panel). Each also checks what the picture shows.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "keyedit/fire_key_edit.h"
#include "keyedit/key_edit.h"
#include "keyedit_fixture.h"
#include "pages/color/color_picker.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "tests/common/screenshots.h"
#include "uikit/button.h"
#include "uikit/qt/render.h"

namespace keyedittest {
namespace {

namespace fs = std::filesystem;

using testsupport::Shoot;

// The centre of a control in the picture.
QRgb PixelOf(const QImage& image, uikit::CControlUI* control, int dx = 0, int dy = 0) {
  EXPECT_NE(control, nullptr);
  if (control == nullptr) return 0;
  const uikit::UiPoint p = uikit::HeadlessHost::CenterOf(control);
  return image.pixel(p.x + dx, p.y + dy);
}

// A window of the size of the T402 page's tab area, with the main window's fonts and defaults, that
// holds one panel of the page, as the main window does.
class PageAreaHost : public uikit::WindowImplBase {
 public:
  using Maker = std::function<uikit::CControlUI*(const uikit::CDuiString& className)>;
  PageAreaHost(std::u16string panelClass, Maker maker) : class_(std::move(panelClass)), maker_(std::move(maker)) {}
  void Open() { Create(nullptr, u"PageAreaHost", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1067, 622); }
  uikit::CControlUI* Find(const std::u16string& name) { return m_pm.FindControl(name); }
  uikit::LPCTSTR GetWindowClassName() const override { return u"PageAreaHost"; }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override { return maker_(className); }

 protected:
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    std::ifstream in(fs::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin" / "XML" / "main_frame.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string frame = text.str();
    std::string resources;
    const std::regex element(R"(<(Font|Default) [^>]*/>)");
    for (auto it = std::sregex_iterator(frame.begin(), frame.end(), element); it != std::sregex_iterator(); ++it) {
      resources += it->str();
    }
    return u"<Window size=\"1067,622\" defaultfontcolor=\"#FFE4E6EA\" disabledfontcolor=\"#FF6B7078\">" +
           platform::FromUtf8(resources) + u"<VerticalLayout bkcolor=\"#FF1B1F27\"><" + class_ +
           u"/></VerticalLayout></Window>";
  }

 private:
  std::u16string class_;
  Maker maker_;
};

class Screenshots : public T402Test {
 protected:
  void SetUp() override {
    T402Test::SetUp();
    uikit::qt::EnsureGuiApplication();
    ASSERT_TRUE(uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml"));
  }
  void TearDown() override {
    if (host_window_) host_window_->DestroyWindow();
    host_.Pump();
    host_window_.reset();
    uikit::CResourceManager::GetInstance()->ResetLanguage();
    T402Test::TearDown();
  }
  template <class Panel>
  void OpenPanel(const std::u16string& panelClass) {
    host_window_ = std::make_unique<PageAreaHost>(panelClass, [panelClass](const uikit::CDuiString& cls) {
      return cls == panelClass ? new Panel(nullptr) : nullptr;
    });
    host_window_->Open();
    host_.Pump();
  }
  std::unique_ptr<PageAreaHost> host_window_;
};

TEST_F(Screenshots, LightStripPanel) {
  PlugAndRead();
  Dll().ReadLedSettings_T402();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathMode = 2;  // mode 3 plays effect 3, whose settings show a direction, a speed, loops
    s->VoiceControl = {32, 1, 0};
    s->LedOn = 0;
  }
  OpenPanel<UartLedEdit_T402>(u"UartLedSettingPage_T402");
  auto* panel = UartLedEdit_T402::s_pInstance;
  ASSERT_NE(panel, nullptr);
  panel->ShowPanel();
  host_.Pump();
  const QImage image = Shoot(*host_window_, "t402_light_strip.png");
  ASSERT_EQ(image.size(), QSize(1067, 622));
  // The sliders show their tracks; the power switch says the lighting is off.
  EXPECT_EQ(PixelOf(image, host_window_->Find(u"result_uart_mode_speed_T402"), 100) & 0xFFFFFF, 0x3A414Eu);
  EXPECT_EQ(host_window_->Find(u"uart_LED_power_on_off_T402")->GetDisplayText(), u"Lighting off");
  // Every mode's effect box names an effect (the one byte 0x20 of the factory memory names none).
  for (int n = 1; n <= 8; ++n) {
    uikit::CControlUI* combo = host_window_->Find(u"result_led_switch_T402_" + std::u16string(1, u'0' + n));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->GetText().empty()) << "mode " << n;
  }
}

TEST_F(Screenshots, RapidFirePanel) {
  PlugAndRead();
  OpenPanel<keyedit::FireKeyEdit_T402>(u"FireMacroSettingPage_T402");
  auto* panel = keyedit::FireKeyEdit_T402::s_pInstance;
  ASSERT_NE(panel, nullptr);
  panel->ShowDefaultFireKey();
  host_.Pump();
  const QImage image = Shoot(*host_window_, "t402_rapid_fire.png");
  // The shown preset is highlighted; the hidden guns' columns are gone with their labels.
  EXPECT_EQ(PixelOf(image, host_window_->Find(u"gun_AKM_T402"), 30), 0xFFFFB000u);
  EXPECT_FALSE(host_window_->Find(u"fire_gun2_column_T402")->IsVisible());
}

TEST_F(Screenshots, ButtonDialogWithACapturedKey) {
  PlugAndRead();
  DeviceSettings_T402.Lock()->KeyMode = 0;
  QImage keys;
  QImage led;
  keyedit::KeyEdit_T402 dialog(nullptr, 0, 4);
  host_.SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& pm = *window.GetPaintManager();
    host_.Click(pm.FindControl(u"user_defined_setting_T402"));
    host_.Click(pm.FindControl(u"ctrl_check_T402"));
    namespace in = platform::input;
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'S');
    platform::inputhook::FeedKey(in::WM_KEYUP, 'S');
    host_.Pump();
    keys = Shoot(window, "t402_button_dialog.png");
    EXPECT_EQ(pm.FindControl(u"result_key_value_T402")->GetText(), u"Ctrl+S");
    host_.Click(pm.FindControl(u"led_switch_setting_T402"));
    host_.Pump();
    led = Shoot(window, "t402_button_dialog_led_switch.png");
    EXPECT_TRUE(pm.FindControl(u"led_switch_modes_T402")->IsVisible());
    EXPECT_FALSE(pm.FindControl(u"result_key_value_T402")->IsVisible());
    host_.Click(pm.FindControl(u"btn_cancel_T402"));
  });
  EXPECT_FALSE(dialog.ShowKeyDialog());
  host_.SetModalHandler(nullptr);
  ASSERT_FALSE(keys.isNull());
  EXPECT_EQ(keys.size(), QSize(720, 520));
  EXPECT_EQ(led.size(), QSize(720, 520));
}

TEST_F(Screenshots, ColourPicker) {
  uint32_t color = 0xFF102030;
  QImage image;
  uikit::CControlUI* ok = nullptr;
  host_.SetModalHandler([&](uikit::CWindowWnd& window) {
    image = Shoot(window, "colour_picker.png");
    ok = window.GetPaintManager()->FindControl(u"okbtn");
    EXPECT_EQ(PixelOf(image, window.GetPaintManager()->FindControl(u"current_color_control")), 0xFF102030u);
    EXPECT_NE(PixelOf(image, ok), image.pixel(2, image.height() - 3));  // the button is painted, not the frame
    EXPECT_LE(ok->GetPos().bottom, image.height());
    host_.Click(window.GetPaintManager()->FindControl(u"cancelbtn"));
  });
  EXPECT_FALSE((new ColorPicker(nullptr))->ShowColorDialog(&color));
  host_.SetModalHandler(nullptr);
  EXPECT_EQ(image.size(), QSize(448, 440));
}

}  // namespace
}  // namespace keyedittest
