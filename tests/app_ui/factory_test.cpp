// The page factory: class names to page classes, and the registrations pages and sub-pages use.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ui/macro_services.h"
#include "app/ui/page_factory.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

TEST(PageFactory, ClassNamesMatchTheirModelsWithoutRegardToCase) {
  // Only case is ignored; otherwise the whole name must match. A missing last digit, a trailing
  // space or an added underscore gives no model, even though the model R8X_Driver has that
  // underscore in its own name.
  const std::pair<const char16_t*, std::optional<DeviceModel>> table[] = {
      {u"KeyboardPage", DeviceModel::K27},
      {u"MousePageR8X", DeviceModel::R8X},
      {u"MousePageR8XDriver", DeviceModel::R8X_Driver},
      {u"MousePageT402", DeviceModel::T402},
      {u"MousePageT417", DeviceModel::T417},
      {u"MousePageT530", DeviceModel::T530},
      {u"mousepaget402", DeviceModel::T402},
      {u"KEYBOARDPAGE", DeviceModel::K27},
      {u"MousePageT40", std::nullopt},
      {u"MousePageT402 ", std::nullopt},
      {u"MousePageR8X_Driver", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [name, model] : table) EXPECT_EQ(ModelForPageClassName(name), model) << Utf8(name);
  // The round trip covers each model in kAllDeviceModels, so a model added there is checked
  // without a new row in the table.
  for (DeviceModel model : kAllDeviceModels) EXPECT_EQ(ModelForPageClassName(PageClassName(model)), model);
}

TEST(PageFactory, MakesARegisteredPageForItsClassNameOnly) {
  // Declared before the factory and the page because both hold its address; the page is destroyed
  // first and can still use the log while it goes.
  EventLog log;
  PageFactory factory;
  factory.RegisterDevicePage(DeviceModel::T402, [&log](MainFrame* owner) -> DevicePage* {
    return new FakePage(owner, DeviceModel::T402, &log);
  });
  EXPECT_TRUE(factory.HasDevicePage(DeviceModel::T402));
  EXPECT_FALSE(factory.HasDevicePage(DeviceModel::T417));
  // The first name belongs to a known model that has no registration here, the second to no model
  // at all. Both give null, so a caller has to check the result.
  EXPECT_EQ(factory.CreateDevicePage(u"MousePageT417", nullptr), nullptr);
  EXPECT_EQ(factory.CreateDevicePage(u"Label", nullptr), nullptr);
  // The page belongs to the caller, which is why it goes straight into a unique_ptr. The mixed
  // case shows that creation uses the same tolerant lookup as ModelForPageClassName.
  std::unique_ptr<DevicePage> page(factory.CreateDevicePage(u"mousepageT402", nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Model(), DeviceModel::T402);
  EXPECT_EQ(page->m_iConnected.load(), 0);
}

TEST(PageFactory, SubPagesAreMadeByTheirExactClassName) {
  PageFactory factory;
  factory.RegisterSubPage(u"MacroSettingFilePage_T402",
                          [](MainFrame*) -> uikit::CControlUI* { return new uikit::CContainerUI(); });
  std::unique_ptr<uikit::CControlUI> made(factory.CreateSubPage(u"MacroSettingFilePage_T402", nullptr));
  EXPECT_NE(made, nullptr);
  // Unlike device pages, sub-pages are looked up with regard to case.
  EXPECT_EQ(factory.CreateSubPage(u"macrosettingfilepage_t402", nullptr), nullptr);
  EXPECT_EQ(factory.CreateSubPage(u"MacroSettingFolderPage_T402", nullptr), nullptr);
}

// A page class registered the way page libraries do it.
class RegisteredPage : public FakePage {
 public:
  explicit RegisteredPage(MainFrame* owner) : FakePage(owner, DeviceModel::T530, &Log()) {}
  static EventLog& Log() {
    // Made on first use and kept until the program ends, so the log is there whenever a page is
    // created and outlives the pages that point to it.
    static EventLog log;
    return log;
  }
};
// This runs before any test does and fills the factory shared by the whole test program, so other
// tests that must not meet this T530 page use a PageFactory of their own.
HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T530, RegisteredPage);
class RegisteredSubPage : public uikit::CVerticalLayoutUI {
 public:
  explicit RegisteredSubPage(MainFrame*) {}
};
HALBERD_REGISTER_SUB_PAGE(u"FireMacroSettingPage_T530", RegisteredSubPage);

TEST(PageFactory, OneRegistrationLineJoinsAPageToTheProgram) {
  std::unique_ptr<DevicePage> page(PageFactory::Program().CreateDevicePage(u"MousePageT530", nullptr));
  ASSERT_NE(page, nullptr);
  // The cast shows that the registered class itself was made, not just some page for the same
  // model.
  EXPECT_NE(dynamic_cast<RegisteredPage*>(page.get()), nullptr);
  std::unique_ptr<uikit::CControlUI> sub(PageFactory::Program().CreateSubPage(u"FireMacroSettingPage_T530", nullptr));
  EXPECT_NE(dynamic_cast<RegisteredSubPage*>(sub.get()), nullptr);
}

TEST(MacroServices, NamesOfTheMacroPagesListsAndMenuItems) {
  EXPECT_EQ(Utf8(macro_services::NameListName(DeviceModel::R8X_Driver)), "Marco_Info_list_R8X_Driver");
  EXPECT_EQ(Utf8(macro_services::ContentListName(DeviceModel::T402)), "Marco_Content_list_T402");
  // The keyboard has no list name of this pattern; its lists are called "listex" and "listex1" in
  // the menu tests.
  EXPECT_EQ(Utf8(macro_services::NameListName(DeviceModel::K27)), "");
  EXPECT_EQ(Utf8(macro_services::FileMacroPageClassName(DeviceModel::T402)), "MacroSettingFilePage_T402");
  EXPECT_EQ(Utf8(macro_services::FolderMacroPageClassName(DeviceModel::T530)), "MacroSettingFolderPage_T530");
  EXPECT_EQ(Utf8(macro_services::FirePageClassName(DeviceModel::T417)), "FireMacroSettingPage_T417");
  EXPECT_TRUE(macro_services::IsMenuItemName(u"menu_Name_Import_Single"));
  EXPECT_TRUE(macro_services::IsMenuItemName(u"menu_Content_Delete"));
  // Item names are matched with regard to case, and "menu_list" is the list that holds the items,
  // not one of them.
  EXPECT_FALSE(macro_services::IsMenuItemName(u"menu_name_new"));
  EXPECT_FALSE(macro_services::IsMenuItemName(u"menu_list"));
}

}  // namespace
}  // namespace uitest
