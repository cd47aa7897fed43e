// Layout and offscreen paint (Qt painter into an image) of every device page in the real main
// window, and of the largest dialog, the T402 button dialog, with a simulated T402 read into its
// page. Layout is a whole-window layout pass (NeedUpdate + UpdateLayout) with the page shown; paint
// is a whole-window paint of it. Each figure is timed over many repetitions and given as the range
// of the per-repetition mean over a few rounds. Goals: layout under 1 ms, paint under 8 ms.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../../tests/pages/main_window_fixture.h"
#include "keyedit/key_edit.h"
#include "pages/common/subpages.h"
#include "uikit/qt/qtpainter.h"
#include "uikit/qt/render.h"

namespace mainwindowtest {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

int CountControls(uikit::CControlUI* c) {
  int n = 1;
  if (auto* container = dynamic_cast<uikit::CContainerUI*>(c)) {
    for (int i = 0; i < container->GetCount(); ++i) n += CountControls(container->GetItemAt(i));
  }
  return n;
}

struct Figure {
  std::vector<double> layout, paint;
};

// Rounds of `reps` repetitions each; the mean of a repetition per round.
Figure Time(uikit::CPaintManagerUI& pm, const uikit::UiRect& rc, int rounds = 5, int reps = 40) {
  Figure f;
  QImage image(rc.GetWidth(), rc.GetHeight(), QImage::Format_ARGB32_Premultiplied);
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      pm.NeedUpdate();
      pm.UpdateLayout();
    }
    f.layout.push_back(Ms(std::chrono::steady_clock::now() - start).count() / reps);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      image.fill(Qt::white);
      QPainter painter(&image);
      uikit::qt::QtPainter kitPainter(painter);
      pm.Paint(kitPainter, rc);
    }
    f.paint.push_back(Ms(std::chrono::steady_clock::now() - start).count() / reps);
  }
  return f;
}

std::string Range(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char text[48];
  std::snprintf(text, sizeof text, "%.3f - %.3f", v.front(), v.back());
  return text;
}

class LayoutPaintBench : public T402MainWindowTest {
 protected:
  void SetUp() override {
    setenv("HALBERD_POINTER", "file", 1);
    uikit::qt::EnsureGuiApplication();
    T402MainWindowTest::SetUp();
    pages::RegisterKeyDialog(DeviceModel::T402, [](uikit::CPaintManagerUI& owner, int profile,
                                                   const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
      return keyedit::RunKeyDialog(DeviceModel::T402, owner.GetPaintWindow(), profile, record, std::move(done));
    });
  }
  void TearDown() override {
    host_->SetModalHandler(nullptr);
    T402MainWindowTest::TearDown();
    pages::RegisterKeyDialog(DeviceModel::T402, nullptr);
  }
};

TEST_F(LayoutPaintBench, LayoutAndPaintOfEveryPageAndTheLargestDialog) {
  Open();
  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(Find("tab_switch"));
  ASSERT_NE(tabs, nullptr);
  tabs->SetVisible(true);
  const uikit::UiRect rc = frame_->GetClientRect();
  std::printf("layout and offscreen paint of the main window (%dx%d) per page shown, ms per pass:\n", rc.GetWidth(),
              rc.GetHeight());
  std::printf("  %-12s %9s %18s %18s\n", "page", "controls", "layout", "paint");
  int largest = -1, largestCount = 0;
  std::vector<Figure> pages;
  for (int i = 0; i < tabs->GetCount(); ++i) {
    tabs->SelectItem(i);
    host_->Pump();
    const int count = CountControls(tabs->GetItemAt(i));
    Figure f = Time(pm, rc);
    std::printf("  %-12s %9d %18s %18s\n", A(tabs->GetItemAt(i)->GetUserData()).c_str(), count, Range(f.layout).c_str(),
                Range(f.paint).c_str());
    if (count > largestCount) largest = i, largestCount = count;
    pages.push_back(f);
  }
  ASSERT_GE(largest, 0);
  std::printf("  largest page: %s, %d controls; whole window %d controls\n",
              A(tabs->GetItemAt(largest)->GetUserData()).c_str(), largestCount, CountControls(pm.GetRoot()));

  // The button dialog, timed while it is open over the page.
  tabs->SelectItem(3);
  host_->Pump();
  bool timed = false;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    uikit::CPaintManagerUI& dialog = *window.GetPaintManager();
    const uikit::UiRect drc = window.GetClientRect();
    Figure f = Time(dialog, drc);
    std::printf("  %-12s %9d %18s %18s   (the T402 button dialog, %dx%d)\n", "KeyEdit_T402",
                CountControls(dialog.GetRoot()), Range(f.layout).c_str(), Range(f.paint).c_str(), drc.GetWidth(),
                drc.GetHeight());
    timed = true;
    window.Close(0);
  });
  frame_->GetPaintManager().SendNotify(Find("profile_key_T402_4"), u"click");
  host_->SetModalHandler(nullptr);
  EXPECT_TRUE(timed);
  std::printf("  goals: layout < 1 ms, paint < 8 ms\n");
}

}  // namespace
}  // namespace mainwindowtest
