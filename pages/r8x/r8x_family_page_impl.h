#pragma once
// The R8X-family page's routines. Included only by the model pages' source files, which
// instantiate the template for their traits.

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/files/file_dialogs.h"
#include "app/files/file_helpers.h"
#include "app/files/file_io.h"
#include "app/files/image_files.h"
#include "app/pointer/mouse_system_settings.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/device_tasks.h"
#include "app/ui/language.h"
#include "app/ui/mainframe.h"
#include "app/ui/message_box.h"
#include "app/ui/page_factory.h"
#include "pages/color/color_picker.h"
#include "pages/common/control_name.h"
#include "pages/common/dialog_services.h"
#include "pages/r8x/r8x_dpi_values.h"
#include "pages/r8x/r8x_family_page.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/url.h"

namespace pages {

namespace r8x_detail {

inline constexpr int kDpiStages = 7;
inline constexpr int kMaxKeys = 16;
inline constexpr int kProfiles = 2;
inline constexpr uint32_t kDamagedData = 0x8000FFFFu;
inline constexpr int kTabFontNormal = 3;
inline constexpr int kTabFontSelected = 4;
inline constexpr int kReadTriesAfterImage = 21;
inline constexpr uint32_t kReadRetryMs = 500;
// Button classes whose value names a device macro by its address (flags * 256 + value).
inline constexpr uint8_t kMacroClasses[] = {6, 14};
// The text id of the message that refuses an image file of the wrong size.
inline constexpr std::u16string_view kImageRefusedText = u"*716";
// The text id of the message that tells of a write to the mouse (or of its image file) that failed.
inline constexpr std::u16string_view kWriteFailedText = u"*083";
// The text id of the message that tells that the macros the buttons hold no longer fit the mouse.
inline constexpr std::u16string_view kMacrosDoNotFitText = u"*647";

// The lighting effect options, effects 1 to 7 in this order.
inline constexpr std::array<std::u16string_view, 7> kLedEffects = {
    u"result_LED_mode_rainbow_%s",      u"result_LED_mode_random_leisure_%s",   u"result_LED_mode_random_sleep_%s",
    u"result_LED_mode_random_sport_%s", u"result_LED_mode_DPI_color_breath_%s", u"result_LED_mode_DPI_light_on_%s",
    u"result_LED_mode_off_%s"};

// Start-up byte 1 of the R8X_Driver: bits 0 to 2 the effect, bit 3 set while the LED is off.
inline constexpr uint8_t kEffectBits = 0x07;
inline constexpr uint8_t kLedOffBit = 0x08;

inline uikit::DWORD StageColor(const CpiStageRecord_R8X& r) {
  return 0xFF000000u | (static_cast<uint32_t>(r.Red & 0xFF) << 16) | (static_cast<uint32_t>(r.Green & 0xFF) << 8) |
         static_cast<uint32_t>(r.Blue & 0xFF);
}

// The pages that exist, as the user words the library hands to the change callback.
inline std::mutex& LivePagesMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
inline std::set<const void*>& LivePages() {
  static auto* pages = new std::set<const void*>();
  return *pages;
}

}  // namespace r8x_detail

// ---------------------------------------------------------------------------------------------
// Set-up

template <R8xFamilyTraits Traits>
R8xFamilyPage<Traits>::R8xFamilyPage(MainFrame* owner) : DevicePage(owner, Traits::kModel) {
  std::lock_guard<std::mutex> lock(r8x_detail::LivePagesMutex());
  r8x_detail::LivePages().insert(this);
}

template <R8xFamilyTraits Traits>
R8xFamilyPage<Traits>::~R8xFamilyPage() {
  {
    std::lock_guard<std::mutex> lock(r8x_detail::LivePagesMutex());
    r8x_detail::LivePages().erase(this);
  }
  // The library keeps the page as the user word of its callback: forget it before the page goes.
  if constexpr (!Traits::kStartupBytes) {
    if (m_bCallbackRegistered) Traits::SetCallBack(*DLLFunctionManager::GetInstance(), nullptr, nullptr);
  }
  uikit::PostQuitMessage(0);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::PostUi(std::function<void()> task) {
  // In the program the main window runs the work; a page hosted by a window of its own (tests)
  // runs it through its own queue.
  if (m_pOwner != nullptr) {
    RunOnUiThread(std::move(task));
  } else {
    m_tasks.Post(std::move(task));
  }
}

template <R8xFamilyTraits Traits>
uikit::HWND R8xFamilyPage<Traits>::OwnerWindow() const {
  if (m_pOwner != nullptr) return m_pOwner->GetHWND();
  return m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::BuildPage() {
  const auto s = Traits::kSuffix;
  Traits::LoadStores();
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* root = builder.Create(uikit::CDuiString(Traits::kLayout), this, m_pManager)) Add(root);

  if (auto* keys = FindNamed(u"profile_page_%s", s)) {
    const uikit::CDuiString& data = keys->GetUserData();
    m_iKeyCount = std::clamp(data.empty() ? keys->GetChildCount() : ParseDecimal(data), 0, r8x_detail::kMaxKeys);
  }
  // The layout's own visibility: the page may sit in a slot of the main window not shown yet.
  if (auto* gun = FindNamed(u"result_gun_key_switch_pro_%s", s)) m_bGunSwitchVisible = gun->IsOwnVisible();
  if (auto* single = FindNamed(u"profile_%s", s)) m_bSingleProfileTab = single->IsOwnVisible();
  for (const std::u16string& name : TabLabelNames()) {
    if (auto* tab = Find<uikit::CButtonUI>(name))
      m_aTabImages[name] = TabImages{tab->GetNormalImage(), tab->GetPushedImage()};
  }
  if (auto* first = FindNamed<uikit::CButtonUI>(u"profile1_%s", s)) {
    m_dwTabSelectedTextColor = first->GetPushedTextColor();
    m_dwTabTextColor = first->GetTextColor();
  }
  auto* edit = FindNamed(u"result_DPI1_edit_%s", s);
  auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI1_slider_%s", s);
  if (edit != nullptr && slider != nullptr) {
    m_aDpiValueTable = BuildR8xDpiValueTable(edit->GetUserData(), slider->GetMinValue(), slider->GetMaxValue());
  }
  RefreshPage();
}

template <R8xFamilyTraits Traits>
uikit::CControlUI* R8xFamilyPage<Traits>::CreateControl(const uikit::CDuiString& className) {
  const auto s = Traits::kSuffix;
  // Sub-pages come from the parts of the program that registered them; a missing one is absent.
  auto make = [&]() -> uikit::CControlUI* {
    if (uikit::CControlUI* page = CreateSubPage(className, OwnerWindow())) return page;
    return m_pOwner != nullptr ? PageFactory::Program().CreateSubPage(className, m_pOwner) : nullptr;
  };
  if (Is(className, ControlName(u"MacroSettingFolderPage_%s", s))) {
    uikit::CControlUI* page = make();
    if (page != nullptr) MacroFolderPageFlagOf(Traits::kModel) = 1;
    return page;
  }
  if (Is(className, ControlName(u"MacroSettingFilePage_%s", s))) {
    uikit::CControlUI* page = make();
    if (page != nullptr) MacroFolderPageFlagOf(Traits::kModel) = 0;
    return page;
  }
  if constexpr (!Traits::kStartupBytes) {
    if (Is(className, ControlName(u"FireMacroSettingPage_%s", s))) {
      uikit::CControlUI* page = make();
      m_pFirePanelControl = page;
      m_pFirePanel = dynamic_cast<IFireKeyPanel*>(page);
      return page;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

template <R8xFamilyTraits Traits>
template <class T>
T* R8xFamilyPage<Traits>::Find(std::u16string_view name) const {
  if (m_pManager == nullptr) return nullptr;
  return dynamic_cast<T*>(m_pManager->FindControl(uikit::CDuiString(name)));
}

template <R8xFamilyTraits Traits>
template <class T, class... Args>
T* R8xFamilyPage<Traits>::FindNamed(std::u16string_view pattern, Args... args) const {
  return Find<T>(ControlName(pattern, args...));
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::Is(const uikit::CDuiString& name, std::u16string_view pattern) const {
  // Patterns with "%s" take the suffix; names compare without regard to case.
  if (pattern.find(u"%s") != std::u16string_view::npos) {
    return uikit::EqualsNoCase(name, ControlName(pattern, Traits::kSuffix));
  }
  return uikit::EqualsNoCase(name, pattern);
}

template <R8xFamilyTraits Traits>
int R8xFamilyPage<Traits>::MatchNumbered(std::u16string_view name, std::u16string_view pattern, int max) const {
  std::u16string expanded;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
      expanded += Traits::kSuffix;
      ++i;
    } else if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'd') {
      expanded.push_back(u'\x01');
      ++i;
    } else {
      expanded.push_back(pattern[i]);
    }
  }
  const size_t mark = expanded.find(u'\x01');
  if (mark == std::u16string::npos) return 0;
  const std::u16string_view head(expanded.data(), mark);
  const std::u16string_view tail(expanded.data() + mark + 1, expanded.size() - mark - 1);
  if (name.size() <= head.size() + tail.size()) return 0;
  if (!uikit::EqualsNoCase(name.substr(0, head.size()), head)) return 0;
  if (!uikit::EqualsNoCase(name.substr(name.size() - tail.size()), tail)) return 0;
  const std::u16string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.empty() || digits.size() > 2) return 0;
  int n = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return (n >= 1 && n <= max) ? n : 0;
}

template <R8xFamilyTraits Traits>
std::u16string R8xFamilyPage<Traits>::ImagePath() const {
  std::lock_guard<std::mutex> lock(m_dataMutex);
  return m_sImagePath;
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::SendWrite(int kind) {
  if (m_pManager == nullptr) return;
  m_pManager->SendNotify(nullptr, uikit::CDuiString(DeviceNotifyNames::Write[ModelIndex(Traits::kModel)]), 0,
                         static_cast<uikit::LPARAM>(kind), true);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::SetPanelEnabled(bool enabled) {
  if (auto* panel = Find(Traits::kPanel)) panel->SetEnabled(enabled);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnShown() {
  if (m_iConnected == 1 && m_pManager != nullptr) ShowPointerSettings();
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::SetIntoLibrary(R8xCopyGroup group) {
  static constexpr std::u16string_view kKeys[] = {
      u"key-mode", u"cpi-stages", u"fire-count-time", u"lighting", u"press-types", u"button-records", u"all"};
  DeviceTask task;
  task.work = [this, group] { return SetChangedIntoLibrary(group); };
  task.done = [this](bool ok) {
    // The copy does not hold what the page shows; the next write sets it again.
    if (!ok && m_iConnected != 0) {
      platform::Trace("R8X family: a value could not be set into the library");
      (new WarrningMessage(OwnerWindow(), GetLanguageText(r8x_detail::kWriteFailedText)))->ShowMessage();
    }
  };
  task.coalesceKey = std::u16string(kKeys[static_cast<int>(group)]);
  RunDeviceTask(Traits::kModel, std::move(task));
}

template <R8xFamilyTraits Traits>
std::vector<R8xCopyEntry> R8xFamilyPage<Traits>::CopyEntries(R8xCopyGroup group, bool* complete) const {
  const Store store = Traits::Settings().Copy();
  std::array<uint8_t, 4> startup{};
  if constexpr (Traits::kStartupBytes) startup = DriverTempData.Copy();
  return R8xCopyEntries<Traits>(store, startup, m_iKeyCount, group, complete);
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::SetChangedIntoLibrary(R8xCopyGroup group) {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(Traits::kModel));
  bool complete = true;
  const std::vector<R8xCopyEntry> entries = CopyEntries(group, &complete);
  return m_copy.SetChanged(dll, entries) && complete;
}

template <R8xFamilyTraits Traits>
int R8xFamilyPage<Traits>::CurrentStage() const {
  if constexpr (Traits::kStartupBytes) {
    return DriverTempData.Copy()[0];
  } else {
    return Traits::Settings().Lock()->CurrentCpiStage;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the mouse

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::ReadAllFromDevice() {
  return ReadAll(DamagedData::kApplyFactoryProfile, OpenExpectation());
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::ReadAll(DamagedData damaged, const ExpectedResult& opening) {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  // Until the read is over nothing is known of the library's copy.
  m_copy.Forget();
  if (Traits::Open(dll, opening) != 0) {
    m_iConnected = 0;
    PostUi([this] { RefreshPage(); });
    return false;
  }
  m_bReadOpened = true;
  Traits::MacroBuffers().Lock()->clear();
  const uint32_t result = static_cast<uint32_t>(Traits::ReadDevice(dll));
  if (result == r8x_detail::kDamagedData) {
    // The stored configuration is damaged: factory profile 1 goes to the mouse. An image
    // application reads the mouse itself and never lands here again.
    if (damaged == DamagedData::kApplyFactoryProfile) ApplyFactoryProfile(0);
    return false;
  }
  if (result != 0) {
    // Not read (the mouse went away after opening): the page shows no mouse rather than the
    // values of an earlier one.
    m_iConnected = 0;
    PostUi([this] { RefreshPage(); });
    return false;
  }
  const int keyCount = m_iKeyCount;
  Traits::ReadProfileKeys(dll, 0, keyCount);
  Traits::ReadProfileKeys(dll, 1, keyCount);
  Traits::ReadSettings(dll);
  LoadButtonMacros(dll);
  {
    // The copy holds what was just read into the store.
    bool complete = true;
    m_copy.Hold(CopyEntries(R8xCopyGroup::kAll, &complete));
  }
  m_iConnected = 1;
  if constexpr (!Traits::kStartupBytes) {
    Traits::SetCallBack(dll, &R8xFamilyPage::OnDeviceEvent, this);
    m_bCallbackRegistered = true;
    PostUi([this] {
      if (m_pFirePanel != nullptr) m_pFirePanel->ResetCurrentFireKey();
    });
  }
  PostUi([this] { RefreshPage(); });
  return true;
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::LoadButtonMacros(DLLFunctionManager& dll) {
  std::set<int> addresses;
  {
    auto store = Traits::Settings().Lock();
    for (const auto* list : {&store->ProfileKeys0, &store->ProfileKeys1}) {
      for (const ProfileKeyRecord_R8X& r : *list) {
        const bool macro = std::find(std::begin(r8x_detail::kMacroClasses), std::end(r8x_detail::kMacroClasses),
                                     r.Class) != std::end(r8x_detail::kMacroClasses);
        if (macro) addresses.insert(r.Flags * 256 + r.Value);
      }
    }
  }
  for (int address : addresses) Traits::ReadMacroBuffer(dll, address);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnDeviceEvent(int* profile, int* stage, void* user) {
  if (user == nullptr || profile == nullptr || stage == nullptr) return;
  // The library may call while the page goes away: a page that has gone is not touched, and one
  // that is going waits until this call is over.
  std::lock_guard<std::mutex> lock(r8x_detail::LivePagesMutex());
  if (r8x_detail::LivePages().count(user) == 0) return;
  static_cast<R8xFamilyPage*>(user)->HandleDeviceEvent(*profile, *stage);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::HandleDeviceEvent(int profile, int stage) {
  // On the library's thread: only the store changes here; the redraw runs on the UI thread, and
  // nothing calls back into the library. The library's copy holds the mouse's new values already.
  m_copy.Hold("key-mode", {profile});
  m_copy.Hold("cpi-current", {stage});
  bool profileChanged = false;
  bool stageChanged = false;
  {
    auto store = Traits::Settings().Lock();
    if (profile != store->KeyMode) {
      store->KeyMode = profile;
      profileChanged = true;
    }
  }
  if (profileChanged) {
    PostUi([this] {
      ResetTabLabels();
      ShowProfile();
    });
  }
  {
    auto store = Traits::Settings().Lock();
    if (stage != store->CurrentCpiStage) {
      store->CurrentCpiStage = stage;
      stageChanged = true;
    }
  }
  if (stageChanged) {
    platform::SleepMs(100);
    PostUi([this] { ShowCpiStages(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Redraw

template <R8xFamilyTraits Traits>
std::vector<std::u16string> R8xFamilyPage<Traits>::TabLabelNames() const {
  const auto s = Traits::kSuffix;
  std::vector<std::u16string> names;
  if (m_bSingleProfileTab) {
    names.push_back(ControlName(u"profile_%s", s));
  } else {
    names.push_back(ControlName(u"profile1_%s", s));
    names.push_back(ControlName(u"profile2_%s", s));
  }
  if constexpr (!Traits::kStartupBytes) names.push_back(ControlName(u"fire_macro_Settings_%s", s));
  names.push_back(ControlName(u"marco_manager_%s", s));
  names.push_back(ControlName(u"advanced_Settings_%s", s));
  names.push_back(ControlName(u"led_Settings_%s", s));
  return names;
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::RefreshPage() {
  if (m_iConnected == 0) {
    SetPanelEnabled(false);
    return;
  }
  SetPanelEnabled(true);
  ResetTabLabels();
  ShowProfile();
  ShowFireKeys();
  ShowPointerSettings();
  ShowCpiStages();
  ShowLighting();
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ResetTabLabels() {
  for (const std::u16string& name : TabLabelNames()) {
    auto* tab = Find<uikit::CButtonUI>(name);
    if (tab == nullptr) continue;
    auto images = m_aTabImages.find(name);
    if (images != m_aTabImages.end()) tab->SetNormalImage(images->second.normal);
    tab->SetFont(r8x_detail::kTabFontNormal);
    tab->SetTextColor(m_dwTabTextColor);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::SelectTabLabel(std::u16string_view name) {
  auto* tab = Find<uikit::CButtonUI>(name);
  if (tab == nullptr) return;
  auto images = m_aTabImages.find(std::u16string(name));
  if (images != m_aTabImages.end()) tab->SetNormalImage(images->second.pushed);
  tab->SetFont(r8x_detail::kTabFontSelected);
  tab->SetTextColor(m_dwTabSelectedTextColor);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowTab(std::u16string_view tab, int item) {
  ResetTabLabels();
  SelectTabLabel(tab);
  if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", Traits::kSuffix)) tabs->SelectItem(item);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowProfile() {
  const auto s = Traits::kSuffix;
  const int keyMode = Traits::Settings().Lock()->KeyMode;
  ShowButtonTexts();
  if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s)) tabs->SelectItem(0);
  if (m_bSingleProfileTab) {
    SelectTabLabel(ControlName(u"profile_%s", s));
    if (auto* option = FindNamed<uikit::COptionUI>(u"option_profile%d_%s", keyMode == 0 ? 1 : 2, s)) {
      option->Selected(true, false);
    }
  } else {
    SelectTabLabel(ControlName(u"profile%d_%s", keyMode == 0 ? 1 : 2, s));
  }
  ShowSwitches();
  if (m_bGunSwitchVisible) {
    if (auto* gun = FindNamed(u"result_gun_key_switch_pro_%s", s)) gun->SetVisible(keyMode == 1);
    if (m_pManager != nullptr) m_pManager->NeedUpdate();
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowButtonTexts() {
  std::vector<ProfileKeyRecord_R8X> records;
  size_t rows = 0;
  {
    auto store = Traits::Settings().Lock();
    rows = store->ProfileKeys0.size();
    if (store->KeyMode == 0) records = store->ProfileKeys0;
    if (store->KeyMode == 1) records = store->ProfileKeys1;
  }
  // The texts are made outside the store's lock (the text of a macro looks at the macro buffers).
  for (size_t i = 0; i < rows && i < records.size(); ++i) {
    if (auto* label = FindNamed(u"profile_key_%s_%d", Traits::kSuffix, static_cast<int>(i + 1))) {
      label->SetText(Traits::KeyText(records[i]));
    }
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowSwitches() {
  const auto s = Traits::kSuffix;
  const Store store = Traits::Settings().Copy();
  std::vector<std::pair<std::u16string_view, int>> switches = {
      {u"result_middle_key_switch_pro_%s", store.MiddleKeyPressType},
      {u"result_cpi_key_switch_pro_%s", store.CpiKeyPressType},
      {u"result_gun_key_switch_pro_%s", store.GunKeyPressType}};
  if constexpr (!Traits::kStartupBytes) {
    switches.insert(switches.end(), {{u"result_B4CPI_On_Off_%s", store.B4Cpi},
                                     {u"result_LCPI_On_Off_%s", store.LCpi},
                                     {u"result_FireFn_On_Off_%s", store.FireFn},
                                     {u"result_SaveKey_On_Off_%s", store.SaveKey}});
  }
  for (const auto& [pattern, value] : switches) {
    if (auto* option = FindNamed<uikit::COptionUI>(pattern, s)) option->Selected(value != 0, false);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowFireKeys() {
  const auto s = Traits::kSuffix;
  int count = 0;
  int time = 0;
  {
    auto store = Traits::Settings().Lock();
    count = store->FireCount;
    time = store->FireTime;
  }
  auto* countEdit = FindNamed(u"result_fire_count_%s", s);
  auto* continuous = FindNamed<uikit::COptionUI>(u"result_fire_continue_%s", s);
  if (count == kR8xContinuousFire) {
    if (countEdit != nullptr) {
      countEdit->SetEnabled(false);
      countEdit->SetText(u"3");
    }
    if (continuous != nullptr) continuous->Selected(true, false);
  } else {
    if (countEdit != nullptr) {
      countEdit->SetText(DecimalText(count + 1));
      countEdit->SetEnabled(true);
    }
    if (continuous != nullptr) continuous->Selected(false, false);
  }
  if (auto* timeEdit = FindNamed(u"result_fire_time_%s", s)) timeEdit->SetText(DecimalText(time));
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowCpiStages() {
  const auto s = Traits::kSuffix;
  std::vector<CpiStageRecord_R8X> stages;
  int count = 0;
  {
    auto store = Traits::Settings().Lock();
    stages = store->CpiStages;
    count = store->CpiStageCount;
  }
  const int current = CurrentStage();
  const int shown = std::min(static_cast<int>(stages.size()), r8x_detail::kDpiStages);
  for (int i = 0; i < shown; ++i) {
    const CpiStageRecord_R8X& r = stages[static_cast<size_t>(i)];
    const bool inUse = i < count;
    if (auto* check = FindNamed<uikit::COptionUI>(u"result_DPI%d_check_%s", i + 1, s)) {
      check->SetEnabled(inUse);
      if (i == current) check->Selected(true, false);
    }
    if (auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI%d_slider_%s", i + 1, s)) {
      slider->SetEnabled(inUse);
      slider->SetValue(r.Value);
    }
    auto* edit = FindNamed(u"result_DPI%d_edit_%s", i + 1, s);
    if (edit != nullptr && r.Value >= 0 && static_cast<size_t>(r.Value) < m_aDpiValueTable.size()) {
      edit->SetText(m_aDpiValueTable[static_cast<size_t>(r.Value)]);
    }
    if (auto* color = FindNamed(u"result_DPI%d_color_%s", i + 1, s)) {
      color->SetEnabled(inUse);
      color->SetBkColor(r8x_detail::StageColor(r));
    }
  }
  // A current stage that no row shows (the whole start-up byte is compared) leaves no row chosen.
  if (current < 0 || current >= shown) {
    for (int n = 1; n <= r8x_detail::kDpiStages; ++n) {
      if (auto* check = FindNamed<uikit::COptionUI>(u"result_DPI%d_check_%s", n, s)) check->Selected(false, false);
    }
  }
  if (auto* combo = FindNamed<uikit::CComboUI>(u"result_DPI_count_setting_%s", s)) {
    combo->SetVisible(true);
    const int item = count - 2;
    if (item >= 0 && combo->GetCount() > 0) combo->SelectItem(std::min(item, combo->GetCount() - 1), false);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowPointerSettings() {
  const auto s = Traits::kSuffix;
  const MouseSystemSettingsRecord m = MouseSystemSettings.Copy();
  if (auto* precision = FindNamed<uikit::COptionUI>(u"result_mouse_system_iscontrol_%s", s)) {
    precision->Selected(m.enhancePrecision != 0, false);
  }
  if (auto* speed = FindNamed<uikit::CSliderUI>(u"mouse_system_speed_%s", s)) speed->SetValue(m.speedLevel);
  if (auto* dbl = FindNamed<uikit::CSliderUI>(u"mouse_system_double_speed_%s", s)) dbl->SetValue(m.doubleClickLevel);
  auto* lines = FindNamed<uikit::CSliderUI>(u"mouse_system_screen_speed_%s", s);
  auto* byScreen = FindNamed<uikit::COptionUI>(u"result_mouse_system_isscreen_%s", s);
  if (m.wheelScrollsPage != 0) {
    if (lines != nullptr) lines->SetEnabled(false);
    if (byScreen != nullptr) byScreen->Selected(true, false);
  } else {
    if (lines != nullptr) {
      lines->SetEnabled(true);
      lines->SetValue(m.wheelLines);
    }
    if (byScreen != nullptr) byScreen->Selected(false, false);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowLighting() {
  const auto s = Traits::kSuffix;
  int effect = 0;
  bool ledOff = false;
  if constexpr (Traits::kStartupBytes) {
    const uint8_t lighting = DriverTempData.Copy()[1];
    effect = lighting & r8x_detail::kEffectBits;
    ledOff = (lighting & r8x_detail::kLedOffBit) != 0;
  } else {
    const Store store = Traits::Settings().Copy();
    effect = store.LedEffect;
    ledOff = store.LedStatus != 0;
    if (auto* option = FindNamed<uikit::COptionUI>(
            store.LedLightAll == 0 ? u"result_LED_light_half_%s" : u"result_LED_light_all_%s", s)) {
      option->Selected(true, false);
    }
    if (auto* speed = FindNamed<uikit::CSliderUI>(u"result_mode_speed_%s", s)) speed->SetValue(store.LedSpeed);
  }
  if (auto* status =
          FindNamed<uikit::COptionUI>(ledOff ? u"result_LED_status_off_%s" : u"result_LED_status_on_%s", s)) {
    status->Selected(true, false);
  }
  for (size_t i = 0; i < r8x_detail::kLedEffects.size(); ++i) {
    auto* option = FindNamed<uikit::COptionUI>(r8x_detail::kLedEffects[i], s);
    // An effect outside 1 to 7 chooses no option.
    if (option != nullptr) option->Selected(static_cast<int>(i) + 1 == effect, false);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::HoverKeyIcon(bool entering, int n) {
  auto* icon = FindNamed<uikit::CButtonUI>(u"profile_key_icon_%s_%d", Traits::kSuffix, n);
  if (icon == nullptr) return;
  const std::u16string_view state = entering ? u"MouseEnter" : u"MouseLeave";
  if (icon->GetUserData() == state) return;
  const uikit::CDuiString normal = icon->GetNormalImage();
  icon->SetNormalImage(icon->GetPushedImage());
  icon->SetPushedImage(normal);
  icon->SetUserData(uikit::CDuiString(state));
}

// ---------------------------------------------------------------------------------------------
// Notifications

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::Notify(uikit::TNotifyUI& msg) {
  if (m_tasks.RunIfMine(msg)) return;
  const size_t model = ModelIndex(Traits::kModel);
  if (msg.pSender == nullptr) {
    if (Is(msg.sType, DeviceNotifyNames::ConnectError[model])) {
      m_iConnected = 0;
      RefreshPage();
    } else if (Is(msg.sType, DeviceNotifyNames::Read[model])) {
      m_iConnected = 1;
      RefreshPage();
    } else if (Is(msg.sType, DeviceNotifyNames::ChangeLanguageProfile)) {
      if (m_iConnected != 0) {
        ResetTabLabels();
        ShowProfile();
      }
    } else if (Is(msg.sType, DeviceNotifyNames::UpdateProfile)) {
      if (m_iConnected != 0 && m_pManager != nullptr && m_pManager->GetRoot() != nullptr) {
        m_pManager->GetRoot()->NeedUpdate();
        m_pManager->GetRoot()->Invalidate();
      }
    }
    return;
  }
  const uikit::CDuiString& name = msg.pSender->GetName();
  const uikit::CDuiString& type = msg.sType;
  if (Is(type, u"click")) {
    OnClick(*msg.pSender, name);
  } else if (Is(type, u"selectchanged")) {
    if (auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender)) OnSelectChanged(*option, name);
  } else if (Is(type, u"itemselect")) {
    if (Is(name, u"result_DPI_count_setting_%s")) ChangeCpiCount();
  } else if (Is(type, u"valuechanged")) {
    if (auto* slider = dynamic_cast<uikit::CProgressUI*>(msg.pSender)) OnValueChanged(*slider, name);
  } else if (Is(type, u"valuechanging")) {
    if (auto* slider = dynamic_cast<uikit::CProgressUI*>(msg.pSender)) OnValueChanging(*slider, name);
  } else if (Is(type, u"mouseenter")) {
    OnHover(true, name);
  } else if (Is(type, u"mouseleave")) {
    OnHover(false, name);
  } else if (Is(type, u"textchanged")) {
    OnTextChanged(*msg.pSender, name);
  } else if (Is(type, u"killfocus")) {
    OnKillFocus(*msg.pSender, name);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnClick(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  const auto s = Traits::kSuffix;
  if (Is(name, u"profile1_%s")) {
    ChooseProfile(0, true);
  } else if (Is(name, u"profile2_%s")) {
    ChooseProfile(1, true);
  } else if (Is(name, u"profile_%s")) {
    if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s)) tabs->SelectItem(0);
    ShowProfile();
    ResetTabLabels();
    // Only the image shows the tab as chosen; font and colour stay those of a tab not chosen.
    auto* tab = Find<uikit::CButtonUI>(name);
    auto images = m_aTabImages.find(ControlName(u"profile_%s", s));
    if (tab != nullptr && images != m_aTabImages.end()) tab->SetNormalImage(images->second.pushed);
  } else if (Is(name, u"marco_manager_%s")) {
    ShowTab(ControlName(u"marco_manager_%s", s), 1);
  } else if (Is(name, u"advanced_Settings_%s")) {
    ShowTab(ControlName(u"advanced_Settings_%s", s), 2);
  } else if (Is(name, u"led_Settings_%s")) {
    ShowTab(ControlName(u"led_Settings_%s", s), 3);
  } else if (!Traits::kStartupBytes && Is(name, u"fire_macro_Settings_%s")) {
    ShowTab(ControlName(u"fire_macro_Settings_%s", s), 4);
    if (m_pFirePanel != nullptr) m_pFirePanel->ShowDefaultFireKey();
  } else if (Is(name, u"web_data_%s")) {
    // Only http and https links are opened, with an argument vector, never through a shell.
    platform::url::OpenLink(std::u16string_view(sender.GetUserData()));
  } else if (Is(name, u"save_data_%s")) {
    ChooseExportFile();
  } else if (Is(name, u"import_data_%s")) {
    ChooseImportFile();
  } else if (Is(name, u"result_default_mouse_system_%s")) {
    ResetMouseSystemSettings();
    ShowPointerSettings();
  } else if (int n = MatchNumbered(name, u"result_DPI%d_color_%s", r8x_detail::kDpiStages)) {
    ChooseCpiColor(n);
  } else {
    for (const R8xWriteKindInfo& info : kR8xWriteKinds) {
      if (info.kind == kR8xWriteExport || info.kind == kR8xWriteImport) continue;
      if (Is(name, info.button)) {
        SendWrite(info.kind);
        return;
      }
    }
    // Button rows: the text buttons first, then the icons; rows the active profile holds.
    const int rows = static_cast<int>(Traits::Settings().Lock()->ProfileKeys0.size());
    if (int n = MatchNumbered(name, u"profile_key_%s_%d", rows)) {
      HoverKeyIcon(false, n);
      OpenKeyDialog(n - 1);
    } else if (int icon = MatchNumbered(name, u"profile_key_icon_%s_%d", rows)) {
      OpenKeyDialog(icon - 1);
    }
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChooseProfile(int profile, bool fromTab) {
  const auto s = Traits::kSuffix;
  Traits::Settings().Lock()->KeyMode = profile;
  if (fromTab) {
    if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s)) tabs->SelectItem(0);
    ShowProfile();
    ResetTabLabels();
    SelectTabLabel(ControlName(u"profile%d_%s", profile + 1, s));
  } else {
    ShowProfile();
  }
  SetIntoLibrary(R8xCopyGroup::kKeyMode);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OpenKeyDialog(int keyIndex) {
  if (m_pManager == nullptr || keyIndex < 0) return;
  int profile = 0;
  {
    auto store = Traits::Settings().Lock();
    profile = store->KeyMode;
    const auto& list = profile == 0 ? store->ProfileKeys0 : store->ProfileKeys1;
    if ((profile != 0 && profile != 1) || static_cast<size_t>(keyIndex) >= list.size()) return;
  }
  // No dialog registered, or cancelled: nothing changes.
  if (!RunR8XKeyDialog(Traits::kModel, *m_pManager, profile, keyIndex)) return;
  std::optional<ProfileKeyRecord_R8X> record;
  {
    auto store = Traits::Settings().Lock();
    const auto& list = profile == 0 ? store->ProfileKeys0 : store->ProfileKeys1;
    if (static_cast<size_t>(keyIndex) < list.size()) record = list[static_cast<size_t>(keyIndex)];
  }
  if (record) {
    if (auto* label = FindNamed(u"profile_key_%s_%d", Traits::kSuffix, keyIndex + 1)) {
      label->SetText(Traits::KeyText(*record));
    }
  }
  SetIntoLibrary(R8xCopyGroup::kButtons);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChooseExportFile() {
  std::u16string path = ShowSaveFileDialog();
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sImagePath = path;
    if (!path.empty()) m_sExportPath = path;
  }
  if (!path.empty()) SendWrite(kR8xWriteExport);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChooseImportFile() {
  std::u16string path = ShowOpenFileDialog();
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sImagePath = path;
    if (!path.empty()) m_sImportPath = path;
  }
  if (!path.empty()) SendWrite(kR8xWriteImport);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnSelectChanged(uikit::COptionUI& option, const uikit::CDuiString& name) {
  // A choice of a group acts on the option that became selected only (the one losing the
  // selection reports too); the switches, which are check boxes, act on both states.
  const bool selected = option.IsSelected();
  if (int p = MatchNumbered(name, u"option_profile%d_%s", r8x_detail::kProfiles)) {
    if (selected) ChooseProfile(p - 1, false);
  } else if (int n = MatchNumbered(name, u"result_DPI%d_check_%s", r8x_detail::kDpiStages)) {
    if (selected) SelectCpiStage(n - 1);
  } else if (OnLightingSelected(option, name) || OnSwitchChanged(option, name)) {
    return;
  } else if (Is(name, u"result_fire_continue_%s")) {
    ChangeContinuousFire(selected);
  } else if (Is(name, u"result_mouse_system_iscontrol_%s")) {
    auto* speed = FindNamed<uikit::CSliderUI>(u"mouse_system_speed_%s", Traits::kSuffix);
    {
      auto m = MouseSystemSettings.Lock();
      m->enhancePrecision = selected ? 1 : 0;
      if (speed != nullptr) m->speedLevel = speed->GetValue();
    }
    ApplyMouseSystemSettings();
  } else if (Is(name, u"result_mouse_system_isscreen_%s")) {
    auto* lines = FindNamed<uikit::CSliderUI>(u"mouse_system_screen_speed_%s", Traits::kSuffix);
    if (lines != nullptr) lines->SetEnabled(!selected);
    {
      auto m = MouseSystemSettings.Lock();
      m->wheelScrollsPage = selected ? 1 : 0;
      if (lines != nullptr) m->wheelLines = lines->GetValue();
    }
    ApplyMouseSystemSettings();
  }
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::OnLightingSelected(uikit::COptionUI& option, const uikit::CDuiString& name) {
  const bool selected = option.IsSelected();
  int effect = 0;
  for (size_t i = 0; i < r8x_detail::kLedEffects.size(); ++i) {
    if (Is(name, r8x_detail::kLedEffects[i])) effect = static_cast<int>(i) + 1;
  }
  const bool statusOn = Is(name, u"result_LED_status_on_%s");
  const bool statusOff = Is(name, u"result_LED_status_off_%s");
  if constexpr (Traits::kStartupBytes) {
    // The lighting lives in start-up byte 1; it reaches the library when the mouse is next
    // opened and with the write.
    if (effect == 0 && !statusOn && !statusOff) return false;
    if (!selected) return true;
    auto bytes = DriverTempData.Lock();
    uint8_t& lighting = (*bytes)[1];
    if (effect != 0) lighting = static_cast<uint8_t>((lighting & ~r8x_detail::kEffectBits) | effect);
    if (statusOn) lighting = static_cast<uint8_t>(lighting & ~r8x_detail::kLedOffBit);
    if (statusOff) lighting = static_cast<uint8_t>(lighting | r8x_detail::kLedOffBit);
    return true;
  } else {
    const bool all = Is(name, u"result_LED_light_all_%s");
    const bool half = Is(name, u"result_LED_light_half_%s");
    if (effect == 0 && !statusOn && !statusOff && !all && !half) return false;
    if (!selected) return true;
    {
      auto store = Traits::Settings().Lock();
      if (effect != 0) store->LedEffect = effect;
      if (statusOn || statusOff) store->LedStatus = statusOff ? 1 : 0;
      if (all || half) store->LedLightAll = all ? 1 : 0;
    }
    SetIntoLibrary(R8xCopyGroup::kLighting);
    return true;
  }
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::OnSwitchChanged(uikit::COptionUI& option, const uikit::CDuiString& name) {
  const auto s = Traits::kSuffix;
  const int value = option.IsSelected() ? 1 : 0;
  // Press types: the three switches the redraw shows.
  const std::pair<std::u16string_view, int Store::*> pressTypes[] = {
      {u"result_middle_key_switch_pro_%s", &Store::MiddleKeyPressType},
      {u"result_cpi_key_switch_pro_%s", &Store::CpiKeyPressType},
      {u"result_gun_key_switch_pro_%s", &Store::GunKeyPressType}};
  for (const auto& [pattern, field] : pressTypes) {
    if (!Is(name, pattern)) continue;
    (*Traits::Settings().Lock()).*field = value;
    if constexpr (Traits::kStartupBytes) {
      Traits::WriteKeyPressTypes(*DLLFunctionManager::GetInstance());  // page values only: no library call
    } else {
      SetIntoLibrary(R8xCopyGroup::kPressTypes);
    }
    return true;
  }
  if constexpr (Traits::kStartupBytes) {
    // The per-profile copies: each change is copied to the switch of the other profile, whose
    // own report stores the same value and ends the exchange.
    const std::tuple<std::u16string_view, std::u16string_view, int Store::*> copies[] = {
        {u"result_middle_key_switch_pro1_%s", u"result_middle_key_switch_pro2_%s", &Store::MiddleKeyPressType},
        {u"result_middle_key_switch_pro2_%s", u"result_middle_key_switch_pro1_%s", &Store::MiddleKeyPressType},
        {u"result_cpi_key_switch_pro1_%s", u"result_cpi_key_switch_pro2_%s", &Store::CpiKeyPressType},
        {u"result_cpi_key_switch_pro2_%s", u"result_cpi_key_switch_pro1_%s", &Store::CpiKeyPressType},
        {u"result_gun_key_switch_pro2_%s", u"", &Store::GunKeyPressType}};
    for (const auto& [pattern, other, field] : copies) {
      if (!Is(name, pattern)) continue;
      (*Traits::Settings().Lock()).*field = value;
      if (!other.empty()) {
        if (auto* twin = FindNamed<uikit::COptionUI>(other, s)) twin->Selected(value != 0, true);
      }
      Traits::WriteKeyPressTypes(*DLLFunctionManager::GetInstance());  // page values only: no library call
      return true;
    }
    return false;
  } else {
    const std::pair<std::u16string_view, int Store::*> ledSwitches[] = {{u"result_B4CPI_On_Off_%s", &Store::B4Cpi},
                                                                        {u"result_LCPI_On_Off_%s", &Store::LCpi},
                                                                        {u"result_FireFn_On_Off_%s", &Store::FireFn},
                                                                        {u"result_SaveKey_On_Off_%s", &Store::SaveKey}};
    for (const auto& [pattern, field] : ledSwitches) {
      if (!Is(name, pattern)) continue;
      (*Traits::Settings().Lock()).*field = value;
      SetIntoLibrary(R8xCopyGroup::kLighting);
      return true;
    }
    (void)s;
    return false;
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnValueChanged(uikit::CProgressUI& slider, const uikit::CDuiString& name) {
  const int value = slider.GetValue();
  if (int n = MatchNumbered(name, u"result_DPI%d_slider_%s", r8x_detail::kDpiStages)) {
    ChangeCpiValue(n);
  } else if (!Traits::kStartupBytes && Is(name, u"result_mode_speed_%s")) {
    if constexpr (!Traits::kStartupBytes) {
      Traits::Settings().Lock()->LedSpeed = value;
      SetIntoLibrary(R8xCopyGroup::kLighting);
    }
  } else if (Is(name, u"mouse_system_speed_%s")) {
    MouseSystemSettings.Lock()->speedLevel = value;
    ApplyMouseSystemSettings();
  } else if (Is(name, u"mouse_system_double_speed_%s")) {
    MouseSystemSettings.Lock()->doubleClickLevel = value;
    ApplyMouseSystemSettings();
  } else if (Is(name, u"mouse_system_screen_speed_%s")) {
    MouseSystemSettings.Lock()->wheelLines = value;
    ApplyMouseSystemSettings();
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnValueChanging(uikit::CProgressUI& slider, const uikit::CDuiString& name) {
  const int value = slider.GetValue();
  if (int n = MatchNumbered(name, u"result_DPI%d_slider_%s", r8x_detail::kDpiStages)) {
    auto* edit = FindNamed(u"result_DPI%d_edit_%s", n, Traits::kSuffix);
    if (edit != nullptr && value >= 0 && static_cast<size_t>(value) < m_aDpiValueTable.size()) {
      edit->SetText(m_aDpiValueTable[static_cast<size_t>(value)]);
    }
  } else if (Is(name, u"led_light_%s")) {
    if (auto* display = FindNamed(u"led_light_display_%s", Traits::kSuffix)) display->SetText(DecimalText(value));
  } else if (Is(name, u"led_Speed_%s")) {
    if (auto* display = FindNamed(u"led_Speed_dispaly_%s", Traits::kSuffix)) display->SetText(DecimalText(value));
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnTextChanged(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  if (Is(name, u"result_fire_count_%s")) {
    ChangeFireCount(sender);
  } else if (Is(name, u"result_fire_time_%s")) {
    ChangeFireTime(sender);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnKillFocus(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  // When the user leaves an edit it shows the value that was stored and set into the library.
  int shown = -1;
  {
    auto store = Traits::Settings().Lock();
    if (Is(name, u"result_fire_count_%s") && store->FireCount != kR8xContinuousFire) shown = store->FireCount + 1;
    if (Is(name, u"result_fire_time_%s")) shown = store->FireTime;
  }
  if (shown >= 0 && sender.GetText() != DecimalText(shown)) sender.SetText(DecimalText(shown));
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChangeFireCount(uikit::CControlUI& edit) {
  const int value = ParseDecimal(edit.GetText());
  // Above the range the edit shows the largest count, which is stored at once: the kit tells no
  // change of a text the program sets.
  if (value > kR8xShotCountMax) edit.SetText(DecimalText(kR8xShotCountMax));
  // Held to the device's range: 1 to 255 shots, stored as 0 to 254 (255 is continuous fire).
  Traits::Settings().Lock()->FireCount = std::clamp(value, 1, kR8xShotCountMax) - 1;
  SetIntoLibrary(R8xCopyGroup::kFireCountAndTime);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChangeFireTime(uikit::CControlUI& edit) {
  const int value = ParseDecimal(edit.GetText());
  if (value > kR8xFireTimeMax) edit.SetText(DecimalText(kR8xFireTimeMax));
  Traits::Settings().Lock()->FireTime = std::clamp(value, 0, kR8xFireTimeMax);
  SetIntoLibrary(R8xCopyGroup::kFireCountAndTime);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChangeContinuousFire(bool continuous) {
  auto* countEdit = FindNamed(u"result_fire_count_%s", Traits::kSuffix);
  {
    auto store = Traits::Settings().Lock();
    if (continuous) {
      store->FireCount = kR8xContinuousFire;
    } else {
      const int shots = countEdit != nullptr ? ParseDecimal(countEdit->GetText()) : store->FireCount + 1;
      store->FireCount = std::clamp(shots, 1, kR8xShotCountMax) - 1;
    }
  }
  if (countEdit != nullptr) countEdit->SetEnabled(!continuous);
  SetIntoLibrary(R8xCopyGroup::kFireCountAndTime);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::OnHover(bool entering, const uikit::CDuiString& name) {
  const auto s = Traits::kSuffix;
  if (int n = MatchNumbered(name, u"profile_key_%s_%d", r8x_detail::kMaxKeys)) {
    HoverKeyIcon(entering, n);
  } else if (Is(name, u"mouse_led_gif_button_%s")) {
    if (auto* gif = FindNamed<uikit::CGifAnimUI>(u"mouse_led_gif_%s", s)) {
      if (entering) {
        gif->PlayGif();
      } else {
        gif->StopGif();
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// DPI stages

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChangeCpiCount() {
  const auto s = Traits::kSuffix;
  auto* combo = FindNamed<uikit::CComboUI>(u"result_DPI_count_setting_%s", s);
  if (combo == nullptr || combo->GetCurSel() < 0) return;
  const int count = combo->GetCurSel() + 2;
  int current = count - 1;
  {
    auto store = Traits::Settings().Lock();
    store->CpiStageCount = count;
    if constexpr (Traits::kStartupBytes) {
      // The count goes into the lower four bits of start-up byte 0; the upper four are kept.
      auto bytes = DriverTempData.Lock();
      (*bytes)[0] = static_cast<uint8_t>(((*bytes)[0] & 0xF0) | ((count - 1) & 0x0F));
      current = (*bytes)[0] & 0x0F;
    } else {
      store->CurrentCpiStage = current;
    }
  }
  for (int i = 0; i < r8x_detail::kDpiStages; ++i) {
    const bool inUse = i < count;
    for (std::u16string_view pattern :
         {u"result_DPI%d_check_%s", u"result_DPI%d_slider_%s", u"result_DPI%d_color_%s"}) {
      if (auto* c = FindNamed(pattern, i + 1, s)) c->SetEnabled(inUse);
    }
  }
  if (auto* check = FindNamed<uikit::COptionUI>(u"result_DPI%d_check_%s", current + 1, s)) {
    // R8X: with its report, which sets the stage into the library too.
    check->Selected(true, !Traits::kStartupBytes);
  }
  SetIntoLibrary(R8xCopyGroup::kCpiStages);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::SelectCpiStage(int stage) {
  const auto s = Traits::kSuffix;
  if (FindNamed(u"result_DPI%d_check_%s", stage + 1, s) == nullptr) return;
  if constexpr (Traits::kStartupBytes) {
    DriverTempData.Lock()->at(0) = static_cast<uint8_t>(stage);
    SetIntoLibrary(R8xCopyGroup::kCpiStages);
    // Start-up byte 3 is the current stage's value step.
    if (auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI%d_slider_%s", stage + 1, s)) {
      DriverTempData.Lock()->at(3) = static_cast<uint8_t>(slider->GetValue());
    }
  } else {
    Traits::Settings().Lock()->CurrentCpiStage = stage;
    SetIntoLibrary(R8xCopyGroup::kCpiStages);
  }
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChangeCpiValue(int n) {
  const auto s = Traits::kSuffix;
  auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI%d_slider_%s", n, s);
  auto* edit = FindNamed(u"result_DPI%d_edit_%s", n, s);
  if (slider == nullptr || edit == nullptr) return;
  const int value = slider->GetValue();
  {
    auto store = Traits::Settings().Lock();
    if (static_cast<size_t>(n) > store->CpiStages.size()) return;
    store->CpiStages[static_cast<size_t>(n - 1)].Value = value;
  }
  if (value >= 0 && static_cast<size_t>(value) < m_aDpiValueTable.size()) {
    edit->SetText(m_aDpiValueTable[static_cast<size_t>(value)]);
  }
  if constexpr (Traits::kStartupBytes) {
    auto bytes = DriverTempData.Lock();
    if ((*bytes)[0] == n - 1) (*bytes)[3] = static_cast<uint8_t>(value);
  }
  SetIntoLibrary(R8xCopyGroup::kCpiStages);
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ChooseCpiColor(int n) {
  uint32_t color = 0;
  {
    auto store = Traits::Settings().Lock();
    if (static_cast<size_t>(n) > store->CpiStages.size()) return;
    color = r8x_detail::StageColor(store->CpiStages[static_cast<size_t>(n - 1)]);
  }
  auto* picker = new ColorPicker(OwnerWindow());
  if (!picker->ShowColorDialog(&color)) return;
  auto* button = FindNamed(u"result_DPI%d_color_%s", n, Traits::kSuffix);
  if (button == nullptr) return;
  {
    auto store = Traits::Settings().Lock();
    if (static_cast<size_t>(n) > store->CpiStages.size()) return;
    CpiStageRecord_R8X& r = store->CpiStages[static_cast<size_t>(n - 1)];
    r.Blue = static_cast<int>(color & 0xFF);
    r.Green = static_cast<int>((color >> 8) & 0xFF);
    r.Red = static_cast<int>((color >> 16) & 0xFF);
  }
  button->SetBkColor(0xFF000000u | (color & 0x00FFFFFFu));
  SetIntoLibrary(R8xCopyGroup::kCpiStages);
}

// ---------------------------------------------------------------------------------------------
// Writing the mouse

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::WriteToDevice(int kind) {
  PostUi([this] { SetPanelEnabled(false); });
  m_bFailureShown = false;
  m_bReadOpened = false;
  bool result = true;
  const int factory = R8xFactoryProfileOfKind(kind);
  if (kind == kR8xWriteCommit) {
    result = Commit();
  } else if (factory >= 0) {
    result = ApplyFactoryProfile(factory);
  } else if (kind == kR8xWriteExport) {
    result = ExportImageFile();
  } else if (kind == kR8xWriteImport) {
    std::u16string path;
    {
      std::lock_guard<std::mutex> lock(m_dataMutex);
      path = m_sImportPath;
    }
    result = ApplyImageFile(path, false);
  }
  // The panel comes back as the connection is: a write never enables the panel of a mouse that
  // is not there. The pointer panel shows the desktop's settings as they are now (a factory
  // profile sets them back to their defaults even when its image did not reach the mouse); shown
  // only, nothing is applied.
  PostUi([this] {
    const bool connected = m_iConnected != 0;
    SetPanelEnabled(connected);
    if (connected && m_pManager != nullptr) ShowPointerSettings();
  });
  // A failure the user has not heard of yet: the mouse does not hold what the page shows. A page
  // that has lost its mouse shows it as lost, which tells the user already; a mouse that opened
  // for the read after an image but could not be read is told (the page shows it greyed).
  if (!result && !m_bFailureShown) {
    platform::Trace("R8X family: write kind " + std::to_string(kind) + " failed");
    const bool mouseThere = m_bReadOpened;
    PostUi([this, mouseThere] {
      if (m_iConnected != 0 || mouseThere) {
        (new WarrningMessage(OwnerWindow(), GetLanguageText(r8x_detail::kWriteFailedText)))->ShowMessage();
      }
    });
  }
  return result;
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::Commit() {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  if constexpr (Traits::kStartupBytes) {
    if (m_iConnected != 1) return false;
  } else {
    if (Traits::Open(dll) != 0) {
      m_copy.Committed(false);
      return false;
    }
  }
  // The macros first: they may move, and the buttons that hold them with them.
  const MacroWrite macros = WriteHeldMacros(dll);
  if (macros == MacroWrite::kDoesNotFit) {
    PostUi([this] {
      (new WarrningMessage(OwnerWindow(), GetLanguageText(r8x_detail::kMacrosDoNotFitText)))->ShowMessage();
    });
  }
  // What a set that failed left out of the copy goes in next, the moved buttons with it.
  const bool set = SetChangedIntoLibrary(R8xCopyGroup::kAll);
  bool ok = true;
  if constexpr (Traits::kStartupBytes) ok = Traits::WriteStartupBytes(dll);
  ok = Traits::Commit(dll) && ok;
  m_copy.Committed(ok);
  if (macros == MacroWrite::kWritten) PostUi([this] { ShowButtonTexts(); });
  bool saved = true;
  if constexpr (Traits::kStartupBytes) saved = Traits::SaveStartupBytes();
  // Macros that did not fit have been told; the rest of the write, when it failed, is told too.
  if (macros == MacroWrite::kDoesNotFit && saved && ok && set) m_bFailureShown = true;
  return saved && ok && set && macros == MacroWrite::kWritten;
}

template <R8xFamilyTraits Traits>
typename R8xFamilyPage<Traits>::MacroWrite R8xFamilyPage<Traits>::WriteHeldMacros(DLLFunctionManager& dll) {
  namespace rm = r8x_macros;
  // No other call into the library between planning the macros and writing them.
  std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(Traits::kModel));
  rm::R8xKeyLists keys;
  {
    auto store = Traits::Settings().Lock();
    keys = {store->ProfileKeys0, store->ProfileKeys1};
  }
  const std::vector<int> held = rm::HeldMacroAddresses(keys);
  if (held.empty()) return MacroWrite::kWritten;
  // Laying the macros out again moves them: every macro a button holds must be known first (a
  // read after which one could not be read leaves it out of the buffers).
  for (int address : held) {
    if (Traits::ReadMacroBuffer(dll, address)) continue;
    platform::Trace("R8X family: the macro at " + std::to_string(address) +
                    " that a button plays cannot be read; the macros stay as they are");
    return MacroWrite::kFailed;
  }
  // The macro pages change a macro's bytes under the store's lock: the plan and the bytes written
  // are copies taken under it, so that what is written is what was laid out. The buffers keep the
  // macros themselves (a later assignment knows a macro by its object).
  rm::MacroBufferMap before;
  rm::MacroBufferMap copies;
  std::map<const MacroItem*, MacroItemPtr> origin;
  rm::R8xRewritePlan plan;
  {
    auto buffers = Traits::MacroBuffers().Lock();
    before = *buffers;
    for (const auto& [address, macro] : before) {
      if (!macro) continue;
      auto copy = std::make_shared<MacroItem>(*macro);
      origin[copy.get()] = macro;
      copies.emplace(address, std::move(copy));
    }
    plan = rm::PlanMacroRewrite(Traits::kMacroMemory, copies, keys);
  }
  if (plan.status == rm::R8xRewritePlan::Status::DoesNotFit) {
    platform::Trace("R8X family: the macros the buttons hold no longer fit; none was written");
    return MacroWrite::kDoesNotFit;
  }
  if (plan.status != rm::R8xRewritePlan::Status::Ok) return MacroWrite::kFailed;

  Traits::MacroBuffers().Set(plan.buffers);
  for (const auto& entry : plan.buffers) {
    if (Traits::WriteMacroBuffer(dll, entry.first)) continue;
    platform::Trace("R8X family: the library did not take the macro buffer " + std::to_string(entry.first));
    // Put the library's buffers back as they were; the buttons still hold the old addresses.
    Traits::MacroBuffers().Set(before);
    for (const auto& old : before) Traits::WriteMacroBuffer(dll, old.first);
    return MacroWrite::kFailed;
  }
  rm::MacroBufferMap placed;
  for (const auto& [address, copy] : plan.buffers) placed.emplace(address, origin.at(copy.get()));
  Traits::MacroBuffers().Set(std::move(placed));
  // The buttons follow their macros; the set into the library's copy comes with the write. A
  // record the button dialog changed meanwhile (it stores a function that is no macro on the UI
  // thread) keeps the user's choice.
  auto store = Traits::Settings().Lock();
  std::vector<ProfileKeyRecord_R8X>* lists[2] = {&store->ProfileKeys0, &store->ProfileKeys1};
  for (size_t p = 0; p < 2; ++p) {
    for (size_t b = 0; b < plan.keys[p].size() && b < keys[p].size() && b < lists[p]->size(); ++b) {
      ProfileKeyRecord_R8X& r = (*lists[p])[b];
      const ProfileKeyRecord_R8X& want = plan.keys[p][b];
      if (want == keys[p][b] || !(r == keys[p][b])) continue;
      r.Class = want.Class;
      r.Flags = want.Flags;
      r.Value = want.Value;
    }
  }
  return MacroWrite::kWritten;
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::ExportImageFile() {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  std::u16string path;
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    path = m_sExportPath;
  }
  if (path.empty()) return false;
  if constexpr (Traits::kStartupBytes) {
    if (m_iConnected != 1) return false;
  } else {
    if (Traits::Open(dll) != 0) return false;
  }
  std::vector<uint8_t> image(Traits::kImageSize, 0);
  const int read = Traits::GetImage(dll, image.data(), static_cast<int>(image.size()));
  platform::SleepMs(100);
  if (read != 0) return false;
  if constexpr (Traits::kStartupBytes) {
    // The file carries the start-up bytes in use, whatever the library put there.
    const std::array<uint8_t, 4> startup = DriverTempData.Copy();
    std::copy(startup.begin(), startup.end(), image.begin() + Traits::kStartupOffset);
  }
  if (WriteBinaryFile(path, image)) return true;
  // The mouse was read: the file is what failed, and the message ("*645" and the path) names it
  // rather than the mouse.
  platform::Trace(u"image file " + path + u" could not be written");
  m_bFailureShown = true;
  PostUi([this, path] { ShowFileNotWritten(OwnerWindow(), path); });
  return false;
}

template <R8xFamilyTraits Traits>
void R8xFamilyPage<Traits>::ShowImageRefused() {
  m_bFailureShown = true;
  PostUi(
      [this] { (new WarrningMessage(OwnerWindow(), GetLanguageText(r8x_detail::kImageRefusedText)))->ShowMessage(); });
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::ApplyImageFile(const std::u16string& path, bool factory) {
  if (path.empty()) return false;
  // One byte more than an image holds tells a file that is too long.
  std::vector<uint8_t> image(Traits::kImageSize + 1, 0);
  size_t size = 0;
  if (!ReadBinaryFile(path, image.data(), image.size(), size)) {
    // A user's file that cannot be read is the file's failure, not the mouse's.
    if (!factory) {
      platform::Trace(u"image file " + path + u" could not be read");
      m_bFailureShown = true;
      PostUi([this] { (new WarrningMessage(OwnerWindow(), GetLanguageText(kFileNotReadText)))->ShowMessage(); });
    }
    return false;
  }
  if (size < Traits::kSmallestImportSize || size > Traits::kImageSize) {
    platform::Trace(u"image file " + path + u": " + DecimalText(static_cast<long long>(size)) +
                    u" bytes is no image of this mouse");
    ShowImageRefused();
    return false;
  }
  image.resize(Traits::kImageSize);
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  const int flag = factory ? 1 : 0;
  if constexpr (Traits::kStartupBytes) {
    std::array<uint8_t, 4> startup{};
    std::copy_n(image.begin() + Traits::kStartupOffset, startup.size(), startup.begin());
    if (Traits::OpenWith(dll, startup) != 0) return false;
    const bool written = Traits::SetImage(dll, image.data(), static_cast<int>(size), flag) == 0;
    platform::SleepMs(100);
    DriverTempData.Set(startup);
    // The mouse restarts with the image: read it again until it answers.
    bool read = false;
    for (int attempt = 0; attempt < r8x_detail::kReadTriesAfterImage && !read; ++attempt) {
      if (attempt > 0) platform::SleepMs(r8x_detail::kReadRetryMs);
      // The mouse is off the bus while it restarts: an open that fails then is expected.
      read = ReadAll(DamagedData::kFail, kAwayWhileRestarting);
    }
    const bool saved = Traits::SaveStartupBytes();
    return written && read && saved;
  } else {
    if (Traits::Open(dll) != 0) return false;
    // The copy takes the image: what the page set into it before is gone.
    m_copy.Forget();
    const bool written = Traits::SetImage(dll, image.data(), static_cast<int>(Traits::kImageSize), flag) == 0;
    // The page shows, and the next write sets into the copy, what the store holds: read the mouse
    // again, so that they are the image's values and the macro buffers those the image's buttons
    // play. Also after a refused image, since the library may have taken part of it.
    const bool read = ReadAll(DamagedData::kFail, OpenExpectation());
    return written && read;
  }
}

template <R8xFamilyTraits Traits>
bool R8xFamilyPage<Traits>::ApplyFactoryProfile(int n) {
  const std::optional<std::filesystem::path> file = FactoryProfilePath(Traits::kModel, n);
  if (!file) return false;
  const std::u16string path = app::FromPath(*file);
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sImagePath = path;
  }
  ResetMouseSystemSettings();
  return ApplyImageFile(path, true);
}

}  // namespace pages
