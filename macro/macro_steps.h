#pragma once
// The steps of a mouse macro and their device byte forms. A step is what one row of a macro page's
// step list holds: a step type (MacroStepType, only the low 8 bits count) and a value. Encoding and
// decoding are pure functions of the steps, the loop options and the model's traits.
//
//   type         row                         value
//   0x01 / 0x81  modifier release / press    modifier bit: Ctrl 1, Shift 2, Alt 4, left Win 8, right Win 128
//   0x02 / 0x82  key release / press         KeyCode
//   0x20 + bit   button release              (not encoded)  bit: 1 left, 2 right, 4 middle, 8, 16 side
//   0xA0 + bit   button press                (not encoded)
//   0xFE         delay                       milliseconds
//   0x04         move X and Y (T-models)     X byte * 256 + Y byte, each a signed byte
//   0xFB / 0xFA  move X / Y (R8X family)     the signed amount, -128..127

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "macro/macro_traits.h"

namespace macro {

enum MacroStepType : int {
  kModifierRelease = 0x01,
  kKeyRelease = 0x02,
  kMoveXY = 0x04,
  kModifierPress = 0x81,
  kKeyPress = 0x82,
  kMoveY = 0xFA,
  kMoveX = 0xFB,
  kEndStep = 0xFC,
  kLoopStep = 0xFD,
  kDelay = 0xFE,
  kLeftPress = 0xA1,
  kLeftRelease = 0x21,
  kRightPress = 0xA2,
  kRightRelease = 0x22,
  kMiddlePress = 0xA4,
  kMiddleRelease = 0x24,
  kSide1Press = 0xA8,
  kSide1Release = 0x28,
  kSide2Press = 0xB0,
  kSide2Release = 0x30,
};

struct MacroStep {
  int type = 0;
  int value = 0;
  bool operator==(const MacroStep&) const = default;
};

// The page's loop options at the moment a macro is encoded.
//   loopMode: R8X family, T402, T417: 0 repeat `count` times, 1 without end.
//             T530: 0 count, 1 stop on any key, 2 stop, 3 continue (no loop step).
//   loopEndMode (R8X family): 0 stop when the button is released ("circle_stop"), 1 continue.
struct LoopSettings {
  int loopMode = 0;
  int loopEndMode = 1;
  int count = 1;
  bool operator==(const LoopSettings&) const = default;
};

// True for the ten button codes (0x21, 0x22, 0x24, 0x28, 0x30 and their presses 0xA1 ... 0xB0).
bool IsButtonStep(int type);
bool IsButtonPress(int type);
// True for a step type the family encodes (the other family's move types are not).
bool IsEncodedStep(MacroFamily family, int type);

// The bytes one step adds to the encoded macro: 2 for modifier and key steps, 1 for a button, on
// the R8X family 2 for 0xFA, 0xFB and 0xFE, on the T-models 3 for 0x04 and 0xFE; 0 for any other.
int StepBytes(MacroFamily family, int type);
int StepsBytes(MacroFamily family, std::span<const MacroStep> steps);

// The exact length of the encoded macro: the steps and the bytes around them.
int EncodedMacroSize(const MacroModelTraits& traits, std::span<const MacroStep> steps, const LoopSettings& loop);

// The count the loop step carries, held to 1 .. traits.maxLoopCount: a count of 0 would read as
// "without end" and a T530 count of 127 as "stop on any key".
int HeldLoopCount(const MacroModelTraits& traits, int count);
// A delay held to what the family's delay step holds (0 .. 2040 ms in 8 ms steps, or 0 .. 65534 ms).
int HeldDelayMs(const MacroModelTraits& traits, int64_t ms);

// The macro's bytes in the model's device form. Steps that the family does not encode are left
// out. Nothing when the bytes would be longer than `maxBytes` (at most the record's data field):
// a step is never dropped to make a macro fit, the caller refuses the change instead.
std::optional<std::vector<uint8_t>> EncodeMacroSteps(const MacroModelTraits& traits, std::span<const MacroStep> steps,
                                                     const LoopSettings& loop, int maxBytes);
// The same within the record's data field.
std::optional<std::vector<uint8_t>> EncodeMacroSteps(const MacroModelTraits& traits, std::span<const MacroStep> steps,
                                                     const LoopSettings& loop);

// How long an edit may make a macro that is `currentBytes` long now: an edit, a deletion or a loop
// option never cuts what a macro holds, so a stored macro longer than the editors' limit
// (maxEncodedBytes: an R8X_Driver macro loaded or imported with up to 2016 bytes) may stay as long
// as it is; only growth is held to the limit. Never more than the data field.
int EditLimit(const MacroModelTraits& traits, std::size_t currentBytes);

// What a macro's bytes hold. The loop fields are set only when the bytes say them: loopEndMode by
// the flag of any non-empty R8X-family macro, loopMode and count by a loop step, and on T530
// loopMode 3 ("circle_continue") by any macro of two bytes or more before its loop step is read.
struct DecodedMacro {
  std::vector<MacroStep> steps;
  std::optional<int> loopMode;
  std::optional<int> loopEndMode;
  std::optional<int> count;  // the count shown when loopMode is 0
};

// Reads the macro's steps. Never reads past the data: a step cut short by the end of the data, a
// length beyond it or a missing terminator end the walk where the data ends.
DecodedMacro DecodeMacroSteps(const MacroModelTraits& traits, std::span<const uint8_t> data);

// The size check of a macro page: base + extra + the steps' bytes stays below the model's limit,
// and the encoded macro grown by extra stays within traits.maxEncodedBytes.
bool HasRoomForStep(const MacroModelTraits& traits, int base, std::span<const MacroStep> steps,
                    const LoopSettings& loop, int extra);
// The base of the size check: the file or folder page's base, 2 less on T530 with "circle_continue".
int RoomBase(const MacroModelTraits& traits, bool folderPage, const LoopSettings& loop);

// ---- row texts ----

// The icon of a row type used when a row text is made anew: 1 for 0x01 and 0x02, 2 for 0x81 and
// 0x82, 3 for the family's move types, 0 for every other type.
int GetStepIconIndex(MacroFamily family, int type);
// The icon a row of this type shows: as GetStepIconIndex, and 2 for a button press, 1 for a release.
int RowIconIndex(MacroFamily family, int type);

// "Control", "Shift", "Alt", "LWin", "RWin" for the modifier bits 1, 2, 4, 8, 128; empty otherwise.
std::u16string ModifierName(int bit);
// The same from the current language's modifier names (ModifierKeyNames).
std::u16string LanguageModifierName(int bit);

// The row text of a step: "{x 4}{i Image\macroicons.png 18 <icon>}{x 4}" and the step's own text.
// Modifier rows show ModifierName, or LanguageModifierName with `languageModifierNames`.
std::u16string StepRowText(MacroFamily family, const MacroStep& step, bool languageModifierNames = false);
// The row text of a given icon and text.
std::u16string RowText(int icon, const std::u16string& text);

// Reads a decimal integer as the editors do: leading blanks and a sign, then digits up to the first
// other character; 0 when there is no digit. Held to the int range.
int ParseNumber(std::u16string_view text);
std::u16string NumberText(int value);

// The move value of a T-model move step and back: X in the high byte, Y in the low byte.
int MoveValue(int x, int y);
int MoveX(int value);
int MoveY(int value);

}  // namespace macro
