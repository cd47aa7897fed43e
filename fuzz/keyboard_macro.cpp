// The keyboard's macro bytes: any bytes (a data field of the keyboard's macro file) decoded into
// steps, and any steps encoded. Encoding and decoding again gives the same steps as the bytes hold
// them (moves in pairs, values cut to their bytes) and the same loop option; no encoded macro is
// longer than its data field, and the size rule counts what the encoding writes. Row texts and
// the name cut are made from the same input.
#include <span>
#include <vector>

#include "macro/keyboard_steps.h"
#include "support/fuzz_support.h"

namespace {

using macro::DecodedKeyboardMacro;
using macro::KeyboardLoop;
using macro::MacroStep;
using macro::MoveRole;

bool IsListed(int type) {
  switch (type) {
    case macro::kKbKeyPress:
    case macro::kKbKeyRelease:
    case macro::kKbButtonPress:
    case macro::kKbButtonRelease:
    case macro::kKbDelay:
    case macro::kKbMove:
      return true;
    default:
      return false;
  }
}

// The rows the bytes of `steps` give back: a move is always a pair (a lone move row gets a zero
// partner), values cut to their bytes, and only the steps written before the data field was full.
std::vector<MacroStep> StoredRows(std::span<const MacroStep> steps, const KeyboardLoop& loop) {
  const std::vector<MoveRole> roles = macro::KeyboardMoveRoles(steps);
  size_t used = (loop.loopMode == 0) ? 2 : (loop.loopMode == 1 || loop.loopMode == 2) ? 3 : 0;
  std::vector<MacroStep> rows;
  for (size_t i = 0; i < steps.size(); ++i) {
    const int type = steps[i].type & 0xFF;
    std::vector<MacroStep> step;
    size_t bytes = 0;
    if (type == macro::kKbDelay) {
      step = {{type, steps[i].value & 0xFFFF}};
      bytes = 3;
    } else if (type == macro::kKbMove) {
      if (roles[i] != MoveRole::kX) continue;
      const bool paired = i + 1 < steps.size() && roles[i + 1] == MoveRole::kY;
      step = {{type, static_cast<int8_t>(steps[i].value & 0xFF)},
              {type, paired ? static_cast<int8_t>(steps[i + 1].value & 0xFF) : 0}};
      bytes = 3;
    } else if (IsListed(type)) {
      step = {{type, steps[i].value & 0xFF}};
      bytes = 2;
    }
    if (used + bytes + 1 > static_cast<size_t>(macro::kKeyboardMaxEncodedBytes)) break;
    used += bytes;
    rows.insert(rows.end(), step.begin(), step.end());
  }
  return rows;
}

void CheckRoundTrip(std::span<const MacroStep> steps, const KeyboardLoop& loop) {
  const std::vector<uint8_t> bytes = macro::EncodeKeyboardMacro(steps, loop);
  FUZZ_CHECK(bytes.size() <= static_cast<size_t>(macro::kKeyboardMaxEncodedBytes));
  FUZZ_CHECK(!bytes.empty() && bytes.back() == macro::kKbEndByte);
  const std::vector<MacroStep> rows = StoredRows(steps, loop);
  // What the size rule counts is what the bytes hold, the end byte (and the stop option's extra
  // byte) aside.
  FUZZ_CHECK(macro::KeyboardMacroSize(rows, loop.loopMode) + 1 ==
             static_cast<int>(bytes.size()) + (loop.loopMode == 1 ? 1 : 0));

  // The data field as the file keeps it: the bytes, then zeros.
  std::vector<uint8_t> field(macro::kKeyboardDataBytes, 0);
  std::copy(bytes.begin(), bytes.end(), field.begin());
  const DecodedKeyboardMacro again = macro::DecodeKeyboardMacro(field);
  FUZZ_CHECK(again.steps == rows);
  if (loop.loopMode == 0) {
    FUZZ_CHECK(again.loopMode == 0 && again.count == macro::HeldKeyboardLoopCount(loop.count));
  } else if (loop.loopMode == 1 || loop.loopMode == 2) {
    FUZZ_CHECK(again.loopMode == loop.loopMode && !again.count);
  } else {
    FUZZ_CHECK(!again.loopMode && !again.count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  KeyboardLoop loop;
  loop.loopMode = data[1] % 4;  // 3: no header
  loop.count = static_cast<int16_t>(data[2] << 8 | data[3]);
  const std::span<const uint8_t> rest(data + 4, size - 4);

  if ((data[0] & 1) == 0) {
    // A data field of the keyboard's macro file.
    const DecodedKeyboardMacro decoded =
        macro::DecodeKeyboardMacro(rest.first(std::min(rest.size(), macro::kKeyboardDataBytes)));
    const std::vector<MoveRole> roles = macro::KeyboardMoveRoles(decoded.steps);
    for (size_t i = 0; i < decoded.steps.size(); ++i) {
      FUZZ_CHECK(IsListed(decoded.steps[i].type));
      macro::KeyboardStepRowText(decoded.steps[i], roles[i]);
    }
    if (decoded.count) FUZZ_CHECK(*decoded.count >= 1 && *decoded.count <= 256);
    KeyboardLoop shown;
    shown.loopMode = decoded.loopMode.value_or(3);
    shown.count = decoded.count.value_or(1);
    CheckRoundTrip(decoded.steps, shown);
  } else {
    std::vector<MacroStep> steps;
    for (size_t i = 0; i + 3 <= rest.size(); i += 3) {
      steps.push_back({rest[i], static_cast<int16_t>(rest[i + 1] << 8 | rest[i + 2])});
    }
    CheckRoundTrip(steps, loop);
    // A typed name as the keyboard keeps it: at most 16 units, no split surrogate pair.
    std::u16string name;
    for (size_t i = 0; i + 2 <= rest.size(); i += 2) name.push_back(static_cast<char16_t>(rest[i] << 8 | rest[i + 1]));
    const std::u16string cut = macro::CutKeyboardMacroName(name);
    FUZZ_CHECK(cut.size() <= macro::kKeyboardNameUnits && name.compare(0, cut.size(), cut) == 0);
    // A pair is never split: a cut that ends in a high surrogate does not leave its low one behind.
    const bool endsHigh = !cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF;
    FUZZ_CHECK(!(endsHigh && cut.size() < name.size() && name[cut.size()] >= 0xDC00 && name[cut.size()] <= 0xDFFF));
  }
  return 0;
}
