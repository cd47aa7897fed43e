// The keyboard page inside the real main window: the page factory makes it from "KeyboardPage" in
// the main window's layout, the start-up read job fills it, the write button becomes the main
// window's notice and a write job, the image commands run as the main window's device tasks, and
// the keyboard's removal and arrival reach the page.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyedit/keyboard_key_edit.h"
#include "pages/k27/keyboard_page.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"
#include "tests/common/main_window_harness.h"

namespace {

namespace fs = std::filesystem;
namespace layout = sim::k27;
using testsupport::A;
using testsupport::kProgramFolder;

class KeyboardMainWindowTest : public testsupport::MainWindowHarness {
 protected:
  KeyboardMainWindowTest() : MainWindowHarness(/*realTime=*/false, /*settleRounds=*/6) {}

  void SetUp() override {
    StartProgram("main-window", false);
    DeviceSettings_K27.Set(DeviceSettingsK27{});
    keyboard_ = sim::MakeK27Device();
    keyboard_->Plug();
    // Message boxes: their texts are kept and they are answered with OK. The key dialog runs the
    // test's script.
    host_->SetModalHandler([this](uikit::CWindowWnd& window) {
      if (auto* dialog = dynamic_cast<keyedit::KeyEdit*>(&window)) {
        if (dialogScript_) dialogScript_(*dialog);
        return;
      }
      auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
      if (uikit::CControlUI* text = box.GetPaintManager().FindControl(u"label_display"))
        boxes_.push_back(A(text->GetText()));
      if (uikit::CControlUI* ok = box.GetPaintManager().FindControl(u"btn_ok")) host_->Click(ok);
    });
  }

  void TearDown() override {
    CloseWindow();
    platform::simbus::UnplugAll();
    EndProgram();
  }

  void Open() {
    OpenWindow();
    page_ = dynamic_cast<CDialogKeySetting*>(frame_->Page(DeviceModel::K27));
    ASSERT_NE(page_, nullptr);
  }
  void Click(const char* name) {
    frame_->GetPaintManager().SendNotify(Find(name), u"click");
    Settle();
  }

  CDialogKeySetting* page_ = nullptr;
  std::shared_ptr<sim::K27Device> keyboard_;
  std::vector<std::string> boxes_;
  std::function<void(keyedit::KeyEdit&)> dialogScript_;
};

TEST_F(KeyboardMainWindowTest, StartUpReadShowsTheKeyboard) {
  keyboard_->SetByte(layout::ProfileTableAddress(0) + 1, 0x04);
  Open();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_keyboard_page")->IsEnabled());
  EXPECT_EQ(A(dynamic_cast<uikit::CButtonUI*>(Find("KB_01"))->GetNormalImage()),
            "file='Image\\key_change.png' corner='5,5,5,5'");
  EXPECT_EQ(frame_->Progress(), nullptr);
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(tabs->GetItemAt(0)->GetUserData(), u"K27");

  // A picture of the window for a person to look at: build/test/screenshots/k27_main_window.png.
  uikit::qt::EnsureGuiApplication();
  host_->Pump();
  const fs::path folder = kProgramFolder.parent_path() / "screenshots";
  fs::create_directories(folder);
  const QImage image = uikit::qt::RenderWindow(*frame_);
  EXPECT_TRUE(image.save(QString::fromStdString((folder / "k27_main_window.png").string())));
  // The write button's accent shows in the page area.
  const uikit::UiRect write = Find("write_data_K27")->GetPos();
  EXPECT_EQ(image.pixel(write.left + 4, write.top + 4), 0xFFE8A33Du);
}

TEST_F(KeyboardMainWindowTest, AKeyChangeReachesTheKeyboardWithTheWriteButton) {
  Open();
  dialogScript_ = [this](keyedit::KeyEdit& dialog) {
    host_->Click(dialog.GetPaintManager().FindControl(u"multimedia_setting"));
    dynamic_cast<uikit::CComboUI*>(dialog.GetPaintManager().FindControl(u"result_mulitmedia_value"))->SelectItem(8);
    host_->Click(dialog.GetPaintManager().FindControl(u"btn_ok"));
  };
  Click("KB_01");
  // Kept in the stores until the write button is pressed.
  EXPECT_EQ(keyboard_->Byte(layout::ProfileTableAddress(0) + 1), layout::kDefaultKeyCodes[1]);
  EXPECT_TRUE(boxes_.empty());

  Click("write_data_K27");
  EXPECT_EQ(boxes_, std::vector<std::string>{"DefaultWriteK27Data!"});
  EXPECT_EQ(keyboard_->Byte(layout::ProfileTableAddress(0) + 1), 168);
  EXPECT_EQ(keyboard_->ReloadCount(), 1);
  EXPECT_EQ(frame_->Progress(), nullptr);
}

TEST_F(KeyboardMainWindowTest, ExportRunsAsADeviceTaskOfTheMainWindow) {
  Open();
  const fs::path file = own_ / "export.bin";
  fs::remove(file);
  host_->SetFileDialogHandler([&](const uikit::FileDialogRequest&) { return platform::FromUtf8(file.string()); });
  Click("save_data_K27");
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, keyboard_->Memory());
  EXPECT_FALSE(Find("loading_gif")->IsVisible());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyboardMainWindowTest, RemovalAndArrivalReachThePage) {
  Open();
  keyboard_->Unplug();
  Settle();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(Find("device_keyboard_page")->IsEnabled());

  keyboard_->Plug();
  Settle();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(Find("device_keyboard_page")->IsEnabled());
}

}  // namespace
