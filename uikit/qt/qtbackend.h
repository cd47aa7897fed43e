#pragma once
// The Qt 6 backend of the kit. One frameless QWidget per kit window paints the control tree through
// QtPainter and feeds Qt's mouse, wheel, key and focus events into the kit as window messages; a
// QLineEdit is laid over a kit edit while it has the focus; combo drop-downs are Qt popups; modal
// runs are nested QEventLoops; posted messages and kit timers run through Qt's event queue. Before
// normal dispatch every key and mouse event of a kit window (its line edit included) goes once to the
// raw input hook (uikit/rawinput.h), and so to the platform's hook chain.
//
// The program starts it with QtApplication and then runs CPaintManagerUI::MessageLoop():
//
//   int main(int argc, char** argv) {
//     uikit::qt::QtApplication app(argc, argv);
//     uikit::SetResourcePath(programFolder + u"res/Skin/");
//     auto* frame = new MainFrame;
//     frame->Create(nullptr, u"Halberd", uikit::UI_WNDSTYLE_FRAME, 0, 0, 0, 1310, 749);
//     return uikit::CPaintManagerUI::MessageLoop();
//   }

#include <QApplication>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "uikit/backend.h"

class QEventLoop;
class QObject;
class QTimer;
class QWidget;

namespace uikit::qt {

class KitWidget;

class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  std::unique_ptr<NativeWindow> CreateNativeWindow(CWindowWnd& window, const NativeWindowParams& params) override;
  void WakeUp() override;
  void TimersChanged(uint64_t dueTick) override;
  void RunModalLoop(CWindowWnd& window) override;
  int RunMessageLoop() override;
  void OnQuit(int code) override;
  UiRect GetWorkArea() const override;
  CDuiString ShowFileDialog(const FileDialogRequest& request) override;
  // The folder a file chooser opens in (see ShowFileDialog).
  QString StartFolder(const FileDialogRequest& request) const;
  // Forgets the folder of `path` as the folder used last when it is (the folder used before it
  // takes its place), so that the next chooser does not open where a file could not be written.
  void FileNotWritten(const CDuiString& path) override;
  void SetCursorPos(UiPoint screen) override;

  // The backend in force, or null once it is gone.
  static QtBackend* Live();
  // The widget of a live kit window, or null.
  QWidget* WidgetOf(HWND hWnd) const;
  // Kit-internal: the native window of `hWnd` is going away.
  void WindowGone(HWND hWnd);
  void RegisterWidget(HWND hWnd, KitWidget* widget);

 private:
  QObject* m_dispatcher = nullptr;
  QTimer* m_timer = nullptr;
  // Wakes the UI thread for posted messages: one wake-up event at a time, made and posted under
  // m_wakeMutex, which the receiver takes before it reads the event.
  QObject* m_waker = nullptr;
  std::mutex m_wakeMutex;
  bool m_wakePending = false;
  std::vector<std::pair<HWND, QEventLoop*>> m_modalLoops;
  std::map<HWND, KitWidget*> m_widgets;
  // The folder of the file chosen last with a file chooser (empty before the first choice), and
  // the folder used last before it (never the same folder).
  QString m_lastFileFolder;
  QString m_folderBeforeLast;
};

// Makes the QApplication (unless one exists) and installs the Qt backend for its lifetime.
class QtApplication {
 public:
  QtApplication(int& argc, char** argv);
  ~QtApplication();
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;
  QtBackend& Backend() { return *m_backend; }

 private:
  std::unique_ptr<QApplication> m_app;
  std::unique_ptr<QtBackend> m_backend;
};

}  // namespace uikit::qt
