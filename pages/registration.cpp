// The device pages join the program when it starts: the main window's page factory makes each one
// for the class name its layout uses ("MousePageT402").

#include "app/ui/page_factory.h"
#include "pages/k27/keyboard_page.h"
#include "pages/r8x/r8x_driver_page.h"
#include "pages/r8x/r8x_page.h"
#include "pages/t402/t402_page.h"
#include "pages/t417/t417_page.h"
#include "pages/t530/t530_page.h"

HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::K27, CDialogKeySetting);
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::R8X, CDialogMouseR8XSetting);
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::R8X_Driver, CDialogMouseR8XDriverSetting);
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T402, CDialogMouseT402Setting);
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T417, CDialogMouseT417Setting);
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T530, CDialogMouseT530Setting);
