#pragma once
// What the rapid-fire panels share: the panel builds its layout into itself and hears its own
// controls' notifications, shows one of seven weapon slots at a time (slot 0 when the page's
// rapid-fire tab is opened and none is shown yet), and names its controls with the model's suffix
// ("gun_AKM_T402").

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pages/common/subpages.h"
#include "uikit/container.h"
#include "uikit/notify.h"

namespace keyedit {

class FirePanel : public uikit::CContainerUI,
                  public uikit::INotifyUI,
                  public uikit::IDialogBuilderCallback,
                  public pages::IFireKeyPanel {
 public:
  ~FirePanel() override;

  void DoInit() override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString&) override { return nullptr; }

  // Shows slot 0 when no slot is shown yet (the page's rapid-fire tab was opened).
  void ShowDefaultFireKey() override;
  // Shows no slot (after a device read).
  void ResetCurrentFireKey() override { m_iCurFireKey = -1; }
  virtual void ShowFireKey(int slot) = 0;

  // The slot shown, -1 before any.
  int m_iCurFireKey = -1;

  // The record indexes a slot shows, the first one first: one record a slot, except that with
  // `grouped` slots 5 and 6 chain records 5 and 6, and 7, 8 and 9. Empty for no slot.
  static std::vector<int> GroupedSlotRecords(bool grouped, int slot);

 protected:
  // `layoutFile` ("XML\FireKeyEdit_T402.xml") is built into the panel; `suffix` ("T402") ends the
  // names of the weapon buttons.
  FirePanel(std::u16string layoutFile, std::u16string suffix, uikit::HWND owner);

  uikit::CControlUI* FindByName(const std::u16string& name) const;
  // The weapon button of `slot` ("gun_AKM_T402"); empty for no slot.
  std::u16string PresetName(int slot) const;
  // Highlights the weapon button of `slot`, whatever was highlighted before (no notification).
  void SelectPreset(int slot);
  static constexpr int kSlots = 7;

  uikit::HWND owner_;

 private:
  std::u16string layoutFile_;
  std::u16string suffix_;
};

}  // namespace keyedit
