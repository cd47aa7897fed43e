#pragma once
// Scripted runs of the button dialog: the script runs inside the modal run and clicks and selects
// what a user would; OK is clicked by the script itself.

#include <functional>
#include <string>

#include "keyedit/key_edit.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/headless.h"
#include "uikit/list.h"
#include "uikit/treeview.h"

namespace keyedittest {

class DialogDriver {
 public:
  DialogDriver(uikit::HeadlessHost& host, keyedit::TModelKeyEdit& dialog) : host_(host), dialog_(dialog) {}

  uikit::CControlUI* Find(const std::u16string& name) { return dialog_.GetPaintManager().FindControl(name); }
  void Click(const std::u16string& name) {
    uikit::CControlUI* c = Find(name);
    ASSERT_NE(c, nullptr) << platform::ToUtf8(name);
    host_.Click(c);
  }
  void Select(const std::u16string& list, int index) {
    auto* l = dynamic_cast<uikit::CListUI*>(Find(list));
    ASSERT_NE(l, nullptr) << platform::ToUtf8(list);
    l->SelectItem(index);
  }
  std::u16string Text(const std::u16string& name) {
    uikit::CControlUI* c = Find(name);
    return c != nullptr ? c->GetText() : u"<missing>";
  }
  bool Visible(const std::u16string& name) {
    uikit::CControlUI* c = Find(name);
    return c != nullptr && c->IsVisible();
  }
  keyedit::TModelKeyEdit& Dialog() { return dialog_; }

 private:
  uikit::HeadlessHost& host_;
  keyedit::TModelKeyEdit& dialog_;
};

// Runs the model's dialog for (profile, key) with `script` inside the modal run. Returns what
// ShowKeyDialog returned.
template <class Dialog>
bool RunDialog(uikit::HeadlessHost& host, int profile, int key, const std::function<void(DialogDriver&)>& script) {
  Dialog dialog(nullptr, profile, key);
  host.SetModalHandler([&](uikit::CWindowWnd& window) {
    DialogDriver driver(host, dynamic_cast<keyedit::TModelKeyEdit&>(window));
    script(driver);
  });
  const bool result = dialog.ShowKeyDialog();
  host.SetModalHandler(nullptr);
  return result;
}

}  // namespace keyedittest
