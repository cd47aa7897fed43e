// Reading the T530 into its page: what the layout sets up, what a read asks of the library and
// shows, the mouse's own buttons, the broadcasts of the main window and the page's event routine.
#include <chrono>
#include <thread>

#include "app/stores/language_text.h"
#include "platform/clock.h"
#include "t530_fixture.h"
#include "uikit/runtime.h"

namespace t530test {
namespace {

TEST_F(T530PageTest, LayoutSetsUpKeysTabsDpiTableLedTypeAndSubPages) {
  PlugMouse();
  OpenPage();
  EXPECT_EQ(page_->KeyCount(), 12);
  EXPECT_FALSE(page_->SingleProfileTab());
  EXPECT_EQ(page_->LedType(), u"RGB");
  // Slider positions 0 to 15, one value each.
  const std::vector<std::u16string> table = page_->DpiValueTable();
  ASSERT_EQ(table.size(), 16u);
  EXPECT_EQ(table[0], u"400");
  EXPECT_EQ(table[15], u"16000");
  // The page hosts the folder-style macro page (which then answers the random delay) and the
  // rapid-fire panel.
  EXPECT_TRUE(page_->HostsFolderMacroPage());
  EXPECT_EQ(MacroFolderPageFlag_T530, 1);
  EXPECT_NE(page_->FirePanelControl(), nullptr);
  EXPECT_NE(Find("random_time_check_T530"), nullptr);
  EXPECT_EQ(Store().FireTabVisible, 1);
  // Not read yet: the panel is disabled.
  EXPECT_FALSE(PanelEnabled());
}

TEST_F(T530PageTest, StartUpReadFillsEveryPanelWithoutAWrite) {
  PlugMouse([](sim::t402::Memory& m) {
    SetKey(m, 0, 2, {1, 0x04, 0x00, 0x08});  // middle button, switching modes
    SetCombo(m, 4, {0x07, 0xD1, 0xF0, 0x18});
    SetCombo(m, 2, {0x0E, 0x00, 0x00, 0x00});
    m[kRandomTime] = 42;
  });
  OpenPage();
  sim::ClearCalls();
  ASSERT_TRUE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());

  // Both profiles, twelve buttons each: profile 2 has back and forward swapped.
  const DeviceSettingsT530 s = Store();
  ASSERT_EQ(s.ProfileKeys0.size(), 12u);
  ASSERT_EQ(s.ProfileKeys1.size(), 12u);
  EXPECT_EQ(s.ProfileKeys0[3].Flags, 0x08);
  EXPECT_EQ(s.ProfileKeys1[3].Flags, 0x10);
  EXPECT_EQ(Text("profile_key_T530_1"), "Left Button");
  EXPECT_EQ(Text("profile_key_T530_4"), "Forward Button");  // the text of a bit-8 button record
  EXPECT_EQ(Find("profile1_T530")->GetFont(), 4);
  // The combo-key groups, the random delay, seven rapid-fire records, the DPI stages.
  EXPECT_EQ(s.ComboKeys2, (std::array<uint8_t, 4>{0x0E, 0, 0, 0}));
  EXPECT_EQ(s.ComboKeys4, (std::array<uint8_t, 4>{0x07, 0xD1, 0xF0, 0x18}));
  EXPECT_EQ(s.RandomTime, 42);
  EXPECT_EQ(s.FireRecords.size(), 7u);
  EXPECT_EQ(s.CpiStages.size(), 7u);
  EXPECT_EQ(s.FireKeys[0].Count, 3);
  EXPECT_EQ(s.FireKeys[0].Time, 100);
  EXPECT_EQ(Text("result_fire_count1_T530"), "4");
  EXPECT_EQ(Text("result_fire_time1_T530"), "100");

  // What the read asked of the library, in order: open, read, key tables, fire keys, lighting, combo
  // keys, random delay, then the change callback.
  const std::vector<std::string> calls = Calls();
  auto indexOf = [&](const std::string& text) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == text) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no call " << text;
    return -1;
  };
  const int init = indexOf("InitMCUDevice_T530(13908, 21248, 1) = 0");
  const int read = indexOf("ReadDeviceData_T530() = 0");
  const int table1 = indexOf("Devcie_Get_Macro_Key_T530(1, 12, &, &, &, &) = 0");
  const int table2 = indexOf("Devcie_Get_Macro_Key_T530(2, 12, &, &, &, &) = 0");
  const int fire = indexOf("Device_Get_Fire_Macro_Data_T530(6, &, &, &, &, &, &) = 0");
  const int lighting = indexOf("Device_Get_LED_Breath_Rate_T530(&, &, 0) = 0");
  const int combo2 = indexOf("Devcie_Get_Combo_Key_T530(2, &, &, &, &) = 0");
  const int combo4 = indexOf("Devcie_Get_Combo_Key_T530(4, &, &, &, &) = 0");
  const int random = indexOf("Device_Get_Increased_Random_Time(&) = 0");
  const int callback = static_cast<int>(calls.size()) - 1;
  EXPECT_LT(init, read);
  EXPECT_LT(read, table1);
  EXPECT_LT(table1, table2);
  EXPECT_LT(table2, fire);
  EXPECT_LT(fire, lighting);
  EXPECT_LT(lighting, combo2);
  EXPECT_LT(combo2, combo4);
  EXPECT_LT(combo4, random);
  EXPECT_EQ(calls.back().rfind("Device_SetCallBack_T530(", 0), 0u) << calls.back();
  EXPECT_LT(random, callback);
  EXPECT_TRUE(Calls("Device_Get_Fire_Macro_Data_T530(7").empty());

  // The switch modes and the random delay are shown as read, without a notification: nothing asks
  // for a write.
  EXPECT_TRUE(Selected("result_middle_key_switch_mode_T530"));
  EXPECT_FALSE(Selected("result_back_key_switch_led_T530"));
  EXPECT_TRUE(Selected("random_time_check_T530"));
  EXPECT_TRUE(Enabled("random_time_edit_T530"));
  EXPECT_EQ(Text("random_time_edit_T530"), "42");
  EXPECT_TRUE(Selected("result_LED_mode_1_T530"));  // the factory memory's breathing effect 1
  EXPECT_TRUE(window_->writes.empty());
}

TEST_F(T530PageTest, ARandomDelayOfZeroShowsTheBoxClearedAndTheEditDisabled) {
  OpenConnected();
  EXPECT_FALSE(Selected("random_time_check_T530"));
  EXPECT_FALSE(Enabled("random_time_edit_T530"));
  EXPECT_EQ(Text("random_time_edit_T530"), "0");
}

TEST_F(T530PageTest, NoMouseShowsNotConnected) {
  OpenPage();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
}

// A damaged configuration gets factory profile 1, written although the page is not connected yet
// (the mouse has just been opened): the user is told that the settings were replaced, not that
// the mouse is not connected.
TEST_F(T530PageTest, DamagedConfigurationIsRestoredFromFactoryProfileOne) {
  PlugMouse([](sim::t402::Memory& m) { m[43] ^= 0xFF; });  // block A no longer matches its checksum
  OpenPage();
  sim::ClearCalls();
  EXPECT_FALSE(ReadOnJobThread());
  EXPECT_EQ(Calls("EEPROM_Write_Configuration_T530"),
            std::vector<std::string>{"EEPROM_Write_Configuration_T530([2048 bytes], 1) = 0"});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], A(LanguageText(u"*344")));
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_EQ(mouse_->MemoryImage(), sim::T530Mouse::DefaultImage(0));
}

TEST_F(T530PageTest, TheMouseButtonsChangeProfileAndStage) {
  OpenConnected();
  ASSERT_EQ(Store().KeyMode, 0);
  mouse_->PressProfileButton();
  auto waitFor = [&](const std::function<bool()>& done) { return testsupport::PumpUntil(*host_, done); };
  ASSERT_TRUE(waitFor([&] { return Store().KeyMode == 1 && Find("profile2_T530")->GetFont() == 4; }));
  EXPECT_EQ(Text("profile_key_T530_4"), "Back Button");
  const int stage = Store().CurrentCpiStage;
  mouse_->PressDpiButton();
  ASSERT_TRUE(waitFor([&] { return Store().CurrentCpiStage != stage; }));
  const int now = Store().CurrentCpiStage;
  ASSERT_TRUE(waitFor([&] { return Selected("result_DPI" + std::to_string(now) + "_check_T530"); }));
  EXPECT_TRUE(window_->writes.empty());
}

// The main window broadcasts "Update_Profile" after every job: the page repaints and keeps the tab
// the user is on.
TEST_F(T530PageTest, UpdateProfileKeepsTheTabShown) {
  OpenConnected();
  auto* tabs = Find<uikit::CTabLayoutUI>("Setting_switch_T530");
  for (const auto& [label, item] : std::vector<std::pair<std::string, int>>{
           {"led_Settings_T530", 3}, {"advanced_Settings_T530", 2}, {"marco_manager_T530", 1}}) {
    Click(label);
    ASSERT_EQ(tabs->GetCurSel(), item) << label;
    window_->GetPaintManager().SendNotify(nullptr, u"Update_Profile");
    Pump();
    EXPECT_EQ(tabs->GetCurSel(), item) << label;
    EXPECT_EQ(Find(label)->GetFont(), 4) << label;
  }
  Click("fire_macro_Settings_T530");
  EXPECT_EQ(tabs->GetCurSel(), 4);
}

TEST_F(T530PageTest, ConnectErrorAndReadBroadcasts) {
  OpenConnected();
  window_->GetPaintManager().SendNotify(nullptr, u"T530_Connet_Error");
  Pump();
  EXPECT_EQ(page_->m_iConnected, 0);
  EXPECT_FALSE(PanelEnabled());
  // Another model's error changes nothing here.
  window_->GetPaintManager().SendNotify(nullptr, u"READ_T402DATA");
  Pump();
  EXPECT_FALSE(PanelEnabled());
  window_->GetPaintManager().SendNotify(nullptr, u"READ_T530DATA");
  Pump();
  EXPECT_EQ(page_->m_iConnected, 1);
  EXPECT_TRUE(PanelEnabled());
  EXPECT_TRUE(window_->writes.empty());
}

// The page's own event routine: the redraw timer asks for a redraw and runs on; every other event
// that reaches the page is dropped.
TEST_F(T530PageTest, OnlyTheRedrawTimerReachesThePageItself) {
  OpenConnected();
  uikit::runtime::KillManagerTimers(&window_->GetPaintManager());
  ASSERT_EQ(uikit::runtime::NextTimerDue(), UINT64_MAX);
  uikit::TEventUI other;
  other.Type = uikit::UIEVENT_TIMER;
  other.wParam = 5;
  other.pSender = page_;
  page_->DoEvent(other);
  for (int type :
       {uikit::UIEVENT_SCROLLWHEEL, uikit::UIEVENT_KEYDOWN, uikit::UIEVENT_BUTTONDOWN, uikit::UIEVENT_MOUSEENTER}) {
    uikit::TEventUI event;
    event.Type = type;
    event.pSender = page_;
    page_->DoEvent(event);
  }
  uikit::TEventUI noSender;
  noSender.Type = uikit::UIEVENT_TIMER;
  noSender.wParam = CDialogMouseT530Setting::kRedrawTimer;
  page_->DoEvent(noSender);
  EXPECT_EQ(uikit::runtime::NextTimerDue(), UINT64_MAX);

  uikit::TEventUI timer = noSender;
  timer.pSender = Find("mouse_led_gif_T530");
  page_->DoEvent(timer);
  EXPECT_EQ(uikit::runtime::NextTimerDue(), platform::TickMs() + CDialogMouseT530Setting::kRedrawPeriodMs);
  uikit::runtime::KillManagerTimers(&window_->GetPaintManager());
  EXPECT_TRUE(window_->writes.empty());
}

}  // namespace
}  // namespace t530test
