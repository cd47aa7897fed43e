/*
 * Lets a test run one panel without its page: the skin text names the panel's class as an element,
 * and building the window turns that element into a control through the test's maker.
 */
#pragma once
// A window that holds one panel of the program, built from a layout given as text.

#include <functional>
#include <string>

#include "uikit/window.h"

namespace keyedittest {

class PanelHost : public uikit::WindowImplBase {
 public:
  using Maker = std::function<uikit::CControlUI*(const uikit::CDuiString& className)>;
  PanelHost(std::u16string panelClass, Maker maker) : class_(std::move(panelClass)), maker_(std::move(maker)) {}

  void Open() { Create(nullptr, u"PanelHost", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1000, 700); }
  uikit::CControlUI* Find(const std::u16string& name) { return m_pm.FindControl(name); }

  uikit::LPCTSTR GetWindowClassName() const override { return u"PanelHost"; }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override { return maker_(className); }

 protected:
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    // The class name goes in unescaped as the tag itself, so it must be a valid element name and
    // the same name the maker answers to.
    return u"<Window size=\"1000,700\"><VerticalLayout><" + class_ + u"/></VerticalLayout></Window>";
  }

 private:
  std::u16string class_;
  Maker maker_;
};

}  // namespace keyedittest
