// Pictures of the T402 page's macro tab in the real main window with the simulated T402 mouse that
// simulation mode plugs (HALBERD_SIMULATE=T402), in English and in the languages with the longest
// texts, and of the value dialog: build/test/screenshots/t402_macro_*.png.

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "macro/file_page.h"
#include "macro/registration.h"
#include "macro/value_dialog.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "productline/device_ids.h"
#include "sim/simulate/simulate.h"
#include "tests/common/main_window_harness.h"

namespace {

namespace fs = std::filesystem;

// A macro file record of the T402: 16-byte big-endian name, 224-byte data.
std::vector<uint8_t> Record(const std::u16string& name, std::vector<uint8_t> data) {
  std::vector<uint8_t> record(240, 0);
  // Each character takes two bytes, high byte first. The high byte stays 0, so only characters
  // below 0x100 survive: the R of "Reload" lands in record[1], the e in record[3]. The limit of 8
  // keeps a longer name out of the data area at byte 16.
  for (size_t i = 0; i < name.size() && i < 8; ++i) record[2 * i + 1] = static_cast<uint8_t>(name[i]);
  // The copy has no bound of its own, so data must hold at most 224 bytes; what it leaves free
  // stays zero.
  std::copy(data.begin(), data.end(), record.begin() + 16);
  return record;
}

// SetUp plugs the mouse and writes the macro file but opens no window. A test calls Open() itself,
// so both are in place before the window exists.
class T402MacroScreenshotTest : public testsupport::MainWindowHarness {
 protected:
  void SetUp() override {
    uikit::qt::EnsureGuiApplication();
    StartProgram("screenshots");
    // These globals outlive a test, so they are put back to a known state here.
    DeviceSettings_T402.Set(DeviceSettingsT402{});
    DeviceResetPending_T402 = 0;
    macro::RegisterMacroFilePages();
    ASSERT_EQ(sim::PlugSimulatedDevices("T402").size(), 1u);
    // The macros the page shows: a recorded one and a short one.
    std::vector<uint8_t> file =
        Record(u"Reload",
               {0xFD, 0x02, 0x81, 0x02, 0xFE, 0x00, 0x1E, 0x82, 0x15, 0xFE, 0x00, 0x50, 0x02, 0x15, 0xFE, 0x00, 0x0A,
                0x01, 0x02, 0xFE, 0x00, 0x32, 0xA1, 0xFE, 0x00, 0x32, 0x21, 0x04, 0xFB, 0x06, 0xA8, 0x28, 0xFC, 0x00});
    const std::vector<uint8_t> jump =
        Record(u"Jump", {0xFD, 0x00, 0x82, 0x2C, 0xFE, 0x01, 0xF4, 0x02, 0x2C, 0xFC, 0x00});
    // Records follow each other with no separator: two make 480 bytes, and Jump starts at byte
    // 240.
    file.insert(file.end(), jump.begin(), jump.end());
    fs::create_directories(own_ / "data" / "Corvane_MacroBin");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any test opens the window.
    std::ofstream(own_ / "data" / "Corvane_MacroBin" / "MacroMouseT402Data.hex", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  void TearDown() override {
    CloseWindow();
    platform::simbus::UnplugAll();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
    EndProgram();
  }

  void Open() { OpenWindow(); }
  void Shoot(uikit::CWindowWnd& window, const std::string& name) {
    // Handles pending messages first, so the picture shows the window's current state.
    host_->Pump();
    QImage image;
    // A failed assertion leaves only this helper; the calling test carries on with its next
    // picture.
    ASSERT_TRUE(testsupport::SaveShot(window, name, &image));
    EXPECT_EQ(image.size(), QSize(window.GetClientRect().GetWidth(), window.GetClientRect().GetHeight()));
  }
};

TEST_F(T402MacroScreenshotTest, TheMacroTabInFourLanguages) {
  Open();
  host_->ChooseComboItem(Find(u"device_combo"), 3);
  frame_->GetPaintManager().SendNotify(Find(u"marco_manager_T402"), u"click");
  host_->Pump();
  auto* names = dynamic_cast<uikit::CListUI*>(Find(u"Marco_Info_list_T402"));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->GetCount(), 2);
  EXPECT_TRUE(names->IsVisible());
  names->SelectItem(0);
  host_->Pump();
  auto* steps = dynamic_cast<macro::MarcoListUI*>(Find(u"Marco_Content_list_T402"));
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(steps->GetCount(), 14);
  EXPECT_EQ(Find(u"circle_edit_T402")->GetText(), u"2");
  Shoot(*frame_, "t402_macro_tab.png");

  // All three pairs decay to the same type, which the braced list needs for its element type to be
  // deduced.
  for (const auto& [file, shot] :
       {std::pair{u"Germany.xml", "t402_macro_tab_German.png"}, std::pair{u"Russian.xml", "t402_macro_tab_Russian.png"},
        std::pair{u"Thailand.xml", "t402_macro_tab_Thai.png"}}) {
    frame_->SetLanguage(file);
    Shoot(*frame_, shot);
  }
  // The dialogs below are pictured in English.
  frame_->SetLanguage(u"English.xml");

  // The value dialog as a new macro's name, a confirmation, a key and a pointer movement ask for them.
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    auto& dialog = dynamic_cast<macro::MarcoEditDialog&>(window);
    // Indexed by Mode(), so the order must follow the mode values 0 to 5; this test expects no
    // dialog for slots 1 and 4.
    const char* shots[] = {"t402_macro_name_dialog.png", "", "t402_macro_confirm_dialog.png",
                           "t402_macro_key_dialog.png",  "", "t402_macro_move_dialog.png"};
    // F5 is pressed and released through the input hook before the picture, so no key is left
    // down.
    if (dialog.Mode() == macro::kModeKey) {
      platform::inputhook::FeedKey(platform::input::WM_KEYDOWN, platform::input::VK_F5);
      platform::inputhook::FeedKey(platform::input::WM_KEYUP, platform::input::VK_F5);
    }
    Shoot(window, shots[dialog.Mode()]);
    dialog.GetPaintManager().SendNotify(dialog.Find(u"btn_cancel"), u"click");
  });
  frame_->GetPaintManager().SendNotify(Find(u"AddMarcoButton_T402"), u"click");
  frame_->GetPaintManager().SendNotify(Find(u"DeleteMarcoButton_T402"), u"click");
  dynamic_cast<uikit::CComboUI*>(Find(u"macro_insert_combo_T402"))->SelectItem(0);
  host_->Pump();
  dynamic_cast<uikit::CComboUI*>(Find(u"macro_insert_combo_T402"))->SelectItem(6);
  host_->Pump();
  host_->SetModalHandler(nullptr);
  // Two buttons and two combo choices make four dialogs. The picture checks run only inside the
  // handler, so without this count a dialog that never opened would go unnoticed.
  EXPECT_EQ(host_->ModalRunCount(), 4);
}

}  // namespace
