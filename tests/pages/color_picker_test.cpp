// The colour picker: its conversions, and the dialog run modally over a window with its real
// layout (OK, cancel, the edits, the lightness slider and dragging on the field).
#include "pages/color/color_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pages/color/color_convert.h"
#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/resources.h"
#include "uikit/uikit.h"

namespace {

using pages::HslToRgb;
using pages::RedLow;
using pages::RgbToHsl;

// Each colour goes both ways: RedLow puts it in the channel order RgbToHsl reads, and HslToRgb
// must return the exact value. Greys have no hue, so H and S are both expected as 0. For
// 0xFF800080 the largest channel is 128 and the smallest 0, so L is 128 / 510 while S is still 1.
TEST(ColorConvert, PrimariesAndGreys) {
  struct Case {
    uint32_t argb;
    float h, s, l;
  };
  const Case cases[] = {
      {0xFFFF0000, 0, 1, 0.5f},   {0xFF00FF00, 120, 1, 0.5f},
      {0xFF0000FF, 240, 1, 0.5f}, {0xFF808080, 0, 0, 128 / 255.0f},
      {0xFF000000, 0, 0, 0},      {0xFFFFFFFF, 0, 0, 1},
      {0xFFFFFF00, 60, 1, 0.5f},  {0xFF800080, 300, 1, 128 / 510.0f},
  };
  for (const Case& c : cases) {
    const pages::Hsl hsl = RgbToHsl(RedLow(c.argb));
    EXPECT_NEAR(hsl.H, c.h, 1e-3) << std::hex << c.argb;
    EXPECT_NEAR(hsl.S, c.s, 1e-4) << std::hex << c.argb;
    EXPECT_NEAR(hsl.L, c.l, 1e-4) << std::hex << c.argb;
    EXPECT_EQ(HslToRgb(hsl.H, hsl.S, hsl.L), c.argb) << std::hex << c.argb;
  }
}

TEST(ColorConvert, RedGoesInTheLowByteAndComesBackInBits16To23) {
  // 0x00BBGGRR in, 0xAARRGGBB out: a colour keeps its channels.
  EXPECT_EQ(RedLow(0xFF102030u), 0x00302010u);
  const pages::Hsl hsl = RgbToHsl(0x00302010u);
  // The fourth argument supplies the top byte, here 0x12; the shorter call used in the other tests
  // gives 0xFF.
  EXPECT_EQ(HslToRgb(hsl.H, hsl.S, hsl.L, 0x12000000u), 0x12102030u);
}

// The strides take a sample of 52 * 37 * 24 = 46176 colours. Equality is exact, so the rounding in
// HslToRgb must undo every float error of the way through HSL.
TEST(ColorConvert, EveryColourSurvivesTheRoundTrip) {
  for (uint32_t r = 0; r < 256; r += 5) {
    for (uint32_t g = 0; g < 256; g += 7) {
      for (uint32_t b = 0; b < 256; b += 11) {
        const uint32_t argb = 0xFF000000u | r << 16 | g << 8 | b;
        const pages::Hsl hsl = RgbToHsl(RedLow(argb));
        ASSERT_EQ(HslToRgb(hsl.H, hsl.S, hsl.L), argb) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(ColorConvert, LightnessOneIsWhiteAndZeroBlackForEveryHueAndSaturation) {
  for (float h = 0; h < 360; h += 0.7f) {
    for (float s = 0; s <= 1.0f; s += 0.01f) {
      ASSERT_EQ(HslToRgb(h, s, 1.0f), 0xFFFFFFFFu) << h << " " << s;
      ASSERT_EQ(HslToRgb(h, s, 0.0f), 0xFF000000u) << h << " " << s;
      // The slider's own lightness values: 255 / 255 is 1 exactly.
      ASSERT_EQ(HslToRgb(h, s, static_cast<float>(255) / 255.0f), 0xFFFFFFFFu);
    }
  }
}

// A window standing for the page that opens the picker.
class Owner : public uikit::WindowImplBase {
 public:
  uikit::LPCTSTR GetWindowClassName() const override { return u"Owner"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override { return u"<Window size=\"800,600\"><VerticalLayout/></Window>"; }
};

class ColorPickerTest : public ::testing::Test {
 protected:
  // The skin path is set before a window loads its layout from it, and the host exists before the
  // owner. The centring check counts on the owner's place (100, 50) and size (800 by 600).
  void SetUp() override {
    uikit::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
    host_ = std::make_unique<uikit::HeadlessHost>();
    owner_ = new Owner();
    ASSERT_NE(owner_->Create(nullptr, u"owner", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 100, 50, 800, 600), nullptr);
    host_->Pump();
  }
  // The owner goes while its host still exists, and the last pump runs work that is still queued
  // before the host is released.
  void TearDown() override {
    owner_->DestroyWindow();
    delete owner_;
    host_->Pump();
    host_.reset();
  }

  // Runs the picker for `color` with `script` as the user.
  bool Run(uint32_t* color, std::function<void(uikit::CPaintManagerUI& pm, ColorPicker& picker)> script) {
    // The handler runs while ShowColorDialog is still on the stack, so the captured reference to
    // `script` is valid then. A modal window of another type makes the cast throw.
    host_->SetModalHandler([&](uikit::CWindowWnd& window) {
      auto& picker = dynamic_cast<ColorPicker&>(window);
      script(picker.GetPaintManager(), picker);
    });
    return (new ColorPicker(owner_->GetHWND()))->ShowColorDialog(color);
  }
  static std::string Text(uikit::CPaintManagerUI& pm, const char16_t* name) {
    return platform::ToUtf8(pm.FindControl(name)->GetText());
  }
  static void Click(uikit::CPaintManagerUI& pm, const char16_t* name) { pm.SendNotify(pm.FindControl(name), u"click"); }
  // A text set by the program raises no change notification, so the one that typing would cause is
  // sent by hand.
  static void Type(uikit::CPaintManagerUI& pm, const char16_t* name, const char16_t* text) {
    pm.FindControl(name)->SetText(text);
    pm.SendNotify(pm.FindControl(name), u"textchanged");
  }

  std::unique_ptr<uikit::HeadlessHost> host_;
  Owner* owner_ = nullptr;
};

TEST_F(ColorPickerTest, ShowsTheColourHandedInAndOkGivesItBack) {
  uint32_t color = 0xFF102030;
  const bool ok = Run(&color, [](uikit::CPaintManagerUI& pm, ColorPicker& picker) {
    EXPECT_EQ(Text(pm, u"r_edit"), "16");
    EXPECT_EQ(Text(pm, u"g_edit"), "32");
    EXPECT_EQ(Text(pm, u"b_edit"), "48");
    EXPECT_EQ(pm.FindControl(u"current_color_control")->GetBkColor(), 0xFF102030u);
    // Centred over the owner.
    const uikit::UiRect rc = picker.GetWindowRect();
    const uikit::UiSize size = pm.GetInitSize();
    // With the owner at x 100 and 800 wide, a picker 400 wide would start at 100 + 200 = 300.
    EXPECT_EQ(rc.left, 100 + (800 - size.cx) / 2);
    EXPECT_EQ(rc.top, 50 + (600 - size.cy) / 2);
    Click(pm, u"okbtn");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(color, 0xFF102030u);
}

TEST_F(ColorPickerTest, CancelAndCloseLeaveTheColour) {
  for (const char16_t* button : {u"cancelbtn", u"closebtn"}) {
    uint32_t color = 0xFF102030;
    EXPECT_FALSE(Run(&color, [&](uikit::CPaintManagerUI& pm, ColorPicker&) {
      // The edit gives the dialog a colour of its own, red 200 instead of 16, so an exit that
      // wrote it back would show.
      Type(pm, u"r_edit", u"200");
      Click(pm, button);
    }));
    EXPECT_EQ(color, 0xFF102030u);
  }
}

TEST_F(ColorPickerTest, EditsSetTheColourAndKeepTheCallersTopByte) {
  uint32_t color = 0x12345678;
  EXPECT_TRUE(Run(&color, [](uikit::CPaintManagerUI& pm, ColorPicker& picker) {
    Type(pm, u"r_edit", u"255");
    Type(pm, u"g_edit", u"300");
    EXPECT_EQ(Text(pm, u"g_edit"), "255");
    Type(pm, u"g_edit", u"0");
    Type(pm, u"b_edit", u"0");
    EXPECT_NEAR(picker.Hue(), 0, 1e-4);
    EXPECT_NEAR(picker.Saturation(), 1, 1e-4);
    // The swatch is opaque whatever the caller's top byte is; 0x12 returns only in the result
    // after OK.
    EXPECT_EQ(pm.FindControl(u"current_color_control")->GetBkColor(), 0xFFFF0000u);
    // Pure red has lightness 255 / 510 = 0.5, and 0.5 * 255 = 127.5 is cut to the whole slider
    // step 127.
    EXPECT_EQ(dynamic_cast<uikit::CSliderUI*>(pm.FindControl(u"color_lightness_slider"))->GetValue(), 127);
    Click(pm, u"okbtn");
  }));
  EXPECT_EQ(color, 0x12FF0000u);
}

TEST_F(ColorPickerTest, GreyPutsTheLocatorOnTheFieldsBottomLeft) {
  uint32_t color = 0xFF808080;
  Run(&color, [](uikit::CPaintManagerUI& pm, ColorPicker& picker) {
    EXPECT_EQ(picker.Hue(), 0);
    EXPECT_EQ(picker.Saturation(), 0);
    uikit::CControlUI* field = pm.FindControl(u"color_rainbow_control");
    uikit::CControlUI* locator = pm.FindControl(u"color_location_control");
    // Hue runs from left to right and saturation from bottom to top, so 0 and 0 mean the point (0,
    // field height). Half the locator's size comes off each coordinate to put its centre there,
    // which makes x negative.
    EXPECT_EQ(locator->GetFixedXY(),
              (uikit::UiSize{-locator->GetFixedWidth() / 2, field->GetFixedHeight() - locator->GetFixedHeight() / 2}));
    Click(pm, u"cancelbtn");
  });
}

TEST_F(ColorPickerTest, LightnessSliderRunsFromBlackToWhite) {
  uint32_t color = 0xFF3366CC;
  Run(&color, [](uikit::CPaintManagerUI& pm, ColorPicker&) {
    auto* slider = dynamic_cast<uikit::CSliderUI*>(pm.FindControl(u"color_lightness_slider"));
    // White and black carry no hue, so the picker must keep hue and saturation apart from the RGB
    // values while the slider passes through both ends.
    for (auto [value, text] : {std::pair{255, "255"}, std::pair{0, "0"}}) {
      slider->SetValue(value);
      pm.SendNotify(slider, u"valuechanged");
      for (const char16_t* edit : {u"r_edit", u"g_edit", u"b_edit"}) EXPECT_EQ(Text(pm, edit), text) << value;
    }
    // The gradient's middle colour stays the hue at half lightness.
    EXPECT_EQ(pm.FindControl(u"color_lightness_control")->GetBkColor2(), HslToRgb(220, 0.6f, 0.5f));
    Click(pm, u"cancelbtn");
  });
}

TEST_F(ColorPickerTest, DraggingPastTheFieldKeepsThePointerOnItsEdge) {
  uint32_t color = 0xFF808080;  // lightness about one half
  bool ok = Run(&color, [&](uikit::CPaintManagerUI& pm, ColorPicker& picker) {
    uikit::CControlUI* field = pm.FindControl(u"color_rainbow_control");
    uikit::CControlUI* locator = pm.FindControl(u"color_location_control");
    const uikit::UiRect rc = field->GetPos();
    const uikit::HWND h = picker.GetHWND();
    // Press in the field's middle, drag out past its top-right corner, release there.
    host_->MouseDown(h, uikit::UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    // The flag is static, so pickers share it: 16 from the press on the field until the release
    // sets it back to 0. The locator is hidden for the same span.
    EXPECT_EQ(ColorPicker::s_iDragFlag, 16);
    EXPECT_FALSE(locator->IsVisible());
    host_->MouseMove(h, uikit::UiPoint{rc.right + 40, rc.top - 30});
    // The pointer itself is moved back onto the field's corner; the host keeps it in screen
    // coordinates, hence the conversion.
    EXPECT_EQ(host_->GetCursor(), picker.ClientToScreen(uikit::UiPoint{rc.right, rc.top}));
    host_->MouseUp(h, uikit::UiPoint{rc.right + 40, rc.top - 30});
    EXPECT_EQ(ColorPicker::s_iDragFlag, 0);
    EXPECT_TRUE(locator->IsVisible());
    // The right edge is hue 360, which is red again; the top edge full saturation.
    EXPECT_NEAR(picker.Saturation(), 1.0f, 1e-6);
    EXPECT_EQ(Text(pm, u"r_edit"), "255");
    // Lightness is 128 / 255, just above one half, so at full saturation the lowest channel is 2 *
    // 128 - 255 = 1, not 0.
    EXPECT_EQ(Text(pm, u"b_edit"), "1");
    // The locator sits on the top-right corner where the colour was taken, not on the left edge.
    EXPECT_EQ(locator->GetFixedXY(),
              (uikit::UiSize{rc.GetWidth() - locator->GetFixedWidth() / 2, -locator->GetFixedHeight() / 2}));

    // Past the bottom-left corner: grey of the left edge, the locator on that corner.
    host_->MouseDown(h, uikit::UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    // No move comes before this release, so the release alone must hold the point to the field and
    // take the colour there.
    host_->MouseUp(h, uikit::UiPoint{rc.left - 25, rc.bottom + 25});
    EXPECT_EQ(host_->GetCursor(), picker.ClientToScreen(uikit::UiPoint{rc.left, rc.bottom}));
    EXPECT_EQ(locator->GetFixedXY(),
              (uikit::UiSize{-locator->GetFixedWidth() / 2, rc.GetHeight() - locator->GetFixedHeight() / 2}));
    EXPECT_NEAR(picker.Saturation(), 0.0f, 1e-6);
    // Dragging to the red corner again makes OK return a colour other than the grey handed in,
    // whose red byte was 0x80.
    host_->MouseDown(h, uikit::UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    host_->MouseUp(h, uikit::UiPoint{rc.right + 40, rc.top - 30});
    Click(pm, u"okbtn");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(color & 0xFF0000u, 0xFF0000u);
}

TEST_F(ColorPickerTest, AFieldWithoutAreaPicksNothing) {
  uint32_t color = 0xFF102030;
  Run(&color, [](uikit::CPaintManagerUI& pm, ColorPicker&) {
    uikit::CControlUI* field = pm.FindControl(u"color_rainbow_control");
    // With width and height 0 the pointer's share of the field would be 0 / 0, so the press must
    // leave the colour as it was.
    field->SetPos(uikit::UiRect{20, 40, 20, 40}, false);
    uikit::TEventUI press;
    press.Type = uikit::UIEVENT_BUTTONDOWN;
    press.pSender = field;
    press.ptMouse = uikit::UiPoint{20, 40};
    field->Event(press);
    EXPECT_EQ(Text(pm, u"r_edit"), "16");
    EXPECT_EQ(Text(pm, u"b_edit"), "48");
    uikit::TEventUI release = press;
    release.Type = uikit::UIEVENT_BUTTONUP;
    field->Event(release);
    Click(pm, u"cancelbtn");
  });
  // A flag left set would outlast this dialog and reach the next picker.
  EXPECT_EQ(ColorPicker::s_iDragFlag, 0);
}

}  // namespace
