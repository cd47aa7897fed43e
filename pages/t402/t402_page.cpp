/*
 * Compiles the shared T-model page template's members for the T402, once.
 */
#include "pages/t402/t402_page.h"

#include "pages/tmodel/tmodel_page_impl.h"

namespace pages {
template class TModelPage<T402Traits>;
}  // namespace pages
