#pragma once
// The steps of a keyboard (K27) macro and their byte form, MacroBytes_K27. A step is what one row
// of the keyboard macro manager's step list holds: a step type (KeyboardMacroStepType, only the
// low 8 bits count) and a value. Encoding and decoding are pure functions of the steps and the
// loop option.
//
//   type   row                         value                     bytes
//   0x81   key press                   KeyCode                   81 k
//   0x01   key release                 KeyCode                   01 k
//   0x82   mouse button press          MouseButtonBit            82 b
//   0x02   mouse button release        MouseButtonBit            02 b
//   0x04   delay                       milliseconds, 0..65535    04 hi lo
//   0x03   pointer move, one axis      signed, -128..127         03 x y (an X row and its Y row)
//
// The bytes: a loop header (05 n: repeat n + 1 times; 07 05 FF; 08 05 FF), the steps in row order,
// then the end byte 06. Example: 05 02 81 04 04 00 64 01 04 06 repeats three times: press A,
// wait 100 ms, release A.
//
// A move is a pair of rows: an X row directly followed by its Y row. A move row whose next row is
// not a move row stands alone (a row of a pair the user deleted): it is written with 0 for the
// other axis, and never takes the row after it as its partner.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_steps.h"

namespace macro {

enum KeyboardMacroStepType : int {
  kKbKeyRelease = 0x01,
  kKbButtonRelease = 0x02,
  kKbMove = 0x03,
  kKbDelay = 0x04,
  kKbKeyPress = 0x81,
  kKbButtonPress = 0x82,
};

// Bytes of the byte form that are not steps.
inline constexpr uint8_t kKbLoopCountByte = 0x05;     // 05 n
inline constexpr uint8_t kKbLoopStopByte = 0x07;      // 07 05 FF ("circle_stop")
inline constexpr uint8_t kKbLoopContinueByte = 0x08;  // 08 05 FF ("circle_continue")
inline constexpr uint8_t kKbEndByte = 0x06;

// The keyboard macro file's record: a 32-byte name (16 UTF-16 units) and a 144-byte data field.
inline constexpr std::size_t kKeyboardNameBytes = 32;
inline constexpr std::size_t kKeyboardDataBytes = 144;
inline constexpr std::size_t kKeyboardNameUnits = kKeyboardNameBytes / 2;
// No encoded macro is longer than its data field.
inline constexpr int kKeyboardMaxEncodedBytes = 144;
// The size rule: a step of n bytes may be added while size + n stays below this.
inline constexpr int kKeyboardSizeLimit = 144;
// What recording and the inserts ask room for: a delay row and a key or button row, with margin.
inline constexpr int kKeyboardStepAllowance = 7;
// The largest count the count field takes; a macro read from a file may carry up to 256 (05 FF).
inline constexpr int kKeyboardMaxLoopCount = 254;
inline constexpr int kKeyboardMaxHeaderLoopCount = 256;
inline constexpr int kKeyboardMaxDelayMs = 65535;

// The loop option: 0 repeat `count` times ("circle_setting"), 1 "circle_stop", 2 "circle_continue";
// any other mode writes no header.
struct KeyboardLoop {
  int loopMode = 0;
  int count = 1;
  bool operator==(const KeyboardLoop&) const = default;
};

// Which part of a move each row is.
enum class MoveRole { kNone, kX, kY };
// The role of every row: a move row is an X row, and the move row right after it is its Y row.
std::vector<MoveRole> KeyboardMoveRoles(std::span<const MacroStep> steps);

// The size the size rule counts: the header (2 for loop mode 0, 3 for 1 and 2), 2 for each key or
// button row, 3 for each delay row and for each move (both its rows), and 1 more with loop mode 1.
int KeyboardMacroSize(std::span<const MacroStep> steps, int loopMode);
// The length of the bytes EncodeKeyboardMacro gives for these steps and this loop option, before
// any limit.
int KeyboardEncodedSize(std::span<const MacroStep> steps, int loopMode);
// size + n < 144.
bool KeyboardHasRoomForStep(std::span<const MacroStep> steps, int loopMode, int n);

// The count the header carries, held to 1..256 (the header byte n = count - 1). The count field
// holds what the user types to 254; a count of 255 or 256 that a macro came with is written back
// as it was.
int HeldKeyboardLoopCount(int count);
// A delay held to 0..65535 ms.
int HeldKeyboardDelayMs(int64_t ms);

// The macro's bytes. Rows of no listed type add nothing. Never longer than the data field: the
// steps that would not fit before the end byte are left out, from the first one that does not fit
// (the size rule keeps the editors' macros shorter; a macro read from elsewhere may not be).
std::vector<uint8_t> EncodeKeyboardMacro(std::span<const MacroStep> steps, const KeyboardLoop& loop);

// What a macro's bytes hold. The loop fields are set only by a header. The whole data is walked
// (a file's zero padding after the end byte makes no rows); bytes of no listed code are skipped,
// and a step cut off by the end of the data ends the walk without a row.
struct DecodedKeyboardMacro {
  std::vector<MacroStep> steps;
  std::optional<int> loopMode;
  std::optional<int> count;  // with loop mode 0: the repeat count (n + 1)
  bool operator==(const DecodedKeyboardMacro&) const = default;
};
DecodedKeyboardMacro DecodeKeyboardMacro(std::span<const uint8_t> data);

// Whether encoding the rows these bytes decode to, under the loop header they start with, gives the
// same bytes back (an end byte added where they have none, zero padding dropped): a header only at
// the start (07 and 08 followed by 05 FF), every byte up to the end byte part of a step, no step cut
// off, and nothing but zero padding after the end byte. Only then may an edit of the rows replace
// the stored bytes without losing a byte the rows do not show.
bool KeyboardStepsDecodeWhole(std::span<const uint8_t> data);

// A stored macro given another loop option: only its header changes, every byte after it stays as
// it is (bytes the decoder does not know included). Data without a header at its start gets the
// new header only when its steps decode whole, encoded anew; else the change is refused, since
// where its header would go cannot be told. Trailing zero padding gives way to a longer header; a
// result longer than the data field is refused.
struct KeyboardLoopChange {
  enum Result { kChanged, kTooLong, kUnreadable };
  Result result = kChanged;
  std::vector<uint8_t> bytes;  // with kChanged: the macro's new bytes
};
KeyboardLoopChange ChangeKeyboardLoop(std::span<const uint8_t> data, const KeyboardLoop& loop);

// ---- row texts ----

// The icon a row text is made with when a row is made anew: 1 for 0x01, 2 for 0x81, 3 for 0x03,
// 0 for every other type.
int KeyboardStepIconIndex(int type);
// The icon a row of this type shows: as above, and 2 for a button press, 1 for a button release.
int KeyboardRowIconIndex(int type);
// The row text: the icon tags, then the key's name, the button's name, "<ms> ms", "X <x>" or "Y <y>".
std::u16string KeyboardStepRowText(const MacroStep& step, MoveRole role);

// The MouseButtonBit of a recorded button step code (0xA1 ... 0x30): the side buttons' bits are the
// other way round (XBUTTON1 is step code 8 and button bit 16).
int ButtonBitOfStepCode(int stepCode);

// A typed name as a keyboard macro keeps it: at most 16 UTF-16 units, cut at a character boundary
// (a pair of surrogates is never split).
std::u16string CutKeyboardMacroName(std::u16string_view name);

}  // namespace macro
