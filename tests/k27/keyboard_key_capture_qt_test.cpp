// The keyboard's key dialog in the real window: shown by the Qt backend (offscreen), with the keys
// and clicks QTest gives its widget as a user's keyboard and mouse would. A media key pressed in
// the dialog reaches the capture through the platform's hook chain and becomes the special
// function of its name (every media, browser and mail key the dialog's special functions name);
// the next table write puts that function into the simulated keyboard.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/binding/dll_function_manager.h"
#include "k27_fixture.h"
#include "platform/inputhook.h"
#include "productline/device_ids.h"
#include "tests/common/qt_harness.h"

namespace k27test {
namespace {

namespace layout = sim::k27;

class KeyboardKeyCaptureQt : public KeyboardStoreTest {
 protected:
  void SetUp() override {
    KeyboardStoreTest::SetUp();
    keyboard_ = sim::MakeK27Device();
    keyboard_->Plug();
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    ASSERT_EQ(dll.InitMCUDevice(productline::kMakerVendorId, productline::kKeyboardProductId), 0);
    ASSERT_TRUE(dll.ReadProfileData_K27(0));
    app_ = testsupport::StartQtApplication("k27_tests");
  }
  void TearDown() override {
    testsupport::DrainQtEvents();
    app_.reset();
    KeyboardStoreTest::TearDown();
  }

  // Runs the dialog for key `name` of profile 0 with `script` inside its modal run, on its widget.
  bool Run(const std::u16string& name, const std::function<void(keyedit::KeyEdit&, QWidget&)>& script) {
    keyedit::KeyEdit dialog(nullptr, {0, false, name});
    QTimer::singleShot(0, [&] {
      QWidget* widget = app_->Backend().WidgetOf(dialog.GetHWND());
      ASSERT_NE(widget, nullptr);
      dialog.GetPaintManager().UpdateLayout();
      script(dialog, *widget);
      if (uikit::IsWindow(dialog.GetHWND())) dialog.Close(2);  // a failed script leaves no open run
    });
    return dialog.ShowKeyDialog();
  }
  static void ClickOn(keyedit::KeyEdit& dialog, QWidget& widget, const char16_t* name) {
    uikit::CControlUI* control = dialog.GetPaintManager().FindControl(name);
    ASSERT_NE(control, nullptr) << A(name);
    testsupport::ClickControl(&widget, control);
  }

  std::shared_ptr<sim::K27Device> keyboard_;
  std::unique_ptr<uikit::qt::QtApplication> app_;
};

TEST_F(KeyboardKeyCaptureQt, AMediaKeyPressedInTheDialogBecomesItsSpecialFunctionOnTheKeyboard) {
  struct Case {
    const char* what;
    Qt::Key key;
    std::u16string name;  // the key given it ("KB_%02X")
    int function;         // its special function code
    const char* text;
  };
  const Case cases[] = {
      {"Mute", Qt::Key_VolumeMute, u"KB_01", 164, "Mute"},
      {"Volume up", Qt::Key_VolumeUp, u"KB_02", 167, "Volume Increment"},
      {"Play", Qt::Key_MediaPlay, u"KB_03", 163, "Play/Pause "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shown;
    const bool confirmed = Run(c.name, [&](keyedit::KeyEdit& dialog, QWidget& widget) {
      ClickOn(dialog, widget, u"key_setting");
      ASSERT_TRUE(dialog.IsKeyHookInstalled());
      QTest::keyClick(&widget, c.key);
      shown = A(dialog.GetPaintManager().FindControl(u"result_key_value")->GetText());
      ClickOn(dialog, widget, u"btn_ok");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(shown, c.text);
    const KeyData key = Key(0, A(c.name));
    EXPECT_EQ(key.type, kKeyTypeSpecial);
    EXPECT_EQ(key.currentCode, c.function);
    EXPECT_EQ(A(key.text), c.text);
  }
  ASSERT_TRUE(DLLFunctionManager::GetInstance()->WriteProfileData_K27(0));
  const size_t table0 = layout::ProfileTableAddress(0);
  EXPECT_EQ(keyboard_->Byte(table0 + 1), 164);  // not 196, device macro 4
  EXPECT_EQ(keyboard_->Byte(table0 + 2), 167);
  EXPECT_EQ(keyboard_->Byte(table0 + 3), 163);
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);  // each dialog removed its hook
}

TEST_F(KeyboardKeyCaptureQt, EachMediaBrowserAndMailKeyBecomesItsSpecialFunction) {
  struct Case {
    Qt::Key key;
    int function;      // its special function code, as the keyboard's table holds it
    const char* text;  // the function's name, as the dialog's list names it
  };
  const Case cases[] = {
      {Qt::Key_MediaNext, 160, "Scan Next Track"},
      {Qt::Key_MediaPrevious, 161, "Scan Previous Track"},
      {Qt::Key_MediaStop, 162, "Stop"},
      {Qt::Key_MediaTogglePlayPause, 163, "Play/Pause "},
      {Qt::Key_MediaPause, 163, "Play/Pause "},
      {Qt::Key_VolumeMute, 164, "Mute"},
      {Qt::Key_VolumeUp, 167, "Volume Increment"},
      {Qt::Key_VolumeDown, 168, "Volume Decrement"},
      {Qt::Key_LaunchMedia, 173, "Media Select"},
      {Qt::Key_LaunchMail, 174, "Mail"},
      {Qt::Key_Search, 177, "WWW Search "},
      {Qt::Key_HomePage, 178, "WWW Home"},
      {Qt::Key_Back, 179, "WWW Back"},
      {Qt::Key_Forward, 180, "WWW Forward"},
      {Qt::Key_Stop, 181, "WWW Stop"},
      {Qt::Key_Refresh, 182, "WWW Refresh"},
      {Qt::Key_Favorites, 183, "WWW Favorites"},
  };
  // Each key on a key of its own: "KB_01", "KB_02", ... at that offset of the profile's table.
  int slot = 0;
  for (const Case& c : cases) {
    ++slot;
    char name[8];
    std::snprintf(name, sizeof name, "KB_%02X", slot);
    SCOPED_TRACE(name + std::string(" ") + c.text);
    std::string shown;
    const bool confirmed = Run(U(name), [&](keyedit::KeyEdit& dialog, QWidget& widget) {
      ClickOn(dialog, widget, u"key_setting");
      ASSERT_TRUE(dialog.IsKeyHookInstalled());
      // As the keyboard delivers it (QTest's own key clicks know no text for some of these keys).
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(&widget, &press);
      QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
      QApplication::sendEvent(&widget, &release);
      shown = A(dialog.GetPaintManager().FindControl(u"result_key_value")->GetText());
      ClickOn(dialog, widget, u"btn_ok");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(shown, c.text);
    const KeyData key = Key(0, name);
    EXPECT_EQ(key.type, kKeyTypeSpecial);
    EXPECT_EQ(key.currentCode, c.function);
  }
  ASSERT_TRUE(DLLFunctionManager::GetInstance()->WriteProfileData_K27(0));
  const size_t table0 = layout::ProfileTableAddress(0);
  std::vector<int> written;
  std::vector<int> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    written.push_back(keyboard_->Byte(table0 + 1 + i));
    expected.push_back(cases[i].function);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);  // each dialog removed its hook
}

}  // namespace
}  // namespace k27test
