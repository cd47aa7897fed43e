/*
 * Turns a mouse macro's step list and loop options into device bytes and back, and makes the icons
 * and texts of the rows that show the steps. Encoding works out the exact size first and refuses a
 * macro that is too long, then writes header, loop step, steps and terminator; decoding walks the
 * same layout. StepBytes feeds both the encoder's limit and the pages' room check, so it has to
 * agree with what AppendStep writes.
 */
#include "macro/macro_steps.h"

#include <algorithm>
#include <climits>

#include "app/files/file_helpers.h"
#include "app/keys/key_codes.h"
#include "app/stores/shared_stores.h"

namespace macro {

namespace {

constexpr int kT530StopAnyKey = 0x7F;
constexpr int kT530Stop = 0x80;

int HeaderBytes(MacroFamily family) {
  switch (family) {
    case MacroFamily::R8X:
      return 2;  // flag, length
    case MacroFamily::R8X_Driver:
      return 3;  // flag, length high, length low
    case MacroFamily::TModel:
      break;
  }
  return 0;
}

// Only T530 with loopMode 3 goes without a loop step; DecodeMacroSteps reads its absence back as
// mode 3.
bool HasLoopStep(const MacroModelTraits& traits, const LoopSettings& loop) {
  return !(traits.fourLoopOptions && loop.loopMode == 3);
}

// The loop step's count byte for the loop options.
uint8_t LoopCountByte(const MacroModelTraits& traits, const LoopSettings& loop) {
  const int count = HeldLoopCount(traits, loop.count);
  // The R8X family stores count - 1: 1 becomes 0x00 and the highest count, 254, becomes 0xFD, so
  // no count can produce the 0xFF that means without end.
  if (IsR8XFamily(traits.family)) return loop.loopMode == 1 ? 0xFF : static_cast<uint8_t>(count - 1);
  if (traits.fourLoopOptions) {
    if (loop.loopMode == 1) return kT530StopAnyKey;
    if (loop.loopMode == 2) return kT530Stop;
    return static_cast<uint8_t>(count);
  }
  return loop.loopMode == 1 ? 0x00 : static_cast<uint8_t>(count);
}

// Writes exactly StepBytes bytes for the step, none for a type the family does not encode. The two
// must change together, because EncodeMacroSteps checks its limits with StepBytes before anything
// is written here.
void AppendStep(const MacroModelTraits& traits, const MacroStep& step, std::vector<uint8_t>& out) {
  const int type = step.type & 0xFF;
  const uint8_t code = static_cast<uint8_t>(type);
  switch (type) {
    case kModifierRelease:
    case kKeyRelease:
    case kModifierPress:
    case kKeyPress:
      out.push_back(code);
      out.push_back(static_cast<uint8_t>(step.value));
      return;
    default:
      break;
  }
  if (IsButtonStep(type)) {
    out.push_back(code);
    return;
  }
  if (IsR8XFamily(traits.family)) {
    if (type == kMoveX || type == kMoveY) {
      out.push_back(code);
      out.push_back(static_cast<uint8_t>(step.value));
    } else if (type == kDelay) {
      out.push_back(code);
      // The division loses nothing, as HeldDelayMs has already cut the delay to a multiple of 8
      // and to 2040 at most: 100 ms is held to 96 and written as 12.
      out.push_back(static_cast<uint8_t>(HeldDelayMs(traits, step.value) / 8));
    }
    return;
  }
  if (type == kMoveXY) {
    out.push_back(code);
    out.push_back(static_cast<uint8_t>(step.value >> 8));
    out.push_back(static_cast<uint8_t>(step.value));
  } else if (type == kDelay) {
    const int ms = HeldDelayMs(traits, step.value);
    out.push_back(code);
    out.push_back(static_cast<uint8_t>(ms >> 8));
    out.push_back(static_cast<uint8_t>(ms));
  }
}

int8_t Signed(uint8_t b) { return static_cast<int8_t>(b); }

}  // namespace

bool IsButtonStep(int type) {
  switch (type & 0xFF) {
    case kLeftPress:
    case kLeftRelease:
    case kRightPress:
    case kRightRelease:
    case kMiddlePress:
    case kMiddleRelease:
    case kSide1Press:
    case kSide1Release:
    case kSide2Press:
    case kSide2Release:
      return true;
    default:
      return false;
  }
}

bool IsButtonPress(int type) { return IsButtonStep(type) && (type & 0x80) != 0; }

bool IsEncodedStep(MacroFamily family, int type) { return StepBytes(family, type) != 0; }

int StepBytes(MacroFamily family, int type) {
  type &= 0xFF;
  switch (type) {
    case kModifierRelease:
    case kKeyRelease:
    case kModifierPress:
    case kKeyPress:
      return 2;
    default:
      break;
  }
  if (IsButtonStep(type)) return 1;
  if (IsR8XFamily(family)) return (type == kMoveX || type == kMoveY || type == kDelay) ? 2 : 0;
  return (type == kMoveXY || type == kDelay) ? 3 : 0;
}

int StepsBytes(MacroFamily family, std::span<const MacroStep> steps) {
  int total = 0;
  for (const MacroStep& step : steps) total += StepBytes(family, step.type);
  return total;
}

// The closing 2 is 0xFC plus one byte, 0x00 on the T-models or the checksum on the R8X family. An
// R8X macro with a loop step and one key pressed and released takes 2 + 2 + 4 + 2 = 10 bytes.
int EncodedMacroSize(const MacroModelTraits& traits, std::span<const MacroStep> steps, const LoopSettings& loop) {
  const int loopStep = HasLoopStep(traits, loop) ? 2 : 0;
  return HeaderBytes(traits.family) + loopStep + StepsBytes(traits.family, steps) + 2;
}

int HeldLoopCount(const MacroModelTraits& traits, int count) { return std::clamp(count, 1, traits.maxLoopCount); }

int HeldDelayMs(const MacroModelTraits& traits, int64_t ms) {
  // Clamped in 64 bits, so a value beyond the int range is held to the limit instead of wrapping.
  const int64_t held = std::clamp<int64_t>(ms, 0, traits.maxDelayMs);
  return static_cast<int>(held - held % traits.delayUnitMs);
}

std::optional<std::vector<uint8_t>> EncodeMacroSteps(const MacroModelTraits& traits, std::span<const MacroStep> steps,
                                                     const LoopSettings& loop) {
  return EncodeMacroSteps(traits, steps, loop, static_cast<int>(traits.dataBytes));
}

// On R8X_Driver a macro of 100 bytes may grow to 224, one of 1000 bytes may stay at 1000 but not
// grow, and the data field caps the result at 2016.
int EditLimit(const MacroModelTraits& traits, std::size_t currentBytes) {
  const std::size_t limit = std::max(currentBytes, static_cast<std::size_t>(traits.maxEncodedBytes));
  return static_cast<int>(std::min(limit, traits.dataBytes));
}

std::optional<std::vector<uint8_t>> EncodeMacroSteps(const MacroModelTraits& traits, std::span<const MacroStep> steps,
                                                     const LoopSettings& loop, int maxBytes) {
  const int size = EncodedMacroSize(traits, steps, loop);
  // Tested before anything is built, so a refusal leaves no partial output; a size equal to the
  // limit still fits.
  if (size > maxBytes || size > static_cast<int>(traits.dataBytes)) return std::nullopt;
  std::vector<uint8_t> out(static_cast<size_t>(HeaderBytes(traits.family)), 0);
  out.reserve(static_cast<size_t>(size));
  if (!out.empty()) out[0] = loop.loopEndMode == 0 ? 0x01 : 0x00;
  if (HasLoopStep(traits, loop)) {
    out.push_back(kLoopStep);
    out.push_back(LoopCountByte(traits, loop));
  }
  for (const MacroStep& step : steps) AppendStep(traits, step, out);
  out.push_back(kEndStep);
  if (traits.family == MacroFamily::TModel) {
    out.push_back(0x00);
    return out;
  }
  // The length counts the bytes after itself, the checksum included.
  const size_t header = static_cast<size_t>(HeaderBytes(traits.family));
  // The added 1 stands for the checksum, which is not in the buffer yet. In a 10-byte R8X macro 9
  // bytes are present here, so the length is 9 - 2 + 1 = 8.
  const size_t length = out.size() - header + 1;
  if (traits.family == MacroFamily::R8X) {
    out[1] = static_cast<uint8_t>(length);
  } else {
    out[1] = static_cast<uint8_t>(length >> 8);
    out[2] = static_cast<uint8_t>(length);
  }
  // The length has to be in place by now, as the checksum is taken from the buffer that holds it.
  out.push_back(CalcMacroChecksum(out));
  return out;
}

// Each branch checks its operands before reading them. Loop steps go into the loop fields instead
// of the step list, while 0xFC and unknown types match no branch and are passed over one byte at a
// time.
DecodedMacro DecodeMacroSteps(const MacroModelTraits& traits, std::span<const uint8_t> data) {
  DecodedMacro d;
  const size_t size = data.size();
  const bool r8x = IsR8XFamily(traits.family);
  size_t offset = 0;
  size_t last = 0;  // the R8X family walks while the offset is at most the length
  if (r8x) {
    if (size == 0) return d;
    d.loopEndMode = data[0] == 0x01 ? 0 : 1;
    const size_t header = static_cast<size_t>(HeaderBytes(traits.family));
    if (size < header) return d;
    // For encoded macros this bound leaves out the checksum, whose value could otherwise pass for
    // a step: with a length of 8 it sits at offset 9 on R8X and at 10 on R8X_Driver.
    last = traits.family == MacroFamily::R8X ? data[1] : static_cast<size_t>(data[1]) * 256 + data[2];
    offset = header;
  } else {
    if (size < 2) return d;
    if (traits.fourLoopOptions) d.loopMode = 3;
    if (data[0] == 0x00) return d;
  }

  while (offset < size && (!r8x || offset <= last)) {
    const int type = data[offset];
    // The operand bytes the step at this offset needs; a step cut short ends the walk.
    auto has = [&](size_t operands) { return offset + operands < size; };
    size_t advance = 1;
    if (type == kModifierRelease || type == kKeyRelease || type == kModifierPress || type == kKeyPress) {
      if (!has(1)) break;
      d.steps.push_back({type, data[offset + 1]});
      advance = 2;
    } else if (IsButtonStep(type)) {
      d.steps.push_back({type, type});
    } else if (type == kDelay) {
      if (r8x) {
        if (!has(1)) break;
        d.steps.push_back({type, data[offset + 1] * 8});
        advance = 2;
      } else {
        if (!has(2)) break;
        d.steps.push_back({type, data[offset + 1] * 256 + data[offset + 2]});
        advance = 3;
      }
    } else if (r8x && (type == kMoveX || type == kMoveY)) {
      if (!has(1)) break;
      d.steps.push_back({type, Signed(data[offset + 1])});
      advance = 2;
    } else if (!r8x && type == kMoveXY) {
      if (!has(2)) break;
      d.steps.push_back({type, data[offset + 1] * 256 + data[offset + 2]});
      advance = 3;
    } else if (type == kLoopStep) {
      if (!has(1)) break;
      const int c = data[offset + 1];
      if (r8x) {
        d.loopMode = c == 0xFF ? 1 : 0;
        // Undoes the count - 1 of LoopCountByte, so 0x04 reads as 5.
        if (c != 0xFF) d.count = c + 1;
      } else if (traits.fourLoopOptions) {
        d.loopMode = c == kT530StopAnyKey ? 1 : (c == kT530Stop ? 2 : 0);
        if (d.loopMode == 0) d.count = c;
      } else {
        d.loopMode = c == 0x00 ? 1 : 0;
        if (c != 0x00) d.count = c;
      }
      advance = 2;
    }
    offset += advance;
    // A 0x00 in a step's place ends a T-model macro. The test comes after the whole step is
    // skipped, so a zero operand, such as the high byte of a delay under 256 ms, does not end it.
    if (!r8x && offset < size && data[offset] == 0x00) break;
  }
  return d;
}

int RoomBase(const MacroModelTraits& traits, bool folderPage, const LoopSettings& loop) {
  const int base = folderPage ? traits.folderRoomBase : traits.fileRoomBase;
  return HasLoopStep(traits, loop) ? base : base - 2;
}

bool HasRoomForStep(const MacroModelTraits& traits, int base, std::span<const MacroStep> steps,
                    const LoopSettings& loop, int extra) {
  // The total with the page's base must stay strictly below sizeLimit, and the real encoding is
  // then tested on its own. On R8X_Driver the second test decides: 218 step bytes pass here with 5
  // + 218 = 223, but encode to 3 + 2 + 218 + 2 = 225, over the 224 allowed.
  if (base + extra + StepsBytes(traits.family, steps) >= traits.sizeLimit) return false;
  return EncodedMacroSize(traits, steps, loop) + extra <= traits.maxEncodedBytes;
}

int GetStepIconIndex(MacroFamily family, int type) {
  type &= 0xFF;
  if (type == kModifierRelease || type == kKeyRelease) return 1;
  if (type == kModifierPress || type == kKeyPress) return 2;
  if (IsR8XFamily(family) ? (type == kMoveX || type == kMoveY) : type == kMoveXY) return 3;
  return 0;
}

int RowIconIndex(MacroFamily family, int type) {
  if (IsButtonStep(type)) return IsButtonPress(type) ? 2 : 1;
  return GetStepIconIndex(family, type);
}

// Expects a single bit: a combination such as 3 matches no case and gives an empty name.
std::u16string ModifierName(int bit) {
  switch (bit) {
    case 1:
      return u"Control";
    case 2:
      return u"Shift";
    case 4:
      return u"Alt";
    case 8:
      return u"LWin";
    case 128:
      return u"RWin";
    default:
      return u"";
  }
}

std::u16string LanguageModifierName(int bit) {
  const auto names = ModifierKeyNames.Copy();
  switch (bit) {
    case 1:
      return names[kModifierCtrl];
    case 2:
      return names[kModifierShift];
    case 4:
      return names[kModifierAlt];
    case 8:
      return names[kModifierLeftWin];
    case 128:
      return names[kModifierRightWin];
    default:
      return u"";
  }
}

std::u16string NumberText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string RowText(int icon, const std::u16string& text) {
  return u"{x 4}{i Image\\macroicons.png 18 " + NumberText(icon) + u"}{x 4}" + text;
}

// The family decides only the icon. The text follows the type alone, so a move step of the other
// family still shows its amounts, with icon 0.
std::u16string StepRowText(MacroFamily family, const MacroStep& step, bool languageModifierNames) {
  const int type = step.type & 0xFF;
  const int icon = RowIconIndex(family, type);
  switch (type) {
    case kModifierRelease:
    case kModifierPress:
      return RowText(icon, languageModifierNames ? LanguageModifierName(step.value) : ModifierName(step.value));
    case kKeyRelease:
    case kKeyPress:
      return RowText(icon, GetKeyName(step.value));
    case kDelay:
      return RowText(icon, NumberText(step.value) + u" ms");
    default:
      break;
  }
  if (IsButtonStep(type)) return RowText(icon, GetMouseStepName(type));
  if (type == kMoveXY) {
    return RowText(icon, u"X: " + NumberText(MoveX(step.value)) + u"  Y: " + NumberText(MoveY(step.value)));
  }
  if (type == kMoveX) return RowText(icon, u"X: " + NumberText(step.value));
  if (type == kMoveY) return RowText(icon, u"Y: " + NumberText(step.value));
  return RowText(icon, u"");
}

int ParseNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Capping at INT_MAX + 1 on each digit keeps a long row of digits from overflowing 64 bits,
    // and still lets -2147483648 through, whose magnitude is one above INT_MAX.
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{INT_MAX} + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Each axis is cut to one byte: x = -1 and y = 5 give 0xFF05, which MoveX and MoveY read as -1 and
// 5. Amounts outside -128..127 wrap, so 200 comes back as -56.
int MoveValue(int x, int y) { return ((x & 0xFF) << 8) | (y & 0xFF); }
int MoveX(int value) { return Signed(static_cast<uint8_t>(value >> 8)); }
int MoveY(int value) { return Signed(static_cast<uint8_t>(value)); }

}  // namespace macro
