/*
 * Emits the T-model page's code for the T417 traits once, matching the header's extern
 * declaration.
 */
#include "pages/t417/t417_page.h"

#include "pages/tmodel/tmodel_page_impl.h"

namespace pages {
template class TModelPage<T417Traits>;
}  // namespace pages
