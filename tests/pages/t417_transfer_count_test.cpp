// What the T417 page sends for a lighting change, report by report, and that its writes land though
// the library's getters report a value the mouse does not hold.

#include <array>
#include <functional>
#include <vector>

#include "devicelib/memory_map.h"
#include "t417_fixture.h"

namespace t417test {
namespace {

using Report = std::array<uint8_t, 8>;

std::vector<Report> Commands(const sim::T417Mouse& mouse) {
  std::vector<Report> out;
  for (const auto& r : mouse.Log()) {
    if (r.set && r.bytes[0] == 0x40) out.push_back(r.bytes);
  }
  return out;
}

TEST_F(T417PageTest, ALightingWriteSendsTheRecordAndTheModeByte) {
  OpenConnected();
  // A mode and a speed send the same: the LED record (16 bytes: 1 command, 3 chunks) and its two
  // registers, then the mode byte. The library's copy is not trusted to leave either out.
  for (const bool mode : {true, false}) {
    SCOPED_TRACE(mode ? "mode" : "speed");
    mouse_->ClearLog();
    if (mode) {
      Select("result_LED_mode_Mixed_Color_T417");
    } else {
      SetSlider("result_mode_speed_T417", 6);
    }
    EXPECT_EQ(RunWrites(), std::vector<int>{8});
    const std::vector<Report> commands = Commands(*mouse_);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0][1], 0x07);
    EXPECT_EQ(commands[1][1], 0x01);
    EXPECT_EQ(commands[2][1], 0x01);
    // The old layout keeps mode + 0x81 in byte 165.
    EXPECT_EQ(commands[3], (Report{0x40, 0x05, 0x00, 165, 0x81 + 4, 0, 0, 1}));
    EXPECT_EQ(mouse_->LogSize(), 7u);
    EXPECT_EQ(mouse_->Byte(165), 0x81 + 4);
  }
}

// The T417 library's getters may report a value the mouse no longer holds (here the mouse's memory
// changes behind the library's back): a write of the page's value still reaches the mouse, though
// the getter already reports it.
TEST_F(T417PageTest, AWriteLandsThoughTheLibrarysGetterAlreadyReportsTheValue) {
  struct Case {
    const char* what;
    std::vector<int> addresses;  // the bytes the mouse changes behind the library
    std::function<void(T417PageTest&)> edit;
  };
  const Case cases[] = {
      {"lighting mode, with a speed change",
       {::t402::kBreathModeAddress},
       [](T417PageTest& t) { t.SetSlider("result_mode_speed_T417", 6); }},
      {"stage count and current stage, with a stage value change",
       {::t402::kCpiCountAddress, ::t402::kCurrentStageAddress},
       [](T417PageTest& t) { t.SetSlider("result_DPI2_slider_T417", 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenConnected();
    std::vector<uint8_t> shown;
    for (int address : c.addresses) {
      shown.push_back(mouse_->Byte(address));
      mouse_->SetBytes(address, {static_cast<uint8_t>(mouse_->Byte(address) ^ 0x01)});
    }
    c.edit(*this);
    RunWrites();
    for (size_t i = 0; i < c.addresses.size(); ++i) EXPECT_EQ(mouse_->Byte(c.addresses[i]), shown[i]) << c.addresses[i];
  }
}

}  // namespace
}  // namespace t417test
