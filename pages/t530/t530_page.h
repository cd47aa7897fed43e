#pragma once
// CDialogMouseT530Setting: the settings page of the T530 mouse, made by the main window's page
// factory for the layout class name "MousePageT530" (registered in pages/registration.cpp). It is
// the T-model page with the T530's traits, and adds what only the T530 has:
// - the button switch modes: eight options whose changes go into the button records of both
//   profiles and the two combo-key groups (write kind 12), redrawn from them after every read;
// - the random extra delay of macros ("random_time_check_T530", "random_time_edit_T530"): the
//   page shows the value read from the mouse and writes it (kind 13); the changes of the two
//   controls are answered by the T530 folder-style macro page when the page's layout hosts one,
//   else by this page, so that each change is handled, and written, once;
// - its event routine: the page takes no wheel, key or mouse events of its own, only the
//   redraw timer.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pages/t530/switch_modes.h"
#include "pages/t530/t530_traits.h"
#include "pages/tmodel/tmodel_page.h"

namespace pages {
extern template class TModelPage<T530Traits>;
}  // namespace pages

class CDialogMouseT530Setting : public pages::TModelPage<pages::T530Traits> {
 public:
  // The timer that redraws the control that asked for it every 50 ms (a lighting animation).
  static constexpr uikit::UINT kRedrawTimer = 19860830;
  static constexpr uikit::UINT kRedrawPeriodMs = 50;

  using TModelPage::TModelPage;

  void BuildPage() override;
  void DoEvent(uikit::TEventUI& event) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override;
  void Notify(uikit::TNotifyUI& msg) override;
  void RefreshPage() override;

  // The options as the records and groups of the store show them, set without notification.
  void ShowSwitchModes();
  // The random delay of the store: box cleared and edit disabled for 0, else box selected and the
  // value in the enabled edit; without notification. Nothing when the layout has no such edit.
  void ShowRandomTime();

  // The LED type of the layout ("RGB" or another text).
  const std::u16string& LedType() const { return m_sLedType; }
  // True when the page made the folder-style macro page, which then answers the random delay.
  bool HostsFolderMacroPage() const { return m_bFolderMacroPage; }

 protected:
  bool WriteOwnKind(int kind) override;

 private:
  pages::t530::SwitchModes ReadSwitchOptions() const;
  void OnSwitchOptionChanged(uikit::COptionUI& option);
  void OnRandomTimeSwitched(uikit::COptionUI& box);
  void OnRandomTimeTyped(uikit::CControlUI& edit);
  void StoreRandomTime(int value);

  std::u16string m_sLedType;
  bool m_bFolderMacroPage = false;
  // (profile, button index) of the records the switch modes changed since the last kind 12.
  std::mutex m_switchMutex;
  std::vector<std::pair<int, int>> m_aSwitchKeys;
};
