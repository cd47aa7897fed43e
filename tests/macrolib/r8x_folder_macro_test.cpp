// The R8X page's macro tab in folder style with a simulated R8X mouse: a macro file and a macro
// made and recorded on the tab are kept in the model's macro folder, offered by the button dialog
// as a tree, and reach the mouse's memory with the page's write. Pictures of the tab in the
// longest languages: build/test/screenshots/r8x_folder_macros_<language>.png.

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <iterator>

#include "../pages/r8x_fixture.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "keyedit/r8x_key_edit.h"
#include "macro/value_dialog.h"
#include "macrolib/model_pages.h"
#include "macrolib/registration.h"
#include "pages/common/subpages.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/treeview.h"

namespace r8xtest {
namespace {

namespace in = platform::input;
using ByteList = std::vector<uint8_t>;

// The file as the program has saved it (the page's saves are written in the background).
ByteList FileBytes(const fs::path& file) {
  macro_file_writer::Flush();
  std::ifstream in(file, std::ios::binary);
  return ByteList(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class R8xFolderMacroTest : public R8xPageTest {
 protected:
  void SetUp() override {
    R8xPageTest::SetUp();
    // The fixture takes these away after each test; the program registers them at start.
    macrolib::RegisterMacroFolderPages();
    pages::RegisterR8XKeyDialog(DeviceModel::R8X, [](uikit::CPaintManagerUI& owner, int profile, int button) {
      return keyedit::RunR8xKeyDialog(DeviceModel::R8X, owner.GetPaintWindow(), profile, button);
    });
  }
  // Runs `script` in the next modal window.
  void OnModal(std::function<void(uikit::CWindowWnd&)> script) {
    host_->SetModalHandler([script](uikit::CWindowWnd& window) { script(window); });
  }
  // The next value dialog gets `text` and OK.
  void AnswerName(const std::u16string& text) {
    OnModal([text](uikit::CWindowWnd& window) {
      auto& dialog = dynamic_cast<macro::MarcoEditDialog&>(window);
      dialog.Find(u"result_value")->SetText(text);
      dialog.GetPaintManager().SendNotify(dialog.Find(u"btn_ok"), u"click");
    });
  }
  void Menu(const std::string& list, const std::u16string& item) {
    window_->GetPaintManager().SendNotify(Find(list), item, 0, 0, true);
    Pump();
  }
  uikit::CTreeViewUI* Tree() { return Find<uikit::CTreeViewUI>("Marco_Info_list_R8X"); }
};

TEST_F(R8xFolderMacroTest, AFolderMacroReachesTheMouseThroughTheButtonDialog) {
  OpenConnected();
  auto* folderPage = macrolib::MarcoManagerFolder_R8X::s_pInstance;
  ASSERT_NE(folderPage, nullptr);
  EXPECT_EQ(MacroFolderPageFlag_R8X, 1);
  Click("marco_manager_R8X");

  // A new file and a new macro in it, named in the value dialog.
  AnswerName(u"Guns");
  Menu("Marco_Info_list_R8X", u"menu_Name_New_File");
  ASSERT_EQ(Tree()->GetCount(), 1);
  Tree()->SelectItem(0);
  Pump();
  AnswerName(u"Spray");
  Click("AddMarcoButton_R8X");
  ASSERT_EQ(Tree()->GetCount(), 2);
  Tree()->SelectItem(1);
  Pump();

  // Recorded from the keyboard: R pressed for 40 ms.
  Click("recordButton_R8X");
  window_->GetPaintManager().SendNotify(Find("recordButton_R8X"), u"mouseleave");
  platform::inputhook::FeedKey(in::WM_KEYDOWN, 'R');
  host_->AdvanceMs(40);
  platform::inputhook::FeedKey(in::WM_KEYUP, 'R');
  window_->GetPaintManager().SendNotify(Find("recordButton_R8X"), u"mouseenter");
  Click("recordButton_R8X");
  const MacroFolderStore library = MacroFolderStore_R8X.Copy();
  ASSERT_EQ(library.count(u"Guns.hex"), 1u);
  ASSERT_EQ(library.at(u"Guns.hex").size(), 1u);
  const ByteList steps = library.at(u"Guns.hex")[0]->data;
  // Flag, length, loop step, R down, 40 ms (5 units of 8 ms), R up, end, checksum.
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(ByteList(steps.begin() + 4, steps.begin() + 6), (ByteList{0x82, 0x15}));
  ByteList record = EncodeMacroName(u"Spray", 32);
  record.resize(32 + 224, 0);
  std::copy(steps.begin(), steps.end(), record.begin() + 32);
  EXPECT_EQ(FileBytes(MacroDataRoot.Copy() / "MacroMouseR8XData" / "Guns.hex"), record);

  // The button dialog offers the folder as a tree; button 6 gets the recorded macro.
  OnModal([this](uikit::CWindowWnd& window) {
    auto& dialog = dynamic_cast<keyedit::KeyEdit_R8X&>(window);
    uikit::CPaintManagerUI& pm = dialog.GetPaintManager();
    host_->Click(pm.FindControl(u"base_macro_setting_R8X"));
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(pm.FindControl(u"result_marco_folder_value_R8X"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetCount(), 2);
    EXPECT_EQ(tree->GetNodeAt(0)->GetItemText(), u"Guns");
    EXPECT_EQ(tree->GetNodeAt(1)->GetItemText(), u"Spray");
    tree->SetItemExpand(true, tree->GetNodeAt(0));
    tree->SelectItem(1);
    host_->Click(pm.FindControl(u"btn_ok_R8X"));
  });
  Click("profile_key_R8X_6");
  host_->SetModalHandler(nullptr);

  // The page's write commits the library's copy: the macro's name and bytes in the macro memory,
  // the button pointing at it.
  Click("write_data_R8X");
  EXPECT_EQ(RunWrites(), (std::vector<int>{0}));
  const ByteList memory = mouse_->Memory();
  EXPECT_EQ(ByteList(memory.begin() + 256, memory.begin() + 288), EncodeMacroName(u"Spray", 32));
  EXPECT_EQ(ByteList(memory.begin() + 288, memory.begin() + 288 + static_cast<long>(steps.size())), steps);
  const size_t key = sim::r8x::KeyRecordAddress(0, 5);
  EXPECT_EQ((ByteList{memory[key], memory[key + 1], memory[key + 2]}), (ByteList{6, 0x01, 0x21}));
}

TEST_F(R8xFolderMacroTest, TheMacroTabInTheLongestLanguages) {
  MacroDataRoot.Set(testDir_ / "data");
  const fs::path folder = testDir_ / "data" / "MacroMouseR8XData";
  ByteList file = EncodeMacroName(u"Aim assist", 32);
  file.resize(256, 0);
  ByteList second = EncodeMacroName(u"Reload", 32);
  second.resize(256, 0);
  file.insert(file.end(), second.begin(), second.end());
  fs::create_directories(folder);
  for (const char* name : {"Sniper.hex", "Shotgun.hex", "Rifle.hex"}) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  uikit::qt::EnsureGuiApplication();
  OpenConnected();
  Click("marco_manager_R8X");
  // The first file opened, a macro selected.
  host_->Click(Tree()->GetNodeAt(3)->GetFolderButton());
  Pump();
  Tree()->SelectItem(4);
  Pump();
  const fs::path shots = kProgramFolder.parent_path() / "screenshots";
  fs::create_directories(shots);
  for (const char* language : {"English", "Germany", "Russian", "Thailand"}) {
    uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + U(language) + u".xml");
    window_->GetPaintManager().NeedUpdate();
    Pump();
    const fs::path shot = shots / (std::string("r8x_folder_macros_") + language + ".png");
    ASSERT_TRUE(uikit::qt::SaveWindowPng(*window_, shot.string())) << shot;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shot.string())));
    EXPECT_EQ(image.size(), QSize(1099, 700));
  }
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
  EXPECT_EQ(Tree()->GetNodeAt(3)->GetItemText(), u"Shotgun");
  EXPECT_TRUE(Tree()->GetNodeAt(4)->IsOwnVisible());
}

}  // namespace
}  // namespace r8xtest
