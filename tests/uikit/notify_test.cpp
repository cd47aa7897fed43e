// Notification order of the kit's controls: option groups, check boxes, code versus user edits,
// slider drags, lists and combo boxes, hover, focus, and immediate versus queued delivery.

#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"

namespace uikit::testing {
namespace {

using Log = std::vector<std::string>;

// Every test of the Notifications fixture opens this one layout, acts on it through the host or by
// code, and compares the entries that LayoutWindow logged. Option "a" starts as the selected
// member of its group. The fixed rows take 260 of the 400 pixels, so "spacer" gets the other 140
// and serves as a plain control that takes no focus. Receivers other than the window are added
// through the paint manager.
const char16_t* kControls =
    uR"(<Window size="400,400"><VerticalLayout>
  <Option name="a" group="g" height="20" selected="true"/>
  <Option name="b" group="g" height="20"/>
  <Option name="c" group="g" height="20"/>
  <CheckBox name="box" height="20"/>
  <Edit name="edit" height="20"/>
  <Edit name="digits" height="20" numberonly="true" maxchar="4"/>
  <Slider name="slider" height="20" min="0" max="100" value="40" thumbsize="10,10"/>
  <Label name="label" text="hover me" height="20"/>
  <List name="list" height="80" itemheight="20">
    <ListLabelElement name="row0" text="zero"/>
    <ListLabelElement name="row1" text="one"/>
    <ListLabelElement name="row2" text="two"/>
  </List>
  <Combo name="combo" height="20" itemheight="20">
    <ListLabelElement text="first" userdata="1"/>
    <ListLabelElement text="second" userdata="2"/>
  </Combo>
  <Control name="spacer"/>
</VerticalLayout></Window>)";

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new LayoutWindow(kControls);
    ASSERT_NE(window->Open(), nullptr);
    host.Pump();
    // Cleared after pumping, so that notifications from opening the window, queued ones included,
    // do not show up in the tests' logs.
    window->log.clear();
  }
  void TearDown() override {
    window->DestroyWindow();
    delete window;
  }
  CPaintManagerUI& pm() { return window->GetPaintManager(); }

  HeadlessHost host;
  LayoutWindow* window = nullptr;
};

struct GroupCase {
  const char* what;
  std::function<void(HeadlessHost&, LayoutWindow&)> act;
  Log expected;
  // The one member selected afterwards; null means that the group is left with none.
  const char16_t* selectedAfter;
};

TEST_F(Notifications, OptionGroupsNotifyTheLoserBeforeTheWinnerAndOnlyOnChange) {
  const GroupCase cases[] = {
      {"click an unselected member",
       [](HeadlessHost& h, LayoutWindow& w) { h.Click(w.Find(u"b")); },
       {"click:b", "selectchanged:a", "selectchanged:b"},
       u"b"},
      {"click the selected member", [](HeadlessHost& h, LayoutWindow& w) { h.Click(w.Find(u"a")); }, {"click:a"}, u"a"},
      {"select by code with notification",
       [](HeadlessHost&, LayoutWindow& w) { w.Find<COptionUI>(u"c")->Selected(true, true); },
       {"selectchanged:a", "selectchanged:c"},
       u"c"},
      {"select by code without notification",
       [](HeadlessHost&, LayoutWindow& w) { w.Find<COptionUI>(u"c")->Selected(true, false); },
       {},
       u"c"},
      {"select the selected one again",
       [](HeadlessHost&, LayoutWindow& w) { w.Find<COptionUI>(u"a")->Selected(true); },
       {},
       u"a"},
      {"clear by code",
       [](HeadlessHost&, LayoutWindow& w) { w.Find<COptionUI>(u"a")->Selected(false); },
       {"selectchanged:a"},
       nullptr},
  };
  // The cases share one window, so each starts by selecting "a" without notification and clearing
  // the log.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to "a" selected, silently.
    window->Find<COptionUI>(u"a")->Selected(true, false);
    window->log.clear();
    c.act(host, *window);
    // A click also brings hover and focus notifications. Filtering keeps the comparison to the two
    // types whose order matters here.
    EXPECT_EQ(window->Only({"click", "selectchanged"}), c.expected);
    for (const char16_t* name : {u"a", u"b", u"c"}) {
      // The null test comes first, and the name is wrapped in a CDuiString so that the text is
      // compared and not the pointers.
      bool expected = c.selectedAfter != nullptr && CDuiString(name) == c.selectedAfter;
      EXPECT_EQ(window->Find<COptionUI>(name)->IsSelected(), expected) << platform::ToUtf8(name);
    }
  }
}

TEST_F(Notifications, SelectChangedReachesEveryReceiverInsideTheSelectionCall) {
  struct Receiver : INotifyUI {
    Log log;
    void Notify(TNotifyUI& msg) override { log.push_back(Describe(msg)); }
  } second;
  pm().AddNotifier(&second);
  // Called without the second argument, the selection notifies, as the two entries below show.
  window->Find<COptionUI>(u"b")->Selected(true);
  // No pumping: both receivers already have both notifications.
  EXPECT_EQ(window->log, (Log{"selectchanged:a", "selectchanged:b"}));
  EXPECT_EQ(second.log, (Log{"selectchanged:a", "selectchanged:b"}));
}

TEST_F(Notifications, CheckBoxClickArrivesBeforeTheStateChanges) {
  std::vector<bool> stateAtClick;
  // Reads the box's state from inside the click. The first click still sees false and the second
  // sees true, so the toggle follows the delivery and two clicks end unchecked.
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"click") stateAtClick.push_back(static_cast<CCheckBoxUI*>(msg.pSender)->GetCheck());
  };
  auto* box = window->Find<CCheckBoxUI>(u"box");
  host.Click(box);
  host.Click(box);
  EXPECT_EQ(stateAtClick, (std::vector<bool>{false, true}));
  EXPECT_EQ(window->Only({"click", "selectchanged"}),
            (Log{"click:box", "selectchanged:box", "click:box", "selectchanged:box"}));
  EXPECT_FALSE(box->GetCheck());
}

TEST_F(Notifications, TextChangedComesFromTheUserOnly) {
  auto* edit = window->Find<CEditUI>(u"edit");
  edit->SetText(u"set by code");
  EXPECT_TRUE(window->Only({"textchanged"}).empty());

  struct TypingCase {
    const char16_t* control;
    const char16_t* start;
    const char16_t* typed;
    const char16_t* text;
    // One notification is expected for each accepted character; refused ones change nothing and
    // stay silent.
    size_t changes;
  };
  const TypingCase cases[] = {
      {u"edit", u"", u"ab", u"ab", 2},
      {u"digits", u"", u"1a2-3", u"123", 3},    // digits only: the letter and the sign are refused
      {u"digits", u"12", u"3456", u"1234", 2},  // at most four characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.typed));
    auto* field = window->Find<CEditUI>(c.control);
    // The start text is set by code and the log cleared after it, so only the typing is counted.
    field->SetText(c.start);
    window->log.clear();
    host.TypeText(field, c.typed);
    EXPECT_EQ(field->GetText(), c.text);
    EXPECT_EQ(window->Only({"textchanged"}).size(), c.changes);
  }
  // Backspace is an edit too; Enter gives "return".
  auto* digits = window->Find<CEditUI>(u"digits");
  // Continues from the last case: "digits" still holds "1234" and the focus, so Backspace leaves
  // "123". Changing the order of the cases would change this result.
  window->log.clear();
  host.KeyDown(window->GetHWND(), VK_BACK);
  host.KeyDown(window->GetHWND(), VK_RETURN);
  EXPECT_EQ(digits->GetText(), u"123");
  EXPECT_EQ(window->Only({"textchanged", "return"}), (Log{"textchanged:digits", "return:digits"}));
}

TEST_F(Notifications, AFieldThatSelectsAllOnFocusIsReplacedByWhatIsTyped) {
  auto* digits = window->Find<CEditUI>(u"digits");
  digits->SetText(u"78");
  digits->SetSelectAllOnFocus(true);
  // Taking the focus selects "78". The first digit replaces it and ends the selection, so the
  // second is appended and gives "12".
  pm().SetFocus(digits);
  host.Char(window->GetHWND(), u'1');
  host.Char(window->GetHWND(), u'2');
  EXPECT_EQ(digits->GetText(), u"12");
  // Backspace on the whole selection empties the field.
  pm().SetFocus(nullptr);
  // The focus has to leave and come back for the text to be selected again. Otherwise Backspace
  // would take only the last character.
  pm().SetFocus(digits);
  host.KeyDown(window->GetHWND(), VK_BACK);
  EXPECT_EQ(digits->GetText(), u"");
  // Without it, typing goes to the end.
  auto* edit = window->Find<CEditUI>(u"edit");
  edit->SetText(u"ab");
  pm().SetFocus(edit);
  host.Char(window->GetHWND(), u'c');
  EXPECT_EQ(edit->GetText(), u"abc");
}

TEST_F(Notifications, FocusMovesWithClicksAndLeavesWhenClickingPlainControls) {
  host.Click(window->Find(u"edit"));
  host.Click(window->Find(u"digits"));
  host.Click(window->Find(u"spacer"));
  // The old field's "killfocus" comes before the new field's "setfocus". The spacer takes the
  // focus from "digits" without an entry of its own.
  EXPECT_EQ(window->Only({"setfocus", "killfocus"}),
            (Log{"setfocus:edit", "killfocus:edit", "setfocus:digits", "killfocus:digits"}));
  EXPECT_EQ(pm().GetFocus(), nullptr);
}

TEST_F(Notifications, SliderSendsChangingWhileDraggedAndChangedWhenReleased) {
  auto* slider = window->Find<CSliderUI>(u"slider");
  std::vector<int> changing;
  // Records the value before trying to overwrite it. If the 3 took hold, the recorded values would
  // not stay in ascending order.
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"valuechanging") {
      changing.push_back(slider->GetValue());
      slider->SetValue(3);  // a value set by code during the drag is ignored
    }
  };
  UiRect thumb = slider->GetThumbRect();
  // The drag must begin on the thumb, so it starts from the centre of the thumb's current
  // rectangle.
  UiPoint from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  // Stops 5 pixels before the right edge, half the thumb's width of 10, where the thumb's centre
  // lies at the maximum of 100.
  UiPoint to{slider->GetPos().right - 5, from.y};
  host.Drag(slider, from, to, 4);
  Log kinds = window->Only({"valuechanging", "valuechanged"});
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds.back(), "valuechanged:slider");
  // However many changes the drag reports, the release gives exactly one "valuechanged", and it
  // comes last.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "valuechanged:slider"), 1);
  EXPECT_TRUE(std::is_sorted(changing.begin(), changing.end()));
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_NE(std::find(changing.begin(), changing.end(), 100), changing.end());

  slider->SetValue(10);  // after the drag code may set it again
  EXPECT_EQ(slider->GetValue(), 10);
  window->log.clear();
  host.Wheel(slider, 1);
  EXPECT_EQ(slider->GetValue(), 11);
  // A wheel step is a finished change, so it gives "valuechanged" alone. The handler above acts
  // only on "valuechanging" and leaves the 11 in place.
  EXPECT_EQ(window->Only({"valuechanging", "valuechanged"}), (Log{"valuechanged:slider"}));
}

TEST_F(Notifications, ListRowsGiveItemClickThenItemSelectAndTheListGivesMenu) {
  auto* list = window->Find<CListUI>(u"list");
  host.Click(window->Find(u"row1"));
  // The senders differ: the click comes from the row and the selection from the list that owns it.
  EXPECT_EQ(window->Only({"itemclick", "itemselect"}), (Log{"itemclick:row1", "itemselect:list"}));
  EXPECT_EQ(list->GetCurSel(), 1);
  // The list took the focus from its row: arrow keys move the selection.
  EXPECT_EQ(pm().GetFocus(), list);
  host.KeyDown(window->GetHWND(), VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 2);

  window->log.clear();
  UiPoint at;
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"menu") at = msg.ptMouse;
  };
  host.RightClick(window->Find(u"row0"));
  // A right click selects the row before the menu notification, so a menu handler can act on the
  // current selection.
  EXPECT_EQ(window->Only({"itemselect", "menu"}), (Log{"itemselect:list", "menu:list"}));
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(at, HeadlessHost::CenterOf(window->Find(u"row0")));

  // Removing the selected row selects the row that takes its place, else the one before.
  list->SelectItem(1, false);
  window->log.clear();
  // The third row moves up to index 1. The index stays the same but the selected row is another
  // one, and so a notification is due.
  list->RemoveAt(1);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(window->Only({"itemselect"}), (Log{"itemselect:list"}));
  // Now the last row goes and nothing takes its place, so the selection falls back to 0. Removing
  // the only row left gives -1.
  list->RemoveAt(1);
  EXPECT_EQ(list->GetCurSel(), 0);
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(Notifications, ComboSelectionNotifiesOnlyWhenAskedAndChanged) {
  auto* combo = window->Find<CComboUI>(u"combo");
  struct ComboCase {
    int index;
    bool notify;
    int selected;
    size_t notifications;
  };
  // The cases build on each other. The silent selection of 1 makes the next one no change; going
  // to 0 is a change and notifies once. Index -1 clears the selection without notification, and 5
  // is out of range and leaves it at -1.
  const ComboCase cases[] = {{1, false, 1, 0}, {1, true, 1, 0}, {0, true, 0, 1}, {-1, true, -1, 0}, {5, true, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    window->log.clear();
    combo->SelectItem(c.index, c.notify);
    EXPECT_EQ(combo->GetCurSel(), c.selected);
    EXPECT_EQ(window->Only({"itemselect"}).size(), c.notifications);
  }
  // Through the drop-down: "itemselect" arrives while it is open; what a receiver queues then
  // arrives after it has closed.
  bool dropOpenAtSelect = false;
  // Starts as the opposite of the expected value, so a relay that never arrives fails the check.
  bool dropOpenAtRelay = true;
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"itemselect") {
      dropOpenAtSelect = combo->GetDropHWND() != nullptr;
      // The last argument queues the notification instead of delivering it inside this handler,
      // while the drop-down is still open.
      pm().SendNotify(combo, u"relay", 0, 0, true);
    } else if (msg.sType == u"relay") {
      dropOpenAtRelay = combo->GetDropHWND() != nullptr;
    }
  };
  window->log.clear();
  host.ChooseComboItem(combo, 1);
  EXPECT_EQ(window->Only({"itemselect", "relay"}), (Log{"itemselect:combo", "relay:combo"}));
  EXPECT_TRUE(dropOpenAtSelect);
  EXPECT_FALSE(dropOpenAtRelay);
  EXPECT_EQ(combo->GetDropHWND(), nullptr);
  EXPECT_EQ(combo->GetText(), u"second");
  EXPECT_EQ(combo->GetItemAt(combo->GetCurSel())->GetUserData(), u"2");
}

TEST_F(Notifications, HoverGivesMouseEnterAndMouseLeave) {
  host.Hover(window->Find(u"label"));
  host.Hover(window->Find(u"spacer"));
  host.Unhover(window->GetHWND());
  // The control being left is told before the one being entered. Moving the mouse out of the
  // window gives the final leave.
  EXPECT_EQ(window->Only({"mouseenter", "mouseleave"}),
            (Log{"mouseenter:label", "mouseleave:label", "mouseenter:spacer", "mouseleave:spacer"}));
}

TEST_F(Notifications, QueuedNotificationsWaitForThePumpAndKeepTheirOrder) {
  auto* label = window->Find(u"label");
  pm().SendNotify(label, u"first", 1, 2, true);
  // WM_USER is 1024, so this message is logged as "msg:1029". It stands between two queued
  // notifications to show that both kinds share one order.
  window->PostMessage(WM_USER + 5);
  pm().SendNotify(nullptr, u"broadcast", 0, 0, true);
  // Passing false delivers at once, ahead of everything queued earlier.
  pm().SendNotify(label, u"now", 0, 0, false);
  EXPECT_EQ(window->log, (Log{"now:label"}));
  host.Pump();
  EXPECT_EQ(window->log, (Log{"now:label", "first:label", "msg:1029", "broadcast:"}));
}

TEST_F(Notifications, NotificationsQueuedOnOtherThreadsArriveInOrder) {
  auto* label = window->Find(u"label");
  std::thread worker([&] {
    // The loop counter travels in wParam so that the order can be checked on arrival.
    for (int i = 0; i < 50; ++i) pm().SendNotify(label, u"n", static_cast<WPARAM>(i), 0, true);
  });
  // Joining before the handler is set and the host pumped means that all 50 are queued by then and
  // that no two threads touch the test's data at once.
  worker.join();
  std::vector<WPARAM> seen;
  window->onNotify = [&](TNotifyUI& msg) { seen.push_back(msg.wParam); };
  host.Pump();
  ASSERT_EQ(seen.size(), 50u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(Notifications, AQueuedNotificationOfARemovedControlIsDropped) {
  auto* list = window->Find<CListUI>(u"list");
  pm().SendNotify(list->GetItemAt(0), u"late", 0, 0, true);
  pm().SendNotify(list, u"kept", 0, 0, true);
  // Removes the sender while its notification still waits. The entry is dropped instead of
  // arriving with a sender that has gone, and the list's own entry is not affected.
  list->RemoveAt(0);
  host.Pump();
  EXPECT_EQ(window->Only({"late", "kept"}), (Log{"kept:list"}));
}

// The trace gets one line per notification, however many receivers the window has, immediate and
// queued alike.
TEST_F(Notifications, EachNotificationIsTracedOnce) {
  struct Receiver : INotifyUI {
    int seen = 0;
    void Notify(TNotifyUI&) override { ++seen; }
  } second;
  pm().AddNotifier(&second);
  // Capture begins after the window is open, so the trace holds only what the click and the queued
  // notification cause.
  platform::TraceCapture trace;
  host.Click(pm().FindControl(u"b"));
  pm().SendNotify(nullptr, u"WRITE_T402DATA", 0, 8, true);
  host.Pump();
  // Six in all: mouseenter, setfocus, click, two selectchanged and the queued one. The trace has
  // the same six lines although two receivers got each of them.
  EXPECT_EQ(second.seen, 6);
  EXPECT_EQ(trace.Text(),
            "b----mouseenter\nb----setfocus\nb----click\na----selectchanged\nb----selectchanged 1 0\n"
            "----WRITE_T402DATA 0 8\n");
  // The receiver is a local object and ends with this test body, before TearDown destroys the
  // window, so it must be taken off the list first.
  pm().RemoveNotifier(&second);
}

TEST(WindowInit, ComesOnceAfterTheFirstLayoutOfAShownWindow) {
  HeadlessHost host;
  auto* window = new LayoutWindow(uR"(<Window size="100,100"><Control name="c"/></Window>)");
  UiRect atInit;
  // Keeps the control's position as it is at the moment of delivery, to show that a handler can
  // already rely on the layout.
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == u"windowinit") atInit = window->Find(u"c")->GetPos();
  };
  // Created without WS_VISIBLE, so pumping alone must not bring "windowinit".
  window->Create(nullptr, u"hidden", WS_POPUP, 0);
  host.Pump();
  EXPECT_TRUE(window->Only({"windowinit"}).empty());
  window->ShowWindow(true);
  host.Pump();
  // A second pump gives a repeated "windowinit" the chance to appear.
  host.Pump();
  EXPECT_EQ(window->Only({"windowinit"}), (Log{"windowinit:c"}));  // the root is the sender
  EXPECT_EQ(atInit, (UiRect{0, 0, 100, 100}));
  window->DestroyWindow();
  delete window;
}

}  // namespace
}  // namespace uikit::testing
