// The mice's macro steps in every byte form (R8X, R8X_Driver, the T-models with their two or four
// loop options): any bytes decoded into steps and any steps encoded. Encoding the steps and
// decoding the bytes again gives the same steps, as the device form holds them (a delay held to
// its unit and range, a value cut to its byte), and the same loop options; no encoded macro is
// longer than its model allows or than EncodedMacroSize says. Every step's row text is made.
#include "macro/macro_steps.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "macro/macro_traits.h"
#include "support/fuzz_support.h"

namespace {

using macro::DecodedMacro;
using macro::LoopSettings;
using macro::MacroFamily;
using macro::MacroModelTraits;
using macro::MacroStep;

// The step as its device form holds it.
MacroStep AsStored(const MacroModelTraits& t, const MacroStep& step) {
  MacroStep s{step.type & 0xFF, step.value};
  const bool r8x = macro::IsR8XFamily(t.family);
  if (s.type == macro::kModifierPress || s.type == macro::kModifierRelease || s.type == macro::kKeyPress ||
      s.type == macro::kKeyRelease) {
    s.value &= 0xFF;
  } else if (macro::IsButtonStep(s.type)) {
    s.value = s.type;
  } else if (s.type == macro::kDelay) {
    s.value = macro::HeldDelayMs(t, s.value);
  } else if (r8x && (s.type == macro::kMoveX || s.type == macro::kMoveY)) {
    s.value = static_cast<int8_t>(s.value & 0xFF);
  } else if (!r8x && s.type == macro::kMoveXY) {
    s.value = ((s.value >> 8) & 0xFF) * 256 + (s.value & 0xFF);
  }
  return s;
}

// The steps an encoding of `steps` keeps: those of the family, every one of them.
std::vector<MacroStep> KeptSteps(const MacroModelTraits& t, std::span<const MacroStep> steps) {
  std::vector<MacroStep> kept;
  for (const MacroStep& step : steps) {
    if (macro::IsEncodedStep(t.family, step.type)) kept.push_back(step);
  }
  return kept;
}

// Encodes within `maxBytes`: all the steps, or nothing when they do not fit (no step is dropped).
void CheckRoundTrip(const MacroModelTraits& t, std::span<const MacroStep> steps, const LoopSettings& loop,
                    int maxBytes) {
  const int size = macro::EncodedMacroSize(t, steps, loop);
  const std::optional<std::vector<uint8_t>> encoded = macro::EncodeMacroSteps(t, steps, loop, maxBytes);
  FUZZ_CHECK(encoded.has_value() == (size <= maxBytes && size <= static_cast<int>(t.dataBytes)));
  if (!encoded) return;
  const std::vector<uint8_t>& bytes = *encoded;
  const std::vector<MacroStep> kept = KeptSteps(t, steps);
  FUZZ_CHECK(static_cast<int>(bytes.size()) == size);

  const DecodedMacro again = macro::DecodeMacroSteps(t, bytes);
  FUZZ_CHECK(again.steps.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) FUZZ_CHECK(again.steps[i] == AsStored(t, kept[i]));

  // The loop options come back as the bytes carry them.
  const bool fourOptions = t.fourLoopOptions;
  const int mode = loop.loopMode;
  if (fourOptions) {
    const int expected = (mode >= 1 && mode <= 3) ? mode : 0;
    FUZZ_CHECK(again.loopMode == expected);
    if (expected == 0) FUZZ_CHECK(again.count == macro::HeldLoopCount(t, loop.count));
  } else {
    const int expected = mode == 1 ? 1 : 0;
    FUZZ_CHECK(again.loopMode == expected);
    if (expected == 0) FUZZ_CHECK(again.count == macro::HeldLoopCount(t, loop.count));
  }
  if (macro::IsR8XFamily(t.family)) FUZZ_CHECK(again.loopEndMode == (loop.loopEndMode == 0 ? 0 : 1));
}

int16_t Int16(const uint8_t* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const MacroModelTraits& t = macro::MacroTraitsOf(macro::kMacroModels[data[0] % 5]);
  const bool fromBytes = (data[1] & 1) == 0;
  LoopSettings loop;
  loop.loopMode = data[2] % 5;  // 4: a mode no option gives
  loop.loopEndMode = data[3] % 2;
  loop.count = Int16(data + 4);
  const std::span<const uint8_t> rest(data + 6, size - 6);

  if (fromBytes) {
    // A macro's stored bytes, at most its record's data field.
    const std::span<const uint8_t> stored = rest.first(std::min(rest.size(), t.dataBytes));
    const DecodedMacro decoded = macro::DecodeMacroSteps(t, stored);
    FUZZ_CHECK(macro::StepsBytes(t.family, decoded.steps) <= static_cast<int>(stored.size()));
    for (const MacroStep& step : decoded.steps) {
      FUZZ_CHECK(macro::IsEncodedStep(t.family, step.type));
      macro::StepRowText(t.family, step);
      macro::StepRowText(t.family, step, true);
    }
    if (decoded.count) FUZZ_CHECK(*decoded.count >= 0 && *decoded.count <= 256);
    // Saved again with the options the bytes said (the page's defaults where they said none).
    LoopSettings shown;
    shown.loopMode = decoded.loopMode.value_or(0);
    shown.loopEndMode = decoded.loopEndMode.value_or(1);
    shown.count = decoded.count.value_or(1);
    CheckRoundTrip(t, decoded.steps, shown, macro::EditLimit(t, stored.size()));
  } else {
    // Steps as an editor might hold them: any type, any value.
    std::vector<MacroStep> steps;
    for (size_t i = 0; i + 3 <= rest.size(); i += 3) steps.push_back({rest[i], Int16(&rest[i + 1])});
    CheckRoundTrip(t, steps, loop, t.maxEncodedBytes);
    for (const MacroStep& step : steps) macro::StepRowText(t.family, step);
  }
  return 0;
}
