#pragma once
// The rapid-fire script of an R8X rapid-fire record: 24 bytes, byte 0 the stop flag (1: stop when
// the shots are done), then steps that each start with an operation byte:
//
//   0xFD n x x  shot count, n = count - 1 (4 bytes)      0xFA m  vertical move, m a signed byte
//   0xFE d      delay, d = milliseconds / 8               0xFB h, 0xFC x  (2 bytes, not edited)
//   any other byte is a step of its own (0x21 and 0xA1 release and press the left button)
//
// The panel edits the operands of the count, move and delay steps where the script has them;
// when a step occurs several times the last one counts.

#include <cstdint>

#include "app/stores/device_settings.h"
#include "keyedit/fire_script.h"

namespace keyedit {

inline constexpr uint8_t kFireStepCount = 0xFD;
inline constexpr uint8_t kFireStepMove = 0xFA;
inline constexpr uint8_t kFireStepDelay = 0xFE;

// What the device can hold: count 1 to 256 (n 0 to 255), delay 0 to 255 units of 8 ms.
inline constexpr IntRange kR8xFireCountRange{1, 256};
inline constexpr IntRange kR8xFireDelayRange{0, 2040};
inline constexpr int kR8xFireDelayUnitMs = 8;

// The operands of one script: where they are (-1: the script has no such step) and what they mean.
struct R8xFireOperands {
  int countPos = -1;
  int movePos = -1;
  int delayPos = -1;
  int count = 0;  // shots
  int move = 0;   // signed
  int delay = 0;  // milliseconds
};

// What one stage of the panel holds.
struct R8xFireStage {
  bool stop = false;
  int count = 1;
  int move = 0;
  int delay = 0;
};

// Walks the steps after the stop flag. A step whose operand would lie past the script's end ends
// the walk.
R8xFireOperands ParseFireScript_R8X(const FireScript_R8X& script);

// Writes the stop flag and the operands the script has (count, move and delay held to the
// device's ranges first; the delay in whole units of 8 ms, rounded down).
void PatchFireScript_R8X(FireScript_R8X& script, const R8xFireOperands& where, const R8xFireStage& stage);

}  // namespace keyedit
