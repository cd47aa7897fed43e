// Windows: scripted modal runs, posted messages from other threads, final messages, owned windows,
// placement; timers on the virtual clock; file choosers through the host.

#include <gtest/gtest.h>

#include <thread>

#include "demo.h"

namespace uikit::testing {
namespace {

using Log = std::vector<std::string>;

// Runs windows on a HeadlessHost: Pump delivers posted messages, the modal handler is the script
// that runs inside ShowModal, and AdvanceMs moves the clock that fires timers. LayoutWindow logs
// what reaches it as "type:name" entries, which Only filters by type. Destroying a window ends its
// handle but not its C++ object, so the creator deletes the object afterwards; SelfDeleting is the
// exception. The modal tests build their dialogs from the layout below, and its control names are
// what the scripts look up.
const char16_t* kDialog =
    uR"(<Window size="200,120"><VerticalLayout>
  <Edit name="value" height="24"/>
  <Combo name="choice" height="24" itemheight="20"><ListLabelElement text="one"/><ListLabelElement text="two"/></Combo>
  <HorizontalLayout height="30"><Button name="ok"/><Button name="cancel"/><Button name="nested"/></HorizontalLayout>
</VerticalLayout></Window>)";

// A dialog closing with 1 on "ok" and 2 on "cancel"; "nested" opens another dialog modally.
class Dialog : public LayoutWindow {
 public:
  // The names differ, so a click takes at most one of the branches. Clicks on other controls do
  // nothing.
  Dialog() : LayoutWindow(kDialog) {
    onNotify = [this](TNotifyUI& msg) {
      if (msg.sType != u"click") return;
      if (msg.pSender->GetName() == u"ok") Close(IDOK);
      if (msg.pSender->GetName() == u"cancel") Close(IDCANCEL);
      if (msg.pSender->GetName() == u"nested") {
        auto* inner = new Dialog;
        inner->Create(GetHWND(), u"inner", WS_POPUP, WS_EX_TOOLWINDOW);
        // Blocks inside the click notification until the inner dialog has ended, so nestedResult
        // is set by the time the click on "nested" returns. Only then may the inner object be
        // deleted.
        nestedResult = inner->ShowModal();
        delete inner;
      }
    };
  }
  LPCTSTR GetWindowClassName() const override { return u"TestDialog"; }
  UINT nestedResult = 0;
};

// One scripted run: the script acts on the open dialog, and expected is what ShowModal must return
// afterwards.
struct ModalCase {
  const char* what;
  std::function<void(HeadlessHost&, Dialog&)> script;
  UINT expected;
};

TEST(ModalRun, ReturnsTheCloseCodeOfTheScriptedRun) {
  // Code 7 shows that the value given to Close comes back unchanged. A script that returns without
  // closing the dialog still ends the run, with result 0.
  const ModalCase cases[] = {
      {"ok", [](HeadlessHost& h, Dialog& d) { h.Click(d.Find(u"ok")); }, IDOK},
      {"cancel", [](HeadlessHost& h, Dialog& d) { h.Click(d.Find(u"cancel")); }, IDCANCEL},
      {"closed by code", [](HeadlessHost&, Dialog& d) { d.Close(7); }, 7},
      {"left open", [](HeadlessHost&, Dialog&) {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case, so the count of modal runs checked below starts from zero.
    HeadlessHost host;
    auto* owner = new LayoutWindow(uR"(<Window size="400,300"><Control/></Window>)");
    owner->Open();
    host.Pump();
    bool ownerDisabledDuringRun = false;
    host.SetModalHandler([&](CWindowWnd& w) {
      // Has to be read inside the handler: the owner is disabled only while the modal run lasts
      // and is enabled again once ShowModal returns.
      ownerDisabledDuringRun = !owner->IsWindowEnabled();
      c.script(host, static_cast<Dialog&>(w));
    });
    auto* dialog = new Dialog;
    ASSERT_NE(dialog->Create(owner->GetHWND(), u"dialog", WS_POPUP, WS_EX_TOOLWINDOW), nullptr);
    EXPECT_EQ(dialog->ShowModal(), c.expected);
    EXPECT_TRUE(ownerDisabledDuringRun);
    EXPECT_TRUE(owner->IsWindowEnabled());
    // The run destroys the window even when the script left it open; the object remains and is
    // deleted below.
    EXPECT_FALSE(IsWindow(dialog->GetHWND()));
    EXPECT_EQ(host.ModalRunCount(), 1);
    delete dialog;
    owner->DestroyWindow();
    delete owner;
  }
}

TEST(ModalRun, TheScriptSetsTextsAndSelectsItemsBeforeClosing) {
  HeadlessHost host;
  CDuiString text;
  // Starts at a value that is not an item index, so the check cannot pass if the handler never
  // ran.
  int choice = -2;
  host.SetModalHandler([&](CWindowWnd& w) {
    auto& d = static_cast<Dialog&>(w);
    host.TypeText(d.Find(u"value"), u"Aim");
    host.ChooseComboItem(d.Find(u"choice"), 1);
    // Copied out while the dialog is open, because its window is gone once ShowModal returns.
    text = d.Find(u"value")->GetText();
    choice = d.Find<CComboUI>(u"choice")->GetCurSel();
    host.Click(d.Find(u"ok"));
  });
  auto* dialog = new Dialog;
  dialog->Create(nullptr, u"dialog", WS_POPUP, WS_EX_TOOLWINDOW);
  EXPECT_EQ(dialog->ShowModal(), IDOK);
  EXPECT_EQ(text, u"Aim");
  EXPECT_EQ(choice, 1);
  // Typing sends one "textchanged" for each character, so "Aim" gives three.
  EXPECT_EQ(dialog->Only({"textchanged", "itemselect", "click"}),
            (Log{"textchanged:value", "textchanged:value", "textchanged:value", "itemselect:choice", "click:ok"}));
  delete dialog;
}

TEST(ModalRun, NestedRunsReachTheHandlerInTurn) {
  HeadlessHost host;
  std::vector<std::string> seen;
  // The same handler serves both dialogs and tells them apart by window title. It is entered for
  // "inner" while its call for "outer" is still waiting in the click on "nested", so it must not
  // depend on state kept from one call to the next.
  host.SetModalHandler([&](CWindowWnd& w) {
    auto& d = static_cast<Dialog&>(w);
    seen.push_back(platform::ToUtf8(d.GetWindowText()));
    if (d.GetWindowText() == u"outer") {
      // Returns only after the inner dialog was cancelled; the outer one is still open and can
      // then be closed with "ok".
      host.Click(d.Find(u"nested"));
      host.Click(d.Find(u"ok"));
    } else {
      host.Click(d.Find(u"cancel"));
    }
  });
  auto* dialog = new Dialog;
  dialog->Create(nullptr, u"outer", WS_POPUP, WS_EX_TOOLWINDOW);
  EXPECT_EQ(dialog->ShowModal(), IDOK);
  EXPECT_EQ(dialog->nestedResult, IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
  delete dialog;
}

// A window that frees itself on its final message and posts the quit message when freed, as the
// program's main window does.
class SelfDeleting : public LayoutWindow {
 public:
  // The flag belongs to the caller and must outlive the window, since it is written by the
  // destructor and read when the object no longer exists.
  explicit SelfDeleting(bool* deleted)
      : LayoutWindow(uR"(<Window size="100,100"><Control/></Window>)"), deleted_(deleted) {}
  ~SelfDeleting() override {
    *deleted_ = true;
    PostQuitMessage(3);
  }
  // The base class must finish first, because the object is gone after the delete and no member
  // may be touched from there on.
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
  }

 private:
  bool* deleted_;
};

TEST(Windows, CloseEndsInTheFinalMessageAndQuit) {
  HeadlessHost host;
  bool deleted = false;
  auto* w = new SelfDeleting(&deleted);
  HWND h = w->Open();
  auto* child = new LayoutWindow(uR"(<Window size="50,50"><Control/></Window>)");
  // Passing h as the parent makes this window owned, which is what ties its end to that of w.
  HWND ownedHandle = child->Create(h, u"owned", WS_POPUP | WS_VISIBLE, 0);
  host.Pump();
  w->Close();
  EXPECT_FALSE(deleted);  // Close only posts WM_CLOSE
  // Delivers WM_CLOSE and what follows from it, up to the final message in which w deletes itself.
  // From here on w is dangling, so the checks use the copied handles and the flag.
  host.Pump();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(ownedHandle));  // owned windows go with their owner
  EXPECT_TRUE(host.QuitReceived());
  EXPECT_EQ(host.QuitCode(), 3);
  EXPECT_FALSE(PostMessage(h, WM_USER));  // nothing happens for a window that is gone
  // The window went with its owner, but this object does not free itself.
  delete child;
}

TEST(Windows, MessagesPostedFromOtherThreadsArriveOnThePumpInOrder) {
  HeadlessHost host;
  auto* w = new LayoutWindow(uR"(<Window size="100,100"><Control/></Window>)");
  HWND h = w->Open();
  host.Pump();
  std::thread worker([h] {
    PostMessage(h, 1001, 0, 20);
    PostMessage(h, 1002, 0, 100);
  });
  // After the join both messages have surely been posted, so the empty log shows that posting runs
  // no handler on the worker thread; they wait for the pump.
  worker.join();
  EXPECT_TRUE(w->Only({"msg"}).empty());
  host.Pump();
  EXPECT_EQ(w->Only({"msg"}), (Log{"msg:1001", "msg:1002"}));
  w->DestroyWindow();
  delete w;
}

TEST(Windows, PlacementFindingAndCentring) {
  HeadlessHost host;
  host.SetWorkArea(UiRect{0, 0, 1000, 800});
  auto* owner = new LayoutWindow(uR"(<Window size="400,300"><Control/></Window>)");
  owner->Create(nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, 100, 50);
  auto* popup = new LayoutWindow(uR"(<Window size="100,60"><Control/></Window>)");
  popup->Create(owner->GetHWND(), u"popup", WS_POPUP, WS_EX_TOOLWINDOW);
  EXPECT_EQ(popup->GetWindowRect(), (UiRect{0, 0, 100, 60}));  // the layout's size
  popup->CenterWindow();
  // Centred on the owner, not on the work area. The owner covers 100..500 by 50..350, so its
  // centre is (300, 200); half of 100 x 60 taken from that gives the corner (250, 170).
  EXPECT_EQ(popup->GetWindowRect(), (UiRect{250, 170, 350, 230}));
  UiPoint pt{5, 6};
  ASSERT_TRUE(ClientToScreen(popup->GetHWND(), &pt));
  EXPECT_EQ(pt, (UiPoint{255, 176}));
  // The lookup ignores case. Both windows are LayoutWindows, and the owner is the one found.
  EXPECT_EQ(FindWindowByClass(u"layoutwindow"), owner->GetHWND());
  EXPECT_EQ(FindWindowByClass(u"HALBERD"), nullptr);
  EXPECT_EQ(GetFullScreenWidth(), 1000);
  owner->DestroyWindow();
  EXPECT_FALSE(IsWindow(popup->GetHWND()));
  delete popup;
  delete owner;
}

TEST(Timers, FireOnTheVirtualClockInDueOrder) {
  HeadlessHost host;
  auto* w = new LayoutWindow(
      uR"(<Window size="100,100"><VerticalLayout>
      <Control name="fast" height="10"/><Control name="slow" height="10"/></VerticalLayout></Window>)");
  w->Open();
  host.Pump();
  CPaintManagerUI& pm = w->GetPaintManager();
  std::vector<std::pair<std::string, uint64_t>> fired;
  // Due times are measured from here, as the clock need not start at zero.
  uint64_t start = platform::TickMs();
  w->onNotify = [&](TNotifyUI& msg) {
    // The clock is read inside the notification: it stands at the due time of the timer being
    // fired, not at the end of the whole advance.
    if (msg.sType == u"timer") fired.emplace_back(platform::ToUtf8(msg.pSender->GetName()), platform::TickMs() - start);
  };
  pm.SetTimer(w->Find(u"fast"), 1, 30);
  pm.SetTimer(w->Find(u"slow"), 2, 50);
  // A timer due exactly at the end of the advance still fires, which is why "slow" appears at 100.
  host.AdvanceMs(100);
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, uint64_t>>{
                       {"fast", 30}, {"slow", 50}, {"fast", 60}, {"fast", 90}, {"slow", 100}}));
  fired.clear();
  pm.KillTimer(w->Find(u"fast"), 1);
  host.AdvanceMs(100);
  // Between 100 and 200 only "slow" is left, firing at 150 and 200.
  EXPECT_EQ(fired.size(), 2u);
  // A removed control's timers stop with it.
  fired.clear();
  // The timer is not killed by hand; removing the control has to end it. Otherwise the next 200 ms
  // would bring four more notifications.
  static_cast<CContainerUI*>(w->Find(u"slow")->GetParent())->Remove(w->Find(u"slow"));
  host.AdvanceMs(200);
  EXPECT_TRUE(fired.empty());
  w->DestroyWindow();
  delete w;
}

TEST(Timers, WindowTimersDeliverWmTimerAndStopWithTheWindow) {
  HeadlessHost host;
  struct Ticking : LayoutWindow {
    Ticking() : LayoutWindow(uR"(<Window size="10,10"><Control/></Window>)") {}
    // Records the timer id and still passes every message on, so the window keeps its normal
    // handling.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
      if (uMsg == WM_TIMER) ticks.push_back(wParam);
      return LayoutWindow::HandleMessage(uMsg, wParam, lParam);
    }
    std::vector<WPARAM> ticks;
  };
  auto* w = new Ticking;
  w->Open();
  w->SetTimer(9000, 10);
  // A 10 ms timer is due at 10, 20 and 30, so 35 ms give three ticks, with the next still 5 ms
  // away.
  host.AdvanceMs(35);
  EXPECT_EQ(w->ticks, (std::vector<WPARAM>{9000, 9000, 9000}));
  w->DestroyWindow();
  host.AdvanceMs(100);
  // The object outlives its window, so the count can still be read. A timer that went on would
  // have added ten ticks.
  EXPECT_EQ(w->ticks.size(), 3u);
  delete w;
}

TEST(Timers, GifAnimationStepsItsFramesAndStopsOnTheFirst) {
  ScopedDemoSkin skin;
  HeadlessHost host;
  auto* w = new LayoutWindow(
      uR"(<Window size="100,100"><GifAnim name="gif" bkimage="Image\anim.gif" autoplay="false"/></Window>)");
  w->Open();
  host.Pump();
  auto* gif = w->Find<CGifAnimUI>(u"gif");
  // Needed because the layout turns autoplay off.
  gif->PlayGif();
  ASSERT_EQ(gif->GetFrameCount(), 2);
  host.AdvanceMs(100);  // the frames last 100 ms
  EXPECT_EQ(gif->GetFrameIndex(), 1);
  // With two frames the second step wraps round to the first.
  host.AdvanceMs(100);
  EXPECT_EQ(gif->GetFrameIndex(), 0);
  // Moves on to the second frame again, so that the return to frame 0 below is the work of StopGif
  // and not of the wrap.
  host.AdvanceMs(100);
  gif->StopGif();
  EXPECT_EQ(gif->GetFrameIndex(), 0);
  EXPECT_FALSE(gif->IsPlaying());
  host.AdvanceMs(500);
  EXPECT_EQ(gif->GetFrameIndex(), 0);
  w->DestroyWindow();
  delete w;
}

TEST(FileChoosers, GoThroughTheHostsHandler) {
  HeadlessHost host;
  EXPECT_EQ(ShowOpenFileDialog(FileDialogRequest{}), u"");  // no handler: cancelled
  // Answers by the save flag alone: a path for saving, an empty string, which means cancelled, for
  // opening.
  host.SetFileDialogHandler([](const FileDialogRequest& r) { return r.save ? CDuiString(u"/tmp/out.bin") : u""; });
  FileDialogRequest request;
  request.filterName = u"Hex File";
  request.filterPattern = u"*.hex";
  request.defaultExtension = u"bin";
  EXPECT_EQ(ShowSaveFileDialog(request), u"/tmp/out.bin");
  // The test never sets the flag on its request; ShowSaveFileDialog marks what it hands to the
  // host. Opening with the same request afterwards still counts as an open.
  EXPECT_TRUE(host.LastFileDialog().save);
  EXPECT_EQ(host.LastFileDialog().filterPattern, u"*.hex");
  EXPECT_EQ(ShowOpenFileDialog(request), u"");
}

}  // namespace
}  // namespace uikit::testing
