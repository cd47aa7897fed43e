// The T402 page's macro tab with a simulated T402 mouse: a macro made and recorded on the tab is
// kept in the model's macro file, offered by the button dialog, and reaches the mouse's macro
// memory when a button is given it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../pages/page_fixture.h"
#include "app/macros/macro_file_writer.h"
#include "keyedit/key_edit.h"
#include "macro/file_page.h"
#include "macro/registration.h"
#include "macro/value_dialog.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "uikit/list.h"

namespace pagetest {
namespace {

namespace in = platform::input;
using ByteList = std::vector<uint8_t>;

class T402MacroTabTest : public T402PageTest {
 protected:
  void SetUp() override {
    T402PageTest::SetUp();
    // The fixture takes these away after each test; the program registers them at start.
    macro::RegisterMacroFilePages();
    pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI& owner, int profile,
                                                   const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
      return keyedit::RunKeyDialog(DeviceModel::T402, owner.GetPaintWindow(), profile, record, std::move(done));
    });
    fs::remove(MacroDataRoot.Copy() / "MacroMouseT402Data.hex");
    MacroFileList_T402.Set({});
  }
  // Runs `script` in the next modal window (a value dialog or the button dialog).
  void OnModal(std::function<void(uikit::CWindowWnd&)> script) {
    host_->SetModalHandler([script](uikit::CWindowWnd& window) { script(window); });
  }
};

TEST_F(T402MacroTabTest, ARecordedMacroReachesTheMouseThroughTheButtonDialog) {
  OpenConnected();
  auto* macroPage = macro::MarcoMangerFile_T402::s_pInstance;
  ASSERT_NE(macroPage, nullptr);
  EXPECT_EQ(MacroFolderPageFlag_T402, 0);
  Click("marco_manager_T402");

  // A new macro named in the value dialog.
  OnModal([](uikit::CWindowWnd& window) {
    auto& dialog = dynamic_cast<macro::MarcoEditDialog&>(window);
    EXPECT_EQ(dialog.Mode(), macro::kModeNewName);
    dialog.Find(u"result_value")->SetText(u"Reload");
    dialog.GetPaintManager().SendNotify(dialog.Find(u"btn_ok"), u"click");
  });
  Click("AddMarcoButton_T402");
  auto* names = Find<uikit::CListUI>("Marco_Info_list_T402");
  ASSERT_EQ(names->GetCount(), 1);
  names->SelectItem(0);
  Pump();

  // Recorded from the keyboard: R pressed for 40 ms.
  Click("recordButton_T402");
  window_->GetPaintManager().SendNotify(Find("recordButton_T402"), u"mouseleave");
  platform::inputhook::FeedKey(in::WM_KEYDOWN, 'R');
  host_->AdvanceMs(40);
  platform::inputhook::FeedKey(in::WM_KEYUP, 'R');
  window_->GetPaintManager().SendNotify(Find("recordButton_T402"), u"mouseenter");
  Click("recordButton_T402");
  const ByteList steps = {0xFD, 0x01, 0x82, 0x15, 0xFE, 0x00, 0x28, 0x02, 0x15, 0xFC, 0x00};
  ASSERT_EQ(MacroFileList_T402.Copy().size(), 1u);
  EXPECT_EQ(MacroFileList_T402.Copy()[0]->data, steps);
  ByteList record(240, 0);
  const std::u16string name = u"Reload";
  for (size_t i = 0; i < name.size(); ++i) record[2 * i + 1] = static_cast<uint8_t>(name[i]);
  std::copy(steps.begin(), steps.end(), record.begin() + 16);
  macro_file_writer::Flush();  // the page's save is written in the background
  std::ifstream in(MacroDataRoot.Copy() / "MacroMouseT402Data.hex", std::ios::binary);
  EXPECT_EQ(ByteList(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), record);

  // The button dialog offers the file's macros; button 5 gets the recorded one.
  OnModal([this](uikit::CWindowWnd& window) {
    auto& dialog = dynamic_cast<keyedit::TModelKeyEdit&>(window);
    uikit::CPaintManagerUI& pm = dialog.GetPaintManager();
    host_->Click(pm.FindControl(u"base_macro_setting_T402"));
    auto* list = dynamic_cast<uikit::CListUI*>(pm.FindControl(u"result_marco_file_value_T402"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItemAt(0)->GetText(), u"Reload");
    list->SelectItem(0);
    host_->Click(pm.FindControl(u"btn_ok_T402"));
  });
  Click("profile_key_T402_5");
  host_->SetModalHandler(nullptr);
  EXPECT_EQ(RunWrites(), (std::vector<int>{3}));

  // The macro sits at the start of the mouse's macro area: its name, then its steps; the button
  // points at it.
  const ByteList header = {0, 'R', 0, 'e', 0, 'l', 0, 'o', 0, 'a', 0, 'd', 0, 0, 0, 0};
  EXPECT_EQ(mouse_->Bytes(470, 16), header);
  EXPECT_EQ(mouse_->Bytes(486, steps.size()), steps);
  EXPECT_EQ(mouse_->Bytes(192 + 4 * 4, 4), (ByteList{0x10, 0x01, 0xE6, 0x00}));
}

}  // namespace
}  // namespace pagetest
