/*
 * Keeps button records in step with an edited fire key. A record holds the count and time
 * themselves, so the old values are what finds it, and the returned pairs tell the caller which
 * records changed.
 */
#include "pages/tmodel/fire_keys.h"

#include <algorithm>

namespace pages {

int ClampFireCount(int shownCount) { return std::clamp(shownCount, kFireCountMin, kFireCountMax); }

int ClampFireTime(int time) { return std::clamp(time, kFireTimeMin, kFireTimeMax); }

std::vector<std::pair<int, int>> RewriteFireKeyRecords(std::array<std::vector<ProfileKeyRecord_T402>*, 3> profiles,
                                                       int oldCount, int oldTime, const FireKeyChange& change) {
  std::vector<std::pair<int, int>> changed;
  if (profiles[0] == nullptr) return changed;
  // Profile 0 sets the range: shorter lists are skipped past their end, extra records of longer
  // ones are not visited.
  const size_t keys = profiles[0]->size();
  for (size_t i = 0; i < keys; ++i) {
    for (int p = 0; p < 3; ++p) {
      std::vector<ProfileKeyRecord_T402>* list = profiles[static_cast<size_t>(p)];
      if (list == nullptr || i >= list->size()) continue;
      ProfileKeyRecord_T402& r = (*list)[i];
      // Code 1 and Value 44 make 256 + 44 = 300.
      const int time = r.Code * 256 + r.Value;
      if (r.Class != kRapidFireClass || (r.Flags & 0x0F) != oldCount || time == 0 || time != oldTime) continue;
      // Count 4 with the continue flag gives 0x04 | 0x10 | 0x80 = 0x94.
      r.Flags = static_cast<uint8_t>(((change.count & 0x0F) | 0x10) | (change.keepFiring ? 0x80 : 0x00));
      r.Code = static_cast<uint8_t>((change.time >> 8) & 0xFF);
      r.Value = static_cast<uint8_t>(change.time & 0xFF);
      changed.emplace_back(p, static_cast<int>(i));
    }
  }
  return changed;
}

}  // namespace pages
