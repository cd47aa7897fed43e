// The steps of a mouse macro and their device byte forms: exact bytes for every family, loops,
// limits, decoding back, damaged data, the size check, the row texts and the model table.

#include "macro/macro_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/stores/shared_stores.h"

namespace {

using macro::DecodedMacro;
using macro::LoopSettings;
using macro::MacroStep;
using macro::MacroTraitsOf;
using Bytes = std::vector<uint8_t>;
using Steps = std::vector<MacroStep>;

// The size tests below work on traits rather than on models, so these give the traits of each
// model a short name.
const macro::MacroModelTraits& R8X() { return MacroTraitsOf(DeviceModel::R8X); }
const macro::MacroModelTraits& Driver() { return MacroTraitsOf(DeviceModel::R8X_Driver); }
const macro::MacroModelTraits& T402() { return MacroTraitsOf(DeviceModel::T402); }
const macro::MacroModelTraits& T417() { return MacroTraitsOf(DeviceModel::T417); }
const macro::MacroModelTraits& T530() { return MacroTraitsOf(DeviceModel::T530); }

// Press A, 100 ms, release A.
const Steps kPressDelayRelease = {{0x82, 0x04}, {0xFE, 100}, {0x02, 0x04}};

// The arguments come as mode, count, end, but LoopSettings is filled as mode, end, count: Loop(0,
// 254, 1) gives loopMode 0, loopEndMode 1 and count 254. All three are ints here, so a swap would
// still compile and only the expected bytes would show it.
LoopSettings Loop(int mode, int count = 1, int end = 1) { return LoopSettings{mode, end, count}; }

// The table fills these fields by position, so their order must match every row of the table.
struct EncodeCase {
  const char* what;
  DeviceModel model;
  // The loop becomes a 0xFD step with one operand. The R8X families store the count less one, so
  // 254 gives 0xFD, and 0xFF means without end. A count of 0 must therefore be raised to 1 first,
  // or it would wrap to 0xFF and run for ever. T402 and T417 store the count itself and use 0 for
  // without end.
  LoopSettings loop;
  // Each step is a code and a value. Keys (0x82, 0x02) and modifiers (0x81, 0x01) are written as
  // code and value, mouse buttons as the code alone, so {0xA1, 0xA1} and {0xA1, 0} give the same
  // single byte.
  Steps steps;
  // R8X data opens with a flag byte, 0x01 for end mode 0 and 0x00 for end mode 1, and a length
  // that leaves out these two bytes: 12 bytes in all give 0x0A. R8X_Driver has a two-byte length,
  // high byte first, so the same macro takes 13 bytes. After the closing 0xFC comes a last byte
  // that changes with the content. T-model data has no header and closes with 0xFC, 0x00.
  Bytes bytes;
};

class EncodeTable : public ::testing::TestWithParam<EncodeCase> {};

// Every row is checked twice, because the limits are judged by EncodedMacroSize while
// EncodeMacroSteps makes the bytes. If the two disagreed, a macro could pass the size check and
// still not fit.
TEST_P(EncodeTable, GivesTheDeviceBytes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(macro::EncodeMacroSteps(MacroTraitsOf(c.model), c.steps, c.loop), std::optional<Bytes>(c.bytes)) << c.what;
  EXPECT_EQ(macro::EncodedMacroSize(MacroTraitsOf(c.model), c.steps, c.loop), static_cast<int>(c.bytes.size()))
      << c.what;
}

// Delays differ by family. R8X divides by 8 and drops the rest, so 100 ms gives 12 (0x0C) and 13
// ms gives 1, and 2040 ms is the largest, 0xFF. The T models write milliseconds in two bytes, high
// byte first: 300 gives 0x01, 0x2C, and 70000 is held to 0xFF, 0xFE. On T530 the loop operands
// 0x7F and 0x80 mean the two stop modes, so a count may not go above 126 (0x7E). Moves that belong
// to the other family are left out without failing the whole macro.
INSTANTIATE_TEST_SUITE_P(
    AllFamilies, EncodeTable,
    ::testing::Values(
        EncodeCase{"R8X stop, count 1",
                   DeviceModel::R8X,
                   Loop(0, 1, 0),
                   kPressDelayRelease,
                   {0x01, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3}},
        EncodeCase{"R8X_Driver stop, count 1",
                   DeviceModel::R8X_Driver,
                   Loop(0, 1, 0),
                   kPressDelayRelease,
                   {0x01, 0x00, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3}},
        EncodeCase{"R8X continue, without end, no rows",
                   DeviceModel::R8X,
                   Loop(1, 1, 1),
                   {},
                   {0x00, 0x04, 0xFD, 0xFF, 0xFC, 0xA6}},
        EncodeCase{"R8X count 254", DeviceModel::R8X, Loop(0, 254, 1), {}, {0x00, 0x04, 0xFD, 0xFD, 0xFC, 0xA0}},
        EncodeCase{"R8X count 0 is held to 1, not without end",
                   DeviceModel::R8X,
                   Loop(0, 0, 1),
                   {},
                   {0x00, 0x04, 0xFD, 0x00, 0xFC, 0xA7}},
        EncodeCase{"R8X moves, buttons, modifiers",
                   DeviceModel::R8X,
                   Loop(0, 2, 1),
                   {{0xFB, -1}, {0xFA, 5}, {0xA1, 0xA1}, {0x21, 0x21}, {0x81, 4}, {0x01, 4}},
                   {0x00, 0x0E, 0xFD, 0x01, 0xFB, 0xFF, 0xFA, 0x05, 0xA1, 0x21, 0x81, 0x04, 0x01, 0x04, 0xFC, 0x17}},
        EncodeCase{"R8X delays: 8 ms units, 2040 at most, none below 0",
                   DeviceModel::R8X,
                   Loop(0, 1, 1),
                   {{0xFE, 13}, {0xFE, 3000}, {0xFE, -5}},
                   {0x00, 0x0A, 0xFD, 0x00, 0xFE, 0x01, 0xFE, 0xFF, 0xFE, 0x00, 0xFC, 0xA7}},
        EncodeCase{"R8X leaves out a T-model move",
                   DeviceModel::R8X,
                   Loop(0, 1, 1),
                   {{0x04, 0x0102}, {0xA2, 0}},
                   {0x00, 0x05, 0xFD, 0x00, 0xA2, 0xFC, 0xFA}},
        EncodeCase{"T402 count 1",
                   DeviceModel::T402,
                   Loop(0),
                   kPressDelayRelease,
                   {0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00}},
        EncodeCase{"T402 without end",
                   DeviceModel::T402,
                   Loop(1),
                   kPressDelayRelease,
                   {0xFD, 0x00, 0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00}},
        EncodeCase{"T417 as T402",
                   DeviceModel::T417,
                   Loop(0, 3),
                   {{0xA4, 0}, {0x24, 0}},
                   {0xFD, 0x03, 0xA4, 0x24, 0xFC, 0x00}},
        EncodeCase{"T530 continue has no loop step",
                   DeviceModel::T530,
                   Loop(3),
                   kPressDelayRelease,
                   {0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00}},
        EncodeCase{"T530 stop", DeviceModel::T530, Loop(2), {}, {0xFD, 0x80, 0xFC, 0x00}},
        EncodeCase{"T530 stop on any key", DeviceModel::T530, Loop(1), {}, {0xFD, 0x7F, 0xFC, 0x00}},
        EncodeCase{"T530 count 127 is held to 126", DeviceModel::T530, Loop(0, 127), {}, {0xFD, 0x7E, 0xFC, 0x00}},
        EncodeCase{"T-model move X -1, Y -2",
                   DeviceModel::T402,
                   Loop(0),
                   {{0x04, 0xFFFE}},
                   {0xFD, 0x01, 0x04, 0xFF, 0xFE, 0xFC, 0x00}},
        EncodeCase{"T-model delays: 65534 at most, never wrapped",
                   DeviceModel::T402,
                   Loop(0),
                   {{0xFE, 70000}, {0xFE, 65535}, {0xFE, -1}, {0xFE, 300}},
                   {0xFD, 0x01, 0xFE, 0xFF, 0xFE, 0xFE, 0xFF, 0xFE, 0xFE, 0x00, 0x00, 0xFE, 0x01, 0x2C, 0xFC, 0x00}},
        EncodeCase{"T-model side buttons and a modifier release",
                   DeviceModel::T530,
                   Loop(0, 9),
                   {{0xA8, 0}, {0x28, 0}, {0xB0, 0}, {0x30, 0}, {0x01, 0x01}},
                   {0xFD, 0x09, 0xA8, 0x28, 0xB0, 0x30, 0x01, 0x01, 0xFC, 0x00}},
        EncodeCase{"T-model leaves out an R8X move",
                   DeviceModel::T402,
                   Loop(0),
                   {{0xFB, 3}, {0xFA, 3}},
                   {0xFD, 0x01, 0xFC, 0x00}}));

// A loop option is empty where the data does not carry it. The end mode comes from the flag byte,
// so only the R8X families give one, and a loop without end gives no count. With no loop step,
// T530 reports mode 3, while T417 reports no mode at all.
TEST(MacroDecode, ReadsBackTheStepsAndTheLoopOptions) {
  struct Case {
    const char* what;
    DeviceModel model;
    Bytes bytes;
    Steps steps;
    std::optional<int> loopMode;
    std::optional<int> loopEndMode;
    std::optional<int> count;
  };
  // The same 100 ms step reads back differently by family: R8X stored 100 / 8 = 12 units, which
  // give 12 * 8 = 96 ms, while the T models keep the exact 100.
  const Steps delayed = {{0x82, 0x04}, {0xFE, 96}, {0x02, 0x04}};
  const Steps exact = {{0x82, 0x04}, {0xFE, 100}, {0x02, 0x04}};
  // Buttons have no operand in the bytes, so decoding repeats the code as the value: 0xA8 becomes
  // {0xA8, 0xA8}. Move operands on R8X are signed bytes, 0x80 being -128. A zero ends T-model data
  // only where a step code is expected; the zero inside the delay 0xFE, 0x00, 0x64 is an operand
  // and ends nothing.
  const Case cases[] = {
      {"R8X: the delay comes back in 8 ms units",
       DeviceModel::R8X,
       {0x01, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3},
       delayed,
       0,
       0,
       1},
      {"R8X_Driver",
       DeviceModel::R8X_Driver,
       {0x01, 0x00, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3},
       delayed,
       0,
       0,
       1},
      {"R8X without end", DeviceModel::R8X, {0x00, 0x04, 0xFD, 0xFF, 0xFC, 0xA6}, {}, 1, 1, std::nullopt},
      {"R8X count 254 and signed moves",
       DeviceModel::R8X,
       {0x00, 0x08, 0xFD, 0xFD, 0xFB, 0x80, 0xFA, 0x7F, 0xFC, 0xA8},
       {{0xFB, -128}, {0xFA, 127}},
       0,
       1,
       254},
      {"T402 count 1",
       DeviceModel::T402,
       {0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00},
       exact,
       0,
       std::nullopt,
       1},
      {"T402 without end", DeviceModel::T402, {0xFD, 0x00, 0xFC, 0x00}, {}, 1, std::nullopt, std::nullopt},
      {"T530 without loop step: continue",
       DeviceModel::T530,
       {0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00},
       exact,
       3,
       std::nullopt,
       std::nullopt},
      {"T530 stop", DeviceModel::T530, {0xFD, 0x80, 0xFC, 0x00}, {}, 2, std::nullopt, std::nullopt},
      {"T530 stop on any key", DeviceModel::T530, {0xFD, 0x7F, 0xFC, 0x00}, {}, 1, std::nullopt, std::nullopt},
      {"T-model move and side buttons",
       DeviceModel::T417,
       {0x04, 0xFF, 0xFE, 0xA8, 0x28, 0xB0, 0x30, 0x01, 0x01, 0xFC, 0x00, 0x00, 0x00},
       {{0x04, 0xFFFE}, {0xA8, 0xA8}, {0x28, 0x28}, {0xB0, 0xB0}, {0x30, 0x30}, {0x01, 0x01}},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"T-model data ends at the first zero step byte",
       DeviceModel::T402,
       {0xFD, 0x02, 0xA1, 0x00, 0x21},
       {{0xA1, 0xA1}},
       0,
       std::nullopt,
       2},
  };
  for (const Case& c : cases) {
    const DecodedMacro d = macro::DecodeMacroSteps(MacroTraitsOf(c.model), c.bytes);
    EXPECT_EQ(d.steps, c.steps) << c.what;
    EXPECT_EQ(d.loopMode, c.loopMode) << c.what;
    EXPECT_EQ(d.loopEndMode, c.loopEndMode) << c.what;
    EXPECT_EQ(d.count, c.count) << c.what;
  }
  // A T-model move packs both distances into one value, X in the high byte and Y in the low byte,
  // each as a signed byte: 0xFFFE splits into 0xFF = -1 and 0xFE = -2.
  EXPECT_EQ(macro::MoveX(0xFFFE), -1);
  EXPECT_EQ(macro::MoveY(0xFFFE), -2);
  EXPECT_EQ(macro::MoveValue(-1, -2), 0xFFFE);
  // The extremes of a signed byte show that a negative X or a large Y does not spill into the
  // other half: -128 is 0x80 and 127 is 0x7F.
  EXPECT_EQ(macro::MoveValue(-128, 127), 0x807F);
}

// The round trip is exact for bytes, not for steps: a 100 ms delay has become 96 ms, but 96 / 8 is
// again 12, so opening and saving a stored macro leaves it as it was.
TEST(MacroDecode, EncodingWhatWasDecodedGivesTheSameBytes) {
  // The T402 entry has a loop step on purpose. Without one the mode would fall back to 0 below,
  // and encoding would add 0xFD, 0x01 in front.
  const std::pair<DeviceModel, Bytes> stored[] = {
      {DeviceModel::R8X, {0x01, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3}},
      {DeviceModel::R8X, {0x00, 0x04, 0xFD, 0xFF, 0xFC, 0xA6}},
      {DeviceModel::R8X_Driver, {0x01, 0x00, 0x0A, 0xFD, 0x00, 0x82, 0x04, 0xFE, 0x0C, 0x02, 0x04, 0xFC, 0xC3}},
      {DeviceModel::T402, {0xFD, 0x00, 0x04, 0xFF, 0xFE, 0xA8, 0x28, 0xFC, 0x00}},
      {DeviceModel::T530, {0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00}},
      {DeviceModel::T530, {0xFD, 0x80, 0x81, 0x02, 0x01, 0x02, 0xFC, 0x00}},
  };
  for (const auto& [model, bytes] : stored) {
    const auto& traits = MacroTraitsOf(model);
    const DecodedMacro d = macro::DecodeMacroSteps(traits, bytes);
    LoopSettings loop;
    // The fallbacks fill only what the data left open. For a loop without end the count of 1 is
    // not written, and for the T models the end mode has no byte of its own.
    loop.loopMode = d.loopMode.value_or(0);
    loop.loopEndMode = d.loopEndMode.value_or(1);
    loop.count = d.count.value_or(1);
    EXPECT_EQ(macro::EncodeMacroSteps(traits, d.steps, loop), std::optional<Bytes>(bytes)) << static_cast<int>(model);
  }
}

// A step whose operand is missing is dropped whole, and the complete steps before it are kept. The
// length in an R8X header is a claim that may exceed the data, so the end of the span has to stop
// the reading as well.
TEST(MacroDecode, NeverReadsPastTheData) {
  struct Case {
    const char* what;
    DeviceModel model;
    Bytes bytes;
    Steps steps;
  };
  // T-model codes that are not known are passed over one byte at a time: after 0x55 the key 0x82,
  // 0x04 is still found, and 0x99 and 0xFA, an R8X move, are skipped before 0x02, 0x04.
  const Case cases[] = {
      {"R8X flag only", DeviceModel::R8X, {0x01}, {}},
      {"R8X length beyond the data, step cut short", DeviceModel::R8X, {0x00, 0xFF, 0xFD, 0x00, 0x82}, {}},
      {"R8X length beyond the data", DeviceModel::R8X, {0x00, 0xFF, 0xA1, 0x21}, {{0xA1, 0xA1}, {0x21, 0x21}}},
      {"R8X delay without its operand", DeviceModel::R8X, {0x00, 0x09, 0xA2, 0xFE}, {{0xA2, 0xA2}}},
      {"R8X_Driver shorter than its header", DeviceModel::R8X_Driver, {0x01, 0x00}, {}},
      {"R8X_Driver length far beyond", DeviceModel::R8X_Driver, {0x00, 0xFF, 0xFF, 0x02}, {}},
      {"T-model one byte", DeviceModel::T402, {0xA1}, {}},
      {"T-model loop step then a key cut short", DeviceModel::T402, {0xFD, 0x01, 0x82}, {}},
      {"T-model move cut short", DeviceModel::T530, {0xA4, 0x04, 0x01}, {{0xA4, 0xA4}}},
      {"T-model delay cut short", DeviceModel::T417, {0x82, 0x05, 0xFE, 0x00}, {{0x82, 0x05}}},
      {"T-model without a terminator", DeviceModel::T402, {0x82, 0x04, 0x02, 0x04}, {{0x82, 0x04}, {0x02, 0x04}}},
      {"T-model unknown codes are skipped",
       DeviceModel::T402,
       {0x55, 0x82, 0x04, 0x99, 0xFA, 0x02, 0x04},
       {{0x82, 0x04}, {0x02, 0x04}}},
  };
  for (const Case& c : cases) {
    // Each case on a heap copy of its own size, so that a read past the end is caught.
    const auto heap = std::make_unique<uint8_t[]>(c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), heap.get());
    // The span carries the exact size of the copy, so it is the only bound the decoder gets.
    const DecodedMacro d =
        macro::DecodeMacroSteps(MacroTraitsOf(c.model), std::span<const uint8_t>(heap.get(), c.bytes.size()));
    EXPECT_EQ(d.steps, c.steps) << c.what;
  }
}

// No particular steps are expected of random bytes, only that decoding ends, and that what it
// yields either encodes within the limit or gives nothing.
TEST(MacroDecode, GarbageDecodesWithinBoundsAndEncodesWholeOrNotAtAll) {
  // The seed is constant, so a failing round comes back on the next run.
  std::mt19937 random(20240607);
  for (DeviceModel model : macro::kMacroModels) {
    const auto& traits = MacroTraitsOf(model);
    for (int round = 0; round < 400; ++round) {
      // Sizes run from 0 to 599, which covers empty data and data longer than the largest encoding
      // limit in the model table, 488.
      const size_t size = random() % 600;
      const auto heap = std::make_unique<uint8_t[]>(size);
      for (size_t i = 0; i < size; ++i) heap[i] = static_cast<uint8_t>(random());
      const DecodedMacro d = macro::DecodeMacroSteps(traits, std::span<const uint8_t>(heap.get(), size));
      // Only the loop mode is taken over, because on T530 it decides whether a loop step is
      // written at all. End mode and count do not change the size.
      const LoopSettings loop{d.loopMode.value_or(0), 1, 1};
      const std::optional<Bytes> again = macro::EncodeMacroSteps(traits, d.steps, loop, traits.maxEncodedBytes);
      const int encodedSize = macro::EncodedMacroSize(traits, d.steps, loop);
      // Encoding must fail exactly when the computed size is over the limit; a size equal to the
      // limit still passes.
      ASSERT_EQ(again.has_value(), encodedSize <= traits.maxEncodedBytes) << encodedSize;
      if (!again) continue;
      ASSERT_EQ(again->size(), static_cast<size_t>(encodedSize));
      // In both families 0xFC is the second byte from the end, followed by the check of the
      // content on R8X or by 0x00 on the T models.
      ASSERT_EQ((*again)[again->size() - 2], 0xFC);
    }
  }
}

// A step is let in only if two checks hold: base, rows and new step together stay below the size
// limit, and the encoded macro does not exceed the largest encoded size. The second is needed
// because the base is not always the true overhead.
TEST(MacroSize, BasesAndLimitsOfTheSizeCheck) {
  const LoopSettings count = Loop(0);
  // Mode 3 is the "continue" option of T530. It writes no loop step, so the base falls by those
  // two bytes, from 4 to 2.
  const LoopSettings endless = Loop(3);
  // The second argument chooses between the macro file (false) and a macro folder (true). Of these
  // models only R8X has different bases for the two.
  EXPECT_EQ(macro::RoomBase(R8X(), false, count), 13);
  EXPECT_EQ(macro::RoomBase(R8X(), true, count), 5);
  EXPECT_EQ(macro::RoomBase(Driver(), false, count), 5);
  EXPECT_EQ(macro::RoomBase(Driver(), true, count), 5);
  EXPECT_EQ(macro::RoomBase(T402(), false, count), 5);
  EXPECT_EQ(macro::RoomBase(T417(), true, count), 5);
  EXPECT_EQ(macro::RoomBase(T530(), false, count), 4);
  EXPECT_EQ(macro::RoomBase(T530(), false, Loop(2)), 4);
  EXPECT_EQ(macro::RoomBase(T530(), false, endless), 2);
  EXPECT_EQ(macro::RoomBase(T530(), true, endless), 2);

  // Rows of the given number of bytes: key steps (2 bytes) and one button (1 byte) for odd numbers.
  auto rows = [](int bytes) {
    // For example, rows(217) is 108 key steps of 2 bytes and one button of 1 byte.
    Steps s(static_cast<size_t>(bytes / 2), MacroStep{0x82, 0x04});
    if (bytes % 2 != 0) s.push_back({0xA1, 0});
    return s;
  };
  // The sum must stay strictly below the limit of 224, so 223 passes and 224 is already refused.
  EXPECT_TRUE(macro::HasRoomForStep(T402(), 5, rows(215), count, 3));   // 5 + 215 + 3 = 223
  EXPECT_FALSE(macro::HasRoomForStep(T402(), 5, rows(216), count, 3));  // 224
  EXPECT_TRUE(macro::HasRoomForStep(T402(), 5, rows(216), count, 2));   // a key step still fits
  EXPECT_FALSE(macro::HasRoomForStep(T402(), 5, rows(216), count, 3));  // a delay does not
  // T530 has a limit of 488: 486 is below it, while the 5 bytes in the next check give 489.
  EXPECT_TRUE(macro::HasRoomForStep(T530(), 4, rows(480), count, 2));   // 484 + 2 = 486
  EXPECT_FALSE(macro::HasRoomForStep(T530(), 4, rows(480), count, 5));  // a click: 489
  // R8X_Driver: the base allows 5 + 218 < 224, but the encoded macro would be 225 bytes.
  EXPECT_TRUE(macro::HasRoomForStep(Driver(), 5, rows(216), count, 0));
  // The true overhead of R8X_Driver is 7 bytes: 3 of header, 2 of loop step and 2 at the end. So
  // 217 bytes of rows make exactly 224, which is still allowed.
  EXPECT_EQ(macro::EncodedMacroSize(Driver(), rows(217), count), 224);
  EXPECT_TRUE(macro::HasRoomForStep(Driver(), 5, rows(217), count, 0));
  // By the base alone this would pass, 5 + 217 + 1 = 223, but encoded it would be 225 bytes, so
  // the second check refuses it.
  EXPECT_FALSE(macro::HasRoomForStep(Driver(), 5, rows(217), count, 1));
  // Rows the family does not encode count nothing.
  EXPECT_EQ(macro::StepsBytes(macro::MacroFamily::R8X, Steps{{0x04, 0}, {0x81, 1}}), 2);
  // A T model does not write the R8X move 0xFB, which counts 0, and a delay takes 3 bytes: the
  // code and two bytes of time.
  EXPECT_EQ(macro::StepsBytes(macro::MacroFamily::TModel, Steps{{0xFB, 0}, {0xFE, 1}}), 3);
}

// A cut macro could lose its end mark or the release of a key, so too long a macro must give no
// bytes at all.
TEST(MacroSize, AMacroThatDoesNotFitIsRefusedWholeNeverCut) {
  for (DeviceModel model : macro::kMacroModels) {
    const auto& traits = MacroTraitsOf(model);
    // 400 key steps take 800 bytes, more than the limit of every model.
    const Steps many(400, MacroStep{0x82, 0x04});
    EXPECT_EQ(macro::EncodeMacroSteps(traits, many, Loop(0, 5, 0), traits.maxEncodedBytes), std::nullopt)
        << static_cast<int>(model);
    // The most steps that fit: every one of them is in the bytes, and the end too.
    Steps fit;
    while (macro::EncodedMacroSize(traits, fit, Loop(0, 5, 0)) + 2 <= traits.maxEncodedBytes) fit.push_back({0x82, 4});
    // For R8X the loop above stops at 109 steps, 6 + 218 = 224 bytes; for T530 at 242 steps, 4 +
    // 484 = 488 bytes. R8X_Driver stops at 108 steps and 223 bytes, since one more step would make
    // 225.
    const std::optional<Bytes> bytes = macro::EncodeMacroSteps(traits, fit, Loop(0, 5, 0), traits.maxEncodedBytes);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(macro::DecodeMacroSteps(traits, *bytes).steps.size(), fit.size());
    if (macro::IsR8XFamily(traits.family)) {
      EXPECT_EQ((*bytes)[bytes->size() - 2], 0xFC);
      // The length leaves out the flag and the length field itself, which together take 2 bytes on
      // R8X and 3 on R8X_Driver. A full R8X macro of 224 bytes thus stores 222, which still fits
      // in one byte.
      const size_t length = model == DeviceModel::R8X ? (*bytes)[1] : (*bytes)[1] * 256u + (*bytes)[2];
      EXPECT_EQ(length + (model == DeviceModel::R8X ? 2u : 3u), bytes->size());
    } else {
      EXPECT_EQ(Bytes(bytes->end() - 2, bytes->end()), (Bytes{0xFC, 0x00}));
    }
  }
}

TEST(MacroSize, AnEditKeepsALongerStoredMacroAndHoldsGrowthToTheLimit) {
  // An R8X_Driver record holds 2016 bytes: a stored macro of 609 bytes may be edited at its length.
  EXPECT_EQ(macro::EditLimit(Driver(), 609), 609);
  // The limit is the larger of the stored size and the usual maximum, but no more than the data
  // field of the record: 12 is raised to 224, and 5000 is held to 2016.
  EXPECT_EQ(macro::EditLimit(Driver(), 12), 224);
  EXPECT_EQ(macro::EditLimit(Driver(), 5000), 2016);
  EXPECT_EQ(macro::EditLimit(R8X(), 400), 224);  // its field holds no more
  EXPECT_EQ(macro::EditLimit(T530(), 100), 488);
  const Steps keys(301, MacroStep{0x82, 0x04});  // 7 + 602 = 609 bytes
  ASSERT_EQ(macro::EncodedMacroSize(Driver(), keys, Loop(0)), 609);
  const std::optional<Bytes> bytes = macro::EncodeMacroSteps(Driver(), keys, Loop(0), macro::EditLimit(Driver(), 609));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 609u);
  // 609 bytes less the 3 of the header give 606, stored as 0x02, 0x5E. This length needs both
  // bytes, so it also shows their order.
  EXPECT_EQ((*bytes)[1] * 256 + (*bytes)[2], 606);
  EXPECT_EQ(macro::DecodeMacroSteps(Driver(), *bytes).steps.size(), 301u);
  // One step more than that is refused; growth stays held to 224 by the size check.
  const Steps more(302, MacroStep{0x82, 0x04});
  // 302 key steps make 7 + 604 = 611 bytes, over the 609 allowed.
  EXPECT_EQ(macro::EncodeMacroSteps(Driver(), more, Loop(0), macro::EditLimit(Driver(), 609)), std::nullopt);
  EXPECT_FALSE(macro::HasRoomForStep(Driver(), 5, keys, Loop(0), 2));
  // T530 filled under "continue" (485 bytes of steps): a loop step would take it to 489 bytes.
  const Steps full(485, MacroStep{0xA1, 0});
  // 485 button bytes and the two end bytes make 487, one below the limit of 488.
  EXPECT_EQ(macro::EncodedMacroSize(T530(), full, Loop(3)), 487);
  EXPECT_EQ(macro::EncodedMacroSize(T530(), full, Loop(0)), 489);
  // Changing only the loop mode can make a full macro too long: the edit limit for a stored 487
  // bytes is 488, and the loop step brings it to 489.
  EXPECT_EQ(macro::EncodeMacroSteps(T530(), full, Loop(0), macro::EditLimit(T530(), 487)), std::nullopt);
}

TEST(MacroModels, TheTableOfEveryModel) {
  // The rows below are filled by position and many neighbouring fields are ints, so two swapped
  // numbers would compile and be seen only as a failed comparison.
  struct Row {
    DeviceModel model;
    const char16_t* suffix;
    macro::MacroFamily family;
    size_t nameBytes, dataBytes;
    // nameChars follows from nameBytes at two bytes a character with one character kept free: 32
    // bytes give 15 characters and 16 bytes give 7.
    int sizeLimit, maxEncoded, fileBase, folderBase, nameChars, maxCount, maxDelayEntry, unit;
    Bytes newData;
    int trim;
    const char16_t* file;
    const char16_t* folder;
    const char16_t* layout;
    const char16_t* edit;
  };
  const Row rows[] = {
      {DeviceModel::R8X,
       u"R8X",
       macro::MacroFamily::R8X,
       32,
       224,
       224,
       224,
       13,
       5,
       15,
       254,
       255,
       8,
       {},
       0,
       u"MacroMouseR8xData.hex",
       u"MacroMouseR8XData",
       u"XML\\MarcoManagerFile_R8X.xml",
       u"XML\\MarcoEdit_R8X.xml"},
      {DeviceModel::R8X_Driver,
       u"R8X_Driver",
       macro::MacroFamily::R8X_Driver,
       32,
       2016,
       224,
       224,
       5,
       5,
       15,
       254,
       255,
       8,
       {},
       5,
       u"MacroMouseR8xDriverData.hex",
       u"MacroMouseR8XDriverData",
       u"XML\\MarcoManagerFile_R8X_Driver.xml",
       u"XML\\MarcoEdit_R8X_Driver.xml"},
      {DeviceModel::T402,
       u"T402",
       macro::MacroFamily::TModel,
       16,
       224,
       224,
       224,
       5,
       5,
       7,
       254,
       65534,
       1,
       {0x00},
       1,
       u"MacroMouseT402Data.hex",
       u"MacroMouseT402Data",
       u"XML\\MarcoManagerFile_T402.xml",
       u"XML\\MarcoEdit_T402.xml"},
      {DeviceModel::T417,
       u"T417",
       macro::MacroFamily::TModel,
       16,
       224,
       224,
       224,
       5,
       5,
       7,
       254,
       65534,
       1,
       {0x00},
       1,
       u"MacroMouseT417Data.hex",
       u"MacroMouseT417Data",
       u"XML\\MarcoManagerFile_T417.xml",
       u"XML\\MarcoEdit_T417.xml"},
      {DeviceModel::T530,
       u"T530",
       macro::MacroFamily::TModel,
       16,
       488,
       488,
       488,
       4,
       4,
       7,
       126,
       65534,
       1,
       {0x00},
       3,
       u"MacroMouseT530Data.hex",
       u"MacroMouseT530Data",
       u"XML\\MarcoManagerFile_T530.xml",
       u"XML\\MarcoEdit_T530.xml"},
  };
  for (const Row& r : rows) {
    const auto& t = MacroTraitsOf(r.model);
    // Names the model in every failure of this round, since the checks themselves show only the
    // values. The suffixes are plain ASCII, so narrowing them loses nothing.
    SCOPED_TRACE(std::string(t.suffix.begin(), t.suffix.end()));
    EXPECT_EQ(t.suffix, r.suffix);
    EXPECT_EQ(t.family, r.family);
    EXPECT_EQ(t.fourLoopOptions, r.model == DeviceModel::T530);
    EXPECT_EQ(t.nameBytes, r.nameBytes);
    EXPECT_EQ(t.dataBytes, r.dataBytes);
    EXPECT_EQ(t.sizeLimit, r.sizeLimit);
    EXPECT_EQ(t.maxEncodedBytes, r.maxEncoded);
    EXPECT_EQ(t.fileRoomBase, r.fileBase);
    EXPECT_EQ(t.folderRoomBase, r.folderBase);
    EXPECT_EQ(t.nameChars, r.nameChars);
    EXPECT_EQ(t.maxLoopCount, r.maxCount);
    EXPECT_EQ(t.maxDelayEntry, r.maxDelayEntry);
    EXPECT_EQ(t.delayUnitMs, r.unit);
    // R8X holds a delay in one byte of 8 ms units, so the largest entry of 255 units means 255 * 8
    // = 2040 ms. For the T models the entry is in milliseconds already.
    EXPECT_EQ(t.maxDelayMs, r.unit == 8 ? 2040 : 65534);
    EXPECT_EQ(t.delayEntryAllowsMinus, r.model != DeviceModel::R8X);
    EXPECT_EQ(t.newMacroData, r.newData);
    EXPECT_EQ(t.importTrimMode, r.trim);
    EXPECT_EQ(t.macroListFile, r.file);
    EXPECT_EQ(t.macroFolder, r.folder);
    // The views make this a comparison of the text; two bare pointers would be compared by
    // address.
    EXPECT_EQ(std::u16string_view(t.pageLayout), r.layout);
    EXPECT_EQ(std::u16string_view(t.editLayout), r.edit);
    EXPECT_EQ(std::u16string_view(t.editClassName), u"MarcoEdit_" + std::u16string(r.suffix));
    const bool t530 = r.model == DeviceModel::T530;
    // Only the file name is looked for, as the image text may hold more than that.
    EXPECT_NE(std::u16string_view(t.recordingImage).find(t530 ? u"MacroBtnS_03.png" : u"recbtn_dn.png"),
              std::u16string_view::npos);
    EXPECT_NE(std::u16string_view(t.idleImage).find(t530 ? u"MacroBtnS_01.png" : u"recbtn_nr.png"),
              std::u16string_view::npos);
  }
}

class RowTextTest : public apptest::AppTest {};

// The expected texts in brackets are the ids of language texts, while key and modifier names
// appear as they are.
TEST_F(RowTextTest, EveryKindOfRow) {
  using macro::MacroFamily;
  // Each row text starts with this and then the number of its icon: 0 for a delay, 1 for a
  // release, 2 for a press and 3 for a move.
  const std::u16string prefix = u"{x 4}{i Image\\macroicons.png 18 ";
  struct Case {
    MacroFamily family;
    MacroStep step;
    std::u16string text;
  };
  // The value of a modifier step is a bit: 1 Control, 2 Shift, 4 Alt, 8 LWin and 128 RWin. The
  // value 16 has no name here, so its row keeps the icon and shows no text after it.
  const Case cases[] = {
      {MacroFamily::TModel, {0x82, 0x04}, prefix + u"2}{x 4}A"},
      {MacroFamily::TModel, {0x02, 0x28}, prefix + u"1}{x 4}Enter"},
      {MacroFamily::R8X, {0x81, 1}, prefix + u"2}{x 4}Control"},
      {MacroFamily::R8X, {0x01, 2}, prefix + u"1}{x 4}Shift"},
      {MacroFamily::TModel, {0x01, 4}, prefix + u"1}{x 4}Alt"},
      {MacroFamily::TModel, {0x81, 8}, prefix + u"2}{x 4}LWin"},
      {MacroFamily::TModel, {0x81, 128}, prefix + u"2}{x 4}RWin"},
      {MacroFamily::TModel, {0x81, 16}, prefix + u"2}{x 4}"},
      {MacroFamily::TModel, {0xA1, 0}, prefix + u"2}{x 4}[*054]"},
      {MacroFamily::TModel, {0x22, 0}, prefix + u"1}{x 4}[*055]"},
      {MacroFamily::R8X, {0xA4, 0}, prefix + u"2}{x 4}[*056]"},
      {MacroFamily::R8X, {0x28, 0}, prefix + u"1}{x 4}[*078]"},
      {MacroFamily::R8X, {0xB0, 0}, prefix + u"2}{x 4}[*079]"},
      {MacroFamily::TModel, {0xFE, 65534}, prefix + u"0}{x 4}65534 ms"},
      {MacroFamily::TModel, {0x04, 0xFFFE}, prefix + u"3}{x 4}X: -1  Y: -2"},
      {MacroFamily::R8X, {0xFB, -128}, prefix + u"3}{x 4}X: -128"},
      {MacroFamily::R8X_Driver, {0xFA, 127}, prefix + u"3}{x 4}Y: 127"},
  };
  for (const Case& c : cases) EXPECT_EQ(macro::StepRowText(c.family, c.step), c.text) << c.step.type;

  // The store lists the names as Control, Alt, Shift, left and right Win, which is not the order
  // of the bits: bit 2 takes the third name, "Umschalt", and bit 4 the second, "Alt Gr". The last
  // argument of StepRowText asks for these names instead of the built-in ones.
  ModifierKeyNames.Set({u"Strg", u"Alt Gr", u"Umschalt", u"Win L", u"Win R"});
  EXPECT_EQ(macro::StepRowText(MacroFamily::TModel, {0x81, 1}, true), prefix + u"2}{x 4}Strg");
  EXPECT_EQ(macro::StepRowText(MacroFamily::TModel, {0x01, 2}, true), prefix + u"1}{x 4}Umschalt");
  EXPECT_EQ(macro::StepRowText(MacroFamily::TModel, {0x01, 4}, true), prefix + u"1}{x 4}Alt Gr");
  EXPECT_EQ(macro::StepRowText(MacroFamily::TModel, {0x01, 128}, true), prefix + u"1}{x 4}Win R");

  // The icon of a row made anew.
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::R8X, 0xFB), 3);
  // The same code counts as a move only in its own family: 0x04 gives icon 3 on a T model and 0 on
  // R8X, and 0xFA the other way round.
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::R8X, 0x04), 0);
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::TModel, 0x04), 3);
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::TModel, 0xFA), 0);
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::TModel, 0xA1), 0);
  EXPECT_EQ(macro::GetStepIconIndex(MacroFamily::TModel, 0x182), 2);
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is not a
// digit, so "12 34" gives 12. Text without a number gives 0, and a number beyond the range of int
// is held to its nearest end instead of wrapping.
TEST(MacroNumbers, ReadAsTheEditorsReadThem) {
  const std::pair<std::u16string, int> cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"  42", 42},
      {u"-17x", -17},
      {u"+8", 8},
      {u"12 34", 12},
      {u"65534", 65534},
      {u"-", 0},
      {u"99999999999999", 2147483647},
      {u"-99999999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(macro::ParseNumber(text), value) << std::string(text.begin(), text.end());
  // The way back to text keeps the minus sign, which negative move distances need.
  EXPECT_EQ(macro::NumberText(-128), u"-128");
}

}  // namespace
