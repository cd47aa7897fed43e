#pragma once
// A window that stands for the main window's page area (1099 wide, with its fonts and its
// background) and holds one macro page: the layout names the page by `tag` ("MacroPage") and
// `make` creates it.

#include <functional>
#include <string>

#include "uikit/strutil.h"
#include "uikit/uikit.h"

namespace macrotest {

template <class Page>
class PageAreaWindow : public uikit::WindowImplBase {
 public:
  PageAreaWindow(std::u16string windowClass, std::u16string tag, std::function<Page*()> make, int height = 646)
      : windowClass_(std::move(windowClass)), tag_(std::move(tag)), make_(std::move(make)), height_(height) {}

  uikit::LPCTSTR GetWindowClassName() const override { return windowClass_.c_str(); }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    return u"<Window size=\"1099," + uikit::IntToString(height_) +
           u"\">"
           u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>"
           u"<Font id=\"1\" name=\"DejaVu Sans\" size=\"15\" bold=\"true\"/>"
           u"<VerticalLayout bkcolor=\"#FF1B1F27\" inset=\"16,12,16,12\"><" +
           tag_ + u"/></VerticalLayout></Window>";
  }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override {
    if (className != tag_) return nullptr;
    page = make_();
    return page;
  }

  Page* page = nullptr;

 private:
  std::u16string windowClass_;
  std::u16string tag_;
  std::function<Page*()> make_;
  int height_;
};

}  // namespace macrotest
