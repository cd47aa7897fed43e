/*
 * Finds the editable operands by walking a script step by step, then overwrites just those bytes
 * and the stop flag. Positions fit only the script they were parsed from, so each patch needs a
 * parse of that same script.
 */
#include "keyedit/r8x_fire_script.h"

#include <algorithm>

namespace keyedit {

namespace {

// The length includes the operation byte. A wrong length would make the walk take an operand for
// an operation.
int StepLength(uint8_t op) {
  switch (op) {
    case kFireStepCount:
      return 4;
    case kFireStepMove:
    case kFireStepDelay:
    case 0xFB:
    case 0xFC:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

R8xFireOperands ParseFireScript_R8X(const FireScript_R8X& script) {
  R8xFireOperands result;
  const int n = static_cast<int>(script.size());
  // For 01 FD 09 00 00 FE 0C the count operand is at 2 (9 + 1 = 10 shots), the walk jumps to 5,
  // and the delay operand is at 6 (12 × 8 = 96 ms).
  for (int i = 1; i < n;) {
    const uint8_t op = script[static_cast<size_t>(i)];
    const int length = StepLength(op);
    if (length > 1 && i + 1 >= n) break;
    const int at = i + 1;
    const uint8_t operand = length > 1 ? script[static_cast<size_t>(at)] : 0;
    if (op == kFireStepCount) {
      result.countPos = at;
      result.count = operand + 1;
    } else if (op == kFireStepMove) {
      result.movePos = at;
      result.move = static_cast<int8_t>(operand);
    } else if (op == kFireStepDelay) {
      result.delayPos = at;
      result.delay = operand * kR8xFireDelayUnitMs;
    }
    i += length;
  }
  return result;
}

void PatchFireScript_R8X(FireScript_R8X& script, const R8xFireOperands& where, const R8xFireStage& stage) {
  const int n = static_cast<int>(script.size());
  // Rules out -1 for a missing step and 0, the stop flag's place.
  auto inside = [n](int at) { return at > 0 && at < n; };
  script[0] = stage.stop ? 1 : 0;
  if (inside(where.countPos)) {
    script[static_cast<size_t>(where.countPos)] = static_cast<uint8_t>(kR8xFireCountRange.Clamp(stage.count) - 1);
  }
  if (inside(where.movePos)) {
    script[static_cast<size_t>(where.movePos)] = static_cast<uint8_t>(std::clamp(stage.move, -128, 127));
  }
  if (inside(where.delayPos)) {
    // A delay of 100 is stored as 12 and reads back as 96; the largest, 2040, gives 255 and just
    // fits the byte.
    script[static_cast<size_t>(where.delayPos)] =
        static_cast<uint8_t>(kR8xFireDelayRange.Clamp(stage.delay) / kR8xFireDelayUnitMs);
  }
}

}  // namespace keyedit
