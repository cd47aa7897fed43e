// What the T417 and T530 pages send for a lighting change, report by report: the mode byte alone,
// or the LED record and its two registers alone, as the library's copy tells what changed.

#include <array>
#include <vector>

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

TEST_F(T417PageTest, ALightingModeSendsTheModeByteAloneAndASpeedTheRecordAlone) {
  OpenConnected();
  mouse_->ClearLog();
  Select("result_LED_mode_Mixed_Color_T417");
  EXPECT_EQ(RunWrites(), std::vector<int>{8});
  // The old layout keeps mode + 0x81 in byte 165.
  EXPECT_EQ(Commands(*mouse_), (std::vector<Report>{{0x40, 0x05, 0x00, 165, 0x81 + 4, 0, 0, 1}}));
  EXPECT_EQ(mouse_->LogSize(), 1u);

  mouse_->ClearLog();
  SetSlider("result_mode_speed_T417", 6);
  EXPECT_EQ(RunWrites(), std::vector<int>{8});
  // The LED record (16 bytes: 1 command, 3 chunks), then its two registers.
  const std::vector<Report> commands = Commands(*mouse_);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0][1], 0x07);
  EXPECT_EQ(commands[1][1], 0x01);
  EXPECT_EQ(commands[2][1], 0x01);
  EXPECT_EQ(mouse_->LogSize(), 6u);
  EXPECT_EQ(mouse_->Byte(165), 0x81 + 4);
}

}  // namespace
}  // namespace t417test
