// What the T402 page sends for one edit, report by report: each setting goes to the mouse only when
// the library's copy of the mouse holds another value, and a setting whose write failed goes again.

#include <array>
#include <vector>

#include "page_fixture.h"
#include "pages/common/subpages.h"

namespace pagetest {
namespace {

using Report = std::array<uint8_t, 8>;

Report WriteBytes(int address, uint8_t d0, uint8_t d1 = 0, uint8_t d2 = 0, uint8_t count = 1) {
  return {0x40, 0x05, 0x00, static_cast<uint8_t>(address), d0, d1, d2, count};
}

std::vector<Report> Commands(const T402Mouse& mouse) {
  std::vector<Report> out;
  for (const auto& r : mouse.Log()) {
    if (r.set && r.bytes[0] == 0x40) out.push_back(r.bytes);
  }
  return out;
}

constexpr int kCpiValues = 44;   // two stages a byte, the lower stage in the low half
constexpr int kCpiColours = 87;  // three bytes a stage
constexpr int kCurrentStage = 166;

class TransferCountTest : public T402PageTest {
 protected:
  // The reports of a stage value write: its half byte, the current stage switched to a neighbour
  // and back (the mouse takes the value then).
  std::vector<Report> ValueWrite(int stage, int value) {
    const int address = kCpiValues + (stage - 1) / 2;
    const uint8_t before = mouse_->Byte(address);
    const uint8_t byte = (stage - 1) % 2 == 0 ? static_cast<uint8_t>((before & 0xF0) | value)
                                              : static_cast<uint8_t>((before & 0x0F) | (value << 4));
    const uint8_t current = mouse_->Byte(kCurrentStage);
    const uint8_t neighbour = current == 0 ? 1 : current - 1;
    return {WriteBytes(address, byte), WriteBytes(kCurrentStage, neighbour), WriteBytes(kCurrentStage, current)};
  }
  void AnswerCtrlA() {
    pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402& record,
                                                   pages::KeyDialogDone done) {
      done(ProfileKeyRecord_T402{2, 0x01, 0x04, 0x00, record.KeyIndex});
      return true;
    });
  }
};

// A stage value, moved once or several times before its write: the three reports of the value
// alone, not the stage, the count or the colour the mouse holds already.
TEST_F(TransferCountTest, AStageValueSendsThreeReports) {
  for (const std::vector<int>& moves : {std::vector<int>{9}, std::vector<int>{7, 8, 9, 10}}) {
    OpenConnected();
    const std::vector<Report> expected = ValueWrite(3, moves.back());
    for (int v : moves) SetSlider("result_DPI3_slider_T402", v);
    window_->writes = {2};  // the main window keeps one request of the kind
    RunWrites();
    EXPECT_EQ(mouse_->LogSize(), 3u) << moves.size();
    EXPECT_EQ(Commands(*mouse_), expected) << moves.size();
    EXPECT_EQ(mouse_->Byte(kCpiValues + 1) & 0x0F, moves.back());
    TearDown();
    SetUp();
  }
}

// A stage colour: its three bytes, then block A as a block (1 command and 24 chunks).
TEST_F(TransferCountTest, AStageColourSendsItsBytesAndBlockA) {
  OpenConnected();
  host_->SetModalHandler([](uikit::CWindowWnd& dialog) {
    auto& pm = *dialog.GetPaintManager();
    const std::pair<const char16_t*, const char16_t*> edits[] = {
        {u"r_edit", u"18"}, {u"g_edit", u"52"}, {u"b_edit", u"86"}};
    for (const auto& [name, text] : edits) {
      pm.FindControl(name)->SetText(text);
      pm.SendNotify(pm.FindControl(name), u"textchanged");
    }
    pm.SendNotify(pm.FindControl(u"okbtn"), u"click");
  });
  Click("result_DPI3_color_T402");
  RunWrites();
  EXPECT_EQ(mouse_->LogSize(), 26u);
  const std::vector<Report> commands = Commands(*mouse_);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], WriteBytes(kCpiColours + 6, 0x12, 0x34, 0x56, 3));
  EXPECT_EQ(commands[1], (Report{0x40, 0x07, 0x00, 0x00, 0x00, 164, 0, 0}));
  EXPECT_EQ(Bytes(kCpiColours + 6, 3), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
}

// The current stage alone: one byte.
TEST_F(TransferCountTest, TheCurrentStageSendsOneByte) {
  OpenConnected();
  Select("result_DPI4_check_T402");
  RunWrites();
  EXPECT_EQ(Commands(*mouse_), std::vector<Report>{WriteBytes(kCurrentStage, 3)});
  EXPECT_EQ(mouse_->LogSize(), 1u);
}

// A button edited twice before its write goes once (the key tables, block B read back, the
// profile switched away and back: 22 reports); a button given the record it has sends nothing.
TEST_F(TransferCountTest, AButtonGoesOnceAndAnUnchangedButtonNotAtAll) {
  OpenConnected();
  AnswerCtrlA();
  Click("profile_key_icon_T402_3");
  Click("profile_key_icon_T402_3");
  window_->writes = {3};
  RunWrites();
  EXPECT_EQ(mouse_->LogSize(), 22u);
  EXPECT_EQ(Bytes(192 + 8, 4), (std::vector<uint8_t>{2, 0x01, 0x04, 0x00}));

  mouse_->ClearLog();
  Click("profile_key_icon_T402_3");
  RunWrites();
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

// A value whose write failed is sent again at its next write, although the library's copy took
// it: the copy no longer tells what the mouse holds.
TEST_F(TransferCountTest, AValueWhoseWriteFailedIsSentAgain) {
  OpenConnected();
  const std::vector<Report> expected = ValueWrite(3, 9);
  const uint8_t before = mouse_->Byte(kCpiValues + 1);
  mouse_->FailReports(0, 1);  // the value byte
  SetSlider("result_DPI3_slider_T402", 9);
  RunWrites();
  EXPECT_EQ(mouse_->Byte(kCpiValues + 1), before);

  mouse_->ClearLog();
  SetSlider("result_DPI3_slider_T402", 9);
  RunWrites();
  EXPECT_EQ(Commands(*mouse_), expected);
  EXPECT_EQ(mouse_->Byte(kCpiValues + 1) & 0x0F, 9);
  // Written now: the next write of the same value sends nothing.
  mouse_->ClearLog();
  SetSlider("result_DPI3_slider_T402", 9);
  RunWrites();
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

// The old layout's lighting: a mode change sends the mode byte alone, a speed change the LED record
// (1 command, 3 chunks) and its two registers alone.
TEST_F(TransferCountTest, OldLayoutLightingSendsTheModeOrTheRate) {
  MouseConfig config;
  config.layout = Layout::Old;
  OpenConnected(config);
  Select("result_LED_mode_rainbow_T402");
  RunWrites();
  EXPECT_EQ(Commands(*mouse_), std::vector<Report>{WriteBytes(165, 0x81 + 2)});
  EXPECT_EQ(mouse_->LogSize(), 1u);

  mouse_->ClearLog();
  SetSlider("result_mode_speed_T402", 5);
  RunWrites();
  EXPECT_EQ(mouse_->LogSize(), 6u);
  EXPECT_EQ(mouse_->Byte(1016), 2);  // 7 - rate
}

}  // namespace
}  // namespace pagetest
