#pragma once
// The demo skin of the kit's tests (tests/uikit/skin): a window with every control kind and a page
// class of its own that builds its layout in DoInit, the way the program's pages do.

#include <string>
#include <vector>

#include "fixture.h"

namespace uikit::testing {

inline CDuiString DemoSkinFolder() { return U(std::string(HALBERD_TEST_SOURCE_DIR) + "/tests/uikit/skin/"); }

// A page: a container that receives the window's notifications and builds its own layout.
class DemoPage : public CContainerUI, public INotifyUI, public IDialogBuilderCallback {
 public:
  void DoInit() override {
    m_pManager->AddNotifier(this);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(u"XML\\demo_page.xml", this, m_pManager);
    if (root != nullptr) Add(root);
    inited = true;
  }
  void Notify(TNotifyUI& msg) override { log.push_back(Describe(msg)); }
  CControlUI* CreateControl(const CDuiString&) override { return nullptr; }
  bool inited = false;
  std::vector<std::string> log;
};

class DemoWindow : public LayoutWindow {
 public:
  DemoWindow() : LayoutWindow(u"XML\\demo.xml") {
    factory = [this](const CDuiString& name) -> CControlUI* {
      if (EqualsNoCase(name, u"DemoPage")) {
        page = new DemoPage;
        return page;
      }
      return nullptr;
    };
  }
  LPCTSTR GetWindowClassName() const override { return u"DemoWindow"; }
  DemoPage* page = nullptr;
};

// Sets the resource path to the demo skin for the lifetime of the object.
class ScopedDemoSkin {
 public:
  ScopedDemoSkin() : previous_(GetResourcePath()) { SetResourcePath(DemoSkinFolder()); }
  ~ScopedDemoSkin() { SetResourcePath(previous_); }

 private:
  CDuiString previous_;
};

}  // namespace uikit::testing
