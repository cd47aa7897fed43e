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
#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/uikit.h"

namespace {

namespace fs = std::filesystem;
const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
const fs::path kShots = kProgramFolder.parent_path() / "screenshots";

class PageWindow : public uikit::WindowImplBase {
 public:
  explicit PageWindow(DeviceModel model) : model_(model) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"MacroPageWindow"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    return u"<Window size=\"1099,646\">"
           u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>"
           u"<Font id=\"1\" name=\"DejaVu Sans\" size=\"15\" bold=\"true\"/>"
           u"<VerticalLayout bkcolor=\"#FF1B1F27\" inset=\"16,12,16,12\"><MacroPage/></VerticalLayout></Window>";
  }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override {
    return className == u"MacroPage" ? macro::CreateMacroFilePage(model_, nullptr) : nullptr;
  }

 private:
  DeviceModel model_;
};

TEST(MacroFilePagesScreenshot, EveryModelInTheLongestLanguages) {
  uikit::qt::EnsureGuiApplication();
  uikit::HeadlessHost host;
  uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
  SetLanguageTextLookup(nullptr);
  fs::create_directories(kShots);
  for (DeviceModel model : macro::kMacroModels) {
    const auto& traits = macro::MacroTraitsOf(model);
    MacroFileListOf(model).Set({MakeMacroItem(u"Reload", traits.newMacroData)});
    for (const char16_t* language : {u"Germany", u"Russian", u"Thailand"}) {
      uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + std::u16string(language) + u".xml");
      auto* window = new PageWindow(model);
      ASSERT_NE(window->Create(nullptr, u"page", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
      host.Pump();
      const std::string name =
          "macro_page_" + platform::ToUtf8(std::u16string(traits.suffix)) + "_" + platform::ToUtf8(language) + ".png";
      const fs::path file = kShots / name;
      EXPECT_TRUE(uikit::qt::SaveWindowPng(*window, file.string())) << file;
      QImage image;
      EXPECT_TRUE(image.load(QString::fromStdString(file.string()))) << file;
      EXPECT_EQ(image.size(), QSize(1099, 646));
      window->DestroyWindow();
      delete window;
      host.Pump();
    }
    MacroFileListOf(model).Set({});
  }
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

}  // namespace
