#pragma once
// CDialogMouseR8XSetting: the settings page of the R8X mouse, made by the main window's page factory
// for the layout class name "MousePageR8X" (registered in pages/registration.cpp). The page itself
// is the R8X-family page with the R8X's traits.

#include "pages/r8x/r8x_family_page.h"

namespace pages {
extern template class R8xFamilyPage<R8xTraits>;
}  // namespace pages

class CDialogMouseR8XSetting : public pages::R8xFamilyPage<pages::R8xTraits> {
 public:
  using R8xFamilyPage::R8xFamilyPage;
};
