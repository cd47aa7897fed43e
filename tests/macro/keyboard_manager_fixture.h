#pragma once
// The keyboard macro manager over a stand-in main window, headless and in virtual time, with the
// program's skin, a macro data folder of the test's own, clean stores and language texts shown as
// "[id]". The value dialogs and message boxes it opens are answered by scripts queued before the
// command runs; key and mouse events reach the recording through the input hook chain.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/shared_stores.h"
#include "macro/keyboard_macro_manager.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "platform/trace.h"
#include "scripted_dialogs.h"
#include "uikit/combo.h"
#include "uikit/edit.h"
#include "uikit/headless.h"
#include "uikit/list.h"
#include "uikit/uikit.h"

namespace kbmacrotest {

namespace fs = std::filesystem;
namespace in = platform::input;
using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::pair<int, int>>;

inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// Where the main window would be.
class OwnerWindow : public uikit::WindowImplBase {
 public:
  uikit::LPCTSTR GetWindowClassName() const override { return u"OwnerHost"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    return u"<Window size=\"1300,820\"><VerticalLayout bkcolor=\"#FF101010\"/></Window>";
  }
};

using macrotest::DialogDriver;

class KeyboardManagerTest : public macrotest::ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    owner_ = new OwnerWindow();
    ASSERT_NE(owner_->Create(nullptr, u"owner", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 100, 50, 1300, 820), nullptr);
    host_->Pump();
  }

  void TearDown() override {
    if (owner_ != nullptr) {
      owner_->DestroyWindow();  // the manager goes with its owner
      delete owner_;
      owner_ = nullptr;
    }
    host_->Pump();
    EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);
    ScriptedDialogTest::TearDown();
  }

  // Opens the manager over the given macros.
  void Open(MacroList macros = {}) {
    KeyboardMacroList.Set(std::move(macros));
    manager_ = macro::MarcoManger::Open(owner_->GetHWND());
    ASSERT_NE(manager_, nullptr);
    host_->Pump();
  }

  uikit::CControlUI* Find(std::u16string_view name) { return manager_->Find(name); }
  template <class T>
  T* FindAs(std::u16string_view name) {
    return dynamic_cast<T*>(Find(name));
  }
  uikit::CListUI* Names() { return manager_->NameList(); }
  macro::MarcoListUI* StepList() { return manager_->StepList(); }

  // Queues a dialog script that checks the mode, sets the first text and presses OK.
  void Answer(int mode, const std::u16string& text) {
    Expect([mode, text](DialogDriver& d) {
      EXPECT_EQ(d.Dialog().Mode(), mode);
      if (d.Visible(u"result_value")) d.Set(u"result_value", text);
      d.Ok();
    });
  }
  void Confirm() {
    Expect([](DialogDriver& d) {
      EXPECT_EQ(d.Dialog().Mode(), macro::kModeConfirm);
      EXPECT_TRUE(d.Visible(u"waring_messgae"));
      d.Ok();
    });
  }
  void CancelNext() {
    Expect([](DialogDriver& d) { d.Cancel(); });
  }

  // A notification as the user's action raises it, delivered at once.
  void Send(std::u16string_view name, const std::u16string& type) {
    uikit::CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << A(std::u16string(name));
    manager_->GetPaintManager().SendNotify(control, type);
    host_->Pump();
  }
  void Click(std::u16string_view name) { Send(name, u"click"); }
  // A menu item chosen in the popup menu of a list: queued, with the list as sender.
  void Menu(std::u16string_view list, const std::u16string& item) {
    uikit::CControlUI* control = Find(list);
    ASSERT_NE(control, nullptr);
    manager_->GetPaintManager().SendNotify(control, item, 0, 0, true);
    host_->Pump();
  }
  void SelectMacro(int row) {
    Names()->SelectItem(row);
    host_->Pump();
  }
  void SelectStep(int row) {
    StepList()->SelectItem(row, false);
    host_->Pump();
  }
  void TypeInto(std::u16string_view name, const std::u16string& text) {
    uikit::CControlUI* edit = Find(name);
    ASSERT_NE(edit, nullptr);
    edit->SetText(text);
    manager_->GetPaintManager().SendNotify(edit, u"textchanged");
    host_->Pump();
  }
  // The user moves the focus into the field and then out of it (a click elsewhere).
  void Leave(std::u16string_view name) {
    uikit::CControlUI* edit = Find(name);
    ASSERT_NE(edit, nullptr);
    manager_->GetPaintManager().SetFocus(edit);
    manager_->GetPaintManager().SetFocus(nullptr);
    host_->Pump();
  }
  // Chooses an item of the insert combo as the user does.
  void Insert(int item) {
    auto* combo = FindAs<uikit::CComboUI>(u"macro_insert_combo");
    ASSERT_NE(combo, nullptr);
    combo->SelectItem(item);
    host_->Pump();
  }

  // The steps shown: (type, value) of each row.
  Rows Shown() {
    Rows rows;
    for (const auto* node : StepList()->GetRoot()->children) rows.emplace_back(node->stepType, node->stepValue);
    return rows;
  }
  std::vector<std::u16string> ShownTexts() {
    std::vector<std::u16string> texts;
    for (const auto* node : StepList()->GetRoot()->children) texts.push_back(node->text);
    return texts;
  }
  std::vector<std::u16string> NameRows() {
    std::vector<std::u16string> names;
    for (int i = 0; i < Names()->GetCount(); ++i) names.push_back(Names()->GetItemAt(i)->GetText());
    return names;
  }
  MacroList Macros() { return KeyboardMacroList.Copy(); }
  Bytes Data(size_t index) {
    const MacroList list = Macros();
    return index < list.size() ? list[index]->data : Bytes{0xEE};
  }
  // The keyboard macro file as the program has saved it (its saves are written in the background).
  fs::path MacroFile() const {
    macro_file_writer::Flush();
    return dataRoot_ / "MacroKeyBoardData_R8x.hex";
  }
  Bytes FileBytes() { return apptest::ReadFile(MacroFile()); }
  // One record of the keyboard macro file.
  static Bytes Record(const std::u16string& name, const Bytes& data) {
    Bytes record(176, 0);
    for (size_t i = 0; i < name.size() && i < 16; ++i) {
      record[2 * i] = static_cast<uint8_t>(name[i] >> 8);
      record[2 * i + 1] = static_cast<uint8_t>(name[i]);
    }
    std::copy(data.begin(), data.end(), record.begin() + 32);
    return record;
  }
  static Bytes Records(std::initializer_list<std::pair<std::u16string, Bytes>> records) {
    Bytes bytes;
    for (const auto& [name, data] : records) {
      const Bytes r = Record(name, data);
      bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
  }

  // Input the recording hears.
  void Press(uint32_t vk) { platform::inputhook::FeedKey(in::WM_KEYDOWN, vk); }
  void Release(uint32_t vk) { platform::inputhook::FeedKey(in::WM_KEYUP, vk); }
  void Mouse(uint32_t message, uint32_t mouseData = 0) { platform::inputhook::FeedMouse(message, 500, 300, mouseData); }
  void Wait(uint64_t ms) { host_->AdvanceMs(ms); }
  void StartRecording() {
    Click(u"recordButton");
    Send(u"recordButton", u"mouseleave");
  }
  void StopRecording() {
    Send(u"recordButton", u"mouseenter");
    Click(u"recordButton");
  }

  OwnerWindow* owner_ = nullptr;
  macro::MarcoManger* manager_ = nullptr;
};

}  // namespace kbmacrotest
