#pragma once
// The window a device page lives in during a headless page test: the main window's page area with
// the main window's fonts (font 5 for the keyboard's layouts). It builds the page where its layout names `tag`
// ("MousePageT402") and keeps the write requests (`writeNotification`, "WRITE_T402DATA") the page sends to the main
// window. RunRecordedWrites plays the main window's part for them.

#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "uikit/headless.h"
#include "uikit/uikit.h"

namespace testsupport {

template <class Page>
class PageHostWindow : public uikit::WindowImplBase {
 public:
  // `make` builds the page for the layout's tag; by default a Page with no owner (an abstract Page
  // needs `make`).
  PageHostWindow(std::u16string tag, std::u16string writeNotification,
                 std::function<Page*(const std::u16string& tag)> make = nullptr)
      : tag_(std::move(tag)), write_(std::move(writeNotification)), make_(std::move(make)) {}

  uikit::LPCTSTR GetWindowClassName() const override { return u"PageHost"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    return u"<Window size=\"1099,700\">"
           u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>"
           u"<Font id=\"1\" name=\"DejaVu Sans\" size=\"15\" bold=\"true\"/>"
           u"<Font id=\"2\" name=\"DejaVu Sans\" size=\"11\" bold=\"true\"/>"
           u"<Font id=\"3\" name=\"DejaVu Sans\" size=\"18\"/>"
           u"<Font id=\"4\" name=\"DejaVu Sans\" size=\"20\" bold=\"true\"/>"
           u"<Font id=\"5\" name=\"DejaVu Sans\" size=\"14\"/>"
           u"<VerticalLayout><" +
           tag_ + u"/></VerticalLayout></Window>";
  }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override {
    if (className != tag_) return nullptr;
    if constexpr (std::is_abstract_v<Page>) {
      page = make_(tag_);
    } else {
      page = make_ ? make_(tag_) : new Page(nullptr);
    }
    return page;
  }
  void Notify(uikit::TNotifyUI& msg) override {
    if (msg.pSender == nullptr && msg.sType == write_) writes.push_back(static_cast<int>(msg.lParam));
  }

  // Creates the window where the main window's page area would be.
  bool Open() { return Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 700) != nullptr; }

  Page* page = nullptr;
  std::vector<int> writes;

 private:
  std::u16string tag_;
  std::u16string write_;
  std::function<Page*(const std::u16string& tag)> make_;
};

// Runs `work` on a job thread, as the main window's jobs run, then the UI work it queued.
inline bool RunOnJobThread(uikit::HeadlessHost& host, const std::function<bool()>& work) {
  bool ok = false;
  std::thread job([&] { ok = work(); });
  job.join();
  host.Pump();
  return ok;
}

// Runs every write request `window` recorded, in order, through `write` (a write kind on a job
// thread); returns the kinds that ran.
template <class Page>
std::vector<int> RunRecordedWrites(uikit::HeadlessHost& host, PageHostWindow<Page>& window,
                                   const std::function<bool(int kind)>& write) {
  host.Pump();
  std::vector<int> ran;
  while (!window.writes.empty()) {
    const int kind = window.writes.front();
    window.writes.erase(window.writes.begin());
    write(kind);
    ran.push_back(kind);
  }
  return ran;
}

}  // namespace testsupport
