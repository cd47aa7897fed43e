/*
 * Maps layout class names to functions that make pages. Static registration objects fill the two
 * maps of one shared factory, and the create calls look up a maker there and run it with the
 * owner. Device pages go through the model first, while sub-pages are keyed by the name itself.
 */
#include "app/ui/page_factory.h"

#include "app/stores/language_text.h"
#include "app/ui/device_page.h"

std::u16string_view PageClassName(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return u"KeyboardPage";
    case DeviceModel::R8X:
      return u"MousePageR8X";
    case DeviceModel::R8X_Driver:
      return u"MousePageR8XDriver";
    case DeviceModel::T402:
      return u"MousePageT402";
    case DeviceModel::T417:
      return u"MousePageT417";
    case DeviceModel::T530:
      return u"MousePageT530";
  }
  return u"";
}

std::optional<DeviceModel> ModelForPageClassName(std::u16string_view className) {
  // Searches through PageClassName, so both directions share one table: "mousepaget402" gives
  // T402.
  for (DeviceModel model : kAllDeviceModels) {
    if (EqualsIgnoringCase(className, PageClassName(model))) return model;
  }
  return std::nullopt;
}

PageFactory& PageFactory::Program() {
  // Built on first use, so registrations in other sources work whatever order their statics are
  // initialised in. It is never deleted, so it stays valid during static destruction.
  static PageFactory* const factory = new PageFactory();
  return *factory;
}

void PageFactory::RegisterDevicePage(DeviceModel model, DevicePageMaker maker) {
  devicePages_[model] = std::move(maker);
}

bool PageFactory::HasDevicePage(DeviceModel model) const { return devicePages_.count(model) != 0; }

DevicePage* PageFactory::CreateDevicePage(std::u16string_view className, MainFrame* owner) const {
  const std::optional<DeviceModel> model = ModelForPageClassName(className);
  if (!model) return nullptr;
  const auto it = devicePages_.find(*model);
  // An empty maker counts as no page, since calling an empty std::function throws.
  if (it == devicePages_.end() || !it->second) return nullptr;
  return it->second(owner);
}

void PageFactory::RegisterSubPage(std::u16string className, SubPageMaker maker) {
  subPages_[std::move(className)] = std::move(maker);
}

uikit::CControlUI* PageFactory::CreateSubPage(std::u16string_view className, MainFrame* owner) const {
  // The map's transparent comparison finds a view without building a string.
  const auto it = subPages_.find(className);
  if (it == subPages_.end() || !it->second) return nullptr;
  return it->second(owner);
}

DevicePageRegistration::DevicePageRegistration(DeviceModel model, DevicePageMaker maker) {
  PageFactory::Program().RegisterDevicePage(model, std::move(maker));
}

SubPageRegistration::SubPageRegistration(std::u16string className, SubPageMaker maker) {
  PageFactory::Program().RegisterSubPage(std::move(className), std::move(maker));
}
