// The main window's set-up, its page factory and the tables that turn its messages into
// notifications for the pages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/mainframe_messages.h"
#include "productline/device_ids.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;

class MainFrameTest : public UiTest {};

TEST_F(MainFrameTest, SetUpShowsTheCentredWindowInTheFirstLanguageAndReadsTheIdLabels) {
  host_->SetWorkArea(uikit::UiRect{100, 50, 2020, 1130});
  MainFrame* frame = OpenMainFrame();

  EXPECT_EQ(Utf8(frame->GetWindowClassName()), "Halberd");
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->GetWindowRect(), (uikit::UiRect{100 + 305, 50 + 165, 100 + 305 + 1310, 50 + 165 + 749}));
  EXPECT_EQ(Utf8(frame->GetWindowText()), "Halberd");  // "*088" in English, the first option
  EXPECT_EQ(Utf8(CurrentLanguageName.Copy()), "English");
  const auto modifiers = ModifierKeyNames.Copy();
  EXPECT_EQ(Utf8(modifiers[kModifierCtrl]), "Ctrl");
  EXPECT_EQ(Utf8(modifiers[kModifierLeftWin]), "Left Win");
  // The option fonts are kept: the Latin, the two Chinese and the Thai font.
  std::vector<int> fontIds;
  for (const auto& [id, font] : LanguageFontMap.Copy()) fontIds.push_back(id);
  EXPECT_THAT(fontIds, ElementsAre(20, 21, 22, 23));

  const DeviceIdsRecord ids = DeviceIds.Copy();
  EXPECT_EQ(ids.T402Vid, productline::kMakerVendorId);
  EXPECT_EQ(ids.T402Pid, productline::kT402ProductId);
  EXPECT_EQ(ids.T417Pid, productline::kT417ProductId);
  EXPECT_EQ(ids.T530Pid, productline::kT530ProductId);
}

TEST_F(MainFrameTest, MacroDataFolderIsTheUsersOwnAndPrivate) {
  OpenMainFrame();
  const std::filesystem::path expected = root_ / "data" / "Corvane_MacroBin";
  EXPECT_EQ(MacroDataRoot.Copy(), expected);
  ASSERT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // The program folder is the kit's instance path.
  EXPECT_EQ(ProgramFolder.Copy(), std::filesystem::path(std::string(HALBERD_TEST_BIN_DIR) + "/"));
}

TEST_F(MainFrameTest, IdLabelsThatAreMissingOrNotNumbersKeepTheBuiltInIdOrGiveZero) {
  std::string layout = skin_->ReadLayout("main_frame.xml");
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = layout.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    layout.replace(at, from.size(), to);
  };
  replace("name=\"pid_T402\" text=\"16416\"", "name=\"pid_T402\" text=\" 4660 \"");
  replace("name=\"vid_T417\" text=\"13908\"", "name=\"vid_T417\" text=\"abc\"");
  replace("name=\"pid_T530\"", "name=\"no_such_label\"");
  replace("name=\"vid_T530\" text=\"13908\"", "name=\"vid_T530\" text=\"12ab\"");
  skin_->WriteLayout("main_frame.xml", layout);
  DeviceIds.Set({1, 2, 3, 4, 5, 6});

  OpenMainFrame();
  const DeviceIdsRecord ids = DeviceIds.Copy();
  EXPECT_EQ(ids.T402Pid, 4660);
  EXPECT_EQ(ids.T402Vid, productline::kMakerVendorId);
  EXPECT_EQ(ids.T417Vid, 0);
  EXPECT_EQ(ids.T530Pid, 6);
  EXPECT_EQ(ids.T530Vid, 12);
}

TEST_F(MainFrameTest, ParseDecimalReadsLeadingDigitsOnly) {
  const std::pair<const char*, int> cases[] = {{"16416", 16416}, {"  42", 42}, {"-7", -7}, {"+9x", 9},
                                               {"12ab", 12},     {"abc", 0},   {"", 0},    {"99999999999", 0x7FFFFFFF}};
  for (const auto& [text, value] : cases) EXPECT_EQ(MainFrame::ParseDecimal(U16(text)), value) << text;
}

struct ScaleCase {
  int workAreaWidth;
  int scale;
};

class ScaleTest : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTest, ScaleIs150PercentOnlyAboveAFullScreenWidthOf2560) {
  host_->SetWorkArea(uikit::UiRect{0, 0, GetParam().workAreaWidth, 1400});
  MainFrame* frame = OpenMainFrame();
  EXPECT_EQ(uikit::CPaintManagerUI::GetAllScale(), GetParam().scale);
  EXPECT_EQ(frame->GetPaintManager().GetScale(), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Widths, ScaleTest,
                         ::testing::Values(ScaleCase{1920, 100}, ScaleCase{2560, 100}, ScaleCase{2561, 150},
                                           ScaleCase{3840, 150}));

TEST_F(MainFrameTest, FactoryMakesPagesOnlyForTheNamesTheLayoutHolds) {
  // Pages are registered for every model, but the layout names only some of them: the two placed
  // here and the R8X family's, the T417's and the T530's, which the program's layout holds.
  for (DeviceModel model : kAllModels) {
    factory_.RegisterDevicePage(
        model, [this, model](MainFrame* owner) -> DevicePage* { return new FakePage(owner, model, &log_); });
  }
  skin_->PlacePages({DeviceModel::T402, DeviceModel::K27});
  OpenMainFrame();
  EXPECT_NE(Page(DeviceModel::T402), nullptr);
  EXPECT_NE(Page(DeviceModel::K27), nullptr);
  EXPECT_NE(Page(DeviceModel::R8X), nullptr);
  EXPECT_NE(Page(DeviceModel::R8X_Driver), nullptr);
  EXPECT_NE(Page(DeviceModel::T417), nullptr);
  EXPECT_NE(Page(DeviceModel::T530), nullptr);
  // Each page is the control of its model's tab slot.
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(frame_->GetPaintManager().FindControl(u"tab_switch"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetItemAt(3), Page(DeviceModel::T402));
  EXPECT_EQ(tabs->GetItemAt(0), Page(DeviceModel::K27));
}

TEST_F(MainFrameTest, ReadAndLostMessagesBecomeTheirModelsNotifications) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  log_.Clear();
  const std::pair<unsigned, const char*> table[] = {
      {1003, "READ_K27DATA"},      {1004, "READ_R8XDATA"},      {1005, "READ_T402DATA"},
      {1006, "READ_T417DATA"},     {1007, "READ_T530DATA"},     {1008, "READ_R8X_DRIVER_DATA"},
      {2000, "K27_Connet_Error"},  {2001, "R8X_Connet_Error"},  {2002, "T402_Connet_Error"},
      {2003, "T417_Connet_Error"}, {2004, "T530_Connet_Error"}, {2005, "R8X_DRIVER_Connet_Error"},
  };
  for (const auto& [message, notification] : table) {
    frame_->PostMessage(message, 0, 0);
    host_->Pump();
    EXPECT_THAT(log_.Starting("notify"), ElementsAre(std::string("notify T402 ") + notification)) << message;
    log_.Clear();
  }
  // 1001 and messages outside the tables become nothing.
  for (unsigned message : {1001u, 1009u, 1999u, 2006u}) {
    frame_->PostMessage(message, 0, 0);
    host_->Pump();
    EXPECT_TRUE(log_.Starting("notify").empty()) << message;
  }
}

TEST(MainFrameMessages, WriteNotificationsNameTheirJobModels) {
  const std::pair<const char16_t*, int> table[] = {
      {u"WRITE_K27DATA", 1},  {u"WRITE_R8XDATA", 2},  {u"WRITE_R8X_DRIVER_DATA", 3},
      {u"WRITE_T402DATA", 4}, {u"WRITE_T417DATA", 5}, {u"WRITE_T530DATA", 6},
  };
  for (const auto& [name, model] : table) {
    EXPECT_EQ(mainframe::WriteJobModelForNotification(name), model) << Utf8(name);
  }
  for (const char16_t* other : {u"READ_T402DATA", u"write_t402data", u"WRITE_T402DATA ", u"Update_Profile", u""}) {
    EXPECT_EQ(mainframe::WriteJobModelForNotification(other), std::nullopt) << Utf8(other);
  }
  EXPECT_EQ(mainframe::DeviceModelForJobModel(3), DeviceModel::R8X_Driver);
  EXPECT_EQ(mainframe::DeviceModelForJobModel(0), std::nullopt);
  EXPECT_EQ(mainframe::DeviceModelForJobModel(7), std::nullopt);
}

TEST_F(MainFrameTest, DeviceComboShowsConnectedDevicesAndSelectsTheirPage) {
  UsePages(kAllModels);
  OpenMainFrame();
  // Before the read nothing is connected: the "no device" panel shows.
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  EXPECT_TRUE(pm.FindControl(u"device_none")->IsVisible());
  EXPECT_FALSE(pm.FindControl(u"tab_switch")->IsVisible());

  Page(DeviceModel::K27)->connectOnRead = 0;
  Page(DeviceModel::R8X)->connectOnRead = 0;
  jobs_.RunNext();
  host_->Pump();
  auto* combo = dynamic_cast<uikit::CComboUI*>(pm.FindControl(u"device_combo"));
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(pm.FindControl(u"tab_switch"));
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_FALSE(pm.FindControl(u"device_none")->IsVisible());
  EXPECT_TRUE(tabs->IsVisible());
  std::vector<bool> shown;
  for (int i = 0; i < combo->GetCount(); ++i) shown.push_back(combo->GetItemAt(i)->IsOwnVisible());
  EXPECT_THAT(shown, ElementsAre(false, false, true, true, true, true));
  // The first connected device is chosen; choosing item n shows page n.
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(tabs->GetCurSel(), 2);
  host_->ChooseComboItem(combo, 4);
  EXPECT_EQ(tabs->GetCurSel(), 4);
  EXPECT_EQ(tabs->GetItemAt(4), Page(DeviceModel::T417));
}

// The window is shown and painted before its pages build their controls; they are built once,
// before the start-up read or before a device change that comes first.
TEST_F(MainFrameTest, PagesAreBuiltOnceAfterTheWindowIsShownAndBeforeAnyDeviceWork) {
  struct Case {
    const char* first;
    bool deviceChangeFirst;
  };
  UsePages({DeviceModel::K27, DeviceModel::T402});
  for (const Case& c : {Case{"windowinit", false}, Case{"device change", true}}) {
    SCOPED_TRACE(c.first);
    log_.Clear();
    frame_ = new MainFrame(services_);
    frameWindow_ = frame_->CreateMainWindow();
    ASSERT_NE(frameWindow_, nullptr);
    EXPECT_TRUE(log_.Starting("built").empty());
    EXPECT_FALSE(frame_->Page(DeviceModel::T402)->IsBuilt());
    if (c.deviceChangeFirst) {
      uikit::SendMessage(frame_->GetHWND(), uikit::WM_DEVICECHANGE, mainframe::kDbtDeviceArrival,
                         mainframe::kDbtDevtypDeviceInterface);
      EXPECT_THAT(log_.Starting("built"), ElementsAre("built K27", "built T402"));
    }
    // The first layout sends "windowinit": the pages are built one a turn of the message loop,
    // then the read starts.
    size_t builtSoFar = log_.Starting("built").size();
    while (host_->PumpRound()) {
      const size_t now = log_.Starting("built").size();
      EXPECT_LE(now - builtSoFar, 1u);
      builtSoFar = now;
    }
    EXPECT_EQ(jobs_.Waiting(), 1u);
    while (jobs_.RunNext()) host_->Pump();
    EXPECT_THAT(log_.Starting("built"), ElementsAre("built K27", "built T402"));
    const std::vector<std::string> entries = log_.Entries();
    const auto built = std::find(entries.begin(), entries.end(), "built T402");
    const auto read = std::find(entries.begin(), entries.end(), "read K27");
    EXPECT_LT(built - entries.begin(), read - entries.begin());
    EXPECT_TRUE(frame_->Page(DeviceModel::T402)->IsBuilt());
    CloseMainFrame();
  }
}

// The start-up read shows each device as soon as it is read: the first one's page is on screen
// while the pages after it are still read.
TEST_F(MainFrameTest, TheFirstDeviceReadShowsBeforeTheReadOfTheOthersEnds) {
  UsePages(kAllModels);
  OpenMainFrame();
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  auto* combo = dynamic_cast<uikit::CComboUI*>(pm.FindControl(u"device_combo"));
  ASSERT_NE(combo, nullptr);
  std::vector<std::string> seen;  // the device shown while each page is read
  for (DeviceModel model : kAllModels) {
    Page(model)->connectOnRead = model == DeviceModel::K27 ? 0 : 1;
    // The jobs run on the test's thread: the window handles what the earlier reads posted here.
    Page(model)->onRead = [&, model] {
      host_->Pump();
      uikit::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
      seen.push_back(ModelName(model) + ": " + (item != nullptr ? Utf8(item->GetUserData()) : "none"));
    };
  }
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(seen, ElementsAre("K27: none", "R8X: none", "R8X_Driver: R8X", "T402: R8X", "T417: R8X", "T530: R8X"));
  EXPECT_EQ(Utf8(combo->GetItemAt(combo->GetCurSel())->GetUserData()), "R8X");
  EXPECT_FALSE(pm.FindControl(u"device_none")->IsVisible());
}

TEST_F(MainFrameTest, CloseButtonEndsTheProgramAndACaptionDoubleClickIsSwallowed) {
  OpenMainFrame();
  EXPECT_EQ(frame_->SendMessage(uikit::WM_NCLBUTTONDBLCLK, 0, 0), 0);
  host_->Click(frame_->GetPaintManager().FindControl(u"closebtn"));
  EXPECT_FALSE(uikit::IsWindow(frameWindow_));
  EXPECT_TRUE(host_->QuitReceived());
  EXPECT_EQ(host_->QuitCode(), 0);
  frame_ = nullptr;
  frameWindow_ = nullptr;
}

}  // namespace
}  // namespace uitest
