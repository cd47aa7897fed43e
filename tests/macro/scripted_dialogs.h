#pragma once
// What the macro tests share: a headless host with the program's skin whose modal runs are
// answered by scripts the test queues (Expect) before the command that opens them: a value dialog
// runs the next script, a message box is kept by its text and closed, a file chooser answers
// `fileAnswer_`. A script left unused at the end fails the test.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../app/app_test_support.h"
#include "app/macros/macro_file_writer.h"
#include "macro/value_dialog.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "platform/trace.h"
#include "uikit/combo.h"
#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace macrotest {

// What a script can do in a value dialog.
class DialogDriver {
 public:
  DialogDriver(uikit::HeadlessHost& host, macro::MarcoEditDialog& dialog) : host_(host), dialog_(dialog) {}
  macro::MarcoEditDialog& Dialog() { return dialog_; }
  uikit::CControlUI* Find(std::u16string_view base) { return dialog_.Find(base); }
  bool Visible(std::u16string_view base) {
    uikit::CControlUI* c = Find(base);
    return c != nullptr && c->IsVisible();
  }
  // Sets an edit's text as typing does (the dialog hears "textchanged").
  void Set(std::u16string_view base, const std::u16string& text) {
    uikit::CControlUI* edit = Find(base);
    ASSERT_NE(edit, nullptr);
    edit->SetText(text);
    dialog_.GetPaintManager().SendNotify(edit, u"textchanged");
  }
  std::u16string Text(std::u16string_view base) {
    uikit::CControlUI* c = Find(base);
    return c != nullptr ? c->GetText() : u"<missing>";
  }
  // A key pressed and released while the dialog is open, through the input hook chain.
  void Key(uint32_t vk) {
    platform::inputhook::FeedKey(platform::input::WM_KEYDOWN, vk);
    platform::inputhook::FeedKey(platform::input::WM_KEYUP, vk);
  }
  void ChooseButton(int index) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(Find(u"result_mouse_combo"));
    ASSERT_NE(combo, nullptr);
    combo->SelectItem(index);
  }
  void Ok() { host_.Click(Find(u"btn_ok")); }
  void Cancel() { host_.Click(Find(u"btn_cancel")); }

 private:
  uikit::HeadlessHost& host_;
  macro::MarcoEditDialog& dialog_;
};

class ScriptedDialogTest : public apptest::AppTest {
 protected:
  using Script = std::function<void(DialogDriver&)>;

  void SetUp() override {
    apptest::AppTest::SetUp();
    uikit::CPaintManagerUI::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
    host_ = std::make_unique<uikit::HeadlessHost>();
    host_->SetModalHandler([this](uikit::CWindowWnd& window) {
      ++modalRuns_;
      if (auto* dialog = dynamic_cast<macro::MarcoEditDialog*>(&window)) {
        dialogModes_.push_back(dialog->Mode());
        if (scripts_.empty()) {
          ADD_FAILURE() << "a value dialog nobody expected, mode " << dialog->Mode();
          return;
        }
        Script script = std::move(scripts_.front());
        scripts_.pop_front();
        DialogDriver driver(*host_, *dialog);
        script(driver);
        return;
      }
      // The program's message box: its text is kept and the box closed.
      if (uikit::CControlUI* label = window.GetPaintManager()->FindControl(u"label_display")) {
        messages_.push_back(label->GetText());
      } else {
        messages_.push_back(u"<box>");
      }
    });
    host_->SetFileDialogHandler([this](const uikit::FileDialogRequest& request) {
      fileRequests_.push_back(request);
      return fileAnswer_;
    });
  }

  // After the test's windows are gone.
  void TearDown() override {
    host_->Pump();
    host_.reset();
    EXPECT_TRUE(scripts_.empty()) << scripts_.size() << " dialog scripts left unused";
    apptest::AppTest::TearDown();
  }

  void Expect(Script script) { scripts_.push_back(std::move(script)); }

  // Lets the saves handed to the background writer finish and the UI take their outcome (a failed
  // save's message box).
  void SettleSaves() {
    macro_file_writer::Flush();
    host_->Pump();
  }

  std::unique_ptr<uikit::HeadlessHost> host_;
  std::deque<Script> scripts_;
  std::vector<int> dialogModes_;
  std::vector<std::u16string> messages_;
  int modalRuns_ = 0;
  std::u16string fileAnswer_;
  std::vector<uikit::FileDialogRequest> fileRequests_;
};

}  // namespace macrotest
