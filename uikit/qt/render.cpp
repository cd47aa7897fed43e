/*
 * Paints a kit window's control tree into a QImage in memory and can save it as a PNG. An empty
 * client area or a missing paint manager gives a null image, which makes saving return false.
 */
#include "uikit/qt/render.h"

#include <QApplication>
#include <QPainter>

#include "uikit/qt/qtpainter.h"

namespace uikit::qt {

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // The variable must be set before QApplication is constructed, since that is when Qt picks its
  // platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // QApplication keeps referring to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "halberd";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

QImage RenderWindow(CWindowWnd& window) {
  EnsureGuiApplication();
  UiRect rc = window.GetClientRect();
  CPaintManagerUI* pm = window.GetPaintManager();
  if (rc.IsEmpty() || pm == nullptr) return QImage();
  QImage image(rc.GetWidth(), rc.GetHeight(), QImage::Format_ARGB32_Premultiplied);
  image.fill(pm->IsLayered() ? Qt::transparent : Qt::white);
  QPainter painter(&image);
  QtPainter kitPainter(painter);
  pm->Paint(kitPainter, rc);
  painter.end();
  return image;
}

bool SaveWindowPng(CWindowWnd& window, const std::string& path) {
  QImage image = RenderWindow(window);
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace uikit::qt
