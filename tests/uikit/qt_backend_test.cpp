// The Qt backend under the offscreen platform: real widgets take Qt's input into the kit, a native
// line edit follows the focused kit edit, modal runs are nested event loops, posted messages and the
// quit message go through Qt's queue, and the raw input hook sees every key first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "fixture.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "uikit/qt/keymap.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"

namespace uikit::testing {
namespace {

using Log = std::vector<std::string>;

const char16_t* kForm =
    uR"(<Window size="300,200"><VerticalLayout bkcolor="#FF102030">
  <Button name="btn" height="30" bkcolor="#FF20A040" text="Press"/>
  <Edit name="edit" height="24" numberonly="true" maxchar="4"/>
  <Combo name="combo" height="24" itemheight="20"><ListLabelElement text="one"/><ListLabelElement text="two"/></Combo>
  <Control/>
</VerticalLayout></Window>)";

class QtKit : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::EnsureGuiApplication();
    static int argc = 1;
    static char name[] = "uikit_qt_tests";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<qt::QtApplication>(argc, argv);
    runtime::ResetQuit();
    runtime::ClearPostedMessages();
  }
  void TearDown() override {
    for (LayoutWindow* w : windows) {
      w->DestroyWindow();
      delete w;
    }
    ProcessEvents();
    app.reset();
    SetRawInputHook(nullptr);
  }
  LayoutWindow* Open(const char16_t* layout = kForm) {
    auto* w = new LayoutWindow(layout);
    windows.push_back(w);
    w->Create(nullptr, u"form", WS_POPUP | WS_VISIBLE, 0, 10, 10);
    ProcessEvents();
    return w;
  }
  static void ProcessEvents() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QWidget* WidgetOf(CWindowWnd& w) { return app->Backend().WidgetOf(w.GetHWND()); }
  static void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  static QPoint Center(CControlUI* control) {
    UiPoint p = HeadlessHost::CenterOf(control);
    return QPoint(p.x, p.y);
  }
  static void Key(QObject* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }

  std::unique_ptr<qt::QtApplication> app;
  std::vector<LayoutWindow*> windows;
};

TEST_F(QtKit, AWidgetShowsAndPaintsTheWindowAndTakesClicks) {
  LayoutWindow* w = Open();
  QWidget* widget = WidgetOf(*w);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(widget->size(), QSize(300, 200));
  QImage shot = widget->grab().toImage();
  EXPECT_EQ(shot.pixel(20, 15), qRgb(0x20, 0xA0, 0x40) | 0xFF000000u);
  EXPECT_EQ(shot.pixel(150, 150), qRgb(0x10, 0x20, 0x30) | 0xFF000000u);
  // The widget paints every pixel itself, so Qt fills no background before it: what it shows is
  // the kit's own picture of the window, pixel for pixel.
  EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32), qt::RenderWindow(*w).convertToFormat(QImage::Format_RGB32));
  Click(widget, Center(w->Find(u"btn")));
  ProcessEvents();
  EXPECT_EQ(w->Only({"click"}), (Log{"click:btn"}));
}

TEST_F(QtKit, ANativeLineEditFollowsTheFocusedKitEdit) {
  LayoutWindow* w = Open();
  QWidget* widget = WidgetOf(*w);
  auto* edit = w->Find<CEditUI>(u"edit");
  Click(widget, Center(edit));
  ProcessEvents();
  auto* line = widget->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->maxLength(), 4);
  EXPECT_EQ(line->geometry().top(), edit->GetPos().top);
  // The user's typing reaches the kit with "textchanged"; letters are refused.
  w->log.clear();
  Key(line, Qt::Key_4, QStringLiteral("4"));
  Key(line, Qt::Key_X, QStringLiteral("x"));
  Key(line, Qt::Key_2, QStringLiteral("2"));
  EXPECT_EQ(edit->GetText(), u"42");
  EXPECT_EQ(w->Only({"textchanged"}), (Log{"textchanged:edit", "textchanged:edit"}));
  // Text set by code shows in the line edit and raises nothing.
  edit->SetText(u"7");
  EXPECT_EQ(line->text(), QStringLiteral("7"));
  EXPECT_EQ(w->Only({"textchanged"}).size(), 2u);
  // Enter gives "return" once; a click elsewhere ends the editing.
  Key(line, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(w->Only({"return"}), (Log{"return:edit"}));
  Click(widget, Center(w->Find(u"btn")));
  ProcessEvents();
  EXPECT_FALSE(line->isVisible());
  EXPECT_EQ(w->Only({"killfocus"}), (Log{"killfocus:edit"}));
}

// An edit kept enabled inside a disabled container keeps its native line edit and its keys; let go,
// it is disabled with the container and loses the focus.
TEST_F(QtKit, AKeptEditGoesOnTakingKeysInADisabledContainer) {
  LayoutWindow* w = Open();
  QWidget* widget = WidgetOf(*w);
  auto* edit = w->Find<CEditUI>(u"edit");
  CControlUI* root = edit->GetParent();
  Click(widget, Center(edit));
  ProcessEvents();
  auto* line = widget->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  edit->SetKeptEnabled(true);
  root->SetEnabled(false);
  EXPECT_FALSE(w->Find(u"btn")->IsEnabled());
  EXPECT_TRUE(edit->IsEnabled());
  EXPECT_EQ(w->GetPaintManager().GetFocus(), edit);
  EXPECT_TRUE(line->isVisible());
  Key(line, Qt::Key_4, QStringLiteral("4"));
  Key(line, Qt::Key_2, QStringLiteral("2"));
  EXPECT_EQ(edit->GetText(), u"42");
  edit->SetKeptEnabled(false);
  EXPECT_FALSE(edit->IsEnabled());
  EXPECT_EQ(w->GetPaintManager().GetFocus(), nullptr);
  EXPECT_FALSE(line->isVisible());
  root->SetEnabled(true);
}

// A window that takes no activation (a progress popup) asks the desktop for no keyboard.
TEST_F(QtKit, AWindowThatTakesNoActivationAsksForNoKeyboard) {
  LayoutWindow* owner = Open();
  auto* popup = new LayoutWindow(kForm);
  windows.insert(windows.begin(), popup);  // destroyed before its owner
  popup->Create(owner->GetHWND(), u"popup", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_NOACTIVATE, 40, 40);
  ProcessEvents();
  QWidget* widget = WidgetOf(*popup);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_TRUE(widget->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(widget->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(WidgetOf(*owner)->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_FALSE(WidgetOf(*owner)->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(QtKit, AModalRunIsANestedEventLoopEndingWithTheCloseCode) {
  LayoutWindow* owner = Open();
  auto* dialog = new LayoutWindow(kForm);
  dialog->onNotify = [dialog](TNotifyUI& msg) {
    if (msg.sType == u"click") dialog->Close(5);
  };
  dialog->Create(owner->GetHWND(), u"dialog", WS_POPUP, WS_EX_TOOLWINDOW, 40, 40);
  bool ownerDisabled = false;
  QTimer::singleShot(0, [&] {
    ownerDisabled = !owner->IsWindowEnabled();
    Click(WidgetOf(*dialog), Center(dialog->Find(u"btn")));
  });
  EXPECT_EQ(dialog->ShowModal(), 5u);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owner->IsWindowEnabled());
  EXPECT_EQ(WidgetOf(*dialog), nullptr);
  delete dialog;
}

TEST_F(QtKit, PostedMessagesAndTheQuitMessageGoThroughQtsQueue) {
  LayoutWindow* w = Open();
  HWND h = w->GetHWND();
  std::thread worker([h] {
    PostMessage(h, 1001, 0, 20);
    PostMessage(h, 1002, 0, 100);
    PostQuitMessage(4);
  });
  worker.join();
  EXPECT_TRUE(w->Only({"msg"}).empty());
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 4);
  EXPECT_EQ(w->Only({"msg"}), (Log{"msg:1001", "msg:1002"}));
}

TEST_F(QtKit, TheRawInputHookSeesKeysFirstAndMaySwallowThem) {
  LayoutWindow* w = Open();
  QWidget* widget = WidgetOf(*w);
  w->GetPaintManager().SetFocus(w->Find(u"btn"));
  widget->activateWindow();
  widget->setFocus();
  ProcessEvents();
  std::vector<RawInputEvent> seen;
  bool swallow = false;
  SetRawInputHook([&](const RawInputEvent& e) {
    seen.push_back(e);
    return swallow;
  });
  Key(widget->windowHandle(), Qt::Key_Space, QStringLiteral(" "));
  ProcessEvents();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, RawInputEvent::Kind::KeyDown);
  EXPECT_EQ(seen[0].message, WM_KEYDOWN);
  EXPECT_EQ(seen[0].virtualKey, VK_SPACE);
  EXPECT_EQ(seen[1].kind, RawInputEvent::Kind::KeyUp);
  EXPECT_EQ(w->Only({"click"}), (Log{"click:btn"}));
  swallow = true;
  Key(widget->windowHandle(), Qt::Key_Space, QStringLiteral(" "));
  ProcessEvents();
  EXPECT_EQ(w->Only({"click"}).size(), 1u);
  EXPECT_EQ(seen.size(), 4u);
}

// What the platform's low-level hooks saw: "key down 0x41", "button down 0x201 x2", ...
class HookLog {
 public:
  HookLog() {
    namespace hook = platform::inputhook;
    keyboard_ = hook::InstallKeyboardHook([this](int code, uint32_t message, const hook::KeyboardHookData* d) {
      char line[64];
      std::snprintf(line, sizeof line, "key %s 0x%X%s", (d->flags & platform::input::LLKHF_UP) ? "up" : "down",
                    d->vkCode, (d->flags & platform::input::LLKHF_ALTDOWN) ? " alt" : "");
      lines.push_back(line);
      const intptr_t next = hook::CallNextHook(keyboard_, code, message, d);
      return swallow ? intptr_t{1} : next;
    });
    mouse_ = hook::InstallMouseHook([this](int code, uint32_t message, const hook::MouseHookData* d) {
      if (message != platform::input::WM_MOUSEMOVE) {
        char line[64];
        std::snprintf(line, sizeof line, "button 0x%X x%u at %d,%d", message, d->mouseData >> 16, d->x, d->y);
        lines.push_back(line);
      }
      return hook::CallNextHook(mouse_, code, message, d);
    });
  }
  ~HookLog() {
    platform::inputhook::RemoveHook(keyboard_);
    platform::inputhook::RemoveHook(mouse_);
  }
  std::vector<std::string> lines;
  bool swallow = false;

 private:
  platform::inputhook::HookHandle keyboard_ = 0;
  platform::inputhook::HookHandle mouse_ = 0;
};

TEST_F(QtKit, ThePlatformHookChainSeesEachKeyAndButtonOfTheWindowsOnce) {
  LayoutWindow* w = Open();
  QWidget* widget = WidgetOf(*w);
  HookLog hooks;
  // A click: one press and one release, at the pointer's place on the screen.
  const QPoint at = Center(w->Find(u"btn"));
  const QPoint screen = widget->mapToGlobal(at);
  Click(widget, at);
  ProcessEvents();
  char press[64];
  char release[64];
  std::snprintf(press, sizeof press, "button 0x201 x0 at %d,%d", screen.x(), screen.y());
  std::snprintf(release, sizeof release, "button 0x202 x0 at %d,%d", screen.x(), screen.y());
  EXPECT_EQ(hooks.lines, (Log{press, release}));
  EXPECT_EQ(w->Only({"click"}), (Log{"click:btn"}));
  // The second side button, with its number in the high word of the mouse data.
  hooks.lines.clear();
  Click(widget, at, Qt::ForwardButton);
  ASSERT_EQ(hooks.lines.size(), 2u);
  EXPECT_EQ(hooks.lines[0].substr(0, 15), "button 0x20B x2");
  EXPECT_EQ(hooks.lines[1].substr(0, 15), "button 0x20C x2");

  // Keys at the window, with the side of a modifier: a Ctrl the backend cannot place counts as left.
  hooks.lines.clear();
  Key(widget, Qt::Key_A, QStringLiteral("a"));
  Key(widget, Qt::Key_Control);
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(widget, &press);
  }
  EXPECT_EQ(hooks.lines, (Log{"key down 0x41", "key up 0x41", "key down 0xA2", "key up 0xA2", "key down 0x73 alt"}));

  // Keys typed into the line edit of a kit edit: seen once each, also Enter, which the line edit
  // leaves to the kit.
  Click(widget, Center(w->Find(u"edit")));
  ProcessEvents();
  auto* line = widget->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  hooks.lines.clear();
  w->log.clear();
  Key(line, Qt::Key_4, QStringLiteral("4"));
  Key(line, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(hooks.lines, (Log{"key down 0x34", "key up 0x34", "key down 0xD", "key up 0xD"}));
  EXPECT_EQ(w->Only({"return"}), (Log{"return:edit"}));

  // A swallowed key reaches neither the kit nor the line edit.
  hooks.swallow = true;
  Key(line, Qt::Key_5, QStringLiteral("5"));
  EXPECT_EQ(line->text(), QStringLiteral("4"));
}

TEST_F(QtKit, AComboOpensAPopupAndChoosingClosesIt) {
  LayoutWindow* w = Open();
  auto* combo = w->Find<CComboUI>(u"combo");
  Click(WidgetOf(*w), Center(combo));
  ProcessEvents();
  HWND drop = combo->GetDropHWND();
  ASSERT_NE(drop, nullptr);
  QWidget* popup = app->Backend().WidgetOf(drop);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->windowType(), Qt::Popup);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->geometry().top(), WidgetOf(*w)->geometry().top() + combo->GetPos().bottom);
  Click(popup, QPoint(10, 30));  // the second row
  ProcessEvents();
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(w->Only({"itemselect"}), (Log{"itemselect:combo"}));
  EXPECT_EQ(combo->GetDropHWND(), nullptr);
}

// Hidden items stay in the combo but have no row in its drop-down, and the arrow keys step over
// them: the rows are "one", "three", "five" with "two" and "four" hidden.
TEST_F(QtKit, AComboLeavesItsHiddenItemsOut) {
  LayoutWindow* w = Open(
      uR"(<Window size="300,200"><VerticalLayout bkcolor="#FF102030">
  <Combo name="combo" height="24" itemheight="20" itemtextcolor="#FF000000" itemselectedbkcolor="#FF00FF00"
    dropboxsize="0,400"><ListLabelElement text="one"/><ListLabelElement text="two" visible="false"/>
    <ListLabelElement text="three"/><ListLabelElement text="four" visible="false"/><ListLabelElement text="five"/>
  </Combo><Control/></VerticalLayout></Window>)");
  auto* combo = w->Find<CComboUI>(u"combo");
  ASSERT_EQ(combo->GetCount(), 5);
  EXPECT_EQ(combo->GetShownCount(), 3);
  QWidget* widget = WidgetOf(*w);
  const auto open = [&]() -> QWidget* {
    Click(widget, Center(combo));
    ProcessEvents();
    return combo->GetDropHWND() != nullptr ? app->Backend().WidgetOf(combo->GetDropHWND()) : nullptr;
  };

  // Three rows of 20 pixels and the border; the second row is "three", the third "five".
  QWidget* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->height(), 3 * 20 + 2);
  Click(popup, QPoint(10, 30));
  ProcessEvents();
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->GetText(), u"three");
  popup = open();
  ASSERT_NE(popup, nullptr);
  // The selected row is painted where "three" is shown: the second row, not the third.
  const QImage rows = popup->grab().toImage();
  EXPECT_EQ(rows.pixel(popup->width() - 4, 30), 0xFF00FF00u);
  EXPECT_NE(rows.pixel(popup->width() - 4, 50), 0xFF00FF00u);
  Click(popup, QPoint(10, 50));
  ProcessEvents();
  EXPECT_EQ(combo->GetText(), u"five");
  // Below the last row: nothing is chosen.
  popup = open();
  ASSERT_NE(popup, nullptr);
  Click(popup, QPoint(10, popup->height() - 1));
  ProcessEvents();
  EXPECT_EQ(combo->GetText(), u"five");
  if (combo->GetDropHWND() != nullptr) Key(app->Backend().WidgetOf(combo->GetDropHWND()), Qt::Key_Escape);
  ProcessEvents();
  ASSERT_EQ(combo->GetDropHWND(), nullptr);

  // The keys of the focused combo: up from "five" reaches "three", then "one", and stops there;
  // down goes back over the hidden items.
  ASSERT_EQ(w->GetPaintManager().GetFocus(), combo);
  struct Step {
    int key;
    const char16_t* shown;
  };
  const Step steps[] = {{Qt::Key_Up, u"three"},   {Qt::Key_Up, u"one"},    {Qt::Key_Up, u"one"},
                        {Qt::Key_Down, u"three"}, {Qt::Key_Down, u"five"}, {Qt::Key_Down, u"five"}};
  for (const Step& step : steps) {
    Key(widget, step.key);
    ProcessEvents();
    EXPECT_EQ(combo->GetText(), step.shown) << (step.key == Qt::Key_Up ? "up" : "down");
  }
  EXPECT_EQ(w->Only({"itemselect"}).size(), 6u);  // two clicks and four keys chose
}

// A file chooser never opens in the working folder (wherever the program was started): it opens
// in the folder its caller names, else in the folder of the file chosen last, else in the user's
// documents folder, else in the home folder.
TEST_F(QtKit, AFileChooserOpensInTheDocumentsFolderThenInTheFolderUsedLast) {
  namespace fs = std::filesystem;
  using platform::paths::Folder;
  const fs::path root = fs::path(HALBERD_TEST_TMP_DIR) / "file_chooser";
  fs::remove_all(root);
  for (const char* name : {"home", "docs", "exports", "named"}) fs::create_directories(root / name);
  platform::paths::ScopedFolderOverride home(Folder::Home, (root / "home").string());
  auto docs = std::make_unique<platform::paths::ScopedFolderOverride>(Folder::Documents, (root / "docs").string());

  // Runs the chooser; once it is up, notes the folder it shows and chooses `file` (or cancels).
  const auto choose = [&](const FileDialogRequest& request, const fs::path& file) {
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = dialog->directory().absolutePath();
      if (file.empty()) {
        dialog->reject();
      } else {
        dialog->selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    const CDuiString chosen = app->Backend().ShowFileDialog(request);
    EXPECT_EQ(platform::ToUtf8(chosen), file.string());
    return shown.toStdString();
  };
  FileDialogRequest save;
  save.save = true;
  save.title = u"Export";
  save.filterName = u"Bin File";
  save.filterPattern = u"*.bin";
  FileDialogRequest open = save;
  open.save = false;

  ASSERT_NE(fs::current_path(), root / "docs");
  EXPECT_EQ(choose(save, root / "exports" / "mouse.bin"), (root / "docs").string());
  std::ofstream(root / "exports" / "mouse.bin") << "x";
  EXPECT_EQ(choose(open, root / "exports" / "mouse.bin"), (root / "exports").string());
  // A folder the caller names comes first; the choice made there is the folder used last.
  FileDialogRequest named = save;
  named.initialFolder = platform::FromUtf8((root / "named").string());
  EXPECT_EQ(choose(named, {}), (root / "named").string());
  EXPECT_EQ(choose(save, {}), (root / "exports").string());
  // The folder used last is gone: the documents folder; without one, the home folder.
  fs::remove_all(root / "exports");
  EXPECT_EQ(choose(save, {}), (root / "docs").string());
  docs.reset();
  docs = std::make_unique<platform::paths::ScopedFolderOverride>(Folder::Documents, (root / "missing").string());
  EXPECT_EQ(choose(save, {}), (root / "home").string());
}

TEST(QtKeyMap, QtKeysBecomeVirtualKeys) {
  struct KeyCase {
    int key;
    uint32_t keysym;
    bool keypad;
    WPARAM vk;
  };
  const KeyCase cases[] = {
      {Qt::Key_A, 0, false, 'A'},
      {Qt::Key_7, 0, false, '7'},
      {Qt::Key_7, 0, true, VK_NUMPAD0 + 7},
      {Qt::Key_F12, 0, false, VK_F1 + 11},
      {Qt::Key_Return, 0, false, VK_RETURN},
      {Qt::Key_Escape, 0, false, VK_ESCAPE},
      {Qt::Key_Shift, 0xffe2, false, VK_RSHIFT},
      {Qt::Key_Control, 0xffe3, false, VK_LCONTROL},
      {Qt::Key_Alt, 0xffea, false, VK_RMENU},
      {Qt::Key_Meta, 0xffeb, false, VK_LWIN},
      {Qt::Key_Exclam, 0, false, '1'},
      {Qt::Key_BracketLeft, 0, false, VK_OEM_4},
      {Qt::Key_Minus, 0, true, VK_SUBTRACT},
      {Qt::Key_Minus, 0, false, VK_OEM_MINUS},
      {Qt::Key_VolumeUp, 0, false, VK_VOLUME_UP},
      {Qt::Key_unknown, 0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qt::VirtualKeyFromQt(c.key, c.keysym, c.keypad), c.vk) << std::hex << c.key;
  }
}

}  // namespace
}  // namespace uikit::testing
