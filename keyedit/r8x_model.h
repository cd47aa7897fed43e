#pragma once
// What the button editors need to know of an R8X-family mouse (R8X, R8X_Driver): the names of its
// dialog and controls, its stores, its macro memory and its device operations. The dialog is
// written once for the family (keyedit/r8x_key_edit.h) over a traits type that meets
// R8xFamilyTraits; the two models' traits are below.
//
// Store access copies values out under the model's store lock and writes records back under it;
// nothing here holds a store lock while it calls into a device library.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_model.h"
#include "app/stores/guarded.h"
#include "keyedit/r8x_macro_layout.h"

namespace keyedit {

template <class T>
concept R8xFamilyTraits = requires(DLLFunctionManager& m, int index, const R8xRecord& record) {
  requires std::same_as<std::remove_cvref_t<decltype(T::kModel)>, DeviceModel>;
  // Control-name suffix ("R8X"), window class, window name given at creation, layout file.
  { T::kSuffix } -> std::convertible_to<std::u16string_view>;
  { T::kWindowClass } -> std::convertible_to<std::u16string_view>;
  { T::kWindowName } -> std::convertible_to<std::u16string_view>;
  { T::kSkinFile } -> std::convertible_to<std::u16string_view>;
  { T::kMacroMemory } -> std::convertible_to<R8xMacroMemory>;
  // The model's settings (with ProfileKeys0, ProfileKeys1 and KeyMode) and its macro buffers.
  { T::Settings().Lock()->ProfileKeys0 } -> std::same_as<std::vector<R8xRecord>&>;
  { T::Settings().Lock()->ProfileKeys1 } -> std::same_as<std::vector<R8xRecord>&>;
  { T::Settings().Lock()->KeyMode } -> std::same_as<int&>;
  { T::Buffers() } -> std::same_as<Guarded<MacroBufferMap>&>;
  // Device operations: load the macro at an address into the buffers, send one buffer.
  { T::ReadMacroBuffer(m, index) } -> std::same_as<bool>;
  { T::WriteMacroBuffer(m, index) } -> std::same_as<bool>;
};

struct R8xTraits {
  static constexpr DeviceModel kModel = DeviceModel::R8X;
  static constexpr std::u16string_view kSuffix = u"R8X";
  static constexpr std::u16string_view kWindowClass = u"KeyEdit_R8X";
  static constexpr std::u16string_view kWindowName = u"KeyEdit_R8X";
  static constexpr std::u16string_view kSkinFile = u"XML\\KeyEdit_R8X.xml";
  static constexpr R8xMacroMemory kMacroMemory = kR8xMacroMemory;
  static Guarded<DeviceSettingsR8X>& Settings();
  static Guarded<MacroBufferMap>& Buffers();
  static bool ReadMacroBuffer(DLLFunctionManager& m, int index) { return m.ReadMacroBuffer_R8X(index); }
  static bool WriteMacroBuffer(DLLFunctionManager& m, int index) { return m.WriteMacroBuffer_R8X(index); }
};

struct R8xDriverTraits {
  static constexpr DeviceModel kModel = DeviceModel::R8X_Driver;
  static constexpr std::u16string_view kSuffix = u"R8X_Driver";
  static constexpr std::u16string_view kWindowClass = u"KeyEdit_R8X_Driver";
  static constexpr std::u16string_view kWindowName = u"KeyEdit_R8X_Driver_Driver";
  static constexpr std::u16string_view kSkinFile = u"XML\\KeyEdit_R8X_Driver.xml";
  static constexpr R8xMacroMemory kMacroMemory = kR8xDriverMacroMemory;
  static Guarded<DeviceSettingsR8XDriver>& Settings();
  static Guarded<MacroBufferMap>& Buffers();
  static bool ReadMacroBuffer(DLLFunctionManager& m, int index) { return m.ReadMacroBuffer_R8X_Driver(index); }
  static bool WriteMacroBuffer(DLLFunctionManager& m, int index) { return m.WriteMacroBuffer_R8X_Driver(index); }
};

static_assert(R8xFamilyTraits<R8xTraits>);
static_assert(R8xFamilyTraits<R8xDriverTraits>);

// Both profiles' button records, copied.
template <R8xFamilyTraits T>
R8xKeyLists LoadKeyLists() {
  auto s = T::Settings().Lock();
  return R8xKeyLists{s->ProfileKeys0, s->ProfileKeys1};
}

// The record of `at`, or nullopt when the store has no such button.
template <R8xFamilyTraits T>
std::optional<R8xRecord> LoadRecord(R8xButton at) {
  const R8xKeyLists keys = LoadKeyLists<T>();
  if (at.profile < 0 || at.profile > 1 || at.button < 0) return std::nullopt;
  const auto& list = keys[static_cast<size_t>(at.profile)];
  if (static_cast<size_t>(at.button) >= list.size()) return std::nullopt;
  return list[static_cast<size_t>(at.button)];
}

// Replaces the three bytes of the record of `at`; false when the store has no such button.
template <R8xFamilyTraits T>
bool StoreRecord(R8xButton at, const R8xRecord& bytes) {
  auto s = T::Settings().Lock();
  if (at.profile < 0 || at.profile > 1 || at.button < 0) return false;
  auto& list = at.profile == 0 ? s->ProfileKeys0 : s->ProfileKeys1;
  if (static_cast<size_t>(at.button) >= list.size()) return false;
  R8xRecord& r = list[static_cast<size_t>(at.button)];
  r.Class = bytes.Class;
  r.Flags = bytes.Flags;
  r.Value = bytes.Value;
  return true;
}

// The text of a record as the dialog shows the button's current function. A macro's name is taken
// from the buffers as they are (the page loaded them when it drew the button), without a device call.
template <R8xFamilyTraits T>
std::u16string CurrentValueText(const R8xRecord& record);

// Whether the model's macro page offers its macros as the tree of macro files (any page flag but
// 0; the macros themselves: FileMacros and FolderMacros of keyedit/tmodel.h).
bool FolderStyleMacrosOf(DeviceModel model);

// How an assignment that needs the device ended.
enum class R8xAssignResult {
  Ok,
  NoSuchButton,  // the mouse was read again without that button
  ReadFailed,    // a macro that a button holds could not be read: nothing was changed
  DoesNotFit,    // the chosen macro does not fit: nothing was changed
  WriteFailed,   // the library did not take the macro buffers: nothing was changed
};

// Carries out the assignment of `choice` to `at` for model T, on a job thread: loads every macro
// that another button holds, plans the assignment, sends the macro buffers that changed to the
// library, and stores the new records (the edited one and every re-pointed one) and buffers. On a
// failed buffer write the old buffers are sent again and the stores keep their old state.
template <R8xFamilyTraits T>
R8xAssignResult CarryOutAssignment(R8xButton at, const R8xChoice& choice);

}  // namespace keyedit
