#include "macro/keyboard_steps.h"

#include <algorithm>

#include "app/keys/key_codes.h"

namespace macro {

namespace {

bool IsKeyOrButtonStep(int type) {
  return type == kKbKeyPress || type == kKbKeyRelease || type == kKbButtonPress || type == kKbButtonRelease;
}

int HeaderBytes(int loopMode) {
  switch (loopMode) {
    case 0:
      return 2;
    case 1:
    case 2:
      return 3;
    default:
      return 0;
  }
}

// A signed byte as the decoder reads it.
int SignedByte(uint8_t b) { return b > 0x7F ? b - 256 : b; }

}  // namespace

std::vector<MoveRole> KeyboardMoveRoles(std::span<const MacroStep> steps) {
  std::vector<MoveRole> roles(steps.size(), MoveRole::kNone);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if ((steps[i].type & 0xFF) != kKbMove) continue;
    roles[i] = MoveRole::kX;
    if (i + 1 < steps.size() && (steps[i + 1].type & 0xFF) == kKbMove) roles[++i] = MoveRole::kY;
  }
  return roles;
}

int KeyboardMacroSize(std::span<const MacroStep> steps, int loopMode) {
  int size = HeaderBytes(loopMode);
  const std::vector<MoveRole> roles = KeyboardMoveRoles(steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int type = steps[i].type & 0xFF;
    if (IsKeyOrButtonStep(type)) size += 2;
    if (type == kKbDelay) size += 3;
    if (roles[i] == MoveRole::kX) size += 3;
  }
  if (loopMode == 1) size += 1;
  return size;
}

int KeyboardEncodedSize(std::span<const MacroStep> steps, int loopMode) {
  // The size rule counts the end byte already with loop mode 1 (its header is one byte longer).
  return KeyboardMacroSize(steps, loopMode) + (loopMode == 1 ? 0 : 1);
}

bool KeyboardHasRoomForStep(std::span<const MacroStep> steps, int loopMode, int n) {
  return KeyboardMacroSize(steps, loopMode) + n < kKeyboardSizeLimit;
}

int HeldKeyboardLoopCount(int count) { return std::clamp(count, 1, kKeyboardMaxHeaderLoopCount); }

int HeldKeyboardDelayMs(int64_t ms) { return static_cast<int>(std::clamp<int64_t>(ms, 0, kKeyboardMaxDelayMs)); }

std::vector<uint8_t> EncodeKeyboardMacro(std::span<const MacroStep> steps, const KeyboardLoop& loop) {
  std::vector<uint8_t> bytes;
  switch (loop.loopMode) {
    case 0:
      bytes = {kKbLoopCountByte, static_cast<uint8_t>((HeldKeyboardLoopCount(loop.count) - 1) & 0xFF)};
      break;
    case 1:
      bytes = {kKbLoopStopByte, 0x05, 0xFF};
      break;
    case 2:
      bytes = {kKbLoopContinueByte, 0x05, 0xFF};
      break;
    default:
      break;
  }
  const std::vector<MoveRole> roles = KeyboardMoveRoles(steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int type = steps[i].type & 0xFF;
    std::vector<uint8_t> step;
    if (IsKeyOrButtonStep(type)) {
      step = {static_cast<uint8_t>(type), static_cast<uint8_t>(steps[i].value & 0xFF)};
    } else if (type == kKbDelay) {
      step = {kKbDelay, static_cast<uint8_t>((steps[i].value >> 8) & 0xFF),
              static_cast<uint8_t>(steps[i].value & 0xFF)};
    } else if (roles[i] == MoveRole::kX) {
      const bool paired = i + 1 < steps.size() && roles[i + 1] == MoveRole::kY;
      const int y = paired ? steps[i + 1].value : 0;
      step = {kKbMove, static_cast<uint8_t>(steps[i].value & 0xFF), static_cast<uint8_t>(y & 0xFF)};
    }
    if (bytes.size() + step.size() + 1 > static_cast<std::size_t>(kKeyboardMaxEncodedBytes)) break;
    bytes.insert(bytes.end(), step.begin(), step.end());
  }
  bytes.push_back(kKbEndByte);
  return bytes;
}

DecodedKeyboardMacro DecodeKeyboardMacro(std::span<const uint8_t> data) {
  DecodedKeyboardMacro out;
  std::size_t i = 0;
  const std::size_t n = data.size();
  // The step at i needs `length` bytes; a step cut off by the end of the data ends the walk.
  auto fits = [&](std::size_t length) { return i + length <= n; };
  while (i < n) {
    const uint8_t b = data[i];
    switch (b) {
      case kKbLoopCountByte:
        if (!fits(2)) return out;
        out.loopMode = 0;
        out.count = data[i + 1] + 1;
        i += 2;
        break;
      case kKbLoopStopByte:
      case kKbLoopContinueByte:
        if (!fits(3)) return out;
        out.loopMode = b == kKbLoopStopByte ? 1 : 2;
        out.count.reset();
        i += 3;
        break;
      case kKbDelay:
        if (!fits(3)) return out;
        out.steps.push_back({kKbDelay, data[i + 1] * 256 + data[i + 2]});
        i += 3;
        break;
      case kKbMove:
        if (!fits(3)) return out;
        out.steps.push_back({kKbMove, SignedByte(data[i + 1])});
        out.steps.push_back({kKbMove, SignedByte(data[i + 2])});
        i += 3;
        break;
      case kKbKeyPress:
      case kKbKeyRelease:
      case kKbButtonPress:
      case kKbButtonRelease:
        if (!fits(2)) return out;
        out.steps.push_back({b, data[i + 1]});
        i += 2;
        break;
      default:
        // The end byte, the zero padding, a code of no step.
        i += 1;
        break;
    }
  }
  return out;
}

namespace {

// The length of the loop header the data starts with (as the decoder reads it), 0 for none.
std::size_t LeadingHeaderLength(std::span<const uint8_t> data) {
  if (data.empty()) return 0;
  const std::size_t length = data[0] == kKbLoopCountByte                                    ? 2
                             : data[0] == kKbLoopStopByte || data[0] == kKbLoopContinueByte ? 3
                                                                                            : 0;
  return length <= data.size() ? length : 0;
}

}  // namespace

bool KeyboardStepsDecodeWhole(std::span<const uint8_t> data) {
  const std::size_t n = data.size();
  auto onlyPaddingFrom = [&](std::size_t from) {
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), [](uint8_t b) { return b == 0; });
  };
  std::size_t i = 0;
  while (i < n) {
    std::size_t length = 0;
    switch (data[i]) {
      case kKbLoopCountByte:
        // A header anywhere but at the start would move to the start.
        if (i != 0) return false;
        length = 2;
        break;
      case kKbLoopStopByte:
      case kKbLoopContinueByte:
        // The encoder writes these headers as 05 FF after their first byte, whatever they held.
        if (i != 0 || n < 3 || data[1] != 0x05 || data[2] != 0xFF) return false;
        length = 3;
        break;
      case kKbDelay:
      case kKbMove:
        length = 3;
        break;
      case kKbKeyPress:
      case kKbKeyRelease:
      case kKbButtonPress:
      case kKbButtonRelease:
        length = 2;
        break;
      case kKbEndByte:
        // The decoder reads on after the end byte: whatever follows but padding would become rows.
        return onlyPaddingFrom(i + 1);
      case 0x00:
        return onlyPaddingFrom(i);
      default:
        return false;
    }
    // A step cut off by the end of the data makes no row.
    if (i + length > n) return false;
    i += length;
  }
  return true;
}

KeyboardLoopChange ChangeKeyboardLoop(std::span<const uint8_t> data, const KeyboardLoop& loop) {
  KeyboardLoopChange change;
  const std::size_t header = LeadingHeaderLength(data);
  if (header == 0) {
    if (!KeyboardStepsDecodeWhole(data)) return {KeyboardLoopChange::kUnreadable, {}};
    const DecodedKeyboardMacro decoded = DecodeKeyboardMacro(data);
    if (KeyboardEncodedSize(decoded.steps, loop.loopMode) > kKeyboardMaxEncodedBytes) {
      return {KeyboardLoopChange::kTooLong, {}};
    }
    change.bytes = EncodeKeyboardMacro(decoded.steps, loop);
    return change;
  }
  // The header alone, as the encoder writes it: the end byte it adds is not part of it.
  change.bytes = EncodeKeyboardMacro({}, loop);
  change.bytes.pop_back();
  change.bytes.insert(change.bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(header), data.end());
  while (change.bytes.size() > kKeyboardDataBytes && change.bytes.back() == 0x00) change.bytes.pop_back();
  if (change.bytes.size() > kKeyboardDataBytes) return {KeyboardLoopChange::kTooLong, {}};
  return change;
}

int KeyboardStepIconIndex(int type) {
  switch (type & 0xFF) {
    case kKbKeyRelease:
      return 1;
    case kKbKeyPress:
      return 2;
    case kKbMove:
      return 3;
    default:
      return 0;
  }
}

int KeyboardRowIconIndex(int type) {
  if ((type & 0xFF) == kKbButtonPress) return 2;
  if ((type & 0xFF) == kKbButtonRelease) return 1;
  return KeyboardStepIconIndex(type);
}

std::u16string KeyboardStepRowText(const MacroStep& step, MoveRole role) {
  const int type = step.type & 0xFF;
  const int icon = KeyboardRowIconIndex(type);
  switch (type) {
    case kKbKeyPress:
    case kKbKeyRelease:
      return RowText(icon, GetKeyName(step.value));
    case kKbButtonPress:
    case kKbButtonRelease:
      return RowText(icon, GetMouseButtonName(step.value));
    case kKbDelay:
      return RowText(icon, NumberText(step.value) + u" ms");
    case kKbMove:
      return RowText(icon, (role == MoveRole::kY ? u"Y " : u"X ") + NumberText(step.value));
    default:
      return RowText(icon, u"");
  }
}

int ButtonBitOfStepCode(int stepCode) {
  const int bit = stepCode & 0x1F;
  if (bit == 8) return 16;
  if (bit == 16) return 8;
  return bit;
}

std::u16string CutKeyboardMacroName(std::u16string_view name) {
  std::u16string cut(name.substr(0, kKeyboardNameUnits));
  // A high surrogate at the end has lost its partner (here, or in an edit that limits its length
  // in units): the character goes whole.
  if (!cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();
  return cut;
}

}  // namespace macro
