// The T402 light strip: the packed fields of an effect entry, the effects' visibility texts, and the
// panel against the simulated T402 mouse.

#include <gtest/gtest.h>

#include "keyedit_fixture.h"
#include "pages/lightstrip/led_fields.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "panel_host.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/slider.h"

namespace keyedittest {
namespace {

using lightstrip::LedEntryBytes;

TEST(LedFields, FieldBitsOfAnEntry) {
  // R = 0x3C: direction 4 (loop), rhythm, speed position 4.
  LedEntryBytes e{0x3C, 0x00, 0x00};
  EXPECT_EQ(lightstrip::Direction(e), 4);
  EXPECT_TRUE(lightstrip::VoiceRhythm(e));
  EXPECT_EQ(lightstrip::SpeedPosition(e), 4);
  // Bit 7 belongs to no field: the speed reads only its three bits, and writes keep bit 7.
  LedEntryBytes high{0xB0, 0x80, 0x00};
  EXPECT_EQ(lightstrip::SpeedPosition(high), 4);
  lightstrip::SetSpeedPosition(high, 7);
  EXPECT_EQ(high.r, 0x80);
  lightstrip::SetDirection(high, 6);
  lightstrip::SetVoiceRhythm(high, true);
  EXPECT_EQ(high.r, 0x8E);
  lightstrip::SetTransitionColor(high, 7);
  lightstrip::SetBackgroundOn(high, true);
  lightstrip::SetBackgroundColor(high, 5);
  EXPECT_EQ(high.g, 0xDF);
  EXPECT_EQ(lightstrip::BackgroundColor(high), 5);
  // Loop counts: shown 32 directions and 8 colours fill B.
  LedEntryBytes b{};
  lightstrip::SetDirectionLoopCount(b, 32);
  EXPECT_EQ(b.b, 0xF8);
  lightstrip::SetColorLoopCount(b, 8);
  EXPECT_EQ(b.b, 0xFF);
  lightstrip::SetDirectionLoopCount(b, 40);
  EXPECT_EQ(lightstrip::DirectionLoopCount(b), 32);
}

TEST(LedFields, SteppedColourLevels) {
  LedEntryBytes e{0xF0, 0xF0, 0xF8};
  lightstrip::SetSteppedColor(e, 0xFFC86400);  // (200, 100, 0)
  EXPECT_EQ(e.r, 0xF4);
  EXPECT_EQ(e.g, 0xF2);
  EXPECT_EQ(e.b, 0xF8);
  EXPECT_EQ(lightstrip::SteppedColor(e), 0xFFFF8000u);
  // Levels above 4 (the three bits allow up to 7) show as 255, never beyond.
  LedEntryBytes seven{0x07, 0x05, 0x01};
  EXPECT_EQ(lightstrip::SteppedColor(seven), 0xFFFFFF40u);
  const int values[] = {0, 1, 63, 64, 127, 128, 191, 192, 255};
  const int levels[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(lightstrip::StepLevelOf(values[i]), levels[i]) << values[i];
}

TEST(LedFields, VisibilityTexts) {
  using Kind = lightstrip::GroupVisibility::Kind;
  auto v = lightstrip::ParseVisibilityText(u"all-true; all-false ;a,b,-true.c,-false.;;;;x,-true.;tail");
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[0].kind, Kind::All);
  EXPECT_TRUE(v[0].allShown);
  EXPECT_EQ(v[1].kind, Kind::All);
  EXPECT_FALSE(v[1].allShown);
  EXPECT_EQ(v[2].kind, Kind::Listed);
  EXPECT_EQ(v[2].shown, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(v[2].hidden, (std::vector<std::u16string>{u"c"}));
  EXPECT_EQ(v[3].kind, Kind::Hidden);
  EXPECT_EQ(v[6].shown, (std::vector<std::u16string>{u"x"}));
  EXPECT_TRUE(lightstrip::ParseVisibilityText(u"all-true;;;").empty());
  EXPECT_TRUE(lightstrip::ParseVisibilityText(u";;;;;;;;").empty());
}

class LightStripPanel : public T402Test {
 protected:
  void Open() {
    window_ = std::make_unique<PanelHost>(u"UartLedSettingPage_T402", [](const uikit::CDuiString& cls) {
      return cls == u"UartLedSettingPage_T402" ? new UartLedEdit_T402(nullptr) : nullptr;
    });
    window_->Open();
    host_.Pump();
    panel_ = UartLedEdit_T402::s_pInstance;
    ASSERT_NE(panel_, nullptr);
    window_->GetPaintManager().AddNotifier(&writes_);
  }
  void TearDown() override {
    if (window_) {
      window_->GetPaintManager().RemoveNotifier(&writes_);
      window_->DestroyWindow();
    }
    host_.Pump();
    window_.reset();
    T402Test::TearDown();
  }
  uikit::CControlUI* C(const std::u16string& name) { return window_->Find(name); }
  LedEntryBytes Entry(int i) {
    const auto e = DeviceSettings_T402.Copy().UartLedColors.at(static_cast<size_t>(i));
    return {e.R, e.G, e.B};
  }
  void SetEntry(int i, LedEntryBytes e) {
    auto s = DeviceSettings_T402.Lock();
    s->UartLedColors.at(static_cast<size_t>(i)) = UartLedEntry{1, e.r, e.g, e.b};
  }

  // The write kinds the panel asks the page for.
  struct Writes : uikit::INotifyUI {
    void Notify(uikit::TNotifyUI& msg) override {
      if (msg.sType == u"WRITE_T402DATA" && msg.pSender == nullptr) kinds.push_back(static_cast<int>(msg.lParam));
    }
    std::vector<int> kinds;
  } writes_;
  std::unique_ptr<PanelHost> window_;
  UartLedEdit_T402* panel_ = nullptr;
};

TEST_F(LightStripPanel, ShowsTheCurrentModesEffectAndItsFields) {
  PlugAndRead();
  Dll().ReadLedSettings_T402();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathMode = 2;
    s->LedModeData = {0, 1, 3, 2, 4, 5, 6, 40};  // 40 is no effect of the list
    s->VoiceControl = {70, 1, 0};
  }
  SetEntry(3, {0x3C, 0x00, 0x0A});
  Open();
  panel_->ShowPanel();
  host_.Pump();
  EXPECT_EQ(panel_->CurrentEffect(), 3);
  EXPECT_EQ(C(u"current_uart_led_mode_T402")->GetText(), u"*568");
  EXPECT_EQ(dynamic_cast<uikit::CComboUI*>(C(u"result_led_switch_T402_8"))->GetCurSel(), -1);
  EXPECT_TRUE(dynamic_cast<uikit::COptionUI*>(C(u"result_uart_LED_direction_loop_T402"))->IsSelected());
  EXPECT_EQ(dynamic_cast<uikit::CSliderUI*>(C(u"result_uart_mode_speed_T402"))->GetValue(), 4);
  EXPECT_EQ(C(u"result_uart_LED_loop_count_direction_T402")->GetText(), u"2");
  EXPECT_EQ(C(u"result_uart_LED_loop_count_color_T402")->GetText(), u"3");
  EXPECT_TRUE(dynamic_cast<uikit::COptionUI*>(C(u"result_uart_LED_voice_rhythm_T402"))->IsSelected());
  // The voice level is a 6-bit field.
  EXPECT_EQ(C(u"uart_LED_voice_level_display_T402")->GetText(), u"63");
  // Rainbow wave: directions shown but the up and down ones, no colour rows.
  EXPECT_TRUE(C(u"uart_LED_direction_T402")->IsVisible());
  EXPECT_TRUE(C(u"result_uart_LED_direction_left2right_T402")->IsVisible());
  EXPECT_FALSE(C(u"result_uart_LED_direction_up2down_T402")->IsVisible());
  EXPECT_FALSE(C(u"uart_LED_RGB_T402")->IsVisible());
  EXPECT_TRUE(writes_.kinds.empty());
}

TEST_F(LightStripPanel, EditsStoreTheFieldAndAskForTheirWrite) {
  PlugAndRead();
  Dll().ReadLedSettings_T402();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathMode = 0;
    s->LedModeData = {5, 0, 0, 0, 0, 0, 0, 0};
  }
  SetEntry(5, {0x80, 0xA8, 0x00});  // transition red, background on, background blue
  Open();
  panel_->ShowPanel();
  host_.Pump();
  ASSERT_EQ(panel_->CurrentEffect(), 5);

  host_.Click(C(u"result_uart_LED_direction_down2up_T402"));
  EXPECT_EQ(Entry(5).r, 0x83);
  // Typing 40 into the direction loop count shows 32; leaving the field stores 31 in B bits 3-7.
  uikit::CControlUI* loops = C(u"result_uart_LED_loop_count_direction_T402");
  loops->SetText(u"");
  host_.TypeText(loops, u"40");
  EXPECT_EQ(loops->GetText(), u"32");
  host_.Click(C(u"result_uart_LED_direction_loop_T402"));
  EXPECT_EQ(Entry(5).b, 0xF8);
  // A background colour equal to the transition colour is refused.
  host_.Click(C(u"result_uart_LED_bg_green_T402"));
  EXPECT_EQ(lightstrip::BackgroundColor(Entry(5)), 1);
  host_.Click(C(u"result_uart_LED_bg_red_T402"));
  EXPECT_EQ(lightstrip::BackgroundColor(Entry(5)), 1);
  EXPECT_TRUE(dynamic_cast<uikit::COptionUI*>(C(u"result_uart_LED_bg_green_T402"))->IsSelected());
  for (int kind : writes_.kinds) EXPECT_EQ(kind, 12);
  EXPECT_EQ(writes_.kinds.size(), 4u);

  // Stepped colour (200, 100, 0) on the stepped-colour effect: levels 4, 2, 0, shown 255, 128, 0.
  DeviceSettings_T402.Lock()->LedModeData[0] = 8;
  SetEntry(8, {0x80, 0x80, 0x07});
  panel_->ShowPanel();
  host_.Pump();
  ASSERT_TRUE(C(u"result_uart_Step_RGB_T402")->IsVisible());
  pickedColor_ = 0xC86400;
  host_.Click(C(u"result_uart_Step_RGB_T402"));
  EXPECT_EQ(Entry(8).r, 0x84);
  EXPECT_EQ(Entry(8).g, 0x82);
  EXPECT_EQ(Entry(8).b, 0x00);
  EXPECT_EQ(C(u"result_uart_Step_RGB_T402")->GetBkColor(), 0xFFFF8000u);
}

TEST_F(LightStripPanel, AnotherModesEffectWritesTheModeBytesOnly) {
  PlugAndRead();
  Dll().ReadLedSettings_T402();
  {
    auto s = DeviceSettings_T402.Lock();
    s->LedBreathMode = 0;
    s->LedModeData = {1, 1, 1, 1, 1, 1, 1, 1};
  }
  Open();
  panel_->ShowPanel();
  host_.Pump();
  host_.ChooseComboItem(C(u"result_led_switch_T402_4"), 5);
  EXPECT_EQ(panel_->CurrentEffect(), 1);
  EXPECT_EQ(mouse_->Bytes(1000, 8), (std::vector<uint8_t>{1, 1, 1, 5, 1, 1, 1, 1}));
  // Choosing LED mode 4 makes its effect the one edited and asks for the mode write.
  host_.Click(C(u"result_uart_led_mode_T402_4"));
  EXPECT_EQ(panel_->CurrentEffect(), 5);
  EXPECT_EQ(DeviceSettings_T402.Copy().LedBreathMode, 3);
  EXPECT_EQ(writes_.kinds, std::vector<int>{8});
}

}  // namespace
}  // namespace keyedittest
