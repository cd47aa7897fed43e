#include "keyedit/r8x_model.h"

#include <mutex>

#include "app/keys/assignment_texts.h"
#include "app/stores/shared_stores.h"
#include "platform/trace.h"

namespace keyedit {

Guarded<DeviceSettingsR8X>& R8xTraits::Settings() { return DeviceSettings_R8X; }
Guarded<MacroBufferMap>& R8xTraits::Buffers() { return DeviceMacroBuffers_R8X; }
Guarded<DeviceSettingsR8XDriver>& R8xDriverTraits::Settings() { return DeviceSettings_R8X_Driver; }
Guarded<MacroBufferMap>& R8xDriverTraits::Buffers() { return DeviceMacroBuffers_R8X_Driver; }

bool FolderStyleMacrosOf(DeviceModel model) { return MacroFolderPageFlagOf(model).load() != 0; }

template <R8xFamilyTraits T>
std::u16string CurrentValueText(const R8xRecord& r) {
  if (HoldsMacro(r)) {
    auto buffers = T::Buffers().Lock();
    const auto it = buffers->find(MacroAddress(r));
    return it != buffers->end() && it->second ? it->second->name : std::u16string();
  }
  if constexpr (T::kModel == DeviceModel::R8X) {
    return GetMacroKeyText_R8X(r.Class, r.Flags, r.Value);
  } else {
    return GetMacroKeyText_R8X_Driver(r.Class, r.Flags, r.Value);
  }
}

namespace {

// Puts the records of `after` that differ from `before` into the store; the store's lists must
// still be the ones `before` was copied from (same lengths), else nothing is stored.
template <R8xFamilyTraits T>
bool StoreChangedRecords(const R8xKeyLists& before, const R8xKeyLists& after) {
  auto s = T::Settings().Lock();
  std::vector<R8xRecord>* lists[2] = {&s->ProfileKeys0, &s->ProfileKeys1};
  for (size_t p = 0; p < 2; ++p) {
    if (lists[p]->size() != before[p].size() || after[p].size() != before[p].size()) return false;
  }
  for (size_t p = 0; p < 2; ++p) {
    for (size_t b = 0; b < after[p].size(); ++b) {
      if (after[p][b] == before[p][b]) continue;
      R8xRecord& r = (*lists[p])[b];
      r.Class = after[p][b].Class;
      r.Flags = after[p][b].Flags;
      r.Value = after[p][b].Value;
    }
  }
  return true;
}

// Whether the record at `at` plays a macro (whose release may lay the macros out again).
bool HoldsMacroAt(const R8xKeyLists& keys, R8xButton at) {
  if (at.profile < 0 || at.profile > 1 || at.button < 0) return false;
  const auto& list = keys[static_cast<size_t>(at.profile)];
  return static_cast<size_t>(at.button) < list.size() && HoldsMacro(list[static_cast<size_t>(at.button)]);
}

template <R8xFamilyTraits T>
std::string Where(R8xButton at) {
  return platform::ToUtf8(std::u16string(T::kSuffix)) + " button " + std::to_string(at.button) + " of profile " +
         std::to_string(at.profile);
}

}  // namespace

template <R8xFamilyTraits T>
R8xAssignResult CarryOutAssignment(R8xButton at, const R8xChoice& choice) {
  DLLFunctionManager& m = *DLLFunctionManager::GetInstance();
  // No other call into the library between reading the buffers and writing them back.
  std::lock_guard<std::recursive_mutex> library(m.LibraryMutex(T::kModel));
  const R8xKeyLists keys = LoadKeyLists<T>();

  // Laying the macros out again moves them: every macro a button holds must be known first, or
  // the button would be left pointing into another macro. A release lays them out again too; when
  // one cannot be read there, the plan keeps every macro where it is.
  if (choice.macro || HoldsMacroAt(keys, at)) {
    for (int address : ReferencedMacroAddresses(keys, at)) {
      if (T::ReadMacroBuffer(m, address)) continue;
      if (!choice.macro) {
        platform::Trace(Where<T>(at) + ": the macro at " + std::to_string(address) +
                        " that another button plays cannot be read; the macros stay where they are");
        break;
      }
      platform::Trace(Where<T>(at) + ": the macro at " + std::to_string(address) +
                      " that another button plays cannot be read; nothing was changed");
      return R8xAssignResult::ReadFailed;
    }
  }

  // The macro pages change a macro's bytes under the model's store lock: plan under it too.
  MacroBufferMap before;
  R8xAssignmentPlan plan;
  {
    auto buffers = T::Buffers().Lock();
    before = *buffers;
    plan = PlanAssignment(T::kMacroMemory, before, keys, at, choice);
  }
  if (plan.status == R8xAssignmentPlan::Status::NoSuchButton) return R8xAssignResult::NoSuchButton;
  if (plan.status == R8xAssignmentPlan::Status::DoesNotFit) return R8xAssignResult::DoesNotFit;

  if (plan.buffersChanged) {
    T::Buffers().Set(plan.buffers);
    bool ok = true;
    for (const auto& entry : plan.buffers) {
      if (!T::WriteMacroBuffer(m, entry.first)) {
        platform::Trace(Where<T>(at) + ": the library did not take the macro buffer " + std::to_string(entry.first));
        ok = false;
        break;
      }
    }
    if (!ok) {
      // Put the library's buffers back as they were; the buttons still hold the old addresses.
      T::Buffers().Set(before);
      for (const auto& entry : before) T::WriteMacroBuffer(m, entry.first);
      return R8xAssignResult::WriteFailed;
    }
  }
  if (!StoreChangedRecords<T>(keys, plan.keys)) return R8xAssignResult::NoSuchButton;
  return R8xAssignResult::Ok;
}

template std::u16string CurrentValueText<R8xTraits>(const R8xRecord&);
template std::u16string CurrentValueText<R8xDriverTraits>(const R8xRecord&);
template R8xAssignResult CarryOutAssignment<R8xTraits>(R8xButton, const R8xChoice&);
template R8xAssignResult CarryOutAssignment<R8xDriverTraits>(R8xButton, const R8xChoice&);

}  // namespace keyedit
