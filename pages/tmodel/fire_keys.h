#pragma once
// The three fire keys of a T-model mouse: the limits of their edits and the rewrite of the button
// assignments that run a fire key when its count or time changes.
//
// A button runs fire key k when its record has function class 6 (rapid fire), the low four bits of
// byte 1 hold the fire key's count (the shown count minus 1) and bytes 2 and 3 its time
// (big-endian). Byte 1 bit 4 is always set in such a record; bit 7 is the continue flag.

#include <array>
#include <utility>
#include <vector>

#include "app/stores/device_settings.h"

namespace pages {

inline constexpr int kFireCountMin = 2;  // shown count
inline constexpr int kFireCountMax = 15;
inline constexpr int kFireTimeMin = 1;
inline constexpr int kFireTimeMax = 4096;
inline constexpr int kFireKeyCount = 3;
inline constexpr int kRapidFireClass = 6;

// The shown count and time brought into their ranges.
int ClampFireCount(int shownCount);
int ClampFireTime(int time);

// What one fire key becomes: the stored count (shown count - 1), the time and the continue flag.
struct FireKeyChange {
  int count = 0;
  int time = 0;
  bool keepFiring = false;
};

// Rewrites, in place, every record of the profile lists that runs the fire key stored as
// {oldCount, oldTime}: byte 1 := new count | 0x10 with bit 7 the continue flag, bytes 2 and 3 the
// new time. Records of another fire key (another count or another time) and records with time 0
// stay as they are. Returns (profile, key index) of every changed record, profile by profile for
// each key index in turn (key index i of profile 0, 1, 2, then i + 1).
std::vector<std::pair<int, int>> RewriteFireKeyRecords(std::array<std::vector<ProfileKeyRecord_T402>*, 3> profiles,
                                                       int oldCount, int oldTime, const FireKeyChange& change);

}  // namespace pages
