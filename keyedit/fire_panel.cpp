/*
 * Builds a rapid-fire panel from its layout file once a paint manager is there, listens to its
 * notifications until destruction, and maps a slot number to its records and weapon button. A slot
 * outside 0 to 6 gives an empty result or no action, so -1 can be passed for no slot.
 */
#include "keyedit/fire_panel.h"

#include "uikit/button.h"
#include "uikit/dialogbuilder.h"
#include "uikit/paintmanager.h"

namespace keyedit {

namespace {

// The weapon buttons of the seven slots, without the suffix.
constexpr std::array<std::u16string_view, 7> kGunPresets = {
    u"gun_AKM", u"gun_M16", u"gun_M4", u"gun_UMP9", u"gun_SCAR-L", u"gun_556mm_Fire", u"gun_762mm_Fire"};

}  // namespace

FirePanel::FirePanel(std::u16string layoutFile, std::u16string suffix, uikit::HWND owner)
    : owner_(owner), layoutFile_(std::move(layoutFile)), suffix_(std::move(suffix)) {}

FirePanel::~FirePanel() {
  // DoInit registered the panel as a listener. It has to leave the list before it is destroyed, or
  // the manager would notify a dead object.
  if (m_pManager != nullptr) m_pManager->RemoveNotifier(this);
}

void FirePanel::DoInit() {
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* content = builder.Create(layoutFile_, this, m_pManager)) Add(content);
}

void FirePanel::ShowDefaultFireKey() {
  if (m_iCurFireKey == -1) ShowFireKey(0);
}

std::vector<int> FirePanel::GroupedSlotRecords(bool grouped, int slot) {
  if (slot < 0 || slot >= kSlots) return {};
  // Ungrouped slot 6 gives {6}; grouped it gives {7, 8, 9}, because record 6 then belongs to slot
  // 5.
  if (!grouped || slot < 5) return {slot};
  if (slot == 5) return {5, 6};
  return {7, 8, 9};
}

uikit::CControlUI* FirePanel::FindByName(const std::u16string& name) const {
  if (m_pManager == nullptr) return nullptr;
  return m_pManager->FindSubControlByName(const_cast<FirePanel*>(this), name);
}

std::u16string FirePanel::PresetName(int slot) const {
  if (slot < 0 || slot >= kSlots) return {};
  return std::u16string(kGunPresets[static_cast<size_t>(slot)]) + u"_" + suffix_;
}

void FirePanel::SelectPreset(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  if (auto* option = dynamic_cast<uikit::COptionUI*>(FindByName(PresetName(slot)))) option->Selected(true, false);
}

}  // namespace keyedit
