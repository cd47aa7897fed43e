#pragma once
// CDialogMouseR8XDriverSetting: the settings page of the R8X_Driver mouse, made by the main
// window's page factory for the layout class name "MousePageR8XDriver" (registered in
// pages/registration.cpp). The page itself is the R8X-family page with the R8X_Driver's traits:
// its current DPI stage and lighting live in the four start-up bytes.

#include "pages/r8x/r8x_family_page.h"

namespace pages {
extern template class R8xFamilyPage<R8xDriverTraits>;
}  // namespace pages

class CDialogMouseR8XDriverSetting : public pages::R8xFamilyPage<pages::R8xDriverTraits> {
 public:
  using R8xFamilyPage::R8xFamilyPage;
};
