/*
 * Instantiates the family page here, as the header's extern template requires.
 */
#include "pages/r8x/r8x_driver_page.h"

#include "pages/r8x/r8x_family_page_impl.h"

namespace pages {
template class R8xFamilyPage<R8xDriverTraits>;
}  // namespace pages
