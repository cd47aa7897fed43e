// The shared windows: the message box and the popup menu with its shadow.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ui/menuwndex.h"
#include "app/ui/message_box.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A window built from an inline layout that logs "type:sender" for each notification it gets.
class InlineWindow : public uikit::WindowImplBase {
 public:
  // The layout is kept as a member because GetSkinFile hands it out later, when the window is
  // built.
  explicit InlineWindow(std::u16string layout) : layout_(std::move(layout)) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"InlineWindow"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  // Returns the layout XML itself where other windows name a file, so the owner windows of these
  // tests need no file of their own.
  uikit::CDuiString GetSkinFile() override { return layout_; }
  // The full entry is "type:sender:wParam,lParam", with an empty sender when pSender is null. The
  // base class's Notify is not called, so a notification is recorded and goes no further.
  void Notify(uikit::TNotifyUI& msg) override {
    log.push_back(Utf8(msg.sType) + ":" + (msg.pSender != nullptr ? Utf8(msg.pSender->GetName()) : "") + ":" +
                  std::to_string(msg.wParam) + "," + std::to_string(msg.lParam));
  }
  // The window owns itself: it must be made with new, and pointers to it are dead once its final
  // message has come. The base class goes first because it still needs the object. This is why the
  // tests end with DestroyWindow and no delete.
  void OnFinalMessage(uikit::HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
  }
  std::vector<std::string> log;

 private:
  std::u16string layout_;
};

// Opens a window whose one named control is the list a menu will belong to. The default rectangle
// gives a window of 600 by 400, and the same size goes into both the layout and Create so that the
// two agree. The caller closes it with DestroyWindow.
InlineWindow* OpenOwner(const std::string& listName, uikit::UiRect at = {100, 100, 700, 500}) {
  auto* owner =
      new InlineWindow(U16("<Window size=\"" + std::to_string(at.GetWidth()) + "," + std::to_string(at.GetHeight()) +
                           "\"><VerticalLayout><List name=\"" + listName + "\" /></VerticalLayout></Window>"));
  owner->Create(nullptr, u"owner", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, at.left, at.top, at.GetWidth(),
                at.GetHeight());
  return owner;
}

// Finds a window by its class name. The tests take a null result to mean that no such window is
// open.
uikit::CWindowWnd* Window(const char16_t* className) {
  return uikit::WindowFromHandle(uikit::FindWindowByClass(className));
}

// ---- message box ----

struct BoxCase {
  const char* press;  // the button pressed, or "" to leave the box open
  bool result;
};

class MessageBoxTest : public UiTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, OnlyOkAnswersTrue) {
  InlineWindow* owner = OpenOwner("list");
  host_->Pump();
  std::string shownText;
  uikit::UiRect shownAt;
  // ShowMessage does not return until the box is finished with, so the handler plays the user:
  // what the test wants to know about the open box is copied out here, and the button is pressed
  // from here.
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
    EXPECT_EQ(Utf8(window.GetWindowClassName()), "MessageBox");
    shownText = Utf8(box.GetPaintManager().FindControl(u"label_display")->GetText());
    // The owner spans 100 to 700 and 100 to 500, so its centre is (400, 300). Taking half of 440
    // by 220 off it gives the corner (180, 190), and the far corner is (620, 410).
    shownAt = window.GetWindowRect();
    const std::string press = GetParam().press;
    // With an empty name the handler returns without pressing anything, and the box must then
    // answer false, as it does for cancel.
    if (!press.empty()) host_->Click(box.GetPaintManager().FindControl(U16(press)));
  });
  // The test keeps no pointer to the box, so nothing can touch it after ShowMessage returns; the
  // window is looked up by class instead.
  const bool result = (new WarrningMessage(owner->GetHWND(), u"Connect Error"))->ShowMessage();
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(host_->ModalRunCount(), 1);
  EXPECT_EQ(shownText, "Connect Error");
  // The layout's 440 by 220 pixels, centred over the owner.
  EXPECT_EQ(shownAt, (uikit::UiRect{180, 190, 620, 410}));
  EXPECT_EQ(Window(u"MessageBox"), nullptr);
  owner->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxTest,
                         ::testing::Values(BoxCase{"btn_ok", true}, BoxCase{"btn_cancel", false},
                                           BoxCase{"btn_colse", false}, BoxCase{"", false}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                           // Test names may not be empty and may hold only letters, digits and
                           // underscores, so the case without a button needs a name of its own.
                           return std::string(info.param.press).empty() ? std::string("left_open")
                                                                        : std::string(info.param.press);
                         });

TEST_F(UiTest, PlainBoxShowsItsCaptionAndHidesCancel) {
  std::string caption;
  // Starts as true so that the test fails if the handler never runs or never reaches the cancel
  // button.
  bool cancelShown = true;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
    caption = Utf8(box.GetPaintManager().FindControl(u"label_caption")->GetText());
    cancelShown = box.GetPaintManager().FindControl(u"btn_cancel")->IsVisible();
    host_->Click(box.GetPaintManager().FindControl(u"btn_ok"));
  });
  ShowPlainMessageBox(nullptr, u"DefaultWriteK27Data!", u"dd");
  EXPECT_EQ(caption, "dd");
  EXPECT_FALSE(cancelShown);
}

// ---- popup menu ----

TEST(MenuLayout, ChosenByTheOwnerListsName) {
  // Names are matched whole and with regard to case: "listex" has a layout and "LISTEX" has none.
  // A list without a menu gives an empty string, and so does an empty name.
  const std::pair<const char16_t*, const char*> table[] = {
      {u"listex", "XML\\MarcoNameMenu.xml"},
      {u"Marco_Info_list_T530", "XML\\MarcoNameMenu.xml"},
      {u"Marco_Info_list_T417", "XML\\MarcoNameMenu.xml"},
      {u"Marco_Info_list_T402", "XML\\MarcoNameMenu.xml"},
      {u"Marco_Info_list_R8X", "XML\\MarcoNameMenu.xml"},
      {u"Marco_Info_list_R8X_Driver", "XML\\MarcoNameMenu.xml"},
      {u"listex1", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Content_list_T530", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Content_list_T417", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Content_list_T402", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Content_list_R8X", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Content_list_R8X_Driver", "XML\\MarcoContentMenu.xml"},
      {u"Marco_Info_list_K27", ""},
      {u"LISTEX", ""},
      {u"", ""},
  };
  for (const auto& [owner, layout] : table) EXPECT_EQ(Utf8(CMenuWndEx::LayoutForOwner(owner)), layout) << Utf8(owner);
}

// A menu that would cross the right or bottom edge is moved back by what it needs: at (1800, 900)
// a menu of 220 by 240 would end at (2020, 1140), so it goes to 1920 - 220 = 1700 and 1040 - 240 =
// 800. If it is larger than the area, the left or top edge wins: 1040 - 1200 = -160 is raised to
// the area's top, 0 or 40.
TEST(MenuPlacement, StaysInsideTheWorkArea) {
  struct Case {
    uikit::UiPoint point;
    uikit::UiSize size;
    uikit::UiRect area;
    uikit::UiPoint placed;
  };
  const Case cases[] = {
      {{300, 200}, {220, 240}, {0, 0, 1920, 1040}, {300, 200}},       // fits
      {{1800, 900}, {220, 240}, {0, 0, 1920, 1040}, {1700, 800}},     // near the bottom-right corner
      {{1700, 800}, {220, 240}, {0, 0, 1920, 1040}, {1700, 800}},     // just fits
      {{300, 200}, {220, 1200}, {0, 0, 1920, 1040}, {300, 0}},        // taller than the work area
      {{300, 200}, {2000, 240}, {0, 0, 1920, 1040}, {0, 200}},        // wider than the work area
      {{300, 900}, {220, 1200}, {100, 40, 1920, 1040}, {300, 40}},    // work area below a top panel
      {{1800, 300}, {2000, 240}, {100, 40, 1920, 1040}, {100, 300}},  // work area right of a side panel
      {{1800, 1000}, {220, 240}, {100, 40, 1920, 1040}, {1700, 800}},
  };
  for (const Case& c : cases) {
    const uikit::UiPoint placed = CMenuWndEx::PlaceInWorkArea(c.point, c.size, c.area);
    EXPECT_EQ(placed, c.placed) << c.point.x << "," << c.point.y << " " << c.size.cx << "x" << c.size.cy;
  }
}

class MenuTest : public UiTest {
 protected:
  // Opens a menu for the named list at a point in screen coordinates, not relative to the owner.
  // The owner's log is cleared first, so later entries date from the menu's opening or after. The
  // menu is not deleted by the tests, and the returned pointer must not be used once the menu has
  // closed.
  CMenuWndEx* OpenMenu(InlineWindow* owner, const std::string& listName, int x, int y) {
    uikit::CControlUI* list = owner->GetPaintManager().FindControl(U16(listName));
    owner->log.clear();
    auto* menu = new CMenuWndEx();
    menu->Init(list, x, y);
    host_->Pump();
    return menu;
  }
};

TEST_F(MenuTest, ClickingAnItemQueuesItsNameToTheListAndClosesMenuAndShadow) {
  InlineWindow* owner = OpenOwner("Marco_Info_list_T402");
  host_->Pump();
  CMenuWndEx* menu = OpenMenu(owner, "Marco_Info_list_T402", 300, 200);
  ASSERT_NE(Window(u"MenuWnd"), nullptr);
  ASSERT_NE(Window(u"UIShadow"), nullptr);
  // A reference into the menu, so it holds only while the menu is open; nothing uses it after the
  // click below has been pumped.
  uikit::CPaintManagerUI& pm = menu->GetPaintManager();
  for (const char16_t* item :
       {u"menu_Name_New", u"menu_Name_ChangeName", u"menu_Name_New_File", u"menu_Name_Delete", u"menu_Name_Export",
        u"menu_Name_Import", u"menu_Name_Export_Single", u"menu_Name_Import_Single"}) {
    EXPECT_NE(pm.FindControl(item), nullptr) << Utf8(item);
  }
  EXPECT_EQ(pm.FindControl(u"menu_Content_Edit"), nullptr);
  // The layout's size at the given point; the shadow lies under the menu.
  EXPECT_EQ(Window(u"MenuWnd")->GetWindowRect(), (uikit::UiRect{300, 200, 520, 440}));
  EXPECT_EQ(Window(u"UIShadow")->GetWindowRect(), (uikit::UiRect{300, 200, 520, 440}));

  owner->log.clear();
  // The choice is queued, not sent at once, so the owner's log is read only after Pump.
  host_->Click(pm.FindControl(u"menu_Name_Delete"));
  host_->Pump();
  // The item's name travels as the notification type and the list as its sender, so the owner can
  // tell which list was meant. Exactly one entry may arrive.
  EXPECT_THAT(owner->log, ElementsAre("menu_Name_Delete:Marco_Info_list_T402:0,0"));
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  EXPECT_EQ(Window(u"UIShadow"), nullptr);
  owner->DestroyWindow();
}

TEST_F(MenuTest, TheKeyboardManagersNameListLeavesOutWhatItDoesNotAnswer) {
  // The keyboard keeps one list of macros: no files, no single-macro export or import. The shared
  // layout loses those three items there, and the menu the height of their rows.
  InlineWindow* owner = OpenOwner("listex");
  host_->Pump();
  CMenuWndEx* menu = OpenMenu(owner, "listex", 300, 200);
  uikit::CPaintManagerUI& pm = menu->GetPaintManager();
  for (const char16_t* item : {u"menu_Name_New_File", u"menu_Name_Export_Single", u"menu_Name_Import_Single"}) {
    EXPECT_EQ(pm.FindControl(item), nullptr) << Utf8(item);
  }
  auto* list = dynamic_cast<uikit::CListUI*>(pm.FindControl(u"menu_list"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> items;
  // The rows are read by index because FindControl shows only that an item is there, not its order
  // or whether others stand beside it.
  for (int i = 0; i < list->GetCount(); ++i) items.push_back(Utf8(list->GetItemAt(i)->GetName()));
  EXPECT_THAT(items, ElementsAre("menu_Name_New", "menu_Name_ChangeName", "menu_Name_Delete", "menu_Name_Export",
                                 "menu_Name_Import"));
  // The full layout is 240 high. Three rows of 27 are 81, which leaves 159 and a bottom edge at
  // 359. The shadow must shrink with the menu.
  EXPECT_EQ(Window(u"MenuWnd")->GetWindowRect(), (uikit::UiRect{300, 200, 520, 440 - 3 * 27}));
  EXPECT_EQ(Window(u"UIShadow")->GetWindowRect(), (uikit::UiRect{300, 200, 520, 440 - 3 * 27}));
  host_->Click(pm.FindControl(u"menu_Name_Import"));
  host_->Pump();
  EXPECT_THAT(owner->log, ElementsAre("menu_Name_Import:listex:0,0"));
  owner->DestroyWindow();
  // Every mouse page's name list keeps all eight.
  EXPECT_TRUE(CMenuWndEx::ItemsLeftOutForOwner(u"Marco_Info_list_R8X").empty());
  EXPECT_TRUE(CMenuWndEx::ItemsLeftOutForOwner(u"Marco_Info_list_T402").empty());
}

TEST_F(MenuTest, StepListMenuOffersEditAndDelete) {
  InlineWindow* owner = OpenOwner("listex1");
  host_->Pump();
  CMenuWndEx* menu = OpenMenu(owner, "listex1", 10, 10);
  uikit::CPaintManagerUI& pm = menu->GetPaintManager();
  EXPECT_NE(pm.FindControl(u"menu_Content_Edit"), nullptr);
  EXPECT_EQ(pm.FindControl(u"menu_Name_New"), nullptr);
  host_->Click(pm.FindControl(u"menu_Content_Edit"));
  host_->Pump();
  EXPECT_THAT(owner->log, ElementsAre("menu_Content_Edit:listex1:0,0"));
  owner->DestroyWindow();
}

TEST_F(MenuTest, AnItemOutsideTheTenSendsNothingButClosesTheMenu) {
  std::string layout = skin_->ReadLayout("MarcoContentMenu.xml");
  // The new row goes in before the list's closing tag, which is 7 characters long. Were the tag
  // not found, replace would throw and the test would fail rather than run on an unchanged layout.
  layout.replace(layout.find("</List>"), 7, "<ListLabelElement name=\"menu_Other\" text=\"x\" /></List>");
  const std::string size = "size=\"220,78\"";
  // One row is 27 high, so 78 becomes 105 and the added row has room to be clicked.
  layout.replace(layout.find(size), size.size(), "size=\"220,105\"");
  skin_->WriteLayout("MarcoContentMenu.xml", layout);
  InlineWindow* owner = OpenOwner("Marco_Content_list_T417");
  host_->Pump();
  CMenuWndEx* menu = OpenMenu(owner, "Marco_Content_list_T417", 10, 10);
  host_->Click(menu->GetPaintManager().FindControl(u"menu_Other"));
  host_->Pump();
  EXPECT_THAT(owner->log, IsEmpty());
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  owner->DestroyWindow();
}

TEST_F(MenuTest, AListWithoutAMenuGetsAnEmptyOne) {
  InlineWindow* owner = OpenOwner("some_list");
  host_->Pump();
  // The owner still gets a window, so this menu must be closed like the others.
  CMenuWndEx* menu = OpenMenu(owner, "some_list", 10, 10);
  ASSERT_NE(Window(u"MenuWnd"), nullptr);
  for (const char16_t* item : {u"menu_Name_New", u"menu_Content_Edit"}) {
    EXPECT_EQ(menu->GetPaintManager().FindControl(item), nullptr);
  }
  host_->KeyDown(menu->GetHWND(), uikit::VK_ESCAPE);
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  owner->DestroyWindow();
}

TEST_F(MenuTest, EscapeAndLosingTheFocusCloseMenuAndShadow) {
  InlineWindow* owner = OpenOwner("listex");
  host_->Pump();
  CMenuWndEx* menu = OpenMenu(owner, "listex", 10, 10);
  // No Pump follows the key, so the menu and its shadow must be gone by the time KeyDown returns.
  host_->KeyDown(menu->GetHWND(), uikit::VK_ESCAPE);
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  EXPECT_EQ(Window(u"UIShadow"), nullptr);

  menu = OpenMenu(owner, "listex", 10, 10);
  // The focus going to the shadow keeps the menu open; going anywhere else closes it.
  menu->SendMessage(uikit::WM_KILLFOCUS, reinterpret_cast<uikit::WPARAM>(menu->GetShadow()->GetHWND()), 0);
  host_->Pump();
  EXPECT_NE(Window(u"MenuWnd"), nullptr);
  // The wParam of WM_KILLFOCUS is the window that receives the focus. Here it is the owner and not
  // the shadow, so the menu closes.
  menu->SendMessage(uikit::WM_KILLFOCUS, reinterpret_cast<uikit::WPARAM>(owner->GetHWND()), 0);
  host_->Pump();
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  EXPECT_EQ(Window(u"UIShadow"), nullptr);
  owner->DestroyWindow();
}

TEST_F(MenuTest, OpenedNearTheWorkAreasCornerItMovesInside) {
  // Set before the menu opens, because the menu is placed when it is initialised.
  host_->SetWorkArea(uikit::UiRect{0, 30, 1280, 800});
  InlineWindow* owner = OpenOwner("listex");
  host_->Pump();
  // The menu is 220 by 159 here. From (1200, 700) it would end at (1420, 859), so it moves to 1280
  // - 220 = 1060 and 800 - 159 = 641.
  OpenMenu(owner, "listex", 1200, 700);
  // The keyboard manager's menu: 240 pixels less three rows of 27.
  EXPECT_EQ(Window(u"MenuWnd")->GetWindowRect(), (uikit::UiRect{1060, 641, 1280, 800}));
  EXPECT_EQ(Window(u"UIShadow")->GetWindowRect(), (uikit::UiRect{1060, 641, 1280, 800}));
  owner->DestroyWindow();
  // The menu was still open when its owner went, so the messages that follow from that are handled
  // before the test ends.
  host_->Pump();
}

TEST_F(MenuTest, WithoutAnOwnerNothingOpens) {
  auto* menu = new CMenuWndEx();
  menu->Init(nullptr, 10, 10);
  // Pumped before the checks, so that a window opened by a queued message would be noticed too.
  host_->Pump();
  EXPECT_EQ(Window(u"MenuWnd"), nullptr);
  EXPECT_EQ(Window(u"UIShadow"), nullptr);
}

}  // namespace
}  // namespace uitest
