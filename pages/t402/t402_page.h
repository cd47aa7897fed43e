#pragma once
// CDialogMouseT402Setting: the settings page of the T402 mouse, made by the main window's page
// factory for the layout class name "MousePageT402" (registered in pages/registration.cpp). The page itself
// is the T-model page with the T402's traits.

#include "pages/t402/t402_traits.h"
#include "pages/tmodel/tmodel_page.h"

namespace pages {
extern template class TModelPage<T402Traits>;
}  // namespace pages

class CDialogMouseT402Setting : public pages::TModelPage<pages::T402Traits> {
 public:
  using TModelPage::TModelPage;
};
