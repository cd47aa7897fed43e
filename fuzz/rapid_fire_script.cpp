// Rapid-fire scripts of the T-model mice: the operands found in any script lie inside it, and
// patching them keeps the script's steps: the same operands are found again, with the new values.
#include <vector>

#include "keyedit/fire_script.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const keyedit::FireValues wanted{static_cast<int8_t>(data[0]) * 3, static_cast<int8_t>(data[1]),
                                   static_cast<int8_t>(data[2]), data[3] * 300};
  std::vector<uint8_t> script(data + 4, data + size);
  const keyedit::FireScriptInfo info = keyedit::ParseFireScript(script);
  const int n = static_cast<int>(script.size());
  FUZZ_CHECK(info.pos.count < n && info.pos.x < n && info.pos.y < n && (info.pos.time < 0 || info.pos.time + 1 < n));
  keyedit::PatchFireScript(script, info.pos, wanted);
  const keyedit::FireScriptInfo again = keyedit::ParseFireScript(script);
  FUZZ_CHECK(again.pos.count == info.pos.count && again.pos.x == info.pos.x && again.pos.y == info.pos.y &&
             again.pos.time == info.pos.time);
  if (again.pos.count >= 0) FUZZ_CHECK(again.values.count == keyedit::kFireCountRange.Clamp(wanted.count));
  return 0;
}
