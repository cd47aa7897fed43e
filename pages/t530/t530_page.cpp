#include "pages/t530/t530_page.h"

#include <algorithm>

#include "pages/t530/dpi_values.h"
#include "pages/tmodel/tmodel_page_impl.h"

namespace pages {
template class TModelPage<T530Traits>;
}  // namespace pages

namespace {

using pages::ControlName;
using pages::T530Traits;
using pages::t530::SwitchModes;

constexpr int kRandomTimeOn = 10;  // the delay a switched-on box starts with
constexpr int kRandomTimeMin = 1;
constexpr int kRandomTimeMax = 255;

// What an option asks of the two combo-key groups. The mouse holds one choice per group pair: the
// back button switching the lighting (slot 2 the lighting switch), the middle or a DPI button
// switching modes (slot 4 a mode switch, slot 2 none) or the back or forward button switching
// modes (slot 2 a mode switch, slot 4 none). Choosing an option of one of these clears the options
// of the other two, so that the page shows what the mouse holds.
enum class SwitchGroups { kLighting, kSlot4Mode, kSlot2Mode, kNeither };

// The switch-mode options and what each one stands for.
struct SwitchOption {
  std::u16string_view pattern;
  bool SwitchModes::*member;
  SwitchGroups groups;
};
constexpr SwitchOption kSwitchOptions[] = {
    {u"result_back_key_switch_led_%s", &SwitchModes::backLighting, SwitchGroups::kLighting},
    {u"result_middle_key_switch_mode_%s", &SwitchModes::middle, SwitchGroups::kSlot4Mode},
    {u"result_cpi_key_switch_mode_%s", &SwitchModes::dpi, SwitchGroups::kSlot4Mode},
    {u"result_cpi+_key_switch_mode_%s", &SwitchModes::dpiUp, SwitchGroups::kSlot4Mode},
    {u"result_cpi-_key_switch_mode_%s", &SwitchModes::dpiDown, SwitchGroups::kSlot4Mode},
    {u"result_back_key_switch_mode_%s", &SwitchModes::backMode, SwitchGroups::kSlot2Mode},
    {u"result_forward_key_switch_mode_%s", &SwitchModes::forwardMode, SwitchGroups::kSlot2Mode},
    {u"result_gun_key_switch_mode_%s", &SwitchModes::gun, SwitchGroups::kNeither},
};

bool Is(std::u16string_view a, std::u16string_view b) { return uikit::EqualsNoCase(a, b); }

}  // namespace

void CDialogMouseT530Setting::BuildPage() {
  TModelPage::BuildPage();
  if (m_pManager == nullptr) return;
  if (auto* speed = FindNamed(u"result_mode_speed_%s", T530Traits::kSuffix)) m_sLedType = speed->GetUserData();
  T530Traits::SetLedType(m_sLedType);
  // Every slider position has a text: the layout's values, then "0".
  auto* edit = FindNamed(u"result_DPI1_edit_%s", T530Traits::kSuffix);
  auto* slider = FindNamed<uikit::CSliderUI>(u"result_DPI1_slider_%s", T530Traits::kSuffix);
  if (edit != nullptr) {
    const int positions = slider != nullptr ? slider->GetMaxValue() - slider->GetMinValue() + 1 : 0;
    m_aDpiValueTable = pages::t530::BuildDpiValueTable(edit->GetUserData(), positions);
  }
}

void CDialogMouseT530Setting::DoEvent(uikit::TEventUI& event) {
  if (event.Type == uikit::UIEVENT_TIMER && event.wParam == kRedrawTimer && event.pSender != nullptr) {
    event.pSender->Invalidate();
    if (m_pManager != nullptr) m_pManager->SetTimer(this, kRedrawTimer, kRedrawPeriodMs);
  }
  // Every other event that reaches the page itself is dropped: the page neither scrolls nor
  // passes events on to its parent.
}

uikit::CControlUI* CDialogMouseT530Setting::CreateControl(const uikit::CDuiString& className) {
  uikit::CControlUI* control = TModelPage::CreateControl(className);
  if (control != nullptr && Is(className, ControlName(u"MacroSettingFolderPage_%s", T530Traits::kSuffix))) {
    m_bFolderMacroPage = true;
  }
  return control;
}

void CDialogMouseT530Setting::Notify(uikit::TNotifyUI& msg) {
  if (msg.pSender != nullptr) {
    const uikit::CDuiString& name = msg.pSender->GetName();
    const auto suffix = T530Traits::kSuffix;
    if (Is(msg.sType, u"selectchanged")) {
      if (auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender)) {
        for (const SwitchOption& s : kSwitchOptions) {
          if (!Is(name, ControlName(s.pattern, suffix))) continue;
          OnSwitchOptionChanged(*option);
          return;
        }
        // The folder-style macro page answers the random delay where it is hosted.
        if (!m_bFolderMacroPage && Is(name, ControlName(u"random_time_check_%s", suffix))) {
          OnRandomTimeSwitched(*option);
          return;
        }
      }
    } else if (Is(msg.sType, u"textchanged")) {
      if (!m_bFolderMacroPage && Is(name, ControlName(u"random_time_edit_%s", suffix))) {
        OnRandomTimeTyped(*msg.pSender);
        return;
      }
    }
  }
  TModelPage::Notify(msg);
}

void CDialogMouseT530Setting::RefreshPage() {
  TModelPage::RefreshPage();
  if (m_iConnected == 0) return;
  ShowSwitchModes();
  ShowRandomTime();
}

// ---------------------------------------------------------------------------------------------
// Switch modes

SwitchModes CDialogMouseT530Setting::ReadSwitchOptions() const {
  SwitchModes modes;
  for (const SwitchOption& s : kSwitchOptions) {
    if (auto* option = FindNamed<uikit::COptionUI>(s.pattern, T530Traits::kSuffix))
      modes.*s.member = option->IsSelected();
  }
  return modes;
}

void CDialogMouseT530Setting::ShowSwitchModes() {
  SwitchModes shown;
  {
    auto store = T530Traits::Settings().Lock();
    shown =
        pages::t530::ShownSwitchModes(store->ProfileKeys0, store->ProfileKeys1, store->ComboKeys2, store->ComboKeys4);
  }
  for (const SwitchOption& s : kSwitchOptions) {
    if (auto* option = FindNamed<uikit::COptionUI>(s.pattern, T530Traits::kSuffix))
      option->Selected(shown.*s.member, false);
  }
}

void CDialogMouseT530Setting::OnSwitchOptionChanged(uikit::COptionUI& option) {
  // An option of a radio group acts when it becomes selected (the one that loses the selection
  // says so first); a check box acts either way. Each recomputes from all the options.
  const bool selected = option.IsSelected();
  if (!option.GetGroup().empty() && !selected) return;
  const auto suffix = T530Traits::kSuffix;
  const std::u16string& name = option.GetName();
  if (selected) {
    // The chosen option's groups replace the others': their options are cleared here, without a
    // notification of their own, and the one write below carries the change.
    SwitchGroups chosen = SwitchGroups::kNeither;
    for (const SwitchOption& s : kSwitchOptions) {
      if (Is(name, ControlName(s.pattern, suffix))) chosen = s.groups;
    }
    if (chosen != SwitchGroups::kNeither) {
      for (const SwitchOption& s : kSwitchOptions) {
        if (s.groups == chosen || s.groups == SwitchGroups::kNeither) continue;
        if (auto* other = FindNamed<uikit::COptionUI>(s.pattern, suffix)) other->Selected(false, false);
      }
    }
  }
  const SwitchModes modes = ReadSwitchOptions();
  std::vector<std::pair<int, int>> changed;
  {
    auto store = T530Traits::Settings().Lock();
    changed = pages::t530::ApplySwitchModes(modes, store->ProfileKeys0, store->ProfileKeys1, store->ComboKeys2,
                                            store->ComboKeys4);
  }
  {
    std::lock_guard<std::mutex> lock(m_switchMutex);
    for (const auto& key : changed) {
      if (std::find(m_aSwitchKeys.begin(), m_aSwitchKeys.end(), key) == m_aSwitchKeys.end()) {
        m_aSwitchKeys.push_back(key);
      }
    }
  }
  SendWrite(T530Traits::kWriteSwitchModes);
}

bool CDialogMouseT530Setting::WriteOwnKind(int kind) {
  if (kind != T530Traits::kWriteSwitchModes) return TModelPage::WriteOwnKind(kind);
  // Every record the switch modes changed since the last write of the kind, then the groups.
  std::vector<std::pair<int, int>> keys;
  {
    std::lock_guard<std::mutex> lock(m_switchMutex);
    keys.swap(m_aSwitchKeys);
  }
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  bool ok = true;
  for (const auto& [profile, key] : keys) ok = T530Traits::WriteProfileKey(dll, profile, key) && ok;
  return TModelPage::WriteOwnKind(kind) && ok;
}

// ---------------------------------------------------------------------------------------------
// Random extra delay of macros

void CDialogMouseT530Setting::ShowRandomTime() {
  auto* edit = FindNamed(u"random_time_edit_%s", T530Traits::kSuffix);
  if (edit == nullptr) return;
  const int value = T530Traits::Settings().Lock()->RandomTime;
  if (auto* box = FindNamed<uikit::COptionUI>(u"random_time_check_%s", T530Traits::kSuffix)) {
    box->Selected(value != 0, false);
  }
  edit->SetEnabled(value != 0);
  edit->SetText(pages::DecimalText(value));
}

void CDialogMouseT530Setting::OnRandomTimeSwitched(uikit::COptionUI& box) {
  const int value = box.IsSelected() ? kRandomTimeOn : 0;
  if (auto* edit = FindNamed(u"random_time_edit_%s", T530Traits::kSuffix)) {
    edit->SetEnabled(value != 0);
    edit->SetText(pages::DecimalText(value));
  }
  StoreRandomTime(value);
}

void CDialogMouseT530Setting::OnRandomTimeTyped(uikit::CControlUI& edit) {
  const int typed = pages::ParseDecimal(edit.GetText());
  const int value = std::clamp(typed, kRandomTimeMin, kRandomTimeMax);
  if (value != typed) edit.SetText(pages::DecimalText(value));
  StoreRandomTime(value);
}

void CDialogMouseT530Setting::StoreRandomTime(int value) {
  T530Traits::Settings().Lock()->RandomTime = value;
  SendWrite(T530Traits::kWriteRandomTime);
}
