#pragma once
// The macro memory of an R8X-family mouse as a button assignment or the page's write changes it. A
// button that plays a
// macro holds the macro's buffer index, which is the macro's address in the mouse's macro
// memory; the library keeps one buffer per address. When a macro is assigned, or a button's macro released,
// every macro buffer is laid out again one after the other from the start of the macro memory, a
// new macro behind them, and every button that holds a moved macro follows it to its new address.
// The page's write lays out the macros the buttons hold in the same way before it commits, so that
// a macro edited since it was given to a button reaches the mouse as its file holds it now.
//
// The button dialog (keyedit/) and the page both use it; it lives with the page, below the dialog.
// This file is the arithmetic only, on copies: it calls no device and touches no store, so a plan
// that does not work out (the macro does not fit) changes nothing.
//
//   MacroBufferMap buffers = ...;                 // address -> macro, every macro a button holds
//   R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, buffers, keys, {profile, button}, choice);
//   R8xRewritePlan rewrite = PlanMacroRewrite(kR8xMacroMemory, buffers, keys);   // the page's write

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "app/stores/device_settings.h"
#include "app/stores/macro_item.h"

namespace pages::r8x_macros {

using R8xRecord = ProfileKeyRecord_R8X;
// The macro buffers of a mouse by address, in ascending address order.
using MacroBufferMap = std::map<int, MacroItemPtr>;
// The button records of profile 0 and profile 1.
using R8xKeyLists = std::array<std::vector<R8xRecord>, 2>;

// Where a model keeps its macros. A macro is its 32-byte name followed by its data; the macro whose
// name starts at position p has the address p + addressOffset and fits while p + data length <=
// capacity.
struct R8xMacroMemory {
  int firstPosition;
  int addressOffset;
  int capacity;
  int nameSize;
};
inline constexpr R8xMacroMemory kR8xMacroMemory{256, 33, 1248, 32};
inline constexpr R8xMacroMemory kR8xDriverMacroMemory{256, 32, 40672, 32};

// A macro slot without a macro: class 6 (or 14) with the buffer index 0x00F0.
inline constexpr int kNoMacroAddress = 0x00F0;
inline constexpr uint8_t kMacroClass = 6;
inline constexpr uint8_t kLoopEndMacroClass = 14;

// True for a record that plays a macro of the macro memory (class 6 or 14, not the empty slot).
bool HoldsMacro(const R8xRecord& record);
// The buffer index a macro record holds (flags high byte, value low byte).
inline int MacroAddress(const R8xRecord& record) { return (record.Flags << 8) | record.Value; }
// The records of both profiles that hold the macro at `address`.
int CountMacroUsers(const R8xKeyLists& keys, int address);
// The class a button gets for `macro`: 14 when the macro's loop-end flag (its first byte) is 1.
uint8_t MacroClassOf(const MacroItem& macro);

struct MacroPlacement {
  bool placed = false;       // every macro, the chosen one included, has its place
  int address = 0;           // the chosen macro's address
  MacroBufferMap buffers;    // every macro at its new address
  std::map<int, int> moved;  // old address -> new address of the macros that were there before
};

// Lays the macros of `buffers` out again from the first position, in ascending address order, and
// the chosen macro behind them unless it is one of them (the same object) or null (no macro is
// added). When a macro would end beyond the capacity, `placed` is false and the result is not to be
// used.
MacroPlacement PlaceMacro(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const MacroItemPtr& chosen);

// Where the edited button is.
struct R8xButton {
  int profile = 0;  // 0 or 1
  int button = 0;   // 0-based
};

// What the user chose: either `record` (any function but a macro), or `macro`.
struct R8xChoice {
  R8xRecord record;
  MacroItemPtr macro;
};

struct R8xAssignmentPlan {
  enum class Status { Ok, NoSuchButton, DoesNotFit };
  Status status = Status::Ok;
  R8xRecord record;             // the edited button's new record
  R8xKeyLists keys;             // both profiles after the change (moved macros re-pointed)
  MacroBufferMap buffers;       // the macro buffers after the change
  bool buffersChanged = false;  // the buffers must be written to the library
  bool placed = false;          // a macro was placed (the record holds its address)
};

// Plans the assignment of `choice` to `at`:
// - The button's old macro is released (its buffer dropped) only when the record really changes
//   and no other record of either profile holds it. The macros that stay are then laid out again
//   and their records follow them, so that a macro whose bytes grew since it was placed does not
//   overrun the next one; when a macro a record holds is not in `buffers`, or they no longer fit,
//   the buffers are not to be written (buffersChanged stays false).
// - A chosen macro is placed with PlaceMacro; every record that held a moved macro gets the new
//   address. When it does not fit the plan says so and holds the old state unchanged.
// `buffers` must hold every macro that a record other than the edited one refers to.
R8xAssignmentPlan PlanAssignment(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const R8xKeyLists& keys,
                                 R8xButton at, const R8xChoice& choice);

// The addresses of the macros that records other than `except` hold, each once, ascending.
std::vector<int> ReferencedMacroAddresses(const R8xKeyLists& keys, R8xButton except);
// The addresses of the macros that any record holds, each once, ascending.
std::vector<int> HeldMacroAddresses(const R8xKeyLists& keys);

struct R8xRewritePlan {
  enum class Status {
    Ok,
    UnknownMacro,  // a record holds an address that `buffers` has no macro for
    DoesNotFit,    // the held macros, as they are now, no longer fit into the macro memory
  };
  Status status = Status::Ok;
  R8xKeyLists keys;        // every macro record at its macro's new address, with the class its macro asks for
  MacroBufferMap buffers;  // the held macros at their new addresses (only those a record holds)
};

// Plans the write of every macro a record holds, as each macro is now (its bytes may have changed
// since it was placed): they are laid out again from the first position in ascending address
// order, as an assignment lays them out; each record that holds one gets the macro's new address
// and the class its loop-end flag asks for (MacroClassOf). Macros no record holds are left out.
// Unless the status is Ok, the plan holds `keys` unchanged and no buffers, and nothing of the
// macros is to be written.
R8xRewritePlan PlanMacroRewrite(const R8xMacroMemory& memory, const MacroBufferMap& buffers, const R8xKeyLists& keys);

}  // namespace pages::r8x_macros
