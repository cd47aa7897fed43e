#pragma once
// The page factory: which page class the main window makes for each page class name of its
// layout. A device page joins the program with one registration, placed in a source of its
// library:
//
//   HALBERD_REGISTER_DEVICE_PAGE(DeviceModel::T402, CDialogMouseT402Setting);
//
// The class name the layout uses for each model is fixed ("MousePageT402"; see PageClassName);
// the page class needs a constructor taking the owner `MainFrame*`. The main window still makes a
// page only when its layout holds the page's class name. Link the page library into the program
// with `halberd_link_pages(<library>)` (app/ui/CMakeLists.txt), which keeps its registrations.
//
// The sub-pages of the device pages (macro pages, rapid-fire pages, the light-strip page) are
// registered the same way by class name, so a device page can make a sub-page whose class lives
// in a library built after it:
//
//   HALBERD_REGISTER_SUB_PAGE(u"MacroSettingFilePage_T402", MarcoMangerFile_T402);
//
// and in the device page's CreateControl: `return PageFactory::Program().CreateSubPage(name, m_pOwner);`

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/stores/device_model.h"
#include "uikit/control.h"

class MainFrame;
class DevicePage;

using DevicePageMaker = std::function<DevicePage*(MainFrame* owner)>;
using SubPageMaker = std::function<uikit::CControlUI*(MainFrame* owner)>;

// "KeyboardPage", "MousePageR8X", "MousePageR8XDriver", "MousePageT402", "MousePageT417",
// "MousePageT530".
std::u16string_view PageClassName(DeviceModel model);
// The model whose page class name equals `className` without regard to case.
std::optional<DeviceModel> ModelForPageClassName(std::u16string_view className);

class PageFactory {
 public:
  // The registrations of the program (static registrations land here).
  static PageFactory& Program();

  // Sets the page class of `model` (a later registration replaces an earlier one).
  void RegisterDevicePage(DeviceModel model, DevicePageMaker maker);
  bool HasDevicePage(DeviceModel model) const;
  // A new page for a layout class name (compared without regard to case), or null for a name that
  // is no page class name or whose model has no registered page.
  DevicePage* CreateDevicePage(std::u16string_view className, MainFrame* owner) const;

  // Sets the class of a sub-page class name (compared exactly, as the layouts write it).
  void RegisterSubPage(std::u16string className, SubPageMaker maker);
  // A new sub-page for `className`, or null when none is registered.
  uikit::CControlUI* CreateSubPage(std::u16string_view className, MainFrame* owner) const;

 private:
  std::map<DeviceModel, DevicePageMaker> devicePages_;
  std::map<std::u16string, SubPageMaker, std::less<>> subPages_;
};

// Registers at program start (a static object of a page's source).
struct DevicePageRegistration {
  DevicePageRegistration(DeviceModel model, DevicePageMaker maker);
};
struct SubPageRegistration {
  SubPageRegistration(std::u16string className, SubPageMaker maker);
};

#define HALBERD_PAGE_CONCAT_INNER(a, b) a##b
#define HALBERD_PAGE_CONCAT(a, b) HALBERD_PAGE_CONCAT_INNER(a, b)
#define HALBERD_REGISTER_DEVICE_PAGE(model, PageClass)                                               \
  static const DevicePageRegistration HALBERD_PAGE_CONCAT(halberdDevicePageRegistration_, __LINE__)( \
      model, [](MainFrame* owner) -> DevicePage* { return new PageClass(owner); })
#define HALBERD_REGISTER_SUB_PAGE(className, SubPageClass)                                     \
  static const SubPageRegistration HALBERD_PAGE_CONCAT(halberdSubPageRegistration_, __LINE__)( \
      className, [](MainFrame* owner) -> uikit::CControlUI* { return new SubPageClass(owner); })
