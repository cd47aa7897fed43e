#include "pages/t402/t402_page.h"

#include "app/ui/page_factory.h"
#include "pages/tmodel/tmodel_page_impl.h"

namespace pages {
template class TModelPage<T402Traits>;
}  // namespace pages

HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T402, CDialogMouseT402Setting);
