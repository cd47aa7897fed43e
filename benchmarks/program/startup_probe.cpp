// Loaded into the program with LD_PRELOAD by program_bench, to time its start-up from inside
// without changing it. When the program makes its QApplication, the probe watches every event and
// writes to the file descriptor named by HALBERD_PROBE_FD the CLOCK_MONOTONIC times, in
// nanoseconds, of:
//   mapped   the main window (the first top-level window at least 1000 pixels wide) is exposed;
//   painted  its first paint is done (the window, still without a device page: the devices are
//            being read behind the progress popup);
//   page     the first device page is painted (the first paint of the main window with its page
//            area shown: the first device read comes into view while the others are read);
//   read     the start-up read's progress popup (any other top-level widget shown meanwhile) was
//            hidden again: every device read, the first device page shown with its settings;
//   nopage   (only in place of "page") the start-up read is over and the main window shows no
//            device page: the program found no device (a device library missing, say);
// and, to show where the time goes: "loaded" (the program and its libraries loaded and linked),
// "app" (the QApplication made) and "shown" (the main window shown).

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "uikit/control.h"
#include "uikit/paintmanager.h"
#include "uikit/runtime.h"
#include "uikit/window.h"

namespace {

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The CPU time of the whole process so far (every thread): less sensitive than the wall clock to
// the machine's other work.
long long CpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class StartupProbe : public QObject {
 public:
  explicit StartupProbe(int fd) : fd_(fd) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (debug_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Paint ||
                   event->type() == QEvent::Expose)) {
      if (auto* w = qobject_cast<QWidget*>(object); w == nullptr || w->isWindow()) {
        std::string area;
        if (event->type() == QEvent::Paint) {
          const QRect r = static_cast<QPaintEvent*>(event)->rect();
          area = " rect " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
                 "x" + std::to_string(r.height());
        }
        std::fprintf(stderr, "probe %lld %s %s event %d%s\n", NowNs() / 1000000, object->metaObject()->className(),
                     w != nullptr ? (std::to_string(w->width()) + "x" + std::to_string(w->height())).c_str() : "",
                     static_cast<int>(event->type()), area.c_str());
      }
    }
    switch (event->type()) {
      case QEvent::Expose:
        if (auto* window = qobject_cast<QWindow*>(object)) {
          if (!mapped_ && window->isExposed() && window->width() >= kMainWidth) {
            mapped_ = true;
            Report("mapped", NowNs());
          }
        }
        break;
      case QEvent::Show:
      case QEvent::Hide:
        if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->isWindow()) {
          if (widget->width() >= kMainWidth && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            Report("shown", NowNs());
          } else if (widget->width() < kMainWidth) {
            if (event->type() == QEvent::Show) popupShown_ = true;
            if (event->type() == QEvent::Hide && popupShown_ && !readSeen_) {
              readSeen_ = true;
              Report("read", NowNs());
              // The read is over and no device page is shown: the program found no device.
              if (!pageSeen_ && !DevicePageShown()) Report("nopage", NowNs());
              if (main_ != nullptr) Shoot(main_, "read");
            }
          }
        }
        break;
      case QEvent::Paint:
        if (auto* widget = qobject_cast<QWidget*>(object);
            widget != nullptr && widget->isWindow() && widget->width() >= kMainWidth) {
          // Timed once the paint and the flush that follows it are done.
          if (!paintSeen_) {
            paintSeen_ = true;
            main_ = widget;
            QTimer::singleShot(0, this, [this, widget] {
              Report("painted", NowNs());
              Shoot(widget, "painted");
            });
          } else if (!pageSeen_ && !shooting_ && widget == main_ && DevicePageShown()) {
            pageSeen_ = true;
            QTimer::singleShot(0, this, [this, widget] {
              Report("page", NowNs());
              Shoot(widget, "page");
            });
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 public:
  void Report(const char* what, long long ns) {
    const std::string line = std::string(what) + " " + std::to_string(ns) + " " + std::to_string(CpuNs()) + "\n";
    if (::write(fd_, line.data(), line.size()) < 0) {
      // The bench went away; nothing more to report to.
    }
  }

 private:
  static constexpr int kMainWidth = 1000;

  // Whether the main window shows a device page: its page area ("tab_switch", hidden while no
  // device is known) is visible. Asked of the program's own UI kit, loaded once in the process.
  static bool DevicePageShown() {
    for (uikit::CWindowWnd* window : uikit::runtime::Windows()) {
      if (std::u16string_view(window->GetWindowClassName()) != u"Halberd") continue;
      uikit::CPaintManagerUI* pm = window->GetPaintManager();
      uikit::CControlUI* tabs = pm != nullptr ? pm->FindControl(u"tab_switch") : nullptr;
      return tabs != nullptr && tabs->IsVisible();
    }
    return false;
  }

  // With HALBERD_PROBE_SHOT=<prefix>, saves the main window as it is now to <prefix>-<what>.png.
  // The grab paints the window once more; that paint is not the program's.
  void Shoot(QWidget* widget, const char* what) {
    const char* prefix = std::getenv("HALBERD_PROBE_SHOT");
    if (prefix == nullptr) return;
    shooting_ = true;
    widget->grab().save(QString::fromUtf8(prefix) + "-" + what + ".png");
    shooting_ = false;
  }

  int fd_;
  bool debug_ = std::getenv("HALBERD_PROBE_DEBUG") != nullptr;
  QWidget* main_ = nullptr;
  bool shown_ = false;
  bool mapped_ = false;
  bool paintSeen_ = false;
  bool pageSeen_ = false;
  bool shooting_ = false;
  bool popupShown_ = false;
  bool readSeen_ = false;
};

void InstallProbe() {
  const char* fd = std::getenv("HALBERD_PROBE_FD");
  if (fd == nullptr || QCoreApplication::instance() == nullptr) return;
  auto* probe = new StartupProbe(std::atoi(fd));
  QCoreApplication::instance()->installEventFilter(probe);
  probe->Report("app", NowNs());
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

// "loaded": the program and its libraries are loaded and linked (the preloaded probe's own
// initialisation, just before the program's).
__attribute__((constructor)) static void ReportLoaded() {
  if (const char* fd = std::getenv("HALBERD_PROBE_FD")) {
    const std::string line = "loaded " + std::to_string(NowNs()) + " " + std::to_string(CpuNs()) + "\n";
    if (::write(std::atoi(fd), line.data(), line.size()) < 0) {
      // Nothing to report to.
    }
  }
}
