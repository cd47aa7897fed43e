// Offscreen pictures of the main window and the shared windows, with every simulated device
// plugged in, saved under the build folder (screenshots/).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "app/macros/data_file_manager.h"
#include "app/ui/language.h"
#include "app/ui/menuwndex.h"
#include "app/ui/message_box.h"
#include "sim/simulate/simulate.h"
#include "tests/common/screenshots.h"
#include "ui_test_support.h"
#include "uikit/qt/render.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

using testsupport::kShots;
using testsupport::Shoot;

class ScreenshotTest : public UiTest {};

TEST_F(ScreenshotTest, MainWindowWithEverySimulatedDevice) {
  const auto plugged = sim::PlugSimulatedDevices("all");
  EXPECT_EQ(plugged.size(), 6u);
  OpenMainFrame();
  // The start-up read, behind its popup.
  uikit::CWindowWnd* popup = uikit::WindowFromHandle(uikit::FindWindowByClass(u"ReadProgress"));
  ASSERT_NE(popup, nullptr);
  const QImage progress = Shoot(*popup, "progress_popup.png");
  EXPECT_EQ(progress.size(), QSize(544, 394));
  EXPECT_EQ(progress.pixel(272, 1), 0xFFE8A33Du);  // the accent line at the top

  jobs_.RunNext();
  host_->Pump();
  const QImage main = Shoot(*frame_, "main_window.png");
  ASSERT_EQ(main.size(), QSize(1310, 749));
  EXPECT_EQ(main.pixel(600, 10), 0xFF16181Bu);    // title bar
  EXPECT_EQ(main.pixel(100, 700), 0xFF202328u);   // side bar
  EXPECT_EQ(main.pixel(1000, 700), 0xFF1C1E22u);  // page area
  // The first connected device is chosen, and its page slot shows.
  auto* combo = dynamic_cast<uikit::CComboUI*>(frame_->GetPaintManager().FindControl(u"device_combo"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Utf8(combo->GetText()), "K27");

  // The same in Simplified Chinese and in Thai.
  host_->Click(frame_->GetPaintManager().FindControl(u"language_11"));
  EXPECT_EQ(Shoot(*frame_, "main_window_SC.png").size(), QSize(1310, 749));
  host_->Click(frame_->GetPaintManager().FindControl(u"language_15"));
  EXPECT_EQ(Shoot(*frame_, "main_window_Thai.png").size(), QSize(1310, 749));
}

TEST_F(ScreenshotTest, MessageBoxAndMenu) {
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    const QImage box = Shoot(window, "message_box.png");
    EXPECT_EQ(box.size(), QSize(440, 220));
  });
  (new WarrningMessage(frameWindow_, GetLanguageText(u"*081")))->ShowMessage();

  // A menu opened from a macro name list of the main window.
  auto* list = new uikit::CListUI();
  list->SetName(u"Marco_Info_list_T402");
  dynamic_cast<uikit::CContainerUI*>(frame_->GetPaintManager().FindControl(u"device_none"))->Add(list);
  auto* menu = new CMenuWndEx();
  menu->Init(list, 400, 300);
  host_->Pump();
  // The menu over its shadow, as they show on the screen.
  ASSERT_NE(menu->GetShadow(), nullptr);
  QImage picture = uikit::qt::RenderWindow(*menu->GetShadow());
  ASSERT_EQ(picture.size(), QSize(220, 240));
  {
    QPainter painter(&picture);
    painter.drawImage(0, 0, uikit::qt::RenderWindow(*menu));
  }
  EXPECT_TRUE(picture.save(QString::fromStdString((kShots / "name_menu.png").string()), "PNG"));
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);                  // clear outside the shadow
  EXPECT_EQ(picture.pixel(100, 120) & 0xFFFFFFu, 0x23262Bu);  // the panel
  menu->Close(1);
  host_->Pump();
}

// The start-up message about unreadable macro files, and the panel of a device whose library is
// missing, in English and in the languages with the longest texts.
TEST_F(ScreenshotTest, FileProblemBoxAndMissingLibraryPanel) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  Page(DeviceModel::T402)->connectOnRead = 0;
  sim::PlugSimulatedDevices("T402");
  host_->Pump();
  while (jobs_.RunNext()) host_->Pump();
  host_->Pump();
  for (const auto& [option, name] : std::vector<std::pair<std::u16string, std::string>>{{u"language_1", "English"},
                                                                                        {u"language_6", "German"},
                                                                                        {u"language_2", "CA-French"},
                                                                                        {u"language_15", "Thai"}}) {
    host_->Click(frame_->GetPaintManager().FindControl(option));
    host_->SetModalHandler([&, name = name](uikit::CWindowWnd& window) {
      EXPECT_EQ(Shoot(window, "file_problem_box_" + name + ".png").size(), QSize(440, 220));
    });
    // Four files not read whole: three named, the fourth counted.
    const std::filesystem::path data = "/home/user/.local/share/Corvane_MacroBin";
    const MacroFileProblems problems{
        false,
        {data / "MacroKeyBoardData_R8x.hex", data / "MacroMouseR8XDriverData" / "Old.hex",
         data / "MacroMouseT530Data" / "Recorded in 2024.hex", data / "MacroMouseT402.hex"}};
    ShowPlainMessageBox(frameWindow_, MacroFileProblemText(problems, data), GetLanguageText(u"*903"));
    // The panel's hint is made in the language of the moment it was shown.
    frame_->PostMessage(uikit::WM_DEVICECHANGE, 0x8000, 5);
    host_->Pump();
    while (jobs_.RunNext()) host_->Pump();
    EXPECT_TRUE(frame_->GetPaintManager().FindControl(u"device_none")->IsVisible());
    Shoot(*frame_, "missing_library_" + name + ".png");
  }
}

}  // namespace
}  // namespace uitest
