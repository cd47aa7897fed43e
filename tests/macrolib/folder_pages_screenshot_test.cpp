// Pictures of the five models' folder pages (each model has its own loop options, the T530 its
// random delay) in the page area of the main window, with a file opened and a macro selected, in
// the languages with the longest texts: build/test/screenshots/folder_page_<model>_<language>.png.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "../macro/page_area_window.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "macrolib/model_pages.h"
#include "platform/trace.h"
#include "tests/common/screenshots.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/uikit.h"

namespace {

namespace fs = std::filesystem;
const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;

TEST(FolderPagesScreenshot, EveryModelInTheLongestLanguages) {
  // Qt needs an application object before it can lay out and draw text, so this comes before the
  // host and the windows.
  uikit::qt::EnsureGuiApplication();
  uikit::HeadlessHost host;
  uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
  SetLanguageTextLookup(nullptr);
  // The store is shared by the whole process, so the value is put back to 0 after the last model.
  DeviceSettings_T530.Lock()->RandomTime = 25;
  for (DeviceModel model : macro::kMacroModels) {
    const auto& traits = macro::MacroTraitsOf(model);
    // Both forms hold the same press, 40-unit wait and release. The T family writes the wait in
    // two bytes, 0x0028 = 40; the other starts with a flag and a length (0x0A, the ten bytes that
    // follow) and counts the wait in 8 ms units, 5 for 40 ms.
    const std::vector<uint8_t> steps =
        traits.family == macro::MacroFamily::TModel
            ? std::vector<uint8_t>{0x82, 0x15, 0xFE, 0x00, 0x28, 0x02, 0x15, 0xFC, 0x00}
            : std::vector<uint8_t>{0x00, 0x0A, 0xFD, 0x00, 0x82, 0x15, 0xFE, 0x05, 0x02, 0x15, 0xFC, 0x00};
    MacroFolderStoreOf(model).Set({{u"Rifle.hex", {MakeMacroItem(u"Burst", steps)}},
                                   {u"Sniper.hex", {MakeMacroItem(u"Reload", steps), MakeMacroItem(u"Hold", steps)}},
                                   {u"Tools.hex", {}}});
    for (const char16_t* language : {u"Germany", u"Russian", u"Thailand"}) {
      // Loaded before the window is built, so that the page takes its texts from this language.
      uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + std::u16string(language) + u".xml");
      auto* window = new macrotest::PageAreaWindow<macrolib::MacroFolderPage>(
          u"FolderPageWindow", u"FolderPage", [model] { return macrolib::CreateMacroFolderPage(model, nullptr); });
      ASSERT_NE(window->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
      host.Pump();
      auto* tree = window->page->Tree();
      ASSERT_NE(tree, nullptr);
      // Hidden rows count too: Rifle 0, Burst 1, Sniper 2, Reload 3, Hold 4, Tools 5. The first
      // expand rebuilds the tree, so the selection of Reload waits for the pump.
      host.Click(tree->GetNodeAt(2)->GetFolderButton());
      host.Pump();
      tree->SelectItem(3);
      host.Pump();
      // Press, wait and release; the loop and end codes get no row.
      ASSERT_EQ(window->page->StepList()->GetCount(), 3);
      // Model suffix and language together keep each picture from overwriting another.
      const std::string name =
          "folder_page_" + platform::ToUtf8(std::u16string(traits.suffix)) + "_" + platform::ToUtf8(language) + ".png";
      EXPECT_EQ(testsupport::Shoot(*window, name).size(), QSize(1099, 646));
      window->DestroyWindow();
      delete window;
      host.Pump();
    }
    MacroFolderStoreOf(model).Set({});
  }
  DeviceSettings_T530.Lock()->RandomTime = 0;
  // The resource manager is a singleton, so later tests would otherwise see Thai texts.
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

}  // namespace
