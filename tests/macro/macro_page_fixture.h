#pragma once
// A macro file page of one model in a window of its own, headless and in virtual time, with the
// program's skin, a macro data folder of the test's own, clean stores and language texts shown as
// "[id]". The value dialogs and message boxes the page opens are answered by scripts queued before
// the command runs; key and mouse events reach the recording through the input hook chain.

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
#include "macro/file_page.h"
#include "macro/value_dialog.h"
#include "page_area_window.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "platform/trace.h"
#include "scripted_dialogs.h"
#include "uikit/combo.h"
#include "uikit/edit.h"
#include "uikit/headless.h"
#include "uikit/list.h"
#include "uikit/uikit.h"

namespace macrotest {

namespace fs = std::filesystem;
namespace in = platform::input;
using Bytes = std::vector<uint8_t>;

inline std::string A(const std::u16string& s) { return platform::ToUtf8(s); }
inline MacroItemPtr Item(const std::u16string& name, Bytes data) { return MakeMacroItem(name, std::move(data)); }

// The window the page lives in: the page area of the main window, with its fonts.
using PageHost = PageAreaWindow<macro::MacroFilePage>;

class MacroPageTest : public ScriptedDialogTest {
 protected:
  // Closes the page's window, if one is open (a test that opens the page again for another model).
  void CloseWindow() {
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
      window_ = nullptr;
    }
  }
  void TearDown() override {
    CloseWindow();
    ScriptedDialogTest::TearDown();
  }

  // Opens the model's page over the given macros.
  void Open(DeviceModel model, MacroList macros = {}) {
    model_ = model;
    MacroFileListOf(model).Set(std::move(macros));
    window_ = new PageHost(
        u"MacroPageHost", u"MacroPage", [model] { return macro::CreateMacroFilePage(model, nullptr); }, 640);
    ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 640), nullptr);
    page_ = window_->page;
    ASSERT_NE(page_, nullptr);
    host_->Pump();
  }

  const macro::MacroModelTraits& Traits() const { return macro::MacroTraitsOf(model_); }
  std::u16string Name(std::u16string_view base) const { return macro::ControlName(Traits(), base); }
  uikit::CControlUI* Find(std::u16string_view base) { return window_->GetPaintManager().FindControl(Name(base)); }
  template <class T>
  T* FindAs(std::u16string_view base) {
    return dynamic_cast<T*>(Find(base));
  }
  uikit::CListUI* Names() { return FindAs<uikit::CListUI>(u"Marco_Info_list"); }
  macro::MarcoListUI* StepList() { return FindAs<macro::MarcoListUI>(u"Marco_Content_list"); }

  // A notification as the user's action raises it, delivered at once.
  void Send(std::u16string_view base, const std::u16string& type) {
    uikit::CControlUI* control = Find(base);
    ASSERT_NE(control, nullptr) << A(Name(base));
    window_->GetPaintManager().SendNotify(control, type);
    host_->Pump();
  }
  void Click(std::u16string_view base) { Send(base, u"click"); }
  // A menu item chosen in the popup menu of a list: queued, with the list as sender.
  void Menu(std::u16string_view list, const std::u16string& item) {
    uikit::CControlUI* control = Find(list);
    ASSERT_NE(control, nullptr);
    window_->GetPaintManager().SendNotify(control, item, 0, 0, true);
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
  void TypeInto(std::u16string_view base, const std::u16string& text) {
    uikit::CControlUI* edit = Find(base);
    ASSERT_NE(edit, nullptr);
    edit->SetText(text);
    window_->GetPaintManager().SendNotify(edit, u"textchanged");
    host_->Pump();
  }
  // The user moves the focus into the field and then out of it (a click elsewhere).
  void Leave(std::u16string_view base) {
    uikit::CControlUI* edit = Find(base);
    ASSERT_NE(edit, nullptr);
    window_->GetPaintManager().SetFocus(edit);
    window_->GetPaintManager().SetFocus(nullptr);
    host_->Pump();
  }
  // Chooses an item of the insert combo as the user does.
  void Insert(int item) {
    auto* combo = FindAs<uikit::CComboUI>(u"macro_insert_combo");
    ASSERT_NE(combo, nullptr);
    combo->SelectItem(item);
    host_->Pump();
  }

  // The steps shown: (type, value) of each top-level row.
  std::vector<std::pair<int, int>> Shown() {
    std::vector<std::pair<int, int>> rows;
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
  MacroList Macros() { return MacroFileListOf(model_).Copy(); }
  Bytes Data(size_t index) {
    const MacroList list = Macros();
    return index < list.size() ? list[index]->data : Bytes{0xEE};
  }
  // The model's file as the program has saved it (its saves are written in the background).
  fs::path ModelFile() const {
    macro_file_writer::Flush();
    return dataRoot_ / std::string(Traits().macroListFile.begin(), Traits().macroListFile.end());
  }
  Bytes FileBytes() { return apptest::ReadFile(ModelFile()); }
  // The record of `name` and `data` as the model's macro file keeps it.
  Bytes Record(const std::u16string& name, const Bytes& data) {
    Bytes record(Traits().nameBytes + Traits().dataBytes, 0);
    for (size_t i = 0; i < name.size() && 2 * i + 1 < Traits().nameBytes; ++i) {
      record[2 * i] = static_cast<uint8_t>(name[i] >> 8);
      record[2 * i + 1] = static_cast<uint8_t>(name[i]);
    }
    std::copy(data.begin(), data.end(), record.begin() + static_cast<std::ptrdiff_t>(Traits().nameBytes));
    return record;
  }

  // Input the recording hears.
  void Key(uint32_t message, uint32_t vk) { platform::inputhook::FeedKey(message, vk); }
  void Press(uint32_t vk) { Key(in::WM_KEYDOWN, vk); }
  void Release(uint32_t vk) { Key(in::WM_KEYUP, vk); }
  void Mouse(uint32_t message, uint32_t mouseData = 0) { platform::inputhook::FeedMouse(message, 500, 300, mouseData); }
  void Wait(uint64_t ms) { host_->AdvanceMs(ms); }
  // Moves the pointer off the record button after the click that started a recording.
  void LeaveRecordButton() { Send(u"recordButton", u"mouseleave"); }
  // The user starts a recording (clicks the record button and moves off it) and stops it (moves
  // back onto the button and clicks it).
  void StartRecording() {
    Click(u"recordButton");
    LeaveRecordButton();
  }
  void StopRecording() {
    Send(u"recordButton", u"mouseenter");
    Click(u"recordButton");
  }

  PageHost* window_ = nullptr;
  macro::MacroFilePage* page_ = nullptr;
  DeviceModel model_ = DeviceModel::T402;
};

}  // namespace macrotest
