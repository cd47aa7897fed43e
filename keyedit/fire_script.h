#pragma once
// The rapid-fire script of a T-model rapid-fire record: steps that each start with an operation
// byte. The panels read and patch only three operations' operands: the move (0x04 X Y, signed
// bytes), the count (0xFD n) and the shoot time (0xFE, 16 bits big-endian; only the first one after
// a move counts). Everything stays within the script's own length.

#include <cstdint>
#include <span>

namespace keyedit {

// Offsets of the operands inside one script; -1 where the script has none.
struct FireOperandPos {
  int count = -1;
  int x = -1;
  int y = -1;
  int time = -1;
};

// The operand values of a script, or what the user wants them to be.
struct FireValues {
  int count = 0;
  int x = 0;
  int y = 0;
  int time = 0;
};

struct FireScriptInfo {
  FireOperandPos pos;
  FireValues values;  // operands the script lacks are 0
};

// Scans the script; when an operation occurs several times the last one counts. An operation
// whose operands would lie beyond the script's end ends the scan.
FireScriptInfo ParseFireScript(std::span<const uint8_t> script);

// Writes the values at the given offsets; offsets the script does not hold are left alone. Values
// are clamped to their fields first (count 0..255, X and Y -128..127, time 0..65535).
void PatchFireScript(std::span<uint8_t> script, const FireOperandPos& pos, const FireValues& values);

// The ranges the panels hold the edits to.
struct IntRange {
  int low;
  int high;
  int Clamp(int v) const { return v < low ? low : (v > high ? high : v); }
};
inline constexpr IntRange kFireCountRange{0, 255};
inline constexpr IntRange kShootTimeRange{1, 65534};
// A move value whose sum with its adjustment stays within a signed byte, and the adjustment the
// same way with the move value.
IntRange MoveRange(int adjustment);
IntRange AdjustmentRange(int move);

}  // namespace keyedit
