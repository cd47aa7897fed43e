#include "uikit/qt/qtbackend.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "uikit/edit.h"
#include "uikit/list.h"
#include "uikit/paintmanager.h"
#include "uikit/qt/keymap.h"
#include "uikit/qt/qtpainter.h"
#include "uikit/rawinput.h"
#include "uikit/runtime.h"
#include "uikit/slider.h"
#include "uikit/window.h"

namespace uikit::qt {

namespace {

LPARAM PointParam(const QPointF& p) { return MakeLParam(static_cast<int>(p.x()), static_cast<int>(p.y())); }

QString FilterText(const FileDialogRequest& r) {
  QString name = r.filterName.empty() ? QStringLiteral("Bin File") : ToQString(r.filterName);
  QString pattern = r.filterPattern.empty() ? QStringLiteral("*.bin") : ToQString(r.filterPattern);
  pattern.replace(';', ' ');
  return name + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

// The raw input of a key event of one of the program's windows.
RawInputEvent KeyInput(const QKeyEvent& e, bool down) {
  RawInputEvent raw;
  raw.timeMs = platform::TickMs();
  raw.kind = down ? RawInputEvent::Kind::KeyDown : RawInputEvent::Kind::KeyUp;
  raw.altDown = (e.modifiers() & Qt::AltModifier) != 0 || e.key() == Qt::Key_Alt;
  const bool alt = (e.modifiers() & Qt::AltModifier) != 0;
  raw.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  raw.virtualKey = VirtualKeyFromQt(e.key(), e.nativeVirtualKey(), (e.modifiers() & Qt::KeypadModifier) != 0);
  raw.scanCode = e.nativeScanCode();
  return raw;
}

// The raw input of a mouse button event; button 0 for a button the hooks do not know.
RawInputEvent ButtonInput(const QMouseEvent& e, bool down) {
  RawInputEvent raw;
  raw.timeMs = platform::TickMs();
  raw.kind = down ? RawInputEvent::Kind::ButtonDown : RawInputEvent::Kind::ButtonUp;
  switch (e.button()) {
    case Qt::LeftButton:
      raw.button = 1;
      raw.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case Qt::RightButton:
      raw.button = 2;
      raw.message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case Qt::MiddleButton:
      raw.button = 3;
      raw.message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    case Qt::BackButton:
      raw.button = 4;
      raw.message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      break;
    case Qt::ForwardButton:
      raw.button = 5;
      raw.message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      break;
    default:
      break;
  }
  const QPoint g = e.globalPosition().toPoint();
  raw.screen = UiPoint{g.x(), g.y()};
  return raw;
}

// Each of these hands one event of the program's windows to the raw input hook; true when the hook
// swallowed it. Every event is handed over exactly once, where it is delivered: at the kit window's
// widget, or at the line edit laid over a kit edit.
bool FeedKey(const QKeyEvent& e, bool down) {
  RawInputEvent raw = KeyInput(e, down);
  return raw.virtualKey != 0 && DispatchRawInput(raw);
}

bool FeedButton(const QMouseEvent& e, bool down) {
  RawInputEvent raw = ButtonInput(e, down);
  return raw.button != 0 && DispatchRawInput(raw);
}

bool FeedMove(const QMouseEvent& e) {
  RawInputEvent raw;
  raw.timeMs = platform::TickMs();
  raw.kind = RawInputEvent::Kind::MouseMove;
  raw.message = WM_MOUSEMOVE;
  const QPoint g = e.globalPosition().toPoint();
  raw.screen = UiPoint{g.x(), g.y()};
  return DispatchRawInput(raw);
}

bool FeedWheel(const QWheelEvent& e) {
  RawInputEvent raw;
  raw.timeMs = platform::TickMs();
  raw.kind = RawInputEvent::Kind::Wheel;
  raw.message = WM_MOUSEWHEEL;
  raw.wheelDelta = e.angleDelta().y();
  const QPoint g = e.globalPosition().toPoint();
  raw.screen = UiPoint{g.x(), g.y()};
  return DispatchRawInput(raw);
}

}  // namespace

// ---- the widget of one kit window ----

// Selects the whole text of a kit window's line editor until the user types or clicks into it,
// or puts the cursor at the end (defined with the editor below).
namespace {
void SelectAllUntilUsed(QLineEdit* edit, bool on);
}  // namespace

class KitWidget : public QWidget {
 public:
  KitWidget(QtBackend& backend, HWND hWnd, const NativeWindowParams& params, QWidget* owner)
      : QWidget(owner, WindowFlagsFor(params)), m_backend(backend), m_hWnd(hWnd) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A window that takes no activation leaves the keyboard where it is when it shows (a progress
    // popup over the edit the user types in).
    if ((params.exStyle & WS_EX_NOACTIVATE) != 0) setAttribute(Qt::WA_ShowWithoutActivating);
    m_layered = (params.exStyle & WS_EX_LAYERED) != 0;
    if (m_layered) {
      setAttribute(Qt::WA_TranslucentBackground);
    } else {
      // paintEvent fills every pixel it is asked for, so Qt need not fill the background first:
      // that second fill of the whole window was the largest part of the first paint.
      setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setWindowTitle(ToQString(params.title));
    if (!params.rect.IsEmpty()) {
      setGeometry(params.rect.left, params.rect.top, params.rect.GetWidth(), params.rect.GetHeight());
    } else {
      move(params.rect.left, params.rect.top);
    }
    m_backend.RegisterWidget(hWnd, this);
  }

  static Qt::WindowFlags WindowFlagsFor(const NativeWindowParams& p) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (p.dropDown) {
      flags |= Qt::Popup;
    } else if (p.exStyle & WS_EX_TOOLWINDOW) {
      flags |= Qt::Tool;
    } else {
      flags |= Qt::Window;
    }
    if (p.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (p.exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
  }

  // A disabled kit window takes no input; unlike QWidget::setEnabled this leaves the windows it owns
  // (a modal dialog over it) alone.
  void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
  bool IsInputEnabled() const { return m_inputEnabled; }

  // The kit window stopped existing: the widget only waits to be deleted.
  void Orphan() {
    m_hWnd = nullptr;
    m_editing = nullptr;
  }
  HWND Handle() const { return m_hWnd; }

  bool BeginEdit(CEditUI* edit) {
    if (m_edit == nullptr) {
      m_edit = NewLineEdit();
      m_edit->setFrame(false);
      QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this](const QString& text) {
        if (m_editing != nullptr) m_editing->OnNativeTextChanged(FromQString(text));
      });
    }
    m_editing = edit;
    UpdateEdit(edit);
    m_edit->show();
    m_edit->setFocus();
    SelectAllUntilUsed(m_edit, edit->IsSelectAllOnFocus());
    return true;
  }

  void UpdateEdit(CEditUI* edit) {
    if (m_edit == nullptr || edit != m_editing) return;
    UiRect rc = edit->GetPos();
    const UiRect& pad = edit->GetTextPadding();
    rc.Deflate(UiRect{edit->Scale(pad.left), edit->Scale(pad.top), edit->Scale(pad.right), edit->Scale(pad.bottom)});
    if (rc.GetHeight() < 4) rc = edit->GetPos();
    m_edit->setGeometry(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
    m_edit->setFont(QtPainter::FontOf(edit->ResolveFont(edit->GetFont())));
    // Setting the length sets the text anew, which drops the selection: only when it changes.
    const int maxLength = static_cast<int>(edit->GetMaxChar());
    if (m_edit->maxLength() != maxLength) m_edit->setMaxLength(maxLength);
    m_edit->setEchoMode(edit->IsPasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
    if (edit->IsNumberOnly()) {
      QString pattern = edit->IsLeadingMinusAllowed() ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*");
      m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), m_edit));
    } else {
      m_edit->setValidator(nullptr);
    }
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(edit->GetNativeEditBkColor()));
    palette.setColor(QPalette::Text, QColor::fromRgba(edit->ResolveTextColor(edit->GetTextColor())));
    m_edit->setPalette(palette);
    QString text = ToQString(edit->GetText());
    if (m_edit->text() != text) m_edit->setText(text);
  }

  void EndEdit(CEditUI* edit) {
    if (m_edit == nullptr || edit != m_editing) return;
    m_editing = nullptr;
    bool hadFocus = m_edit->hasFocus();
    m_edit->hide();
    if (hadFocus) setFocus();
  }

 protected:
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr) return 0;
    bool input = (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) || (msg >= WM_MOUSEMOVE && msg <= WM_XBUTTONUP) ||
                 msg == WM_NCLBUTTONDBLCLK;
    if (input && !m_inputEnabled) return 0;
    return runtime::DispatchWindowMessage(m_hWnd, msg, wParam, lParam);
  }

  CPaintManagerUI* Manager() const {
    CWindowWnd* w = runtime::Lookup(m_hWnd);
    return w != nullptr ? w->GetPaintManager() : nullptr;
  }

  // A press in the layout's caption area, away from the controls, moves the window.
  bool InCaption(const QPoint& p) const {
    CPaintManagerUI* pm = Manager();
    if (pm == nullptr) return false;
    const UiRect& cap = pm->GetCaptionRect();
    if (cap.bottom <= cap.top) return false;
    if (p.x() < cap.left || p.x() >= width() - cap.right || p.y() < cap.top || p.y() >= cap.bottom) return false;
    CControlUI* hit = pm->FindControl(UiPoint{p.x(), p.y()});
    if (hit == nullptr) return true;
    return !hit->IsFocusable() && dynamic_cast<CSliderUI*>(hit) == nullptr &&
           dynamic_cast<IListItemUI*>(hit) == nullptr;
  }

  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    PrepareBackingStore(painter);
    if (!m_layered) painter.fillRect(event->rect(), Qt::white);
    CPaintManagerUI* pm = Manager();
    if (pm == nullptr) return;
    QtPainter kitPainter(painter);
    QRect r = event->rect();
    pm->Paint(kitPainter, UiRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (FeedButton(*e, true)) return;
    KitMousePress(e);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    if (FeedButton(*e, false)) return;
    LPARAM pt = PointParam(e->position());
    switch (e->button()) {
      case Qt::LeftButton:
        Send(WM_LBUTTONUP, 0, pt);
        break;
      case Qt::RightButton:
        Send(WM_RBUTTONUP, 0, pt);
        break;
      case Qt::MiddleButton:
        Send(WM_MBUTTONUP, 0, pt);
        break;
      case Qt::BackButton:
        Send(WM_XBUTTONUP, static_cast<WPARAM>(1) << 16, pt);
        break;
      case Qt::ForwardButton:
        Send(WM_XBUTTONUP, static_cast<WPARAM>(2) << 16, pt);
        break;
      default:
        break;
    }
  }

  // The second press of a double click is a press for the hooks.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (FeedButton(*e, true)) return;
    LPARAM pt = PointParam(e->position());
    if (e->button() == Qt::LeftButton) {
      if (InCaption(e->position().toPoint())) {
        Send(WM_NCLBUTTONDBLCLK, 2, pt);
        return;
      }
      Send(WM_LBUTTONDBLCLK, 1, pt);
    } else if (e->button() == Qt::RightButton) {
      Send(WM_RBUTTONDOWN, 2, pt);
    } else {
      KitMousePress(e);
    }
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (FeedMove(*e)) return;
    Send(WM_MOUSEMOVE, 0, PointParam(e->position()));
  }

  void leaveEvent(QEvent*) override { Send(WM_MOUSELEAVE, 0, 0); }

  void wheelEvent(QWheelEvent* e) override {
    if (FeedWheel(*e)) return;
    m_wheel += e->angleDelta().y();
    while (m_wheel >= 120 || m_wheel <= -120) {
      int step = m_wheel > 0 ? 120 : -120;
      m_wheel -= step;
      auto delta = static_cast<uint16_t>(static_cast<int16_t>(step));
      Send(WM_MOUSEWHEEL, static_cast<WPARAM>(delta) << 16, PointParam(e->position()));
    }
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (FeedKey(*e, true)) return;
    KitKeyPress(e);
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    if (FeedKey(*e, false)) return;
    KitKeyRelease(e);
  }

 public:
  // The kit's side of a key event, once the hooks have seen it (also for keys the line edit leaves).
  void KitKeyPress(QKeyEvent* e) {
    bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    WPARAM vk = VirtualKeyFromQt(e->key(), e->nativeVirtualKey(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (vk != 0) Send(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0);
    for (QChar c : e->text()) {
      if (c.unicode() >= 0x20 && c.unicode() != 0x7F) Send(WM_CHAR, c.unicode(), 0);
    }
  }

  void KitKeyRelease(QKeyEvent* e) {
    bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    WPARAM vk = VirtualKeyFromQt(e->key(), e->nativeVirtualKey(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (vk != 0) Send(alt ? WM_SYSKEYUP : WM_KEYUP, vk, 0);
  }

 protected:
  void KitMousePress(QMouseEvent* e) {
    LPARAM pt = PointParam(e->position());
    switch (e->button()) {
      case Qt::LeftButton:
        if (m_inputEnabled && InCaption(e->position().toPoint()) && windowHandle() != nullptr &&
            windowHandle()->startSystemMove()) {
          return;
        }
        Send(WM_LBUTTONDOWN, 1, pt);
        break;
      case Qt::RightButton:
        Send(WM_RBUTTONDOWN, 2, pt);
        break;
      case Qt::MiddleButton:
        Send(WM_MBUTTONDOWN, 0x10, pt);
        break;
      case Qt::BackButton:
        Send(WM_XBUTTONDOWN, static_cast<WPARAM>(1) << 16, pt);
        break;
      case Qt::ForwardButton:
        Send(WM_XBUTTONDOWN, static_cast<WPARAM>(2) << 16, pt);
        break;
      default:
        break;
    }
  }

  bool focusNextPrevChild(bool) override { return false; }

  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange) {
      if (isActiveWindow()) {
        Send(WM_SETFOCUS, 0, 0);
      } else {
        HWND other = nullptr;
        if (auto* active = dynamic_cast<KitWidget*>(QApplication::activeWindow())) other = active->Handle();
        Send(WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
      }
    }
    QWidget::changeEvent(e);
  }

  void resizeEvent(QResizeEvent*) override { Send(WM_SIZE, 0, MakeLParam(width(), height())); }

  void moveEvent(QMoveEvent*) override { Send(WM_MOVE, 0, MakeLParam(x(), y())); }

  void closeEvent(QCloseEvent* e) override {
    if (m_hWnd == nullptr) {
      e->accept();
      return;
    }
    // Closing asked by the window system (or a popup closing itself): the kit decides, later.
    e->ignore();
    HWND h = m_hWnd;
    QTimer::singleShot(0, [h] { runtime::DispatchWindowMessage(h, WM_CLOSE, 0, 0); });
  }

 private:
  QLineEdit* NewLineEdit();

  // The first paint into a new backing store writes every one of its pages; mapping them in
  // with one call first spares a page fault per 4 KiB page (the main window's first paint on a
  // virtual machine: about 10 ms of faults against 1 ms).
  void PrepareBackingStore(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const uchar* bits = image->constBits();
    if (bits == m_preparedBits) return;
    m_preparedBits = bits;
    platform::memory::PrepareForWriting(const_cast<uchar*>(bits), static_cast<std::size_t>(image->sizeInBytes()));
  }

  QtBackend& m_backend;
  HWND m_hWnd;
  const uchar* m_preparedBits = nullptr;
  bool m_layered = false;
  bool m_inputEnabled = true;
  int m_wheel = 0;
  QLineEdit* m_edit = nullptr;
  CEditUI* m_editing = nullptr;
};

// The line edit laid over a kit edit. Its keys and buttons go to the hooks here, where Qt delivers
// them; a key the line edit does not take goes on to the kit (not to the hooks a second time).
class KitLineEdit : public QLineEdit {
 public:
  explicit KitLineEdit(KitWidget* owner) : QLineEdit(owner), m_owner(owner) {}

  // Selects the whole text now and each time the editor takes the focus again (Qt drops the
  // selection when the focus leaves, as it does while the window is being shown), until the user
  // types or clicks into it.
  void SelectAllUntilUsed(bool on) {
    m_selectAll = on;
    if (on) {
      selectAll();
    } else {
      end(false);
    }
  }

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    if (m_selectAll) selectAll();
  }
  void keyPressEvent(QKeyEvent* e) override {
    m_selectAll = false;
    if (FeedKey(*e, true)) return;
    QLineEdit::keyPressEvent(e);
    if (!e->isAccepted()) {
      e->accept();
      m_owner->KitKeyPress(e);
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (FeedKey(*e, false)) return;
    QLineEdit::keyReleaseEvent(e);
    if (!e->isAccepted()) {
      e->accept();
      m_owner->KitKeyRelease(e);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    m_selectAll = false;
    if (!FeedButton(*e, true)) QLineEdit::mousePressEvent(e);
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!FeedButton(*e, false)) QLineEdit::mouseReleaseEvent(e);
    e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!FeedButton(*e, true)) QLineEdit::mouseDoubleClickEvent(e);
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!FeedMove(*e)) QLineEdit::mouseMoveEvent(e);
    e->accept();
  }

 private:
  KitWidget* m_owner;
  bool m_selectAll = false;
};

QLineEdit* KitWidget::NewLineEdit() { return new KitLineEdit(this); }

namespace {
void SelectAllUntilUsed(QLineEdit* edit, bool on) { static_cast<KitLineEdit*>(edit)->SelectAllUntilUsed(on); }
}  // namespace

// ---- the native side of a kit window ----

class QtNativeWindow : public NativeWindow {
 public:
  QtNativeWindow(QtBackend& backend, HWND hWnd, KitWidget* widget)
      : m_backend(backend), m_hWnd(hWnd), m_widget(widget) {}
  ~QtNativeWindow() override {
    // A window may outlive the backend (destroyed after QtApplication ended).
    if (QtBackend::Live() == &m_backend) m_backend.WindowGone(m_hWnd);
    if (m_widget) {
      m_widget->Orphan();
      m_widget->hide();
      m_widget->deleteLater();
    }
  }
  void SetGeometry(const UiRect& rc) override {
    m_rect = rc;
    if (m_widget) m_widget->setGeometry(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
  }
  UiRect GetGeometry() const override {
    if (!m_widget) return m_rect;
    QRect g = m_widget->geometry();
    return UiRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }
  void Show(bool show, bool activate) override {
    if (!m_widget) return;
    if (show) {
      m_widget->show();
      if (activate) {
        m_widget->raise();
        m_widget->activateWindow();
      }
    } else {
      m_widget->hide();
    }
  }
  bool IsShown() const override { return m_widget && m_widget->isVisible(); }
  void SetTitle(const CDuiString& title) override {
    if (m_widget) m_widget->setWindowTitle(ToQString(title));
  }
  void Invalidate(const UiRect& rc) override {
    if (m_widget) m_widget->update(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
  }
  void SetEnabled(bool enabled) override {
    if (m_widget) m_widget->SetInputEnabled(enabled);
  }
  bool IsEnabled() const override { return m_widget && m_widget->IsInputEnabled(); }
  void Minimize() override {
    if (m_widget) m_widget->showMinimized();
  }
  void Activate() override {
    if (m_widget) m_widget->activateWindow();
  }
  bool BeginTextEdit(CEditUI* edit) override { return m_widget && m_widget->BeginEdit(edit); }
  void UpdateTextEdit(CEditUI* edit) override {
    if (m_widget) m_widget->UpdateEdit(edit);
  }
  void EndTextEdit(CEditUI* edit) override {
    if (m_widget) m_widget->EndEdit(edit);
  }

 private:
  QtBackend& m_backend;
  HWND m_hWnd;
  QPointer<KitWidget> m_widget;
  UiRect m_rect;
};

// ---- QtBackend ----

namespace {
QtBackend* g_liveBackend = nullptr;

// The event that wakes the UI thread for posted messages.
QEvent::Type WakeUpEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Receives the wake-up events. A job thread makes each event under `mutex` and posts it before
// letting the mutex go; taking the mutex here before reading the event orders its making before
// its reading for every checker, ThreadSanitizer included, which does not see Qt's own event
// queue (Qt is not built for it). Qt frees the event once it is delivered.
class WakeReceiver : public QObject {
 public:
  WakeReceiver(std::mutex& mutex, std::function<void()> wake) : mutex_(mutex), wake_(std::move(wake)) {}
  bool event(QEvent* e) override {
    { std::lock_guard lock(mutex_); }
    if (e->type() != WakeUpEventType()) return QObject::event(e);
    wake_();
    return true;
  }

 private:
  std::mutex& mutex_;
  std::function<void()> wake_;
};
}  // namespace

QtBackend* QtBackend::Live() { return g_liveBackend; }

QtBackend::QtBackend() {
  g_liveBackend = this;
  m_dispatcher = new QObject;
  m_timer = new QTimer(m_dispatcher);
  m_timer->setSingleShot(true);
  m_timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(m_timer, &QTimer::timeout, m_dispatcher, [] { runtime::FireDueTimers(); });
  m_waker = new WakeReceiver(m_wakeMutex, [this] {
    {
      std::lock_guard lock(m_wakeMutex);
      m_wakePending = false;
    }
    runtime::ProcessPostedMessages();
  });
  if (QCoreApplication::instance() != nullptr) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  }
}

QtBackend::~QtBackend() {
  if (g_liveBackend == this) g_liveBackend = nullptr;
  delete m_waker;
  delete m_dispatcher;
}

std::unique_ptr<NativeWindow> QtBackend::CreateNativeWindow(CWindowWnd& window, const NativeWindowParams& params) {
  QWidget* owner = WidgetOf(params.owner);
  auto* widget = new KitWidget(*this, window.GetHWND(), params, owner);
  return std::make_unique<QtNativeWindow>(*this, window.GetHWND(), widget);
}

void QtBackend::RegisterWidget(HWND hWnd, KitWidget* widget) { m_widgets[hWnd] = widget; }

QWidget* QtBackend::WidgetOf(HWND hWnd) const {
  auto it = m_widgets.find(hWnd);
  return it == m_widgets.end() ? nullptr : it->second;
}

void QtBackend::WindowGone(HWND hWnd) {
  m_widgets.erase(hWnd);
  for (auto& [h, loop] : m_modalLoops) {
    if (h == hWnd) loop->quit();
  }
}

void QtBackend::WakeUp() {
  std::lock_guard lock(m_wakeMutex);
  if (m_wakePending) return;
  m_wakePending = true;
  QCoreApplication::postEvent(m_waker, new QEvent(WakeUpEventType()));
}

void QtBackend::TimersChanged(uint64_t dueTick) {
  if (dueTick == UINT64_MAX) {
    m_timer->stop();
    return;
  }
  uint64_t now = platform::TickMs();
  int interval = dueTick <= now ? 0 : static_cast<int>(std::min<uint64_t>(dueTick - now, 0x7FFFFFFF));
  m_timer->start(interval);
}

void QtBackend::RunModalLoop(CWindowWnd& window) {
  HWND h = window.GetHWND();
  if (!runtime::IsAlive(h) || runtime::QuitReceived()) return;
  QEventLoop loop;
  m_modalLoops.emplace_back(h, &loop);
  loop.exec(QEventLoop::DialogExec);
  for (auto it = m_modalLoops.begin(); it != m_modalLoops.end(); ++it) {
    if (it->second == &loop) {
      m_modalLoops.erase(it);
      break;
    }
  }
}

int QtBackend::RunMessageLoop() {
  if (runtime::QuitReceived()) return runtime::QuitCode();
  if (runtime::HasPostedMessages()) WakeUp();
  int code = QApplication::exec();
  return runtime::QuitReceived() ? runtime::QuitCode() : code;
}

void QtBackend::OnQuit(int code) {
  for (auto& [h, loop] : m_modalLoops) loop->quit();
  QCoreApplication::exit(code);
}

UiRect QtBackend::GetWorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return UiRect{0, 0, 1920, 1080};
  QRect g = screen->availableGeometry();
  return UiRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

CDuiString QtBackend::ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(WidgetOf(request.owner), ToQString(request.title));
  dialog.setNameFilter(FilterText(request));
  dialog.setDirectory(StartFolder(request));
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQString(request.defaultExtension));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return CDuiString();
  const QString chosen = dialog.selectedFiles().first();
  const QString folder = QFileInfo(chosen).absolutePath();
  if (folder != m_lastFileFolder) {
    m_folderBeforeLast = m_lastFileFolder;
    m_lastFileFolder = folder;
  }
  return FromQString(chosen);
}

void QtBackend::FileNotWritten(const CDuiString& path) {
  if (path.empty() || m_lastFileFolder.isEmpty()) return;
  if (QFileInfo(ToQString(path)).absolutePath() != m_lastFileFolder) return;
  m_lastFileFolder = m_folderBeforeLast;
  m_folderBeforeLast.clear();
}

QString QtBackend::StartFolder(const FileDialogRequest& request) const {
  // Never the working folder, which may be wherever the program was started from (a source
  // checkout): the folder the caller names, else the folder of the file chosen last in this run,
  // else the user's documents folder, else the home folder.
  if (!request.initialFolder.empty()) return ToQString(request.initialFolder);
  if (!m_lastFileFolder.isEmpty() && QFileInfo(m_lastFileFolder).isDir()) return m_lastFileFolder;
  for (platform::paths::Folder folder : {platform::paths::Folder::Documents, platform::paths::Folder::Home}) {
    const std::string path = platform::paths::GetFolder(folder);
    if (!path.empty() && QFileInfo(QString::fromStdString(path)).isDir()) return QString::fromStdString(path);
  }
  return QString();
}

void QtBackend::SetCursorPos(UiPoint screen) { QCursor::setPos(screen.x, screen.y); }

// ---- QtApplication ----

QtApplication::QtApplication(int& argc, char** argv) {
  if (QCoreApplication::instance() == nullptr) m_app = std::make_unique<QApplication>(argc, argv);
  m_backend = std::make_unique<QtBackend>();
  SetBackend(m_backend.get());
}

QtApplication::~QtApplication() {
  SetBackend(nullptr);
  m_backend.reset();
  m_app.reset();
}

}  // namespace uikit::qt
