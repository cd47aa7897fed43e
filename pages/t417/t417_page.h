#pragma once
// CDialogMouseT417Setting: the settings page of the T417 mouse, made by the main window's page
// factory for the layout class name "MousePageT417" (registered in pages/registration.cpp). The
// page itself is the T-model page with the T417's traits.

#include "pages/t417/t417_traits.h"
#include "pages/tmodel/tmodel_page.h"

namespace pages {
extern template class TModelPage<T417Traits>;
}  // namespace pages

class CDialogMouseT417Setting : public pages::TModelPage<pages::T417Traits> {
 public:
  using TModelPage::TModelPage;
};
