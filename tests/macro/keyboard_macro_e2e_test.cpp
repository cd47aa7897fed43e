// The keyboard macro manager with the keyboard page, the key dialog and a simulated K27 keyboard:
// the page's button opens one manager, a macro recorded there is given to a key through the key
// dialog and reaches the keyboard with the page's full write, and the macro file is read back when
// the page starts again.

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "../k27/k27_fixture.h"
#include "app/stores/shared_stores.h"
#include "macro/keyboard_macro_manager.h"
#include "macro/keyboard_registration.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "sim/k27/k27_layout.h"

namespace k27test {
namespace {

namespace in = platform::input;
namespace layout = sim::k27;
using Bytes = std::vector<uint8_t>;

class KeyboardMacroEndToEnd : public KeyboardPageTest {
 protected:
  using Script = std::function<void(macro::MarcoEditDialog&)>;

  void SetUp() override {
    KeyboardPageTest::SetUp();
    fs::remove(MacroFile());
    macro::RegisterKeyboardMacroManagerWindow();
    // The manager's value dialogs run the scripts queued for them; the key dialog its script;
    // message boxes are kept and answered with OK.
    host_->SetModalHandler([this](uikit::CWindowWnd& window) {
      if (auto* dialog = dynamic_cast<macro::MarcoEditDialog*>(&window)) {
        ASSERT_FALSE(scripts_.empty()) << "a value dialog nobody expected";
        Script script = std::move(scripts_.front());
        scripts_.pop_front();
        script(*dialog);
        return;
      }
      if (auto* dialog = dynamic_cast<keyedit::KeyEdit*>(&window)) {
        if (dialogScript_) dialogScript_(*dialog);
        return;
      }
      auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
      uikit::CControlUI* text = box.GetPaintManager().FindControl(u"label_display");
      messages_.push_back(text != nullptr ? text->GetText() : u"<no text>");
      if (uikit::CControlUI* ok = box.GetPaintManager().FindControl(u"btn_ok")) host_->Click(ok);
    });
  }
  void TearDown() override {
    KeyboardPageTest::TearDown();
    EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);  // it went with its owner
    EXPECT_TRUE(scripts_.empty());
  }

  fs::path MacroFile() const { return MacroDataRoot.Copy() / "MacroKeyBoardData_R8x.hex"; }

  macro::MarcoManger& Manager() { return *macro::MarcoManger::s_pInstance; }
  // A notification in the manager's window as the user's action raises it.
  void InManager(std::u16string_view name, const std::u16string& type) {
    uikit::CControlUI* control = Manager().Find(name);
    ASSERT_NE(control, nullptr) << A(std::u16string(name));
    Manager().GetPaintManager().SendNotify(control, type);
    Pump();
  }

  std::deque<Script> scripts_;
};

TEST_F(KeyboardMacroEndToEnd, ARecordedMacroReachesTheKeyboardThroughTheKeyDialogAndTheWrite) {
  OpenConnected();
  Click("marco_manager");
  ASSERT_NE(macro::MarcoManger::s_pInstance, nullptr);
  macro::MarcoManger* manager = macro::MarcoManger::s_pInstance;
  EXPECT_EQ(manager->GetOwner(), window_->GetHWND());
  Click("marco_manager");  // the open one comes forward; no second window
  EXPECT_EQ(macro::MarcoManger::s_pInstance, manager);

  // A new macro, recorded: press A, 100 ms, release A.
  scripts_.push_back([this](macro::MarcoEditDialog& d) {
    d.Find(u"result_value")->SetText(u"Burst");
    host_->Click(d.Find(u"btn_ok"));
  });
  InManager(u"AddMarcoButton", u"click");
  Manager().NameList()->SelectItem(0);
  Pump();
  InManager(u"recordButton", u"click");
  InManager(u"recordButton", u"mouseleave");
  platform::inputhook::FeedKey(in::WM_KEYDOWN, 'A');
  host_->AdvanceMs(100);
  platform::inputhook::FeedKey(in::WM_KEYUP, 'A');
  InManager(u"recordButton", u"mouseenter");
  InManager(u"recordButton", u"click");
  const Bytes recorded = {0x05, 0x00, 0x81, 0x04, 0x04, 0x00, 0x64, 0x01, 0x04, 0x06};
  ASSERT_EQ(KeyboardMacroList.Copy().size(), 1u);
  EXPECT_EQ(KeyboardMacroList.Copy()[0]->data, recorded);
  InManager(u"okbtn", u"click");
  EXPECT_EQ(macro::MarcoManger::s_pInstance, nullptr);
  EXPECT_TRUE(CallNames().empty());  // the manager sends nothing to the keyboard

  // F1 gets the macro in the key dialog.
  dialogScript_ = [&](keyedit::KeyEdit& d) {
    ClickIn(d, "marco_setting");
    dynamic_cast<uikit::CListUI*>(d.GetPaintManager().FindControl(u"result_marco_value"))->SelectItem(0);
    ClickIn(d, "btn_ok");
  };
  Click("KB_01");
  EXPECT_EQ(Key(0, "KB_01").type, kKeyTypeMacro);
  EXPECT_EQ(Key(0, "KB_01").currentCode, 192);

  // The full write sends it in the keyboard's first macro slot, and F1 plays that slot.
  Click("write_data_K27");
  ASSERT_TRUE(WriteOnJobThread());
  const std::vector<uint8_t> memory = keyboard_->Memory();
  Bytes slot(layout::kMacroStride, 0);
  for (size_t i = 0; i < 5; ++i) slot[2 * i + 1] = static_cast<uint8_t>(u"Burst"[i]);  // big-endian name
  std::copy(recorded.begin(), recorded.end(), slot.begin() + layout::kMacroNameSize);
  EXPECT_EQ(Bytes(memory.begin() + static_cast<std::ptrdiff_t>(layout::MacroAddress(0)),
                  memory.begin() + static_cast<std::ptrdiff_t>(layout::MacroAddress(0) + layout::kMacroStride)),
            slot);
  EXPECT_EQ(memory[layout::ProfileTableAddress(0) + 1], 192);
  EXPECT_TRUE(messages_.empty());

  // The macro file keeps the macro: the page reads it again when it starts.
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  KeyboardMacroList.Set({});
  OpenPage();
  const MacroList loaded = KeyboardMacroList.Copy();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->name, u"Burst");
  Bytes field = recorded;
  field.resize(144, 0);
  EXPECT_EQ(loaded[0]->data, field);
}

TEST_F(KeyboardMacroEndToEnd, AMacroChangedAfterItsAssignmentIsWrittenAsItIsNow) {
  const MacroItemPtr macro = MakeMacroItem(u"Fire", {0x05, 0x00, 0x81, 0x04, 0x06});
  OpenConnected();
  KeyboardMacroList.Set({macro});
  dialogScript_ = [&](keyedit::KeyEdit& d) {
    ClickIn(d, "marco_setting");
    dynamic_cast<uikit::CListUI*>(d.GetPaintManager().FindControl(u"result_marco_value"))->SelectItem(0);
    ClickIn(d, "btn_ok");
  };
  Click("KB_02");
  Click("marco_manager");
  Manager().NameList()->SelectItem(0);
  Pump();
  InManager(u"circle_continue", u"click");
  auto* combo = dynamic_cast<uikit::CComboUI*>(Manager().Find(u"macro_insert_combo"));
  combo->SelectItem(5);  // a middle click at the end
  Pump();
  scripts_.push_back([this](macro::MarcoEditDialog& d) {
    d.Find(u"result_value")->SetText(u"Blaze");
    host_->Click(d.Find(u"btn_ok"));
  });
  Manager().GetPaintManager().SendNotify(Manager().Find(u"listex"), u"menu_Name_ChangeName", 0, 0, true);
  Pump();

  Click("write_data_K27");
  ASSERT_TRUE(WriteOnJobThread());
  const std::vector<uint8_t> memory = keyboard_->Memory();
  const Bytes expected = {0x08, 0x05, 0xFF, 0x81, 0x04, 0x82, 0x04, 0x04, 0x00, 0x32, 0x02, 0x04, 0x06};
  const size_t data = layout::MacroAddress(0) + layout::kMacroNameSize;
  EXPECT_EQ(Bytes(memory.begin() + static_cast<std::ptrdiff_t>(data),
                  memory.begin() + static_cast<std::ptrdiff_t>(data + expected.size())),
            expected);
  EXPECT_EQ(memory[layout::MacroAddress(0) + 1], 'B');
  EXPECT_EQ(memory[layout::ProfileTableAddress(0) + 2], 192);
}

}  // namespace
}  // namespace k27test
