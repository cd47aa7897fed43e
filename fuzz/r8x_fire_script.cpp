// The R8X rapid-fire script (24 bytes of a rapid-fire record read from the mouse): the operands
// found in any script lie inside it, and patching them with any stage keeps the script's steps:
// the same operands are found again, holding the stage's values as the device can hold them, and
// no byte but the stop flag and those operands changes.
#include "keyedit/r8x_fire_script.h"

#include <algorithm>
#include <cstring>

#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FireScript_R8X script{};
  keyedit::R8xFireStage stage;
  if (size < 7) return 0;
  stage.stop = (data[0] & 1) != 0;
  stage.count = static_cast<int16_t>(data[1] << 8 | data[2]);
  stage.move = static_cast<int16_t>(data[3] << 8 | data[4]);
  stage.delay = static_cast<int16_t>(data[5] << 8 | data[6]);
  std::memcpy(script.data(), data + 7, std::min(size - 7, script.size()));

  const keyedit::R8xFireOperands where = keyedit::ParseFireScript_R8X(script);
  const int n = static_cast<int>(script.size());
  for (int pos : {where.countPos, where.movePos, where.delayPos}) FUZZ_CHECK(pos == -1 || (pos >= 2 && pos < n));
  if (where.countPos >= 0) FUZZ_CHECK(where.count >= 1 && where.count <= 256);
  if (where.delayPos >= 0) FUZZ_CHECK(where.delay >= 0 && where.delay <= 2040 && where.delay % 8 == 0);

  FireScript_R8X patched = script;
  keyedit::PatchFireScript_R8X(patched, where, stage);
  FUZZ_CHECK(patched[0] == (stage.stop ? 1 : 0));
  for (int i = 1; i < n; ++i) {
    if (i == where.countPos || i == where.movePos || i == where.delayPos) continue;
    FUZZ_CHECK(patched[static_cast<size_t>(i)] == script[static_cast<size_t>(i)]);
  }

  const keyedit::R8xFireOperands again = keyedit::ParseFireScript_R8X(patched);
  FUZZ_CHECK(again.countPos == where.countPos && again.movePos == where.movePos && again.delayPos == where.delayPos);
  if (again.countPos >= 0) FUZZ_CHECK(again.count == keyedit::kR8xFireCountRange.Clamp(stage.count));
  if (again.movePos >= 0) FUZZ_CHECK(again.move == std::clamp(stage.move, -128, 127));
  if (again.delayPos >= 0) {
    const int held = keyedit::kR8xFireDelayRange.Clamp(stage.delay);
    FUZZ_CHECK(again.delay == held - held % keyedit::kR8xFireDelayUnitMs);
  }
  return 0;
}
