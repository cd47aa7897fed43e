/*
 * Translates between the page's switch options and the button records and combo groups.
 * ApplySwitchModes edits the records and groups in place and reports which records changed;
 * ShownSwitchModes derives the options back from them. Both sort records through RoleOf, so they
 * agree on which buttons take part. Nothing here locks or sends: the page calls both with the
 * settings store locked and queues the reported records for its next write.
 */
#include "pages/t530/switch_modes.h"

#include <algorithm>

namespace pages::t530 {

namespace {

enum class Role { kNone, kMiddle, kBack, kForward, kDpi, kDpiUp, kDpiDown, kGun };

// Flags is compared whole, not bit by bit, so a mouse record with Flags 0x0C is neither middle nor
// back. A gun record counts whatever its Flags.
Role RoleOf(const ProfileKeyRecord_T402& r) {
  if (r.Class == kMouseButtonClass) {
    if (r.Flags == kMiddleButton) return Role::kMiddle;
    if (r.Flags == kBackButton) return Role::kBack;
    if (r.Flags == kForwardButton) return Role::kForward;
  } else if (r.Class == kDpiFunctionClass) {
    if (r.Flags == 0) return Role::kDpi;
    if (r.Flags == 1) return Role::kDpiUp;
    if (r.Flags == 2) return Role::kDpiDown;
  } else if (r.Class == kGunClass) {
    return Role::kGun;
  }
  return Role::kNone;
}

}  // namespace

// The mask ignores bits 3 to 6 of byte 1: the 0xD1 of kModeSwitchGroup gives 0xD1 & 0x87 = 0x81
// and matches.
bool IsModeSwitch(const ComboGroup& group) { return group[0] == 0x07 && (group[1] & 0x87) == 0x81; }

std::vector<std::pair<int, int>> ApplySwitchModes(const SwitchModes& modes,
                                                  std::vector<ProfileKeyRecord_T402>& profile0,
                                                  std::vector<ProfileKeyRecord_T402>& profile1, ComboGroup& slot2,
                                                  ComboGroup& slot4) {
  // Flags start at 0, so a participating record whose option is off gets its old flag cleared.
  uint8_t backFlag = 0;
  uint8_t middleFlag = 0;
  uint8_t forwardFlag = 0;
  // Each DPI button has its own option, and a read shows each from its own records.
  const uint8_t dpiFlag = modes.dpi ? 8 : 0;
  const uint8_t dpiUpFlag = modes.dpiUp ? 8 : 0;
  const uint8_t dpiDownFlag = modes.dpiDown ? 8 : 0;
  uint8_t gunFlag = 0;
  // The blocks below run in rising priority, each overwriting the groups set before it. With
  // middle and back mode both chosen, slot 4 first becomes the mode switch, then is emptied as
  // slot 2 takes it; the gun flag goes from 8 to 2, while the middle records still get 8.
  if (modes.backLighting) {
    backFlag = 2;
    slot2 = kLightingSwitchGroup;
  }
  if (modes.middle) {
    middleFlag = 8;
    gunFlag = 8;
    slot2 = kNoSwitchGroup;
    slot4 = kModeSwitchGroup;
  }
  if (modes.dpi || modes.dpiUp || modes.dpiDown) {
    gunFlag = 8;
    slot2 = kNoSwitchGroup;
    slot4 = kModeSwitchGroup;
  }
  // Back lighting and back mode both need slot 2, so lighting suppresses the mode options before
  // they can replace its group.
  const bool backMode = modes.backMode && !modes.backLighting;
  const bool forwardMode = modes.forwardMode && !modes.backLighting;
  if (backMode || forwardMode) {
    if (backMode) backFlag = 2;
    if (forwardMode) forwardFlag = 2;
    gunFlag = 2;
    slot4 = kNoSwitchGroup;
    slot2 = kModeSwitchGroup;
  }

  auto flagOf = [&](Role role, uint8_t current) -> uint8_t {
    switch (role) {
      case Role::kMiddle:
        return middleFlag;
      case Role::kBack:
        return backFlag;
      case Role::kForward:
        return forwardFlag;
      case Role::kDpi:
        return dpiFlag;
      case Role::kDpiUp:
        return dpiUpFlag;
      case Role::kDpiDown:
        return dpiDownFlag;
      case Role::kGun:
        return gunFlag;
      case Role::kNone:
        break;
    }
    // A record with no role gets its own value back, so the comparison in the loop leaves it
    // untouched and unreported.
    return current;
  };
  std::vector<std::pair<int, int>> changed;
  std::vector<ProfileKeyRecord_T402>* lists[2] = {&profile0, &profile1};
  // Runs to the longer list's end, so extra buttons in one profile are still handled; the shorter
  // list is skipped from its end on.
  const size_t keys = std::max(profile0.size(), profile1.size());
  for (size_t i = 0; i < keys; ++i) {
    for (int p = 0; p < 2; ++p) {
      std::vector<ProfileKeyRecord_T402>& list = *lists[p];
      if (i >= list.size()) continue;
      ProfileKeyRecord_T402& r = list[i];
      const uint8_t flag = flagOf(RoleOf(r), r.Value);
      // Only real changes are reported, so applying the same options twice returns an empty list
      // the second time. If button 3 changes in both profiles and button 5 in the second, the
      // result is (0,3), (1,3), (1,5).
      if (flag == r.Value) continue;
      r.Value = flag;
      changed.emplace_back(p, static_cast<int>(i));
    }
  }
  return changed;
}

SwitchModes ShownSwitchModes(const std::vector<ProfileKeyRecord_T402>& profile0,
                             const std::vector<ProfileKeyRecord_T402>& profile1, const ComboGroup& slot2,
                             const ComboGroup& slot4) {
  // Every option starts cleared and is only ever set, so one matching record is enough and later
  // records cannot undo it.
  SwitchModes shown;
  const bool slot2Mode = IsModeSwitch(slot2);
  const bool slot4Mode = IsModeSwitch(slot4);
  const std::vector<ProfileKeyRecord_T402>* lists[2] = {&profile0, &profile1};
  for (int p = 0; p < 2; ++p) {
    // A back or forward button that switches modes holds flag 8 in the first profile, 2 in the second.
    const uint8_t modeFlag = p == 0 ? 8 : 2;
    for (const ProfileKeyRecord_T402& r : *lists[p]) {
      switch (RoleOf(r)) {
        case Role::kBack:
          // Lighting needs byte 0 to be 0x0E and a mode switch needs 0x07, so slot 2 never shows
          // both.
          if (slot2[0] == 0x0E && r.Value == 2) shown.backLighting = true;
          if (slot2Mode && r.Value == modeFlag) shown.backMode = true;
          break;
        case Role::kForward:
          if (slot2Mode && r.Value == modeFlag) shown.forwardMode = true;
          break;
        case Role::kMiddle:
          if (slot4Mode && r.Value == 8) shown.middle = true;
          break;
        case Role::kDpi:
          if (slot4Mode && r.Value == 8) shown.dpi = true;
          break;
        case Role::kDpiUp:
          if (slot4Mode && r.Value == 8) shown.dpiUp = true;
          break;
        case Role::kDpiDown:
          if (slot4Mode && r.Value == 8) shown.dpiDown = true;
          break;
        case Role::kGun:
          // Any nonzero flag counts, because ApplySwitchModes gives gun records 8 or 2 depending
          // on which group switches modes.
          if (r.Value != 0 && (slot2Mode || slot4Mode)) shown.gun = true;
          break;
        case Role::kNone:
          break;
      }
    }
  }
  return shown;
}

}  // namespace pages::t530
