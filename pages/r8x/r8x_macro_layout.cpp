#include "pages/r8x/r8x_macro_layout.h"

#include <set>

namespace pages::r8x_macros {

bool HoldsMacro(const R8xRecord& record) {
  return (record.Class == kMacroClass || record.Class == kLoopEndMacroClass) && MacroAddress(record) != kNoMacroAddress;
}

int CountMacroUsers(const R8xKeyLists& keys, int address) {
  int users = 0;
  for (const auto& list : keys) {
    for (const R8xRecord& r : list) {
      if (HoldsMacro(r) && MacroAddress(r) == address) ++users;
    }
  }
  return users;
}

uint8_t MacroClassOf(const MacroItem& macro) {
  return !macro.data.empty() && macro.data[0] == 1 ? kLoopEndMacroClass : kMacroClass;
}

MacroPlacement PlaceMacro(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const MacroItemPtr& chosen) {
  MacroPlacement result;
  bool fits = true;
  bool chosenPlaced = false;
  int position = memory.firstPosition;
  auto place = [&](const MacroItemPtr& macro) {
    const int length = macro ? static_cast<int>(macro->data.size()) : 0;
    if (position + length > memory.capacity) fits = false;
    const int address = position + memory.addressOffset;
    result.buffers[address] = macro;
    position += length + memory.nameSize;
    return address;
  };
  for (const auto& [oldAddress, macro] : buffers) {
    const int address = place(macro);
    result.moved[oldAddress] = address;
    if (chosen && macro == chosen) {
      chosenPlaced = true;
      result.address = address;
    }
  }
  if (chosen && !chosenPlaced) {
    result.address = place(chosen);
    chosenPlaced = true;
  }
  result.placed = fits && (chosen == nullptr || chosenPlaced);
  return result;
}

std::vector<int> HeldMacroAddresses(const R8xKeyLists& keys) {
  std::set<int> addresses;
  for (const auto& list : keys) {
    for (const R8xRecord& r : list) {
      if (HoldsMacro(r)) addresses.insert(MacroAddress(r));
    }
  }
  return std::vector<int>(addresses.begin(), addresses.end());
}

std::vector<int> ReferencedMacroAddresses(const R8xKeyLists& keys, R8xButton except) {
  std::set<int> addresses;
  for (size_t p = 0; p < keys.size(); ++p) {
    for (const R8xRecord& r : keys[p]) {
      if (static_cast<int>(p) == except.profile && r.ButtonIndex == except.button) continue;
      if (HoldsMacro(r)) addresses.insert(MacroAddress(r));
    }
  }
  return std::vector<int>(addresses.begin(), addresses.end());
}

namespace {

R8xRecord* RecordAt(R8xKeyLists& keys, R8xButton at) {
  if (at.profile < 0 || at.profile > 1 || at.button < 0) return nullptr;
  auto& list = keys[static_cast<size_t>(at.profile)];
  if (static_cast<size_t>(at.button) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(at.button)];
}

bool SameBytes(const R8xRecord& a, const R8xRecord& b) {
  return a.Class == b.Class && a.Flags == b.Flags && a.Value == b.Value;
}

// Every record that holds a macro moved by a placement gets the macro's new address.
void FollowMovedMacros(R8xKeyLists& keys, const std::map<int, int>& moved) {
  for (auto& list : keys) {
    for (R8xRecord& r : list) {
      if (!HoldsMacro(r)) continue;
      const auto it = moved.find(MacroAddress(r));
      if (it == moved.end()) continue;
      r.Flags = static_cast<uint8_t>(it->second >> 8);
      r.Value = static_cast<uint8_t>(it->second & 0xFF);
    }
  }
}

// Whether every macro a record holds is one of `buffers` (a layout moves only those).
bool KnowsEveryHeldMacro(const R8xKeyLists& keys, const MacroBufferMap& buffers) {
  for (const auto& list : keys) {
    for (const R8xRecord& r : list) {
      if (HoldsMacro(r) && buffers.count(MacroAddress(r)) == 0) return false;
    }
  }
  return true;
}

}  // namespace

R8xAssignmentPlan PlanAssignment(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const R8xKeyLists& keys,
                                 R8xButton at, const R8xChoice& choice) {
  R8xAssignmentPlan plan;
  plan.keys = keys;
  plan.buffers = buffers;
  R8xRecord* edited = RecordAt(plan.keys, at);
  if (edited == nullptr) {
    plan.status = R8xAssignmentPlan::Status::NoSuchButton;
    return plan;
  }
  const R8xRecord old = *edited;
  plan.record = old;

  // Does the record really change? Choosing the macro the button already plays reuses its buffer.
  const bool oldHoldsMacro = HoldsMacro(old);
  const auto oldEntry = oldHoldsMacro ? buffers.find(MacroAddress(old)) : buffers.end();
  bool changes = true;
  if (choice.macro) {
    changes = oldEntry == buffers.end() || oldEntry->second != choice.macro;
  } else {
    changes = !SameBytes(choice.record, old);
  }

  MacroBufferMap working = buffers;
  bool released = false;
  if (changes && oldEntry != buffers.end() && CountMacroUsers(keys, oldEntry->first) == 1) {
    working.erase(oldEntry->first);
    released = true;
  }

  if (!choice.macro) {
    if (!changes) return plan;
    plan.record = choice.record;
    plan.record.ButtonIndex = old.ButtonIndex;
    *edited = plan.record;
    plan.buffers = working;
    if (released) {
      // The macros that stay are laid out again, as for an assignment: one edited since it was
      // placed may have grown into the place of the macro after it, and writing them at their old
      // addresses would let the longer one overwrite its neighbour. When that cannot be done (a
      // macro a button holds is not known, or the macros no longer fit) nothing is written: the
      // library keeps every macro whole where it is.
      if (KnowsEveryHeldMacro(plan.keys, working)) {
        MacroPlacement placement = PlaceMacro(memory, working, nullptr);
        if (placement.placed) {
          FollowMovedMacros(plan.keys, placement.moved);
          plan.buffers = std::move(placement.buffers);
          plan.buffersChanged = true;
        }
      }
    }
    return plan;
  }

  MacroPlacement placement = PlaceMacro(memory, working, choice.macro);
  if (!placement.placed) {
    plan.status = R8xAssignmentPlan::Status::DoesNotFit;
    return plan;  // keys, buffers and record as they were
  }
  FollowMovedMacros(plan.keys, placement.moved);
  plan.record = R8xRecord{MacroClassOf(*choice.macro), static_cast<uint8_t>(placement.address >> 8),
                          static_cast<uint8_t>(placement.address & 0xFF), old.ButtonIndex};
  *edited = plan.record;
  plan.buffers = std::move(placement.buffers);
  plan.buffersChanged = true;
  plan.placed = true;
  return plan;
}

R8xRewritePlan PlanMacroRewrite(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const R8xKeyLists& keys) {
  R8xRewritePlan plan;
  plan.keys = keys;
  MacroBufferMap held;
  for (int address : HeldMacroAddresses(keys)) {
    const auto it = buffers.find(address);
    if (it == buffers.end() || !it->second) {
      plan.status = R8xRewritePlan::Status::UnknownMacro;
      return plan;
    }
    held.emplace(address, it->second);
  }
  MacroPlacement placement = PlaceMacro(memory, held, nullptr);
  if (!placement.placed) {
    plan.status = R8xRewritePlan::Status::DoesNotFit;
    return plan;
  }
  FollowMovedMacros(plan.keys, placement.moved);
  for (auto& list : plan.keys) {
    for (R8xRecord& r : list) {
      if (!HoldsMacro(r)) continue;
      const auto it = placement.buffers.find(MacroAddress(r));
      if (it != placement.buffers.end()) r.Class = MacroClassOf(*it->second);
    }
  }
  plan.buffers = std::move(placement.buffers);
  return plan;
}

}  // namespace pages::r8x_macros
