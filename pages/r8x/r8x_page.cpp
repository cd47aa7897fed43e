/*
 * Compiles the shared page template's members for the R8X, once.
 */
#include "pages/r8x/r8x_page.h"

#include "pages/r8x/r8x_family_page_impl.h"

namespace pages {
template class R8xFamilyPage<R8xTraits>;
}  // namespace pages
