#pragma once
// The light-strip panel of the T402 page (new memory layout only). Each of the eight LED modes of
// the mouse plays one light-strip effect; each effect has one three-byte parameter entry. The
// panel lets the user pick the LED mode, the effect of each mode, and the parameters of the current
// mode's effect; which parameter controls an effect uses is told by the effect's visibility text
// in the layout. It writes the eight mode bytes itself, as a device task off the UI thread
// (app/ui/device_tasks.h), and asks the page for the other writes (queued "WRITE_T402DATA": 8 LED
// mode, 12 the edited entries, 13 voice control, 14 LED power).

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pages/common/subpages.h"
#include "pages/lightstrip/led_fields.h"
#include "uikit/container.h"
#include "uikit/notify.h"

namespace uikit {
class COptionUI;
}

class UartLedEdit_T402 : public uikit::CContainerUI,
                         public uikit::INotifyUI,
                         public uikit::IDialogBuilderCallback,
                         public pages::ILightStripPanel {
 public:
  explicit UartLedEdit_T402(uikit::HWND owner);
  ~UartLedEdit_T402() override;

  void DoInit() override;
  void Notify(uikit::TNotifyUI& msg) override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // Shows the store's light-strip settings (the page's light-strip tab was opened).
  void ShowPanel() override;
  void ShowEffect();
  // The entry being edited (the effect of the current LED mode).
  int CurrentEffect() const override { return m_iEffect; }
  // The entries edited since the last call, each once, in edit order: what write kind 12 writes.
  std::vector<int> TakeEditedEffects() override;

  static UartLedEdit_T402* s_pInstance;

  uikit::HWND m_pOwner;
  std::map<int, std::u16string> m_mEffectSpecs;
  std::array<uikit::CContainerUI*, lightstrip::kGroupCount> m_aGroups{};
  // Chosen on the UI thread, read by the write job's thread.
  std::atomic<int> m_iEffect{0};

 private:
  std::mutex m_editedMutex;
  std::vector<int> m_aEditedEffects;  // guarded by m_editedMutex

 private:
  uikit::CControlUI* FindByName(const std::u16string& name) const;
  uikit::COptionUI* Option(const std::u16string& name) const;
  void RequestWrite(int kind);
  // The entry being edited; false when the store has none.
  bool LoadEntry(lightstrip::LedEntryBytes& entry) const;
  void StoreEntry(const lightstrip::LedEntryBytes& entry);
  void ShowFields();
  void ApplyVisibility(const std::u16string& spec);
  void EnableColorRows(bool on);
  void SelectColorOptions(const lightstrip::LedEntryBytes& entry);
  void SetModeEffect(int mode);
  void SetTransitionColor(int color);
  void SetBackgroundColor(int color);
  void ChooseColor(bool stepped);
  int ComboSelection(int mode) const;
};
