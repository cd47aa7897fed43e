/*
 * Ties a settings page to its main window: the constructor registers it for the window's
 * notifications, Build creates its controls once, and queued work and write requests go out
 * through the owner. Without an owner, both are dropped.
 */
#include "app/ui/device_page.h"

#include "app/stores/string_constants.h"
#include "app/ui/mainframe.h"

DevicePage::DevicePage(MainFrame* owner, DeviceModel model) : m_pOwner(owner), m_model(model) {
  if (m_pOwner != nullptr) m_pOwner->GetPaintManager().AddNotifier(this);
}

DevicePage::~DevicePage() = default;

void DevicePage::DoInit() {
  if (m_pOwner != nullptr && !m_pOwner->PagesBuilt()) return;
  Build();
}

void DevicePage::Build() {
  if (m_bBuilt || m_pManager == nullptr) return;
  // Set before BuildPage runs, so a nested call to Build returns at once.
  m_bBuilt = true;
  BuildPage();  // adding its layout to the page asks for the layout pass
}

void DevicePage::Notify(uikit::TNotifyUI&) {}

uikit::CControlUI* DevicePage::CreateControl(const uikit::CDuiString&) { return nullptr; }

void DevicePage::RunOnUiThread(std::function<void()> work) {
  if (m_pOwner != nullptr) m_pOwner->PostToUiThread(std::move(work));
}

void DevicePage::RequestWrite(int writeKind) {
  if (m_pOwner == nullptr) return;
  m_pOwner->GetPaintManager().SendNotify(this, uikit::CDuiString(DeviceNotifyNames::Write[ModelIndex(m_model)]), 0,
                                         writeKind, true);
}

void DevicePage::SetVisible(bool visible) {
  // Comparing the state before and after the base call keeps a repeated show from calling OnShown
  // again.
  const bool was = IsVisible();
  uikit::CContainerUI::SetVisible(visible);
  if (!was && IsVisible()) OnShown();
}

void DevicePage::SetInternVisible(bool visible) {
  const bool was = IsVisible();
  uikit::CContainerUI::SetInternVisible(visible);
  if (!was && IsVisible()) OnShown();
}
