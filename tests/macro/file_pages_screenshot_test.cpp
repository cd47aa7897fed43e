// Pictures of the five models' macro file pages (each model has its own loop options) in the page
// area of the main window, in the languages with the longest texts:
// build/test/screenshots/macro_page_<model>_<language>.png.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "macro/file_page.h"
#include "page_area_window.h"
#include "platform/trace.h"
#include "tests/common/screenshots.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/uikit.h"

namespace {

namespace fs = std::filesystem;
// For each macro model the test fills the shared macro list with one item, then for each language
// loads the texts, builds a new page window, pictures it and destroys it. The list and the loaded
// language outlive a window, so the list is emptied after each model and English is loaded at the
// end.
const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;

TEST(MacroFilePagesScreenshot, EveryModelInTheLongestLanguages) {
  uikit::qt::EnsureGuiApplication();
  uikit::HeadlessHost host;
  uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
  SetLanguageTextLookup(nullptr);
  for (DeviceModel model : macro::kMacroModels) {
    const auto& traits = macro::MacroTraitsOf(model);
    MacroFileListOf(model).Set({MakeMacroItem(u"Reload", traits.newMacroData)});
    for (const char16_t* language : {u"Germany", u"Russian", u"Thailand"}) {
      // Loaded before the window is built, so that the page is created under this language.
      uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + std::u16string(language) + u".xml");
      auto* window = new macrotest::PageAreaWindow<macro::MacroFilePage>(
          u"MacroPageWindow", u"MacroPage", [model] { return macro::CreateMacroFilePage(model, nullptr); });
      // A failed creation ends the whole test, not just this language, since the steps below use
      // the window.
      ASSERT_NE(window->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
      host.Pump();
      // Model suffix and language together keep the pictures apart: Germany gives
      // macro_page_<suffix>_Germany.png.
      const std::string name =
          "macro_page_" + platform::ToUtf8(std::u16string(traits.suffix)) + "_" + platform::ToUtf8(language) + ".png";
      // The picture must match the size given to Create; a mismatch is reported, but the remaining
      // pictures are still taken.
      EXPECT_EQ(testsupport::Shoot(*window, name).size(), QSize(1099, 646));
      window->DestroyWindow();
      delete window;
      host.Pump();
    }
    MacroFileListOf(model).Set({});
  }
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

}  // namespace
