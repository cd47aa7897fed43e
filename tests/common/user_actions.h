#pragma once
// What a user's actions raise on the controls of a headless window, each followed by the host's
// pump so that the page has handled it: the tests' stand-in for the mouse and the keyboard.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace testsupport {

// Pumps the host in real time until `done` holds (at most 20 seconds, a safety net).
inline bool PumpUntil(uikit::HeadlessHost& host, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    host.Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class UserActions {
 public:
  UserActions(uikit::HeadlessHost& host, uikit::CPaintManagerUI& pm) : host_(host), pm_(pm) {}

  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(pm_.FindControl(platform::FromUtf8(name)));
  }

  // A click reaches the page through its window, wherever the control is shown.
  void Click(const std::string& name) {
    uikit::CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    pm_.SendNotify(control, u"click");
    host_.Pump();
  }
  // An option chosen by the user: an option of a group becomes selected, a check box toggles.
  void Select(const std::string& name) {
    auto* option = Find<uikit::COptionUI>(name);
    ASSERT_NE(option, nullptr) << name;
    option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true, true);
    host_.Pump();
  }
  void SetSlider(const std::string& name, int value) {
    auto* slider = Find<uikit::CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name;
    slider->SetValue(value);
    pm_.SendNotify(slider, u"valuechanging");
    pm_.SendNotify(slider, u"valuechanged");
    host_.Pump();
  }
  // What typing does: the text changes and the edit tells so.
  void TypeInto(const std::string& name, const std::u16string& text) {
    auto* edit = Find<uikit::CEditUI>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->SetText(text);
    pm_.SendNotify(edit, u"textchanged");
    host_.Pump();
  }
  void LeaveEdit(const std::string& name) {
    pm_.SendNotify(Find(name), u"killfocus");
    host_.Pump();
  }
  void ChooseItem(const std::string& combo, int item) {
    auto* box = Find<uikit::CComboUI>(combo);
    ASSERT_NE(box, nullptr) << combo;
    box->SelectItem(item, true);
    host_.Pump();
  }

 private:
  uikit::HeadlessHost& host_;
  uikit::CPaintManagerUI& pm_;
};

}  // namespace testsupport
