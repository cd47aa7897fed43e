// The R8X family's macro memory as a button assignment lays it out again: macro buffers at any
// addresses the mouse's button records name (of any lengths), the two profiles' records, any
// button and any choice. Whatever the plan, no button is left playing another macro than before
// (every record that held a macro holds the same macro at its new address), the edited button gets
// what was chosen, a placed layout lies one macro after the other inside the macro memory, and a
// plan that fails changes nothing.
#include "keyedit/r8x_macro_layout.h"

#include <map>
#include <memory>
#include <vector>

#include "support/fuzz_support.h"

namespace {

using namespace keyedit;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Word() { return Byte() << 8 | Byte(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

MacroItemPtr NewMacro(Input& in, int maxLength) {
  auto macro = std::make_shared<MacroItem>();
  macro->name = u"m";
  macro->data.assign(static_cast<size_t>(in.Word() % (maxLength + 1)), in.Byte());
  return macro;
}

// The macro object each record plays (null for a record without a macro).
std::vector<std::vector<MacroItemPtr>> Played(const R8xKeyLists& keys, const MacroBufferMap& buffers) {
  std::vector<std::vector<MacroItemPtr>> played(2);
  for (size_t p = 0; p < 2; ++p) {
    for (const R8xRecord& r : keys[p]) {
      MacroItemPtr macro;
      if (HoldsMacro(r)) {
        const auto found = buffers.find(MacroAddress(r));
        FUZZ_CHECK(found != buffers.end());
        macro = found->second;
      }
      played[p].push_back(macro);
    }
  }
  return played;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const R8xMacroMemory& memory = (in.Byte() & 1) ? kR8xDriverMacroMemory : kR8xMacroMemory;
  const int maxLength = memory.capacity - memory.firstPosition + 8;

  // The macros the mouse's buttons name, at the addresses they name.
  MacroBufferMap buffers;
  const int bufferCount = in.Byte() % 9;
  for (int i = 0; i < bufferCount; ++i) {
    const int address = in.Word();
    if (address == kNoMacroAddress) continue;
    buffers[address] = NewMacro(in, maxLength);
  }
  std::vector<int> addresses;
  for (const auto& entry : buffers) addresses.push_back(entry.first);

  R8xKeyLists keys;
  for (auto& list : keys) {
    const int buttons = in.Byte() % 17;
    for (int b = 0; b < buttons; ++b) {
      R8xRecord r;
      r.ButtonIndex = b;
      const uint8_t kind = in.Byte();
      if (kind % 3 != 0 || addresses.empty()) {
        // Any function but a macro of the memory (the empty macro slot among them).
        r.Class = kind % 5 == 0 ? kMacroClass : static_cast<uint8_t>(in.Byte() % 6);
        r.Flags = r.Class == kMacroClass ? 0 : in.Byte();
        r.Value = r.Class == kMacroClass ? static_cast<uint8_t>(kNoMacroAddress) : in.Byte();
      } else {
        const int address = addresses[in.Byte() % addresses.size()];
        r.Class = (in.Byte() & 1) ? kLoopEndMacroClass : kMacroClass;
        r.Flags = static_cast<uint8_t>(address >> 8);
        r.Value = static_cast<uint8_t>(address & 0xFF);
      }
      list.push_back(r);
    }
  }

  const R8xButton at{in.Byte() % 3, in.Byte() % 18};
  R8xChoice choice;
  const uint8_t how = in.Byte() % 3;
  if (how == 0) {
    // Any function but a macro of the memory (what the dialog composes without a macro).
    choice.record = R8xRecord{static_cast<uint8_t>(in.Byte() % 16), in.Byte(), in.Byte(), 99};
    if (choice.record.Class == kMacroClass || choice.record.Class == kLoopEndMacroClass) {
      choice.record.Flags = 0;
      choice.record.Value = static_cast<uint8_t>(kNoMacroAddress);
    }
  } else if (how == 1 && !buffers.empty()) {
    choice.macro = buffers[addresses[in.Byte() % addresses.size()]];  // a macro a button plays
  } else {
    choice.macro = NewMacro(in, maxLength);
  }

  const auto before = Played(keys, buffers);
  const R8xAssignmentPlan plan = PlanAssignment(memory, buffers, keys, at, choice);

  const bool exists = at.profile <= 1 && static_cast<size_t>(at.button) < keys[static_cast<size_t>(at.profile)].size();
  FUZZ_CHECK((plan.status == R8xAssignmentPlan::Status::NoSuchButton) == !exists);
  if (plan.status != R8xAssignmentPlan::Status::Ok) {
    FUZZ_CHECK(plan.keys == keys && plan.buffers == buffers && !plan.buffersChanged);
    return 0;
  }

  const auto after = Played(plan.keys, plan.buffers);
  for (size_t p = 0; p < 2; ++p) {
    FUZZ_CHECK(plan.keys[p].size() == keys[p].size());
    for (size_t b = 0; b < keys[p].size(); ++b) {
      const R8xRecord& old = keys[p][b];
      const R8xRecord& now = plan.keys[p][b];
      FUZZ_CHECK(now.ButtonIndex == old.ButtonIndex);
      if (static_cast<int>(p) == at.profile && static_cast<int>(b) == at.button) {
        FUZZ_CHECK(now == plan.record);
        if (choice.macro) {
          FUZZ_CHECK(after[p][b] == choice.macro && now.Class == MacroClassOf(*choice.macro));
        } else {
          FUZZ_CHECK(now.Class == choice.record.Class && now.Flags == choice.record.Flags &&
                     now.Value == choice.record.Value);
        }
        continue;
      }
      // Every other button keeps its function, and a macro button its macro.
      FUZZ_CHECK(now.Class == old.Class);
      FUZZ_CHECK(after[p][b] == before[p][b]);
      if (!HoldsMacro(old)) FUZZ_CHECK(now == old);
    }
  }

  if (plan.placed) {
    // One macro after the other from the first position, each inside the memory.
    int position = memory.firstPosition;
    for (const auto& [address, macro] : plan.buffers) {
      FUZZ_CHECK(address - memory.addressOffset == position);
      const int length = macro ? static_cast<int>(macro->data.size()) : 0;
      FUZZ_CHECK(position + length <= memory.capacity);
      position += length + memory.nameSize;
    }
  }
  return 0;
}
