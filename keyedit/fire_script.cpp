/*
 * Walks a rapid-fire script operation by operation to find its operands, and writes new values
 * back at the offsets found. The offsets from ParseFireScript feed PatchFireScript and hold only
 * for a script with the same sequence of operations. The range helpers give the limits within
 * which a move value and its adjustment can be added.
 */
#include "keyedit/fire_script.h"

#include <algorithm>

namespace keyedit {

FireScriptInfo ParseFireScript(std::span<const uint8_t> script) {
  FireScriptInfo info;
  const size_t n = script.size();
  bool moveSeen = false;
  size_t i = 0;
  while (i < n) {
    switch (script[i]) {
      case 0x04:
        if (i + 2 >= n) return info;
        info.values.x = static_cast<int8_t>(script[i + 1]);
        info.values.y = static_cast<int8_t>(script[i + 2]);
        info.pos.x = static_cast<int>(i + 1);
        info.pos.y = static_cast<int>(i + 2);
        moveSeen = true;
        i += 3;
        break;
      case 0xFD:
        if (i + 1 >= n) return info;
        info.values.count = script[i + 1];
        info.pos.count = static_cast<int>(i + 1);
        i += 2;
        break;
      case 0xFE:
        if (i + 2 >= n) return info;
        // The flag is cleared so that later 0xFE steps are passed over until the next move. The
        // bytes 04 05 FB FE 01 2C give x 5, y -5 and time 1 * 256 + 44 = 300, with the time at
        // offset 4.
        if (moveSeen) {
          info.values.time = script[i + 1] * 256 + script[i + 2];
          info.pos.time = static_cast<int>(i + 1);
          moveSeen = false;
        }
        i += 3;
        break;
      default:
        i += 1;
        break;
    }
  }
  return info;
}

void PatchFireScript(std::span<uint8_t> script, const FireOperandPos& pos, const FireValues& values) {
  const int n = static_cast<int>(script.size());
  auto fits = [n](int at, int width) { return at >= 0 && at + width <= n; };
  if (fits(pos.count, 1))
    script[static_cast<size_t>(pos.count)] = static_cast<uint8_t>(std::clamp(values.count, 0, 255));
  if (fits(pos.x, 1)) script[static_cast<size_t>(pos.x)] = static_cast<uint8_t>(std::clamp(values.x, -128, 127));
  if (fits(pos.y, 1)) script[static_cast<size_t>(pos.y)] = static_cast<uint8_t>(std::clamp(values.y, -128, 127));
  if (fits(pos.time, 2)) {
    const int time = std::clamp(values.time, 0, 65535);
    script[static_cast<size_t>(pos.time)] = static_cast<uint8_t>(time >> 8);
    script[static_cast<size_t>(pos.time) + 1] = static_cast<uint8_t>(time);
  }
}

IntRange MoveRange(int adjustment) {
  const int adj = std::clamp(adjustment, -128, 127);
  // Adjustment 20 gives -128 to 107, since 107 + 20 = 127; adjustment -20 gives -108 to 127.
  return IntRange{std::max(-128, -128 - adj), std::min(127, 127 - adj)};
}

IntRange AdjustmentRange(int move) { return MoveRange(move); }

}  // namespace keyedit
