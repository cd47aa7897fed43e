#pragma once
// The R8X family keeps its settings in the device library's copy, one set call a value (a DPI
// stage's value, a stage's colour, the lighting effect...). The page sets only the values that
// the copy does not hold yet: R8xLibraryCopy remembers what the page last set or read, and each
// set compares the store with it.
//
// What the page believes is reset whenever the copy changes behind it: a read of the mouse holds
// what was read, a change the mouse makes itself (the profile and the stage, through the change
// callback) holds the new value, and an image written to the mouse forgets everything. A set call
// that fails is not believed held, so the next set or write sets it again; a commit that fails
// makes the next write set again what the failed commit should have carried.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "pages/r8x/r8x_traits.h"

namespace pages {

// The settings groups the page sets; each edit sets its group, the write button all of them.
enum class R8xCopyGroup { kKeyMode, kCpiStages, kFireCountAndTime, kLighting, kPressTypes, kButtons, kAll };

using R8xSetArgs = std::array<int, 5>;

// One value of the copy and the set call that sets it.
struct R8xCopyEntry {
  std::string id;  // "cpi-value:3"
  R8xSetArgs args{};
  int (*set)(DLLFunctionManager&, const R8xSetArgs&) = nullptr;
};

class R8xLibraryCopy {
 public:
  // Sets, in order, each entry whose value the copy is not known to hold. True when every set call
  // succeeded; an entry whose call failed is set again next time.
  bool SetChanged(DLLFunctionManager& dll, const std::vector<R8xCopyEntry>& entries) {
    bool ok = true;
    for (const R8xCopyEntry& e : entries) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = held_.find(e.id);
        if (it != held_.end() && it->second == e.args) continue;
      }
      const bool set = e.set(dll, e.args) == 0;
      std::lock_guard<std::mutex> lock(mutex_);
      if (set) {
        held_[e.id] = e.args;
        uncommitted_.insert(e.id);
      } else {
        held_.erase(e.id);
        ok = false;
      }
    }
    return ok;
  }

  // The copy holds these values (read from the mouse, or changed by the mouse itself).
  void Hold(const std::vector<R8xCopyEntry>& entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const R8xCopyEntry& e : entries) {
      held_[e.id] = e.args;
      uncommitted_.erase(e.id);
    }
  }
  void Hold(const std::string& id, const R8xSetArgs& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_[id] = args;
    uncommitted_.erase(id);
  }

  // Nothing is known of the copy.
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
    uncommitted_.clear();
  }

  // The end of a commit: the values set since the last commit reached the mouse, or (failed) are
  // set again with the next write.
  void Committed(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ok) {
      for (const std::string& id : uncommitted_) held_.erase(id);
    }
    uncommitted_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, R8xSetArgs> held_;
  // Set into the copy since the last commit.
  std::set<std::string> uncommitted_;
};

// The entries of `group` as the store and the start-up bytes give them, in the order the library
// is set. `complete` is false when the store lacks a DPI stage or a button the group sets.
template <R8xFamilyTraits Traits>
std::vector<R8xCopyEntry> R8xCopyEntries(const typename Traits::Store& s, const std::array<uint8_t, 4>& startup,
                                         int keyCount, R8xCopyGroup group, bool* complete) {
  using D = DLLFunctionManager;
  using A = const R8xSetArgs&;
  constexpr int kStages = 7;
  const bool all = group == R8xCopyGroup::kAll;
  std::vector<R8xCopyEntry> e;
  *complete = true;
  auto add = [&e](std::string id, R8xSetArgs args, int (*set)(D&, A)) { e.push_back({std::move(id), args, set}); };

  if (all || group == R8xCopyGroup::kKeyMode) {
    add("key-mode", {s.KeyMode}, [](D& d, A a) { return Traits::SetKeyMode(d)(a[0]); });
  }
  if (all || group == R8xCopyGroup::kCpiStages) {
    add("cpi-count", {s.CpiStageCount}, [](D& d, A a) { return Traits::SetCpiStep(d)(a[0]); });
    // The R8X_Driver keeps its current stage in start-up byte 0.
    const int current = Traits::kStartupBytes ? startup[0] : s.CurrentCpiStage;
    add("cpi-current", {current}, [](D& d, A a) { return Traits::SetCurrentCpi(d)(a[0]); });
    for (int i = 0; i < kStages; ++i) {
      if (static_cast<std::size_t>(i) >= s.CpiStages.size()) {
        *complete = false;
        break;
      }
      const CpiStageRecord_R8X& r = s.CpiStages[static_cast<std::size_t>(i)];
      const std::string n = std::to_string(i);
      add("cpi-value:" + n, {r.Value, i}, [](D& d, A a) { return Traits::SetCpiValue(d)(a[0], a[1]); });
      add("cpi-color:" + n, {r.Red, r.Green, r.Blue, i + 1},
          [](D& d, A a) { return Traits::SetCpiRgb(d)(a[0], a[1], a[2], a[3]); });
    }
  }
  if (all || group == R8xCopyGroup::kFireCountAndTime) {
    add("fire-count", {s.FireCount}, [](D& d, A a) { return Traits::SetFireCount(d)(a[0]); });
    add("fire-time", {s.FireTime}, [](D& d, A a) { return Traits::SetFireTime(d)(a[0]); });
  }
  if constexpr (!Traits::kStartupBytes) {
    // The R8X_Driver's lighting travels in the start-up bytes, its press types stay in the page.
    if (all || group == R8xCopyGroup::kLighting) {
      add("led-status", {s.LedStatus}, [](D& d, A a) { return d.Device_Set_Led_On_Off_R8X(a[0]); });
      add("led-all", {s.LedLightAll}, [](D& d, A a) { return d.Device_Set_MCULED_Control_R8X(a[0]); });
      add("led-effect", {s.LedEffect}, [](D& d, A a) { return d.Device_Set_MCULED_Current_Mode_R8X(a[0]); });
      add("led-speed", {s.LedSpeed}, [](D& d, A a) { return d.Device_Set_MCULED_Current_Step_R8X(a[0]); });
      add("led-keys", {s.B4Cpi, s.LCpi, s.FireFn, s.SaveKey},
          [](D& d, A a) { return d.Device_Set_LedSpecialKeys_R8X(a[0], a[1], a[2], a[3]); });
    }
    if (all || group == R8xCopyGroup::kPressTypes) {
      add("press-middle", {s.MiddleKeyPressType},
          [](D& d, A a) { return d.Device_Set_MiddleKey_Press_Type_R8X(a[0]); });
      add("press-cpi", {s.CpiKeyPressType}, [](D& d, A a) { return d.Device_Set_CPIKey_Press_Type_R8X(a[0]); });
      add("press-gun", {s.GunKeyPressType}, [](D& d, A a) { return d.Device_Set_GunKey_Press_Type_R8X(a[0]); });
    }
  }
  if (all || group == R8xCopyGroup::kButtons) {
    for (int b = 0; b < keyCount; ++b) {
      const auto i = static_cast<std::size_t>(b);
      if (i >= s.ProfileKeys0.size() || i >= s.ProfileKeys1.size()) {
        *complete = false;
        break;
      }
      for (int profile = 0; profile < 2; ++profile) {
        const ProfileKeyRecord_R8X& k = (profile == 0 ? s.ProfileKeys0 : s.ProfileKeys1)[i];
        add("button:" + std::to_string(profile) + ":" + std::to_string(b), {profile, b, k.Class, k.Flags, k.Value},
            [](D& d, A a) {
              return Traits::SetProfileKey(d)(a[0], a[1], static_cast<unsigned char>(a[2]),
                                              static_cast<unsigned char>(a[3]), static_cast<unsigned char>(a[4]));
            });
      }
    }
  }
  return e;
}

}  // namespace pages
