#pragma once
// The T-model page's routines. Included only by the model pages' source files, which instantiate
// the template for their traits.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "app/binding/dll_function_manager.h"
#include "app/files/file_dialogs.h"
#include "app/files/file_helpers.h"
#include "app/files/file_io.h"
#include "app/files/image_files.h"
#include "app/pointer/mouse_system_settings.h"
#include "app/pointer/pointer_notes.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/control_helpers.h"
#include "app/ui/mainframe.h"
#include "app/ui/message_box.h"
#include "app/ui/page_factory.h"
#include "pages/color/color_picker.h"
#include "pages/common/control_name.h"
#include "pages/common/dialog_services.h"
#include "pages/tmodel/dpi_value_table.h"
#include "pages/tmodel/tmodel_page.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/url.h"

namespace pages {

namespace tmodel_detail {

inline constexpr int kDpiStages = 7;
inline constexpr int kMaxKeys = 12;
inline constexpr int kReportRates = 4;
inline constexpr int kImageSize = 2048;
inline constexpr uint32_t kDamagedData = 0x8000FFFFu;
inline constexpr int kTabFontNormal = 3;
inline constexpr int kTabFontSelected = 4;
// Messages: a write that failed; a damaged configuration replaced by factory profile 1; a damaged
// configuration that factory profile 1 did not mend.
inline constexpr std::u16string_view kWriteFailedText = u"*083";
inline constexpr std::u16string_view kDamageRestoredText = u"*344";
inline constexpr std::u16string_view kDamageNotMendedText = u"*345";
// An image file that is not an image of this mouse (its size, or its memory layout).
inline constexpr std::u16string_view kImageRefusedText = u"*716";

inline uikit::DWORD StageColor(const CpiStageRecord_T402& r) {
  return 0xFF000000u | (static_cast<uint32_t>(r.Red & 0xFF) << 16) | (static_cast<uint32_t>(r.Green & 0xFF) << 8) |
         static_cast<uint32_t>(r.Blue & 0xFF);
}

inline bool Is(const uikit::CDuiString& a, std::u16string_view b) { return uikit::EqualsNoCase(a, b); }

// The optional members of a model's traits (see tmodel_traits.h), with the value a model that
// lacks one gets.
template <class Traits>
constexpr std::u16string_view KeyPagePattern() {
  if constexpr (requires { Traits::kKeyPagePattern; }) {
    return Traits::kKeyPagePattern;
  } else {
    return u"profile_page_%s";
  }
}
template <class Traits>
constexpr bool LedModeInUserData() {
  if constexpr (requires { Traits::kLedModeInUserData; }) {
    return Traits::kLedModeInUserData;
  } else {
    return false;
  }
}
// The pages that exist, as the user words the device libraries hand to the change callback.
inline std::mutex& LivePagesMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
inline std::set<const void*>& LivePages() {
  static auto* pages = new std::set<const void*>();
  return *pages;
}

}  // namespace tmodel_detail

// ---------------------------------------------------------------------------------------------
// Set-up

template <class Traits>
TModelPage<Traits>::TModelPage(MainFrame* owner) : DevicePage(owner, Traits::kModel) {
  std::lock_guard<std::mutex> lock(tmodel_detail::LivePagesMutex());
  tmodel_detail::LivePages().insert(this);
}

template <class Traits>
void TModelPage<Traits>::PostUi(std::function<void()> task) {
  // In the program the main window runs the work; a page hosted by a window of its own (tests)
  // runs it through its own queue.
  if (m_pOwner != nullptr) {
    RunOnUiThread(std::move(task));
  } else {
    m_tasks.Post(std::move(task));
  }
}

template <class Traits>
uikit::HWND TModelPage<Traits>::OwnerWindow() const {
  if (m_pOwner != nullptr) return m_pOwner->GetHWND();
  return m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
}

template <class Traits>
TModelPage<Traits>::~TModelPage() {
  {
    std::lock_guard<std::mutex> lock(tmodel_detail::LivePagesMutex());
    tmodel_detail::LivePages().erase(this);
  }
  // The library keeps the page as the user word of its callbacks: forget it before the page goes.
  if (m_bCallbackRegistered) {
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    Traits::SetCallBack(dll, nullptr, nullptr);
  }
  uikit::PostQuitMessage(0);
}

template <class Traits>
void TModelPage<Traits>::BuildPage() {
  using namespace tmodel_detail;
  Traits::LoadMacroStores();
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* root = builder.Create(uikit::CDuiString(Traits::kLayout), this, m_pManager)) Add(root);

  if (auto* keys = FindNamed(KeyPagePattern<Traits>(), Traits::kSuffix)) {
    const uikit::CDuiString& data = keys->GetUserData();
    m_iKeyCount = data.empty() ? keys->GetChildCount() : ParseDecimal(data);
  }

  // What the layout shows: the page itself may be built in a slot of the main window not shown yet.
  auto* single = FindNamed(u"profile_%s", Traits::kSuffix);
  m_bSingleProfileTab = single != nullptr && single->IsOwnVisible();
  for (const std::u16string& name : TabLabelNames()) {
    if (auto* label = Find<uikit::CButtonUI>(name)) {
      m_aTabImages[name] = TabImages{label->GetNormalImage(), label->GetPushedImage()};
    }
  }
  ::TakeReportRateIconImages(Traits::kSuffix, m_pManager);
  if (auto* first = FindNamed<uikit::CButtonUI>(u"profile1_%s", Traits::kSuffix)) {
    m_dwTabSelectedTextColor = first->GetPushedTextColor();
    m_dwTabTextColor = first->GetTextColor();
  }

  auto* fireTab = FindNamed(u"fire_macro_Settings_%s", Traits::kSuffix);
  {
    auto store = Traits::Settings().Lock();
    store->FireTabVisible = (fireTab != nullptr && fireTab->IsOwnVisible()) ? 1 : 0;
    if constexpr (requires { store->SevenFireSlots; }) {
      if (store->FireTabVisible != 0) store->SevenFireSlots = fireTab->GetUserData() == u"7" ? 1 : 0;
    }
  }

  if (auto* edit = FindNamed(u"result_DPI1_edit_%s", Traits::kSuffix)) {
    m_aDpiValueTable = BuildDpiValueTable(edit->GetUserData());
  }
  RefreshPage();
}

template <class Traits>
uikit::CControlUI* TModelPage<Traits>::CreateControl(const uikit::CDuiString& className) {
  using tmodel_detail::Is;
  const auto suffix = Traits::kSuffix;
  // Sub-pages come from the parts of the program that registered them, with the pages or with the
  // main window's page factory; a missing one is simply absent.
  auto make = [&]() -> uikit::CControlUI* {
    if (uikit::CControlUI* page = CreateSubPage(className, OwnerWindow())) return page;
    return m_pOwner != nullptr ? PageFactory::Program().CreateSubPage(className, m_pOwner) : nullptr;
  };
  if (Is(className, ControlName(u"MacroSettingFolderPage_%s", suffix))) {
    uikit::CControlUI* page = make();
    if (page != nullptr) MacroFolderPageFlagOf(Traits::kModel) = 1;
    return page;
  }
  if (Is(className, ControlName(u"MacroSettingFilePage_%s", suffix))) {
    uikit::CControlUI* page = make();
    if (page != nullptr) MacroFolderPageFlagOf(Traits::kModel) = 0;
    return page;
  }
  if (Is(className, ControlName(u"FireMacroSettingPage_%s", suffix))) {
    uikit::CControlUI* page = make();
    m_pFirePanelControl = page;
    m_pFirePanel = dynamic_cast<IFireKeyPanel*>(page);
    return page;
  }
  if constexpr (Traits::kHasLightStrip) {
    if (Is(className, ControlName(u"UartLedSettingPage_%s", suffix))) {
      uikit::CControlUI* page = make();
      m_pLightStrip = dynamic_cast<ILightStripPanel*>(page);
      return page;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

template <class Traits>
template <class T>
T* TModelPage<Traits>::Find(std::u16string_view name) const {
  if (m_pManager == nullptr) return nullptr;
  return dynamic_cast<T*>(m_pManager->FindControl(uikit::CDuiString(name)));
}

template <class Traits>
template <class T, class... Args>
T* TModelPage<Traits>::FindNamed(std::u16string_view pattern, Args... args) const {
  return Find<T>(ControlName(pattern, args...));
}

template <class Traits>
std::u16string TModelPage<Traits>::ImagePath() const {
  std::lock_guard<std::mutex> lock(m_dataMutex);
  return m_sImagePath;
}

template <class Traits>
void TModelPage<Traits>::SendWrite(int kind) {
  if (m_pManager == nullptr) return;
  ++m_iWriteRequests;
  m_pManager->SendNotify(nullptr, uikit::CDuiString(DeviceNotifyNames::Write[ModelIndex(Traits::kModel)]), 0,
                         static_cast<uikit::LPARAM>(kind), true);
}

template <class Traits>
void TModelPage<Traits>::SetPanelEnabled(bool enabled) {
  auto* panel = FindNamed(u"device_Mouse_%s_page", Traits::kSuffix);
  // Enabled first, so that the kept edit goes on with its focus; disabled after, so that it loses it.
  if (enabled && panel != nullptr) panel->SetEnabled(true);
  ReleaseKeptEdit();
  if (!enabled && panel != nullptr) panel->SetEnabled(false);
}

template <class Traits>
void TModelPage<Traits>::DisablePanelForJob() {
  auto* panel = FindNamed(u"device_Mouse_%s_page", Traits::kSuffix);
  if (panel == nullptr || m_pManager == nullptr) return;
  uikit::CControlUI* focus = m_pManager->GetFocus();
  bool inPanel = false;
  for (uikit::CControlUI* c = focus; c != nullptr && !inPanel; c = c->GetParent()) inPanel = c == panel;
  // Disabling the panel would take the focus from the edit and drop the keys typed after it.
  if (inPanel && focus != m_pKeptEdit && dynamic_cast<uikit::CEditUI*>(focus) != nullptr && focus->IsEnabled()) {
    ReleaseKeptEdit();
    focus->SetKeptEnabled(true);
    m_pKeptEdit = focus;
  }
  panel->SetEnabled(false);
}

template <class Traits>
void TModelPage<Traits>::ReleaseKeptEdit() {
  uikit::CControlUI* kept = m_pKeptEdit;
  m_pKeptEdit = nullptr;
  if (kept != nullptr) kept->SetKeptEnabled(false);
}

template <class Traits>
void TModelPage<Traits>::EnablePanelAgain() {
  const bool connected = m_iConnected == 1;
  SetPanelEnabled(connected);
  if (connected && m_pManager != nullptr) ShowPointerSettings();
}

template <class Traits>
void TModelPage<Traits>::OnShown() {
  if (m_iConnected == 1 && m_pManager != nullptr) ShowPointerSettings();
}

template <class Traits>
int TModelPage<Traits>::ProfileCount() const {
  auto store = Traits::Settings().Lock();
  return Traits::ProfileCount(*store);
}

template <class Traits>
int TModelPage<Traits>::MatchNumbered(std::u16string_view name, std::u16string_view pattern, int max) const {
  // The pattern with the suffix in place of "%s" and a mark in place of "%d": the text before and
  // after the mark must match, and what lies between must be a number from 1 to max.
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

// ---------------------------------------------------------------------------------------------
// Reading the mouse

template <class Traits>
bool TModelPage<Traits>::ReadAllFromDevice() {
  using namespace tmodel_detail;
  if constexpr (TraitsWithReadDelay<Traits>) platform::SleepMs(Traits::kReadDelayMs);
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  const auto [vid, pid] = Traits::Ids();
  const int fireTab = Traits::Settings().Lock()->FireTabVisible;
  m_bReadOpened = false;
  if (Traits::InitMCUDevice(dll, vid, pid, fireTab, OpenExpectation()) != 0) {
    m_iConnected = 0;
    PostUi([this] { RefreshPage(); });
    return false;
  }
  m_bReadOpened = true;
  // The mouse opens: a restart it was making is over.
  m_bRestarting = false;
  Traits::DeviceMacros().Lock()->clear();
  Traits::ClearBeforeRead(*Traits::Settings().Lock());

  int newLayout = 0;
  const uint32_t result = static_cast<uint32_t>(Traits::ReadDeviceData(dll, &newLayout));
  // The library names the layout of the mouse it opened, damaged or not.
  m_iMouseLayout = newLayout != 0 ? 1 : 0;
  if (result == kDamagedData) {
    if (!m_bFactoryRestoreTried) {
      // The stored configuration is damaged: the first factory profile goes to the mouse, which
      // restarts; the page is read again when the mouse comes back. The user hears that the
      // settings were replaced.
      m_bRestoringAfterRead = true;
      const bool shownBefore = m_bFailureShown.exchange(false);
      const bool restored = ApplyFactoryProfile(0);
      // A refusal the restore told of itself is not told twice.
      const bool toldAlready = m_bFailureShown;
      m_bFailureShown = shownBefore || toldAlready;
      m_bRestoringAfterRead = false;
      if (restored) {
        m_bFactoryRestoreTried = true;
        // The image makes the mouse restart; a model without the library's restart handshake
        // waits for it as after a factory profile the user chose.
        if constexpr (!Traits::kHasResetHandshake) m_bRestarting = true;
        platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": damaged settings replaced by factory profile 1");
        PostMessageBox(kDamageRestoredText);
        return false;
      }
      // Cut short: the mouse is shown as not read, and the next damaged read tries again.
      platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": restoring factory profile 1 failed");
      if (!toldAlready) PostMessageBox(kWriteFailedText);
    } else {
      // Damaged again right after a restore: the factory profile did not mend it. The page says
      // so and stays disconnected; the next arrival (the user plugs the mouse in again) tries once
      // more rather than restarting the mouse over and over now.
      m_bFactoryRestoreTried = false;
      platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": still damaged after factory profile 1");
      PostMessageBox(kDamageNotMendedText);
    }
  }
  if (result != 0) {
    // Not read (no answer, or damaged again after a restore): the page shows no mouse rather than
    // an empty store.
    m_iConnected = 0;
    PostUi([this] { RefreshPage(); });
    return false;
  }
  m_bFactoryRestoreTried = false;
  // The whole mouse is read: no report-rate restart is waiting for its own re-read any more.
  m_bRateResetPending = false;
  Traits::StoreLayout(*Traits::Settings().Lock(), newLayout);

  const int keyCount = m_iKeyCount;
  Traits::ReadKeyMode(dll);
  Traits::ReadMacros(dll);
  Traits::ReadFireKeys(dll);
  Traits::ReadProfileKeys(dll, 0, keyCount);
  Traits::ReadProfileKeys(dll, 1, keyCount);
  Traits::ReadLayoutParts(dll, newLayout != 0, keyCount);
  Traits::ReadCpiSettings(dll);
  Traits::ReadReportRate(dll);
  Traits::ReadLighting(dll);

  PostUi([this] {
    if (m_pFirePanel != nullptr) m_pFirePanel->ResetCurrentFireKey();
  });
  m_iConnected = 1;
  Traits::SetCallBack(dll, &TModelPage::OnDeviceEvent, this);
  m_bCallbackRegistered = true;
  PostUi([this] { RefreshPage(); });
  return true;
}

template <class Traits>
void TModelPage<Traits>::OnDeviceEvent(int* keyMode, int* cpiStage, void* user) {
  if (user == nullptr || keyMode == nullptr || cpiStage == nullptr) return;
  // The library may call while the page goes away: a page that has gone is not touched, and one
  // that is going waits until this call is over.
  std::lock_guard<std::mutex> lock(tmodel_detail::LivePagesMutex());
  if (tmodel_detail::LivePages().count(user) == 0) return;
  static_cast<TModelPage*>(user)->HandleDeviceEvent(*keyMode, *cpiStage);
}

template <class Traits>
void TModelPage<Traits>::HandleDeviceEvent(int keyMode, int cpiStage) {
  bool profileChanged = false;
  {
    auto store = Traits::Settings().Lock();
    if (keyMode != store->KeyMode) {
      store->KeyMode = keyMode;
      profileChanged = true;
    }
  }
  if (profileChanged) {
    PostUi([this] {
      ResetTabLabels();
      ShowProfile();
    });
  }
  bool stageChanged = false;
  {
    auto store = Traits::Settings().Lock();
    if (cpiStage != store->CurrentCpiStage) {
      store->CurrentCpiStage = cpiStage;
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

template <class Traits>
std::vector<std::u16string> TModelPage<Traits>::TabLabelNames() const {
  const auto s = Traits::kSuffix;
  std::vector<std::u16string> names;
  if (m_bSingleProfileTab) {
    names.push_back(ControlName(u"profile_%s", s));
  } else {
    for (int p = 1; p <= 3; ++p) names.push_back(ControlName(u"profile%d_%s", p, s));
  }
  names.push_back(ControlName(u"marco_manager_%s", s));
  names.push_back(ControlName(u"advanced_Settings_%s", s));
  names.push_back(ControlName(u"led_Settings_%s", s));
  names.push_back(ControlName(u"fire_macro_Settings_%s", s));
  return names;
}

template <class Traits>
void TModelPage<Traits>::RefreshPage() {
  if (m_iConnected == 0) {
    SetPanelEnabled(false);
    return;
  }
  SetPanelEnabled(true);
  ResetTabLabels();
  ShowProfile();
  ShowFireKeys();
  ShowCpiStages();
  ShowPointerSettings();
  ShowLighting();
}

template <class Traits>
void TModelPage<Traits>::ResetTabLabels() {
  using namespace tmodel_detail;
  for (const std::u16string& name : TabLabelNames()) {
    auto* label = Find<uikit::CButtonUI>(name);
    auto images = m_aTabImages.find(name);
    if (label == nullptr) continue;
    if (images != m_aTabImages.end()) label->SetNormalImage(images->second.normal);
    label->SetFont(kTabFontNormal);
    label->SetTextColor(m_dwTabTextColor);
  }
}

template <class Traits>
void TModelPage<Traits>::SelectTabLabel(std::u16string_view name) {
  using namespace tmodel_detail;
  auto* label = Find<uikit::CButtonUI>(name);
  if (label == nullptr) return;
  auto images = m_aTabImages.find(std::u16string(name));
  if (images != m_aTabImages.end()) label->SetNormalImage(images->second.pushed);
  label->SetFont(kTabFontSelected);
  label->SetTextColor(m_dwTabSelectedTextColor);
}

template <class Traits>
void TModelPage<Traits>::ShowProfile() {
  const auto s = Traits::kSuffix;
  int keyMode = 0;
  int profiles = 0;
  size_t keys = 0;
  std::vector<ProfileKeyRecord_T402> records;
  {
    auto store = Traits::Settings().Lock();
    keyMode = store->KeyMode;
    profiles = Traits::ProfileCount(*store);
    keys = store->ProfileKeys0.size();
    if (const auto* list = Traits::ProfileList(*store, keyMode)) records = *list;
  }
  // The texts are made outside the store's lock: the text routine notes fire-key facts in the store.
  for (size_t i = 0; i < keys && i < records.size(); ++i) {
    const ProfileKeyRecord_T402& r = records[i];
    if (auto* label = FindNamed(u"profile_key_%s_%d", s, static_cast<int>(i + 1))) {
      label->SetText(Traits::KeyText(r));
    }
  }
  // A mouse of the new device layout keeps two profiles: the third profile's tab and option go.
  for (std::u16string_view pattern : {u"profile3_%s", u"option_profile3_%s"}) {
    if (auto* third = FindNamed(pattern, s)) third->SetVisible(profiles != 2);
  }
  const bool valid = keyMode >= 0 && keyMode < profiles;
  if (m_bSingleProfileTab) {
    SelectTabLabel(ControlName(u"profile_%s", s));
    if (valid) {
      if (auto* option = FindNamed<uikit::COptionUI>(u"option_profile%d_%s", keyMode + 1, s)) {
        option->Selected(true, false);
      }
    }
  } else if (valid) {
    SelectTabLabel(ControlName(u"profile%d_%s", keyMode + 1, s));
  }
  if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s)) tabs->SelectItem(0);
}

template <class Traits>
void TModelPage<Traits>::ShowFireKeys() {
  const auto s = Traits::kSuffix;
  std::array<FireKeyEntry, kFireKeyCount> keys;
  {
    auto store = Traits::Settings().Lock();
    keys = store->FireKeys;
    for (size_t k = 0; k < keys.size(); ++k) store->FireContinue[k] = static_cast<uint8_t>(keys[k].Continue & 0xFF);
  }
  for (int k = 1; k <= kFireKeyCount; ++k) {
    const FireKeyEntry& e = keys[static_cast<size_t>(k - 1)];
    if (auto* count = FindNamed(u"result_fire_count%d_%s", k, s)) count->SetText(DecimalText(e.Count + 1));
    if (auto* time = FindNamed(u"result_fire_time%d_%s", k, s)) time->SetText(DecimalText(e.Time));
    if (auto* box = FindNamed<uikit::COptionUI>(u"result_fire_continue%d_%s", k, s)) {
      box->Selected((e.Continue & 0xFF) != 0, false);
    }
  }
}

template <class Traits>
void TModelPage<Traits>::ShowCpiStages() {
  using namespace tmodel_detail;
  const auto s = Traits::kSuffix;
  std::vector<CpiStageRecord_T402> stages;
  int count = 0;
  int current = 0;
  int rate = 0;
  {
    auto store = Traits::Settings().Lock();
    stages = store->CpiStages;
    count = store->CpiStageCount;
    current = store->CurrentCpiStage;
    rate = store->ReportRate;
  }
  const int shown = std::min(static_cast<int>(stages.size()), kDpiStages);
  for (int n = 1; n <= shown; ++n) {
    const CpiStageRecord_T402& r = stages[static_cast<size_t>(n - 1)];
    const bool inUse = n <= count;
    auto* check = FindNamed<uikit::COptionUI>(u"result_DPI%d_check_%s", n, s);
    auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI%d_slider_%s", n, s);
    auto* edit = FindNamed(u"result_DPI%d_edit_%s", n, s);
    auto* color = FindNamed(u"result_DPI%d_color_%s", n, s);
    if (check != nullptr) {
      check->SetEnabled(inUse);
      check->Selected(n == current, false);
    }
    if (slider != nullptr) {
      slider->SetEnabled(inUse);
      slider->SetValue(r.Value);
    }
    // The value box follows its slider: a stage count that grows (a read, a factory profile) brings
    // both back, as the count combo does.
    if (edit != nullptr) edit->SetEnabled(inUse);
    if (edit != nullptr && r.Value >= 0 && static_cast<size_t>(r.Value) < m_aDpiValueTable.size()) {
      edit->SetText(m_aDpiValueTable[static_cast<size_t>(r.Value)]);
    }
    if (color != nullptr) {
      color->SetEnabled(inUse);
      color->SetBkColor(StageColor(r));
    }
  }
  if (auto* combo = FindNamed<uikit::CComboUI>(u"result_DPI_count_setting_%s", s)) {
    combo->SetVisible(true);
    if (count >= 1 && count <= combo->GetCount()) combo->SelectItem(count - 1, false);
  }
  ShowReportRate(rate);
}

template <class Traits>
void TModelPage<Traits>::ShowReportRate(int code) {
  using namespace tmodel_detail;
  const auto s = Traits::kSuffix;
  if (code < 0 || code >= kReportRates) return;
  if (auto* option = FindNamed<uikit::COptionUI>(u"result_report_rate%d_%s", code + 1, s)) {
    if (option->IsEnabled()) option->Selected(true, false);
  }
  // Every other icon gets its own look back, so one icon shows pressed after any change.
  for (int n = 1; n <= kReportRates; ++n) {
    if (n != code + 1) ::UpdateReportRateIcons(-1, n, s, m_pManager);
  }
  ::UpdateReportRateIcons(code + 1, -1, s, m_pManager);
}

template <class Traits>
void TModelPage<Traits>::ShowPointerSettings() {
  const auto s = Traits::kSuffix;
  const MouseSystemSettingsRecord m = MouseSystemSettings.Copy();
  if (auto* precision = FindNamed<uikit::COptionUI>(u"result_mouse_system_iscontrol_%s", s)) {
    precision->Selected(m.enhancePrecision != 0, false);
  }
  if (auto* speed = FindNamed<uikit::CSliderUI>(u"mouse_system_speed_%s", s)) speed->SetValue(m.speedLevel);
  if (auto* dbl = FindNamed<uikit::CSliderUI>(u"mouse_system_double_speed_%s", s)) dbl->SetValue(m.doubleClickLevel);
  auto* lines = FindNamed<uikit::CSliderUI>(u"mouse_system_screen_speed_%s", s);
  auto* byPage = FindNamed<uikit::COptionUI>(u"result_mouse_system_isscreen_%s", s);
  if (m.wheelScrollsPage != 0) {
    if (lines != nullptr) lines->SetEnabled(false);
    if (byPage != nullptr) byPage->Selected(true, false);
  } else {
    if (lines != nullptr) {
      lines->SetEnabled(true);
      lines->SetValue(m.wheelLines);
    }
    if (byPage != nullptr) byPage->Selected(false, false);
  }
  ::ShowPointerSettingsNotes(*m_pManager, Traits::kSuffix);
}

template <class Traits>
void TModelPage<Traits>::ApplyPointerSettings(bool reset) {
  const bool taken = reset ? ResetMouseSystemSettings() : ApplyMouseSystemSettings();
  if (reset || !taken) ShowPointerSettings();
  ::ShowPointerSettingsNotes(*m_pManager, Traits::kSuffix, !taken);
}

template <class Traits>
void TModelPage<Traits>::ShowLighting() {
  const auto s = Traits::kSuffix;
  int rate = 0;
  int flag = 0;
  int mode = 0;
  {
    auto store = Traits::Settings().Lock();
    rate = store->LedBreathRate;
    flag = Traits::LightAll(*store);
    mode = store->LedBreathMode;
  }
  auto* all = FindNamed<uikit::COptionUI>(u"result_LED_light_all_%s", s);
  auto* half = FindNamed<uikit::COptionUI>(u"result_LED_light_half_%s", s);
  if (flag != 0) {
    if (all != nullptr) all->Selected(true, false);
    if (half != nullptr) half->Selected(false, false);
  } else {
    if (half != nullptr) half->Selected(true, false);
    if (all != nullptr) all->Selected(false, false);
  }
  [[maybe_unused]] bool modeShown = false;
  for (size_t i = 0; i < Traits::kLedModes.size(); ++i) {
    if (auto* option = Find<uikit::COptionUI>(ControlName(Traits::kLedModes[i], s))) {
      if constexpr (tmodel_detail::LedModeInUserData<Traits>()) {
        // The first option that stands for the mode.
        const bool shown = !modeShown && option->GetUserData() == DecimalText(mode);
        modeShown = modeShown || shown;
        option->Selected(shown, false);
      } else {
        option->Selected(static_cast<int>(i) == mode, false);
      }
    }
  }
  if (auto* speed = FindNamed<uikit::CSliderUI>(u"result_mode_speed_%s", s)) speed->SetValue(rate);
}

template <class Traits>
void TModelPage<Traits>::HoverKeyIcon(bool entering, int i) {
  auto* icon = FindNamed<uikit::CButtonUI>(u"profile_key_icon_%s_%d", Traits::kSuffix, i);
  if (icon == nullptr) return;
  const std::u16string_view state = entering ? u"MouseEnter" : u"MouseLeave";
  if (icon->GetUserData() == state) return;
  const uikit::CDuiString normal = icon->GetNormalImage();
  icon->SetNormalImage(icon->GetPushedImage());
  icon->SetPushedImage(normal);
  icon->SetUserData(uikit::CDuiString(state));
}

template <class Traits>
void TModelPage<Traits>::ShowLedTab() {
  const auto s = Traits::kSuffix;
  ResetTabLabels();
  SelectTabLabel(ControlName(u"led_Settings_%s", s));
  auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s);
  if constexpr (Traits::kHasLightStrip) {
    const bool newLayout = Traits::Settings().Lock()->NewLayout != 0;
    if (newLayout) {
      if (tabs != nullptr) tabs->SelectItem(3);
      if (m_pLightStrip != nullptr) m_pLightStrip->ShowPanel();
      return;
    }
    if (tabs != nullptr) tabs->SelectItem(4);
  } else {
    if (tabs != nullptr) tabs->SelectItem(Traits::kLedTabItem);
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications

template <class Traits>
void TModelPage<Traits>::Notify(uikit::TNotifyUI& msg) {
  using tmodel_detail::Is;
  if (m_tasks.RunIfMine(msg)) return;
  // The edit kept for a job is greyed with its panel once the user leaves it.
  if (msg.pSender != nullptr && msg.pSender == m_pKeptEdit && Is(msg.sType, u"killfocus")) ReleaseKeptEdit();
  const size_t model = ModelIndex(Traits::kModel);
  if (msg.pSender == nullptr) {
    if (Is(msg.sType, DeviceNotifyNames::ConnectError[model])) {
      m_iConnected = 0;
      RefreshPage();
    } else if (Is(msg.sType, DeviceNotifyNames::Read[model])) {
      m_iConnected = 1;
      RefreshPage();
    } else if (Is(msg.sType, DeviceNotifyNames::UpdateProfile)) {
      if (m_iConnected != 0) Invalidate();
    } else if (Is(msg.sType, DeviceNotifyNames::ChangeLanguageProfile)) {
      if (m_iConnected != 0) {
        ResetTabLabels();
        ShowProfile();
      }
    }
    return;
  }
  const uikit::CDuiString& name = msg.pSender->GetName();
  uikit::CControlUI& sender = *msg.pSender;
  if (Is(msg.sType, u"click")) {
    OnClick(sender, name);
  } else if (Is(msg.sType, u"selectchanged")) {
    OnSelectChanged(sender, name);
  } else if (Is(msg.sType, u"itemselect")) {
    if (Is(name, ControlName(u"result_DPI_count_setting_%s", Traits::kSuffix))) ChangeCpiCount();
  } else if (Is(msg.sType, u"valuechanged")) {
    OnValueChanged(sender, name);
  } else if (Is(msg.sType, u"valuechanging")) {
    OnValueChanging(sender, name);
  } else if (Is(msg.sType, u"textchanged")) {
    OnTextChanged(sender, name);
  } else if (Is(msg.sType, u"killfocus")) {
    OnKillFocus(sender, name);
  } else if (Is(msg.sType, u"mouseenter")) {
    OnHover(true, name);
  } else if (Is(msg.sType, u"mouseleave")) {
    OnHover(false, name);
  }
}

template <class Traits>
void TModelPage<Traits>::OnClick(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  using tmodel_detail::Is;
  const auto s = Traits::kSuffix;
  auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s);
  if (int p = MatchNumbered(name, u"profile%d_%s", 3)) {
    ChooseProfile(p - 1, false);
  } else if (Is(name, ControlName(u"profile_%s", s))) {
    if (tabs != nullptr) tabs->SelectItem(0);
    ShowProfile();
    ResetTabLabels();
    SelectTabLabel(name);
  } else if (Is(name, ControlName(u"marco_manager_%s", s))) {
    ResetTabLabels();
    SelectTabLabel(name);
    if (tabs != nullptr) tabs->SelectItem(1);
  } else if (Is(name, ControlName(u"advanced_Settings_%s", s))) {
    ResetTabLabels();
    SelectTabLabel(name);
    if (tabs != nullptr) tabs->SelectItem(2);
  } else if (Is(name, ControlName(u"fire_macro_Settings_%s", s))) {
    ResetTabLabels();
    SelectTabLabel(name);
    if (tabs != nullptr) tabs->SelectItem(Traits::kFireTabItem);
    if (m_pFirePanel != nullptr) m_pFirePanel->ShowDefaultFireKey();
  } else if (Is(name, ControlName(u"led_Settings_%s", s))) {
    ShowLedTab();
  } else if (int r = MatchNumbered(name, Traits::kResetButton, 3)) {
    if constexpr (TraitsWithChosenFactoryFile<Traits>) ChooseFactoryFile(r - 1);
    const int kind = Traits::FactoryWriteKind(r - 1);
    if (kind > 0) SendWrite(kind);
  } else if (Is(name, ControlName(u"save_data_%s", s))) {
    ChooseExportFile();
  } else if (Is(name, ControlName(u"import_data_%s", s))) {
    ChooseImportFile();
  } else if (int n = MatchNumbered(name, u"result_DPI%d_color_%s", tmodel_detail::kDpiStages)) {
    ChooseCpiColor(n);
  } else if (Is(name, ControlName(u"web_data_%s", s))) {
    // Only http and https links are opened, with an argument vector.
    platform::url::OpenLink(std::u16string_view(sender.GetUserData()));
  } else if (Is(name, ControlName(u"result_default_mouse_system_%s", s))) {
    ApplyPointerSettings(true);
  } else if (int icon = MatchNumbered(name, u"result_report_icon_rate%d_%s", tmodel_detail::kReportRates)) {
    ClickReportRateIcon(icon);
  } else {
    int i = MatchNumbered(name, u"profile_key_%s_%d", tmodel_detail::kMaxKeys);
    if (i == 0) i = MatchNumbered(name, u"profile_key_icon_%s_%d", tmodel_detail::kMaxKeys);
    if (i != 0) {
      HoverKeyIcon(false, i);
      OpenKeyDialog(i - 1, ControlName(u"profile_key_%s_%d", s, i));
    }
  }
}

template <class Traits>
void TModelPage<Traits>::ChooseProfile(int profile, bool fromOption) {
  const auto s = Traits::kSuffix;
  {
    auto store = Traits::Settings().Lock();
    if (profile < 0 || profile >= Traits::ProfileCount(*store)) return;
    store->KeyMode = profile;
  }
  if (fromOption) {
    ShowProfile();
  } else {
    if (auto* tabs = FindNamed<uikit::CTabLayoutUI>(u"Setting_switch_%s", s)) tabs->SelectItem(0);
    ShowProfile();
    ResetTabLabels();
    SelectTabLabel(ControlName(u"profile%d_%s", profile + 1, s));
  }
  SendWrite(kWriteKeyMode);
}

template <class Traits>
void TModelPage<Traits>::ClickReportRateIcon(int n) {
  int old = 0;
  {
    auto store = Traits::Settings().Lock();
    old = store->ReportRate;
    if (old == n - 1) return;
    store->ReportRate = n - 1;
  }
  ::UpdateReportRateIcons(n, old + 1, Traits::kSuffix, m_pManager);
  if (auto* option = FindNamed<uikit::COptionUI>(u"result_report_rate%d_%s", n, Traits::kSuffix)) {
    option->Selected(true, false);
  }
  SendWrite(kWriteReportRate);
}

template <class Traits>
void TModelPage<Traits>::OpenKeyDialog(int keyIndex, std::u16string_view labelName) {
  if (m_pManager == nullptr) return;
  int profile = 0;
  ProfileKeyRecord_T402 record;
  {
    auto store = Traits::Settings().Lock();
    profile = store->KeyMode;
    if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= store->ProfileKeys0.size()) return;
    const auto* list = Traits::ProfileList(*store, profile);
    if (list == nullptr || static_cast<size_t>(keyIndex) >= list->size()) return;
    record = (*list)[static_cast<size_t>(keyIndex)];
  }
  // The assignment belongs to the button of the profile it was opened in, whichever profile the
  // mouse's own buttons have switched to meanwhile.
  const std::u16string label(labelName);
  RunKeyDialog(Traits::kModel, *m_pManager, profile, record,
               [this, profile, label](const ProfileKeyRecord_T402& result) {
                 bool shown = false;
                 {
                   // The store may have been read again meanwhile: the record goes back only where
                   // it still fits.
                   auto store = Traits::Settings().Lock();
                   auto* list = Traits::ProfileList(*store, profile);
                   if (list == nullptr || result.KeyIndex < 0 || static_cast<size_t>(result.KeyIndex) >= list->size()) {
                     return;
                   }
                   ProfileKeyRecord_T402& stored = (*list)[static_cast<size_t>(result.KeyIndex)];
                   stored.Class = result.Class;
                   stored.Flags = result.Flags;
                   stored.Code = result.Code;
                   stored.Value = result.Value;
                   shown = store->KeyMode == profile;
                 }
                 if (shown) {
                   if (auto* shownLabel = Find(label)) shownLabel->SetText(Traits::KeyText(result));
                 }
                 {
                   std::lock_guard<std::mutex> lock(m_dataMutex);
                   const std::pair<int, int> key{profile, result.KeyIndex};
                   if (std::find(m_aPendingKeys.begin(), m_aPendingKeys.end(), key) == m_aPendingKeys.end()) {
                     m_aPendingKeys.push_back(key);
                   }
                 }
                 SendWrite(kWriteProfileKey);
               });
}

template <class Traits>
void TModelPage<Traits>::ChooseExportFile() {
  std::u16string path = ShowSaveFileDialog();
  if (path.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sExportPath = path;
    m_sImagePath = std::move(path);
  }
  SendWrite(kWriteExport);
}

template <class Traits>
void TModelPage<Traits>::ChooseImportFile() {
  std::u16string path = ShowOpenFileDialog();
  if (path.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sImportPath = path;
    m_sImagePath = std::move(path);
  }
  SendWrite(kWriteImport);
}

template <class Traits>
void TModelPage<Traits>::ChooseFactoryFile(int n) {
  const std::optional<std::filesystem::path> file = FactoryProfilePath(Traits::kModel, n);
  if (!file) return;
  m_iChosenFactory = n;
  std::lock_guard<std::mutex> lock(m_dataMutex);
  m_sImagePath = app::FromPath(*file);
}

template <class Traits>
void TModelPage<Traits>::OnSelectChanged(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  using tmodel_detail::Is;
  const auto s = Traits::kSuffix;
  auto* option = dynamic_cast<uikit::COptionUI*>(&sender);
  if (option == nullptr) return;
  // Choices of a group act on the option that became selected only; check boxes act either way.
  const bool selected = option->IsSelected();
  if (int p = MatchNumbered(name, u"option_profile%d_%s", 3)) {
    if (selected) ChooseProfile(p - 1, true);
  } else if (int k = MatchNumbered(name, u"result_fire_continue%d_%s", kFireKeyCount)) {
    Traits::Settings().Lock()->FireContinue[static_cast<size_t>(k - 1)] = selected ? 1 : 0;
    RequestFireKeyWrite(k - 1);
  } else if (Is(name, ControlName(u"result_mouse_system_iscontrol_%s", s))) {
    auto* speed = FindNamed<uikit::CSliderUI>(u"mouse_system_speed_%s", s);
    {
      auto m = MouseSystemSettings.Lock();
      m->enhancePrecision = selected ? 1 : 0;
      if (speed != nullptr) m->speedLevel = speed->GetValue();
    }
    ApplyPointerSettings();
  } else if (Is(name, ControlName(u"result_mouse_system_isscreen_%s", s))) {
    auto* lines = FindNamed<uikit::CSliderUI>(u"mouse_system_screen_speed_%s", s);
    if (lines != nullptr) lines->SetEnabled(!selected);
    {
      auto m = MouseSystemSettings.Lock();
      m->wheelScrollsPage = selected ? 1 : 0;
      if (lines != nullptr) m->wheelLines = lines->GetValue();
    }
    ApplyPointerSettings();
  } else if (int n = MatchNumbered(name, u"result_DPI%d_check_%s", tmodel_detail::kDpiStages)) {
    if (selected) SelectCpiStage(n);
  } else if (int r = MatchNumbered(name, u"result_report_rate%d_%s", tmodel_detail::kReportRates)) {
    if (!selected) return;
    int old = 0;
    {
      auto store = Traits::Settings().Lock();
      old = store->ReportRate;
      store->ReportRate = r - 1;
    }
    ::UpdateReportRateIcons(r, old + 1, s, m_pManager);
    SendWrite(kWriteReportRate);
  } else if (Is(name, ControlName(u"result_LED_light_all_%s", s)) ||
             Is(name, ControlName(u"result_LED_light_half_%s", s))) {
    if (!selected) return;
    Traits::SetLightAll(*Traits::Settings().Lock(), Is(name, ControlName(u"result_LED_light_all_%s", s)) ? 1 : 0);
    SendWrite(kWriteLighting);
  } else {
    for (size_t i = 0; i < Traits::kLedModes.size(); ++i) {
      if (!Is(name, ControlName(Traits::kLedModes[i], s))) continue;
      if (!selected) return;
      int mode = static_cast<int>(i);
      if constexpr (tmodel_detail::LedModeInUserData<Traits>()) mode = ParseDecimal(sender.GetUserData());
      Traits::Settings().Lock()->LedBreathMode = mode;
      SendWrite(kWriteLighting);
      return;
    }
  }
}

template <class Traits>
void TModelPage<Traits>::OnValueChanged(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  using tmodel_detail::Is;
  const auto s = Traits::kSuffix;
  auto* slider = dynamic_cast<uikit::CProgressUI*>(&sender);
  if (slider == nullptr) return;
  const int value = slider->GetValue();
  if (Is(name, ControlName(u"result_mode_speed_%s", s))) {
    Traits::Settings().Lock()->LedBreathRate = value;
    SendWrite(kWriteLighting);
  } else if (Is(name, ControlName(u"mouse_system_speed_%s", s))) {
    MouseSystemSettings.Lock()->speedLevel = value;
    ApplyPointerSettings();
  } else if (Is(name, ControlName(u"mouse_system_double_speed_%s", s))) {
    MouseSystemSettings.Lock()->doubleClickLevel = value;
    ApplyPointerSettings();
  } else if (Is(name, ControlName(u"mouse_system_screen_speed_%s", s))) {
    MouseSystemSettings.Lock()->wheelLines = value;
    ApplyPointerSettings();
  } else if (int n = MatchNumbered(name, u"result_DPI%d_slider_%s", tmodel_detail::kDpiStages)) {
    ChangeCpiValue(n);
  }
}

template <class Traits>
void TModelPage<Traits>::OnValueChanging(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  using tmodel_detail::Is;
  auto* slider = dynamic_cast<uikit::CProgressUI*>(&sender);
  if (slider == nullptr) return;
  const int value = slider->GetValue();
  if (int n = MatchNumbered(name, u"result_DPI%d_slider_%s", tmodel_detail::kDpiStages)) {
    auto* edit = FindNamed(u"result_DPI%d_edit_%s", n, Traits::kSuffix);
    if (edit != nullptr && value >= 0 && static_cast<size_t>(value) < m_aDpiValueTable.size()) {
      edit->SetText(m_aDpiValueTable[static_cast<size_t>(value)]);
    }
    return;
  }
  // Lighting displays of layouts that carry them; only this page's own controls are touched.
  const std::pair<std::u16string_view, std::u16string_view> displays[] = {{u"led_light", u"led_light_display"},
                                                                          {u"led_Speed", u"led_Speed_dispaly"}};
  for (const auto& [from, to] : displays) {
    if (name != from || m_pManager == nullptr) continue;
    if (uikit::CControlUI* display = m_pManager->FindSubControlByName(this, uikit::CDuiString(to))) {
      display->SetText(DecimalText(value));
    }
  }
}

template <class Traits>
void TModelPage<Traits>::OnTextChanged(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  if (MatchNumbered(name, u"result_fire_count%d_%s", kFireKeyCount) != 0) {
    // Above the largest count (a negative number too) the edit shows the largest count.
    const int value = ParseDecimal(sender.GetText());
    if (static_cast<unsigned>(value) > static_cast<unsigned>(kFireCountMax)) sender.SetText(DecimalText(kFireCountMax));
  } else if (MatchNumbered(name, u"result_fire_time%d_%s", kFireKeyCount) != 0) {
    if (ParseDecimal(sender.GetText()) > kFireTimeMax) sender.SetText(DecimalText(kFireTimeMax));
  }
}

template <class Traits>
void TModelPage<Traits>::OnKillFocus(uikit::CControlUI& sender, const uikit::CDuiString& name) {
  (void)sender;
  int k = MatchNumbered(name, u"result_fire_count%d_%s", kFireKeyCount);
  if (k == 0) k = MatchNumbered(name, u"result_fire_time%d_%s", kFireKeyCount);
  if (k != 0) RequestFireKeyWrite(k - 1);
}

template <class Traits>
void TModelPage<Traits>::RequestFireKeyWrite(int k) {
  if (k < 0 || k >= kFireKeyCount) return;
  const auto s = Traits::kSuffix;
  auto* countEdit = FindNamed(u"result_fire_count%d_%s", k + 1, s);
  auto* timeEdit = FindNamed(u"result_fire_time%d_%s", k + 1, s);
  auto* box = FindNamed<uikit::COptionUI>(u"result_fire_continue%d_%s", k + 1, s);
  FireKeyEntry stored = Traits::Settings().Lock()->FireKeys[static_cast<size_t>(k)];
  // The edits are held to their ranges; the corrected value is shown and is what gets written.
  int shownCount = countEdit != nullptr ? ParseDecimal(countEdit->GetText()) : stored.Count + 1;
  int time = timeEdit != nullptr ? ParseDecimal(timeEdit->GetText()) : stored.Time;
  shownCount = ClampFireCount(shownCount);
  time = ClampFireTime(time);
  if (countEdit != nullptr && countEdit->GetText() != DecimalText(shownCount))
    countEdit->SetText(DecimalText(shownCount));
  if (timeEdit != nullptr && timeEdit->GetText() != DecimalText(time)) timeEdit->SetText(DecimalText(time));
  FireKeyChange change{shownCount - 1, time, box != nullptr && box->IsSelected()};
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_aFireRequest[static_cast<size_t>(k)] = change;
  }
  SendWrite(kWriteFireKey1 + k);
}

template <class Traits>
void TModelPage<Traits>::OnHover(bool entering, const uikit::CDuiString& name) {
  const auto s = Traits::kSuffix;
  if (int i = MatchNumbered(name, u"profile_key_%s_%d", tmodel_detail::kMaxKeys)) {
    HoverKeyIcon(entering, i);
  } else if (tmodel_detail::Is(name, ControlName(u"mouse_led_gif_button_%s", s))) {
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

template <class Traits>
void TModelPage<Traits>::ChangeCpiCount() {
  const auto s = Traits::kSuffix;
  auto* combo = FindNamed<uikit::CComboUI>(u"result_DPI_count_setting_%s", s);
  if (combo == nullptr) return;
  const int count = combo->GetCurSel() + 1;
  size_t stages = 0;
  {
    auto store = Traits::Settings().Lock();
    stages = store->CpiStages.size();
    if (count < 1 || static_cast<size_t>(count) > std::min<size_t>(stages, tmodel_detail::kDpiStages)) return;
    store->CpiStageCount = count;
    store->CurrentCpiStage = count;
  }
  const int shown = std::min(static_cast<int>(stages), tmodel_detail::kDpiStages);
  for (int n = 1; n <= shown; ++n) {
    const bool inUse = n <= count;
    for (std::u16string_view pattern :
         {u"result_DPI%d_edit_%s", u"result_DPI%d_check_%s", u"result_DPI%d_slider_%s", u"result_DPI%d_color_%s"}) {
      if (auto* c = FindNamed(pattern, n, s)) c->SetEnabled(inUse);
    }
    if (auto* check = FindNamed<uikit::COptionUI>(u"result_DPI%d_check_%s", n, s)) check->Selected(n == count, false);
  }
  SendWrite(kWriteCpi);
}

template <class Traits>
void TModelPage<Traits>::SelectCpiStage(int n) {
  if (FindNamed(u"result_DPI%d_check_%s", n, Traits::kSuffix) == nullptr) return;
  {
    auto store = Traits::Settings().Lock();
    if (n < 1 || n > store->CpiStageCount || static_cast<size_t>(n) > store->CpiStages.size()) return;
    store->CurrentCpiStage = n;
  }
  SendWrite(kWriteCpi);
}

template <class Traits>
void TModelPage<Traits>::ChangeCpiValue(int n) {
  auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI%d_slider_%s", n, Traits::kSuffix);
  if (slider == nullptr) return;
  const int value = slider->GetValue();
  {
    auto store = Traits::Settings().Lock();
    if (n < 1 || static_cast<size_t>(n) > store->CpiStages.size()) return;
    store->CpiStages[static_cast<size_t>(n - 1)].Value = value;
  }
  auto* edit = FindNamed(u"result_DPI%d_edit_%s", n, Traits::kSuffix);
  if (edit != nullptr && value >= 0 && static_cast<size_t>(value) < m_aDpiValueTable.size()) {
    edit->SetText(m_aDpiValueTable[static_cast<size_t>(value)]);
  }
  QueueCpiStage(n);
  SendWrite(kWriteCpi);
}

template <class Traits>
void TModelPage<Traits>::QueueCpiStage(int n) {
  std::lock_guard<std::mutex> lock(m_dataMutex);
  if (std::find(m_aPendingCpiStages.begin(), m_aPendingCpiStages.end(), n) == m_aPendingCpiStages.end()) {
    m_aPendingCpiStages.push_back(n);
  }
}

template <class Traits>
void TModelPage<Traits>::ChooseCpiColor(int n) {
  uint32_t color = 0;
  {
    auto store = Traits::Settings().Lock();
    if (n < 1 || static_cast<size_t>(n) > store->CpiStages.size()) return;
    color = tmodel_detail::StageColor(store->CpiStages[static_cast<size_t>(n - 1)]);
  }
  auto* picker = new ColorPicker(OwnerWindow());
  if (!picker->ShowColorDialog(&color)) return;
  auto* button = FindNamed(u"result_DPI%d_color_%s", n, Traits::kSuffix);
  if (button == nullptr) return;
  {
    auto store = Traits::Settings().Lock();
    if (static_cast<size_t>(n) > store->CpiStages.size()) return;
    CpiStageRecord_T402& r = store->CpiStages[static_cast<size_t>(n - 1)];
    r.Red = static_cast<int>((color >> 16) & 0xFF);
    r.Green = static_cast<int>((color >> 8) & 0xFF);
    r.Blue = static_cast<int>(color & 0xFF);
  }
  button->SetBkColor(0xFF000000u | (color & 0x00FFFFFFu));
  QueueCpiStage(n);
  SendWrite(kWriteCpi);
}

// ---------------------------------------------------------------------------------------------
// Writing the mouse

template <class Traits>
bool TModelPage<Traits>::WriteToDevice(int kind) {
  PostUi([this] { DisablePanelForJob(); });
  m_bFailureShown = false;
  const unsigned requestsBefore = m_iWriteRequests;
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  bool result = true;
  const int factory = Traits::FactoryProfileOfKind(kind);
  switch (kind) {
    case kWriteKeyMode:
      result = Traits::WriteKeyMode(dll);
      break;
    case kWriteCpi: {
      std::vector<int> stages;
      {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        stages.swap(m_aPendingCpiStages);
      }
      if (stages.empty()) {
        result = Traits::WriteCpiSettings(dll, -1);
      } else {
        for (int stage : stages) result = Traits::WriteCpiSettings(dll, stage) && result;
      }
      break;
    }
    case kWriteProfileKey: {
      std::vector<std::pair<int, int>> keys;
      {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        keys.swap(m_aPendingKeys);
      }
      for (const auto& [profile, key] : keys) result = Traits::WriteProfileKey(dll, profile, key) && result;
      break;
    }
    case kWriteFireKey1:
    case kWriteFireKey1 + 1:
    case kWriteFireKey1 + 2:
      result = WriteFireKey(kind - kWriteFireKey1);
      break;
    case kWriteReportRate:
      result = Traits::WriteReportRate(dll);
      m_bRateResetPending = true;
      break;
    case kWriteLighting:
      result = Traits::WriteLighting(dll);
      break;
    case kWriteExport:
      result = ExportImageFile();
      break;
    case kWriteImport: {
      std::u16string path;
      {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        path = m_sImportPath;
      }
      result = ApplyImageFile(path, false);
      break;
    }
    default:
      if (factory >= 0) {
        if constexpr (TraitsWithChosenFactoryFile<Traits>) {
          result = ApplyFactoryProfile(m_iChosenFactory);
        } else {
          result = ApplyFactoryProfile(factory);
        }
      } else {
        result = WriteOwnKind(kind);
      }
      break;
  }
  // The image kinds (export, import, factory profiles) leave the mouse as it was when they fail (a
  // file that is missing, short or refused), so the page shows what it showed: they are told, but
  // the mouse is not read again.
  const bool imageKind = kind == kWriteExport || kind == kWriteImport || factory >= 0;
  // A restart kind that wrote nothing (no file, a refused image, no mouse) leaves the mouse as it
  // was: without the library's restart handshake nothing else would enable the panel again.
  if (Traits::RestartsMouse(kind) && (result || Traits::kHasResetHandshake)) {
    if constexpr (Traits::kHasResetHandshake) {
      // The mouse restarts: arrivals are ignored until the library has opened it again and the
      // reset callback has run (on this thread, inside the call).
      Traits::ResetPending() = 1;
      Traits::SetResetCallBack(dll, &TModelPage::OnDeviceReset, this);
    } else {
      // The mouse restarts: the page stays greyed, and the mouse listed, until the main window
      // sees the restart over (the mouse opens again, or is read on its arrival) or failed.
      m_bRestarting = true;
      // No edit stays usable in a panel that waits for its mouse.
      PostUi([this] { SetPanelEnabled(false); });
    }
    if (!result) TellWriteFailed(kind);
  } else {
    if (!result) {
      bool mouseThere = false;
      // The page shows the user's values, which the mouse may not hold (and the library's copy
      // already does: it takes a value before sending it): the mouse is read again, so that the
      // page shows what it holds. Not when an edit came after this job started: the re-read would
      // replace the store that edit changed, and the write queued for it sends the failed
      // settings again.
      if (!imageKind && m_iConnected == 1 && m_iWriteRequests == requestsBefore) {
        platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": reading the mouse again after a failed write");
        ReadAllFromDevice();
        mouseThere = m_bReadOpened;
      }
      TellWriteFailed(kind, mouseThere);
    }
    // The page may have lost its mouse meanwhile: its panel then stays disabled.
    PostUi([this] { EnablePanelAgain(); });
  }
  return result;
}

template <class Traits>
void TModelPage<Traits>::TellWriteFailed(int kind, bool mouseThere) {
  platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": write kind " + std::to_string(kind) + " failed");
  // Told once per job, and not again when the job has shown a message of its own.
  if (m_bFailureShown.exchange(true)) return;
  PostUi([this, mouseThere] {
    // A page that has lost its mouse (pulled out) shows it as lost: that tells the user already.
    // A mouse that is there but could not be read again after the failure is told.
    if (m_iConnected != 0 || mouseThere) {
      (new WarrningMessage(OwnerWindow(), LanguageText(std::u16string(tmodel_detail::kWriteFailedText))))
          ->ShowMessage();
    }
  });
}

template <class Traits>
void TModelPage<Traits>::TellImageRefused(const std::u16string& path, const std::string& why) {
  platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": image file " + platform::ToUtf8(path) + " refused: " + why);
  m_bFailureShown = true;
  PostMessageBox(tmodel_detail::kImageRefusedText);
}

template <class Traits>
void TModelPage<Traits>::PostMessageBox(std::u16string_view text) {
  PostUi([this, message = std::u16string(text)] {
    (new WarrningMessage(OwnerWindow(), LanguageText(message)))->ShowMessage();
  });
}

template <class Traits>
bool TModelPage<Traits>::WriteOwnKind(int kind) {
  return Traits::WriteModelKind(*DLLFunctionManager::GetInstance(), kind, m_pLightStrip);
}

template <class Traits>
void TModelPage<Traits>::OnDeviceReset(int* failed, void* user) {
  if (user == nullptr) return;
  static_cast<TModelPage*>(user)->HandleDeviceReset(failed != nullptr ? *failed : 1);
}

template <class Traits>
void TModelPage<Traits>::HandleDeviceReset(int failed) {
  Traits::ResetPending() = 0;
  // The flag belongs to this reset only, whatever its outcome: a later restart (a factory profile,
  // an import) reads the whole mouse again.
  const bool rateOnly = m_bRateResetPending.exchange(false);
  if (failed != 0) return;
  if (rateOnly) {
    Traits::ReadReportRate(*DLLFunctionManager::GetInstance());
    const int code = Traits::Settings().Lock()->ReportRate;
    PostUi([this, code] {
      ShowReportRate(code);
      SetPanelEnabled(true);
      // Not read again: the pointer panel shows the desktop's settings as they are now.
      if (m_pManager != nullptr) ShowPointerSettings();
    });
    return;
  }
  ReadAllFromDevice();
}

template <class Traits>
bool TModelPage<Traits>::WriteFireKey(int k) {
  if (k < 0 || k >= kFireKeyCount) return false;
  std::optional<FireKeyChange> request;
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    request = m_aFireRequest[static_cast<size_t>(k)];
  }
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  // The fire key as the mouse holds it tells which button records run it. The store's copy is not
  // reliable for that: the assignment texts note the time of the last matching record in it.
  int deviceCount = 0;
  int deviceTime = 0;
  const bool known = Traits::GetFireKey(dll, k, &deviceCount, &deviceTime) == 0;
  std::vector<std::pair<int, int>> changed;
  {
    auto store = Traits::Settings().Lock();
    FireKeyEntry& entry = store->FireKeys[static_cast<size_t>(k)];
    const FireKeyChange change =
        request.value_or(FireKeyChange{entry.Count, entry.Time, store->FireContinue[static_cast<size_t>(k)] != 0});
    const int oldCount = known ? deviceCount : entry.Count;
    const int oldTime = known ? deviceTime : entry.Time;
    changed = RewriteFireKeyRecords(Traits::ProfileLists(*store), oldCount, oldTime, change);
    entry.Count = change.count;
    entry.Time = change.time;
  }
  bool ok = true;
  for (const auto& [profile, key] : changed) ok = Traits::WriteProfileKey(dll, profile, key) && ok;
  return Traits::WriteFireKey(dll, k) && ok;
}

template <class Traits>
bool TModelPage<Traits>::ExportImageFile() {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  std::u16string path;
  {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    path = m_sExportPath;
  }
  if (path.empty()) return false;
  const auto [vid, pid] = Traits::Ids();
  const int fireTab = Traits::Settings().Lock()->FireTabVisible;
  if (Traits::InitMCUDevice(dll, vid, pid, fireTab) != 0) return false;
  std::array<uint8_t, tmodel_detail::kImageSize> image{};
  const int read = Traits::SaveImage(dll, image.data());
  platform::SleepMs(100);
  if (read != 0) return false;
  if (WriteBinaryFile(path, image)) return true;
  // The mouse was read: the file is what failed, and the message names it rather than the mouse.
  platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": image file " + platform::ToUtf8(path) +
                  " could not be written");
  m_bFailureShown = true;
  PostUi([this, path] { ShowFileNotWritten(OwnerWindow(), path); });
  return false;
}

template <class Traits>
bool TModelPage<Traits>::ApplyImageFile(const std::u16string& path, bool skipCheck) {
  std::array<uint8_t, tmodel_detail::kImageSize> image{};
  size_t size = 0;
  // A file that cannot be read is a failed write; one shorter than an image is not an image of this
  // mouse, and is refused as such. Nothing is written either way. A user's file that cannot be read
  // is told as the file's failure, not the mouse's.
  if (path.empty()) return false;
  if (!ReadBinaryFile(path, image.data(), image.size(), size)) {
    if (!skipCheck) {
      platform::Trace(platform::ToUtf8(Traits::kSuffix) + ": image file " + platform::ToUtf8(path) +
                      " could not be read");
      m_bFailureShown = true;
      PostMessageBox(kFileNotReadText);
    }
    return false;
  }
  if (size < image.size()) {
    TellImageRefused(path, std::to_string(size) + " bytes");
    return false;
  }
  if constexpr (TraitsWithLayoutImages<Traits>) {
    // An image the mouse could not read back whole (another layout's, or damaged) would leave it
    // unreadable: it is refused, a factory profile as well, and nothing is written.
    const int layout = m_iMouseLayout;
    if (layout < 0 || !Traits::ImageFitsMouse(image.data(), layout == 1)) {
      TellImageRefused(path, layout < 0 ? "the mouse's memory layout is not known"
                                        : std::string("no image of the ") + (layout == 1 ? "new" : "old") +
                                              " memory layout with matching checksums");
      return false;
    }
  }
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  if constexpr (TraitsWithNotConnectedMessage<Traits>) {
    // The image goes to the mouse the page has read (or the read has just opened to restore a
    // damaged configuration); otherwise the page says so, on the UI thread, and writes nothing.
    if (m_iConnected != 1 && !m_bRestoringAfterRead) {
      ShowMessageAndWait(Traits::kNotConnectedMessage);
      return false;
    }
  } else {
    const auto [vid, pid] = Traits::Ids();
    const int fireTab = Traits::Settings().Lock()->FireTabVisible;
    if (Traits::InitMCUDevice(dll, vid, pid, fireTab) != 0) return false;
  }
  return Traits::WriteImage(dll, image.data(), skipCheck ? 1 : 0) == 0;
}

template <class Traits>
void TModelPage<Traits>::ShowMessageAndWait(std::u16string_view text) {
  // Set once the box has been closed, or once the UI thread has let go of the box without showing
  // it (the last copy of the task that holds `Release` is gone).
  struct Closed {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    void Set() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
      }
      changed.notify_all();
    }
  };
  struct Release {
    explicit Release(std::shared_ptr<Closed> c) : closed(std::move(c)) {}
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() { closed->Set(); }
    std::shared_ptr<Closed> closed;
  };
  // A task that tells, when it goes, whether it ran.
  struct Probe {
    explicit Probe(std::shared_ptr<std::atomic<bool>> d) : dropped(std::move(d)) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() {
      if (!ran) *dropped = true;
    }
    std::shared_ptr<std::atomic<bool>> dropped;
    bool ran = false;
  };
  m_bFailureShown = true;
  auto closed = std::make_shared<Closed>();
  {
    auto release = std::make_shared<Release>(closed);
    PostUi([this, release, message = std::u16string(text)] {
      (new WarrningMessage(OwnerWindow(), LanguageText(message)))->ShowMessage();
    });
  }
  auto dropped = std::make_shared<std::atomic<bool>>(false);
  std::unique_lock<std::mutex> lock(closed->mutex);
  while (!closed->changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return closed->done; })) {
    // A closing main window drops the work posted to it from then on, but waits for this job
    // before it lets go of the box it already holds: a probe it drops says the box will not show.
    lock.unlock();
    {
      auto probe = std::make_shared<Probe>(dropped);
      PostUi([probe] { probe->ran = true; });
    }
    lock.lock();
    if (*dropped) break;
  }
}

template <class Traits>
bool TModelPage<Traits>::ApplyFactoryProfile(int n) {
  std::optional<std::filesystem::path> file;
  if constexpr (TraitsWithLayoutImages<Traits>) {
    // The profile of the mouse's own layout; without a read that opened it, the new layout's
    // (refused by the image check all the same).
    file = Traits::FactoryProfileFile(n, m_iMouseLayout != 0);
  } else {
    file = FactoryProfilePath(Traits::kModel, n);
  }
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
