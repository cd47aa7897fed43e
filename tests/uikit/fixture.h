#pragma once
// Test support: a window built from an inline layout that records every notification it gets.

#include <functional>
#include <string>
#include <vector>

#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace uikit::testing {

// "type:sender" for each notification, in delivery order ("type:" for no sender).
inline std::string Describe(const TNotifyUI& msg) {
  return platform::ToUtf8(msg.sType) + ":" + (msg.pSender != nullptr ? platform::ToUtf8(msg.pSender->GetName()) : "");
}

class LayoutWindow : public WindowImplBase {
 public:
  explicit LayoutWindow(CDuiString layout) : layout_(std::move(layout)) {}
  LPCTSTR GetWindowClassName() const override { return u"LayoutWindow"; }
  CDuiString GetSkinFolder() override { return u""; }
  CDuiString GetSkinFile() override { return layout_; }
  void Notify(TNotifyUI& msg) override {
    log.push_back(Describe(msg));
    if (onNotify) onNotify(msg);
  }
  CControlUI* CreateControl(const CDuiString& className) override { return factory ? factory(className) : nullptr; }
  // The program's own messages (numbers from 1000) are logged as "msg:<number>".
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) override {
    bHandled = false;
    if (uMsg >= 1000 && uMsg < 0xBF00) log.push_back("msg:" + std::to_string(uMsg));
    return 0;
  }
  void InitWindow() override {
    if (onInit) onInit();
  }
  HWND Open(int width = 0, int height = 0) {
    return Create(nullptr, u"test", WS_POPUP | WS_VISIBLE, 0, 0, 0, width > 0 ? width : CW_USEDEFAULT,
                  height > 0 ? height : CW_USEDEFAULT);
  }
  template <typename T = CControlUI>
  T* Find(const CDuiString& name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  // The recorded notifications of the given types only.
  std::vector<std::string> Only(std::initializer_list<std::string> types) const {
    std::vector<std::string> out;
    for (auto& entry : log) {
      for (auto& t : types) {
        if (entry.rfind(t + ":", 0) == 0) out.push_back(entry);
      }
    }
    return out;
  }

  std::vector<std::string> log;
  std::function<void(TNotifyUI&)> onNotify;
  std::function<CControlUI*(const CDuiString&)> factory;
  std::function<void()> onInit;

 private:
  CDuiString layout_;
};

inline CDuiString U(const std::string& s) { return platform::FromUtf8(s); }

}  // namespace uikit::testing
