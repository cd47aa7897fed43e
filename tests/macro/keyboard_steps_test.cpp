// The keyboard's macro bytes: exact encodings of every step and header form, decoding of stored
// and damaged data, the size rule, the byte limit, row texts and names.

#include "macro/keyboard_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/keys/key_codes.h"

namespace {

using macro::DecodedKeyboardMacro;
using macro::KeyboardLoop;
using macro::MacroStep;
using macro::MoveRole;
using Bytes = std::vector<uint8_t>;
using Steps = std::vector<MacroStep>;

constexpr int kA = 0x04;  // the KeyCode of A

Bytes Encode(const Steps& steps, int loopMode, int count = 1) {
  return macro::EncodeKeyboardMacro(steps, KeyboardLoop{loopMode, count});
}

TEST(KeyboardMacroBytes, TheExampleMacroDecodesAndEncodesToTheSameBytes) {
  const Bytes data = {0x05, 0x02, 0x81, 0x04, 0x04, 0x00, 0x64, 0x01, 0x04, 0x06};
  const DecodedKeyboardMacro decoded = macro::DecodeKeyboardMacro(data);
  EXPECT_EQ(decoded.steps, (Steps{{0x81, kA}, {0x04, 100}, {0x01, kA}}));
  EXPECT_EQ(decoded.loopMode, 0);
  EXPECT_EQ(decoded.count, 3);
  EXPECT_EQ(Encode(decoded.steps, 0, 3), data);
}

TEST(KeyboardMacroBytes, EachHeaderForm) {
  struct Case {
    int loopMode;
    int count;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, 1, {0x05, 0x00, 0x06}},
      {0, 254, {0x05, 0xFD, 0x06}},
      {0, 0, {0x05, 0x00, 0x06}},  // held to 1
      // The header byte carries up to 256: a count of 255 or 256 read from a macro is written back.
      {0, 255, {0x05, 0xFE, 0x06}},
      {0, 256, {0x05, 0xFF, 0x06}},
      {0, 300, {0x05, 0xFF, 0x06}},  // held to 256
      {1, 1, {0x07, 0x05, 0xFF, 0x06}},
      {2, 1, {0x08, 0x05, 0xFF, 0x06}},
      {3, 1, {0x06}},  // no header
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode({}, c.loopMode, c.count), c.bytes) << c.loopMode << " " << c.count;
    const DecodedKeyboardMacro decoded = macro::DecodeKeyboardMacro(c.bytes);
    EXPECT_TRUE(decoded.steps.empty());
    if (c.loopMode <= 2) {
      EXPECT_EQ(decoded.loopMode, c.loopMode);
      EXPECT_EQ(decoded.count.has_value(), c.loopMode == 0);
      if (c.loopMode == 0) {
        EXPECT_EQ(decoded.count, std::clamp(c.count, 1, 256));
      }
    } else {
      EXPECT_FALSE(decoded.loopMode.has_value());
    }
  }
}

TEST(KeyboardMacroBytes, EachStepKind) {
  struct Case {
    const char* what;
    Steps steps;
    Bytes bytes;  // without the header 07 05 FF and the end byte
  };
  const Case cases[] = {
      {"key press", {{0x81, 0x1E}}, {0x81, 0x1E}},
      {"key release", {{0x01, 0xE1}}, {0x01, 0xE1}},
      {"button press", {{0x82, 2}}, {0x82, 0x02}},
      {"button release", {{0x02, 16}}, {0x02, 0x10}},
      {"delay", {{0x04, 0x1234}}, {0x04, 0x12, 0x34}},
      {"longest delay", {{0x04, 65535}}, {0x04, 0xFF, 0xFF}},
      {"move", {{0x03, -3}, {0x03, 5}}, {0x03, 0xFD, 0x05}},
      {"move extremes", {{0x03, 127}, {0x03, -128}}, {0x03, 0x7F, 0x80}},
      {"two moves", {{0x03, 1}, {0x03, 2}, {0x03, 3}, {0x03, 4}}, {0x03, 1, 2, 0x03, 3, 4}},
      // A move row alone (its partner deleted) gets 0 for the other axis and never takes the next
      // row, a key press here, as its partner.
      {"lone move row", {{0x03, 9}, {0x81, kA}}, {0x03, 0x09, 0x00, 0x81, kA}},
      {"lone move row at the end", {{0x81, kA}, {0x03, -1}}, {0x81, kA, 0x03, 0xFF, 0x00}},
      {"rows of no step", {{0xFE, 5}, {0x81, kA}, {0x00, 1}}, {0x81, kA}},
  };
  for (const Case& c : cases) {
    Bytes expected = {0x07, 0x05, 0xFF};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    expected.push_back(0x06);
    EXPECT_EQ(Encode(c.steps, 1), expected) << c.what;
  }
}

TEST(KeyboardMacroBytes, DecodingReadsSignedMovesAndSkipsPaddingAndUnknownBytes) {
  // A record's data field: the macro, then zero padding to 144 bytes.
  Bytes field = {0x08, 0x05, 0xFF, 0x03, 0xFD, 0x05, 0x82, 0x01, 0x99, 0x02, 0x01, 0x06};
  field.resize(144, 0x00);
  const DecodedKeyboardMacro decoded = macro::DecodeKeyboardMacro(field);
  EXPECT_EQ(decoded.steps, (Steps{{0x03, -3}, {0x03, 5}, {0x82, 1}, {0x02, 1}}));
  EXPECT_EQ(decoded.loopMode, 2);
  EXPECT_FALSE(decoded.count.has_value());
  // Bytes after the end byte are walked as steps too.
  EXPECT_EQ(macro::DecodeKeyboardMacro(Bytes{0x06, 0x81, kA}).steps, (Steps{{0x81, kA}}));
  // No data: no rows, no loop option.
  EXPECT_EQ(macro::DecodeKeyboardMacro(Bytes{}), DecodedKeyboardMacro{});
}

TEST(KeyboardMacroBytes, AStepCutOffByTheEndOfTheDataEndsTheDecoding) {
  struct Case {
    Bytes data;
    Steps steps;
    bool loop;
  };
  const Case cases[] = {
      {{0x81}, {}, false},
      {{0x81, kA, 0x01}, {{0x81, kA}}, false},
      {{0x81, kA, 0x04, 0x00}, {{0x81, kA}}, false},
      {{0x03, 0x01}, {}, false},
      {{0x05}, {}, false},
      {{0x07, 0x05}, {}, false},
      {{0x05, 0x00, 0x82}, {}, true},
  };
  for (const Case& c : cases) {
    const DecodedKeyboardMacro decoded = macro::DecodeKeyboardMacro(c.data);
    EXPECT_EQ(decoded.steps, c.steps) << c.data.size();
    EXPECT_EQ(decoded.loopMode.has_value(), c.loop) << c.data.size();
  }
}

// Key rows of `bytes` bytes (two each), and one delay row when the count is odd.
Steps RowsWorth(int bytes) {
  Steps steps;
  if (bytes % 2 == 1) {
    steps.push_back({0x04, 10});
    bytes -= 3;
  }
  for (int i = 0; i < bytes / 2; ++i) steps.push_back({i % 2 == 0 ? 0x81 : 0x01, kA});
  return steps;
}

TEST(KeyboardMacroBytes, TheSizeRuleCountsTheHeaderTheRowsAndTheStopOption) {
  EXPECT_EQ(macro::KeyboardMacroSize(RowsWorth(134), 0), 136);
  EXPECT_TRUE(macro::KeyboardHasRoomForStep(RowsWorth(134), 0, 7));  // 2 + 134 + 7 = 143
  EXPECT_FALSE(macro::KeyboardHasRoomForStep(RowsWorth(135), 0, 7));
  EXPECT_TRUE(macro::KeyboardHasRoomForStep(RowsWorth(133), 2, 7));  // 3 + 133 + 7 = 143
  EXPECT_FALSE(macro::KeyboardHasRoomForStep(RowsWorth(134), 2, 7));
  EXPECT_TRUE(macro::KeyboardHasRoomForStep(RowsWorth(132), 1, 7));  // 3 + 132 + 1 + 7 = 143
  EXPECT_FALSE(macro::KeyboardHasRoomForStep(RowsWorth(133), 1, 7));
  // A move counts 3 bytes for its two rows.
  EXPECT_EQ(macro::KeyboardMacroSize(Steps{{0x03, 1}, {0x03, 2}, {0x82, 1}}, 0), 2 + 3 + 2);
  // The size is the encoded length (less the end byte, which the stop option counts).
  for (int loopMode : {0, 1, 2}) {
    const Steps steps = RowsWorth(41);
    const int encoded = static_cast<int>(Encode(steps, loopMode).size());
    EXPECT_EQ(encoded, macro::KeyboardMacroSize(steps, loopMode) + (loopMode == 1 ? 0 : 1)) << loopMode;
  }
}

TEST(KeyboardMacroBytes, AnEncodedMacroNeverOverflowsTheDataField) {
  // More rows than the size rule lets the editors add (an imported macro): whole steps are left
  // out from the first that does not fit, and the end byte stays.
  Steps steps(100, MacroStep{0x81, kA});
  steps[69] = {0x04, 500};
  const Bytes bytes = Encode(steps, 1);
  EXPECT_EQ(bytes.size(), 3u + 69 * 2 + 1);  // the delay at row 69 and the end byte would need 145
  EXPECT_EQ(bytes.back(), 0x06);
  EXPECT_EQ(macro::DecodeKeyboardMacro(bytes).steps, Steps(steps.begin(), steps.begin() + 69));
  EXPECT_EQ(Encode(Steps(100, MacroStep{0x81, kA}), 2).size(), 144u);  // 3 + 70 * 2 + 1
  EXPECT_EQ(Encode(Steps(100, MacroStep{0x81, kA}), 0).size(), 143u);  // a 71st row would need 145
}

TEST(KeyboardMacroBytes, MoveRowsPairInOrder) {
  const Steps steps = {{0x03, 1}, {0x03, 2}, {0x81, kA}, {0x03, 3}, {0x04, 1}, {0x03, 4}, {0x03, 5}, {0x03, 6}};
  EXPECT_EQ(macro::KeyboardMoveRoles(steps),
            (std::vector<MoveRole>{MoveRole::kX, MoveRole::kY, MoveRole::kNone, MoveRole::kX, MoveRole::kNone,
                                   MoveRole::kX, MoveRole::kY, MoveRole::kX}));
}

TEST(KeyboardMacroBytes, HeldValues) {
  EXPECT_EQ(macro::HeldKeyboardDelayMs(100000), 65535);
  EXPECT_EQ(macro::HeldKeyboardDelayMs(-5), 0);
  EXPECT_EQ(macro::HeldKeyboardDelayMs(1234), 1234);
  // Recorded button step codes to button bits: the side buttons cross over.
  const std::pair<int, int> buttons[] = {{0xA1, 1}, {0x21, 1},  {0xA2, 2},  {0x22, 2}, {0xA4, 4},
                                         {0x24, 4}, {0xA8, 16}, {0x28, 16}, {0xB0, 8}, {0x30, 8}};
  for (const auto& [code, bit] : buttons) EXPECT_EQ(macro::ButtonBitOfStepCode(code), bit) << code;
}

// A loop option changed alone: only the header changes, whatever bytes follow it; data without a
// header takes one only when nothing in it would be lost by encoding it anew.
TEST(KeyboardMacroBytes, ALoopChangeReplacesOnlyTheHeader) {
  using Change = macro::KeyboardLoopChange;
  Bytes padded = {0x05, 0x00, 0x81, kA, 0x01, kA, 0x06};
  padded.resize(144, 0x00);  // as the file gives it
  Bytes paddedStop = {0x07, 0x05, 0xFF, 0x81, kA, 0x01, kA, 0x06};
  paddedStop.resize(144, 0x00);
  Bytes full = {0x05, 0x00};  // 144 bytes, no padding to give way
  while (full.size() < 143) full.insert(full.end(), {0x81, kA});
  full.push_back(0x06);
  struct Case {
    const char* what;
    Bytes data;
    KeyboardLoop loop;
    Change::Result result;
    Bytes bytes;
  };
  const Case cases[] = {
      {"unknown bytes kept",
       {0x05, 0x02, 0x81, kA, 0x99, 0x01, kA, 0x06},
       {1, 1},
       Change::kChanged,
       {0x07, 0x05, 0xFF, 0x81, kA, 0x99, 0x01, kA, 0x06}},
      {"stop to count",
       {0x07, 0x05, 0xFF, 0x81, kA, 0x77, 0x06},
       {0, 9},
       Change::kChanged,
       {0x05, 0x08, 0x81, kA, 0x77, 0x06}},
      {"count to continue",
       {0x05, 0xFF, 0x00, 0x81, kA, 0x06},
       {2, 1},
       Change::kChanged,
       {0x08, 0x05, 0xFF, 0x00, 0x81, kA, 0x06}},
      {"padding gives way", padded, {1, 1}, Change::kChanged, paddedStop},
      {"no room", full, {1, 1}, Change::kTooLong, {}},
      {"no header, whole",
       {0x81, kA, 0x01, kA, 0x06},
       {2, 1},
       Change::kChanged,
       {0x08, 0x05, 0xFF, 0x81, kA, 0x01, kA, 0x06}},
      {"no header, no end byte", {0x81, kA}, {0, 4}, Change::kChanged, {0x05, 0x03, 0x81, kA, 0x06}},
      {"empty", {}, {0, 2}, Change::kChanged, {0x05, 0x01, 0x06}},
      {"no header, unknown byte", {0x81, kA, 0x99, 0x01, kA, 0x06}, {1, 1}, Change::kUnreadable, {}},
      {"header not first", {0x81, kA, 0x05, 0x02, 0x06}, {1, 1}, Change::kUnreadable, {}},
  };
  for (const Case& c : cases) {
    const Change change = macro::ChangeKeyboardLoop(c.data, c.loop);
    EXPECT_EQ(change.result, c.result) << c.what;
    EXPECT_EQ(change.bytes, c.bytes) << c.what;
  }
}

// Rows encoded anew give back the stored bytes only when the decoder skipped none of them: then a
// step edit may replace them; else a byte the rows do not show would be lost.
TEST(KeyboardMacroBytes, StepsDecodeWholeOnlyWhenNoByteIsSkipped) {
  Bytes padded = {0x05, 0x02, 0x81, kA, 0x04, 0x00, 0x64, 0x01, kA, 0x06};
  padded.resize(144, 0x00);
  struct Case {
    const char* what;
    Bytes data;
    bool whole;
  };
  const Case cases[] = {
      {"empty", {}, true},
      {"the end byte alone", {0x06}, true},
      {"padded after the end byte", padded, true},
      {"no end byte", {0x81, kA, 0x01, kA}, true},
      {"padded without an end byte", {0x81, kA, 0x00, 0x00}, true},
      {"every step kind under a count of 256",
       {0x05, 0xFF, 0x82, 0x01, 0x02, 0x01, 0x03, 0xFD, 0x05, 0x04, 0xFF, 0xFF, 0x06},
       true},
      {"stop header", {0x07, 0x05, 0xFF, 0x81, kA, 0x06}, true},
      {"continue header", {0x08, 0x05, 0xFF, 0x06}, true},
      {"a byte of no step", {0x05, 0x00, 0x81, kA, 0x99, 0x01, kA, 0x06}, false},
      {"a zero between steps", {0x81, kA, 0x00, 0x01, kA, 0x06}, false},
      {"steps after the end byte", {0x05, 0x00, 0x81, kA, 0x06, 0x01, kA, 0x06}, false},
      {"a header after a step", {0x81, kA, 0x05, 0x02, 0x01, kA, 0x06}, false},
      {"a second header", {0x05, 0x00, 0x07, 0x05, 0xFF, 0x06}, false},
      {"a stop header of other bytes", {0x07, 0x01, 0x02, 0x81, kA, 0x06}, false},
      {"a stop header cut off", {0x07, 0x05}, false},
      {"a delay cut off", {0x05, 0x00, 0x81, kA, 0x04, 0x00}, false},
      {"a key cut off", {0x81, kA, 0x01}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(macro::KeyboardStepsDecodeWhole(c.data), c.whole) << c.what;
}

TEST(KeyboardMacroNames, CutToSixteenUnitsAtACharacterBoundary) {
  const std::u16string sixteen = u"ABCDEFGHIJKLMNOP";
  const std::u16string smile = u"\U0001F600";  // two UTF-16 units
  struct Case {
    std::u16string typed;
    std::u16string kept;
  };
  const Case cases[] = {
      {u"Reload", u"Reload"},
      {sixteen, sixteen},
      {sixteen + u"Q", sixteen},
      {sixteen.substr(0, 15) + smile, sixteen.substr(0, 15)},  // the pair would be split: it goes whole
      {sixteen.substr(0, 14) + smile, sixteen.substr(0, 14) + smile},
      {sixteen.substr(0, 14) + smile + u"X", sixteen.substr(0, 14) + smile},
      {sixteen.substr(0, 15) + smile.substr(0, 1), sixteen.substr(0, 15)},  // as an edit limited to 16 units leaves it
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(macro::CutKeyboardMacroName(c.typed), c.kept) << c.typed.size();
}

class KeyboardRowTexts : public apptest::AppTest {};

TEST_F(KeyboardRowTexts, EveryRowKindWithItsIcon) {
  auto icon = [](int i) { return u"{x 4}{i Image\\macroicons.png 18 " + macro::NumberText(i) + u"}{x 4}"; };
  struct Case {
    MacroStep step;
    MoveRole role;
    std::u16string text;
  };
  const Case cases[] = {
      {{0x81, kA}, MoveRole::kNone, icon(2) + u"A"},
      {{0x01, 0x28}, MoveRole::kNone, icon(1) + u"Enter"},
      {{0x82, 1}, MoveRole::kNone, icon(2) + GetMouseButtonName(1)},
      {{0x02, 16}, MoveRole::kNone, icon(1) + GetMouseButtonName(16)},
      {{0x04, 100}, MoveRole::kNone, icon(0) + u"100 ms"},
      {{0x03, -3}, MoveRole::kX, icon(3) + u"X -3"},
      {{0x03, 5}, MoveRole::kY, icon(3) + u"Y 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(macro::KeyboardStepRowText(c.step, c.role), c.text) << c.step.type;
  EXPECT_EQ(GetMouseButtonName(16), u"[*079]");
  // The icon of a row made anew by type alone.
  EXPECT_EQ(macro::KeyboardStepIconIndex(0x01), 1);
  EXPECT_EQ(macro::KeyboardStepIconIndex(0x81), 2);
  EXPECT_EQ(macro::KeyboardStepIconIndex(0x03), 3);
  EXPECT_EQ(macro::KeyboardStepIconIndex(0x82), 0);
  EXPECT_EQ(macro::KeyboardStepIconIndex(0x04), 0);
}

}  // namespace
