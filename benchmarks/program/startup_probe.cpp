// Loaded into the program with LD_PRELOAD by program_bench, to time its start-up from inside
// without changing it. When the program makes its QApplication, the probe watches every event and
// writes to the file descriptor named by HALBERD_PROBE_FD the CLOCK_MONOTONIC times, in
// nanoseconds, of:
//   mapped   the main window (the first top-level window at least 1000 pixels wide) is exposed;
//   painted  its first paint is done;
//   page     its first paint is done after the start-up read's progress popup (any other
//            top-level widget shown meanwhile) was hidden again: the first device page, read.
// One line each ("mapped 123456789"), in that order, each once.

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class StartupProbe : public QObject {
 public:
  explicit StartupProbe(int fd) : fd_(fd) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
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
          if (widget->width() < kMainWidth) {
            if (event->type() == QEvent::Show) popupShown_ = true;
            if (event->type() == QEvent::Hide && popupShown_) popupGone_ = true;
          }
        }
        break;
      case QEvent::Paint:
        if (auto* widget = qobject_cast<QWidget*>(object);
            widget != nullptr && widget->isWindow() && widget->width() >= kMainWidth) {
          const bool first = !paintSeen_;
          const bool page = popupGone_ && !pageSeen_;
          paintSeen_ = true;
          pageSeen_ = pageSeen_ || page;
          // Timed once the paint and the flush that follows it are done.
          if (first || page) {
            QTimer::singleShot(0, this, [this, first, page] {
              const long long now = NowNs();
              if (first) Report("painted", now);
              if (page) Report("page", now);
            });
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr int kMainWidth = 1000;

  void Report(const char* what, long long ns) {
    const std::string line = std::string(what) + " " + std::to_string(ns) + "\n";
    if (::write(fd_, line.data(), line.size()) < 0) {
      // The bench went away; nothing more to report to.
    }
  }

  int fd_;
  bool mapped_ = false;
  bool paintSeen_ = false;
  bool popupShown_ = false;
  bool popupGone_ = false;
  bool pageSeen_ = false;
};

void InstallProbe() {
  const char* fd = std::getenv("HALBERD_PROBE_FD");
  if (fd == nullptr || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->installEventFilter(new StartupProbe(std::atoi(fd)));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
