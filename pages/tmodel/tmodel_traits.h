#pragma once
// What a T-model's traits struct must give the shared page (TModelPage<Traits>), as a concept.
// TModelPage checks its traits against it, and each model's traits header checks itself right
// after its struct (static_assert(TModelTraits<T417Traits>)), so a missing or mistyped member
// fails at the model's own traits, not deep inside the page template.
//
// Optional members, which the page looks for and does without (the default in brackets):
// - kKeyPagePattern: the container whose user data, or number of children, gives the buttons per
//   profile ["profile_page_%s"];
// - kLedModeInUserData: each LED mode option's user data is the mode it stands for [false: the
//   mode is the option's place in kLedModes];
// - kNotConnectedMessage: image writes go only to the mouse the page has read (or has just opened
//   to restore a damaged configuration); otherwise this text is shown and nothing is written
//   [empty: the image write opens the mouse itself].

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_model.h"
#include "app/stores/device_settings.h"
#include "app/stores/guarded.h"
#include "app/stores/shared_stores.h"

namespace pages {

class ILightStripPanel;

// A compile-time list of control-name patterns (the LED mode options in mode order).
// The factory profile (0 to 2) a write kind restores, given a model's three factory-profile write
// kinds in profile order; -1 for any other kind.
constexpr int FactoryProfileOfKindIn(int kind, const std::array<int, 3>& factoryKinds) {
  for (int n = 0; n < 3; ++n) {
    if (factoryKinds[static_cast<std::size_t>(n)] == kind) return n;
  }
  return -1;
}
// The write kind that restores factory profile n (0 to 2); 0 (writes nothing) for any other n.
constexpr int FactoryWriteKindIn(int n, const std::array<int, 3>& factoryKinds) {
  return (n >= 0 && n < 3) ? factoryKinds[static_cast<std::size_t>(n)] : 0;
}

template <class T>
concept PatternList = requires(const T& list, std::size_t i) {
  { list.size() } -> std::convertible_to<std::size_t>;
  { list[i] } -> std::convertible_to<std::u16string_view>;
};

template <class T>
concept TModelTraits = requires(typename T::Store& store, const typename T::Store& constStore, DLLFunctionManager& dll,
                                int n, int* out, unsigned char* image, const unsigned char* constImage,
                                const ProfileKeyRecord_T402& record, DeviceEventCallBack eventCallback,
                                DeviceResetCallBack resetCallback, void* user, ILightStripPanel* strip) {
  typename T::Store;

  // Names and layout.
  { T::kModel } -> std::convertible_to<DeviceModel>;
  { T::kSuffix } -> std::convertible_to<std::u16string_view>;
  { T::kLayout } -> std::convertible_to<std::u16string_view>;
  { T::kResetButton } -> std::convertible_to<std::u16string_view>;
  requires PatternList<decltype(T::kLedModes)>;
  { T::kFireTabItem } -> std::convertible_to<int>;
  { T::kLedTabItem } -> std::convertible_to<int>;
  // Features.
  { T::kHasLightStrip } -> std::convertible_to<bool>;
  { T::kHasResetHandshake } -> std::convertible_to<bool>;

  // Stores.
  { T::Settings() } -> std::same_as<Guarded<typename T::Store>&>;
  { T::DeviceMacros() } -> std::same_as<Guarded<MacroList>&>;
  { T::ResetPending() } -> std::same_as<std::atomic<int>&>;
  { T::Ids() } -> std::same_as<std::pair<int, int>>;
  T::LoadMacroStores();
  { T::ProfileCount(constStore) } -> std::convertible_to<int>;
  { T::ProfileList(store, n) } -> std::same_as<std::vector<ProfileKeyRecord_T402>*>;
  { T::ProfileLists(store) } -> std::same_as<std::array<std::vector<ProfileKeyRecord_T402>*, 3>>;
  { T::KeyText(record) } -> std::convertible_to<std::u16string>;
  { T::LightAll(constStore) } -> std::convertible_to<int>;
  T::SetLightAll(store, n);
  T::ClearBeforeRead(store);
  T::StoreLayout(store, n);

  // Device calls: library results (0 success) and operations (true when every call succeeded).
  { T::InitMCUDevice(dll, n, n, n) } -> std::convertible_to<int>;
  { T::ReadDeviceData(dll, out) } -> std::convertible_to<int>;
  { T::SetCallBack(dll, eventCallback, user) } -> std::convertible_to<int>;
  { T::SetResetCallBack(dll, resetCallback, user) } -> std::convertible_to<int>;
  { T::SaveImage(dll, image) } -> std::convertible_to<int>;
  { T::WriteImage(dll, constImage, n) } -> std::convertible_to<int>;
  { T::GetFireKey(dll, n, out, out) } -> std::convertible_to<int>;
  { T::ReadKeyMode(dll) } -> std::convertible_to<bool>;
  { T::ReadMacros(dll) } -> std::convertible_to<bool>;
  { T::ReadFireKeys(dll) } -> std::convertible_to<bool>;
  { T::ReadProfileKeys(dll, n, n) } -> std::convertible_to<bool>;
  T::ReadLayoutParts(dll, true, n);
  { T::ReadCpiSettings(dll) } -> std::convertible_to<bool>;
  { T::ReadReportRate(dll) } -> std::convertible_to<bool>;
  T::ReadLighting(dll);
  { T::WriteKeyMode(dll) } -> std::convertible_to<bool>;
  { T::WriteCpiSettings(dll, n) } -> std::convertible_to<bool>;
  { T::WriteProfileKey(dll, n, n) } -> std::convertible_to<bool>;
  { T::WriteFireKey(dll, n) } -> std::convertible_to<bool>;
  { T::WriteReportRate(dll) } -> std::convertible_to<bool>;
  { T::WriteLighting(dll) } -> std::convertible_to<bool>;
  { T::WriteModelKind(dll, n, strip) } -> std::convertible_to<bool>;

  // Write kinds: factory profiles and the kinds after which the mouse restarts.
  { T::FactoryProfileOfKind(n) } -> std::convertible_to<int>;
  { T::FactoryWriteKind(n) } -> std::convertible_to<int>;
  { T::RestartsMouse(n) } -> std::convertible_to<bool>;
};

// Optional members: a model's traits may give them; without one the page does what the T402 does.

// kReadDelayMs: how long a read waits before it opens the mouse.
template <class T>
concept TraitsWithReadDelay = requires {
  { T::kReadDelayMs } -> std::convertible_to<int>;
};

// kNotConnectedMessage: an image (import or factory profile) goes only to the mouse the page has
// read, not reopened for it; while the page is not connected the page shows this message (a text
// id or the text itself) and writes nothing. The read that finds the stored configuration damaged
// restores the first factory profile all the same: it has just opened the mouse.
template <class T>
concept TraitsWithNotConnectedMessage = requires {
  { T::kNotConnectedMessage } -> std::convertible_to<std::u16string_view>;
};

// The memory layout of the mouse a read opened (the layout a model's ReadDeviceData names) decides
// which images may go to it:
// - FactoryProfileFile(n, newLayout): the factory profile file n (0 to 2) of that layout (else the
//   model's one set of files, FactoryProfilePath);
// - ImageFitsMouse(image, newLayout): whether an image (a factory profile or the user's) is one of
//   that layout, which the mouse reads back whole; another is refused before anything is written
//   (else the library's own check of a user's image is all).
template <class T>
concept TraitsWithLayoutImages = requires(int n, bool newLayout, const unsigned char* image) {
  { T::FactoryProfileFile(n, newLayout) } -> std::same_as<std::optional<std::filesystem::path>>;
  { T::ImageFitsMouse(image, newLayout) } -> std::convertible_to<bool>;
};

// kFactoryKindUsesChosenFile (true): the factory profile buttons share one write kind, which
// applies the profile of the button clicked last.
template <class T>
concept TraitsWithChosenFactoryFile = requires {
  requires T::kFactoryKindUsesChosenFile;
};

}  // namespace pages
