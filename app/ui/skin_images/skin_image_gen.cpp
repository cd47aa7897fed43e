// Draws the skin's images and writes them as PNG files into the skin folder given on the command line.
// The images are plain geometry (rounded rectangles, soft shadows, a few strokes and polygons), so the
// skin needs no binary files in the source tree. Each one is painted with QPainter, antialiased, into
// a QImage and saved by Qt's PNG writer (compressed). Painting geometry without text into a QImage
// needs no QGuiApplication, so the tool runs at build time without a display.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A transparent image to paint on.
QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A painter over `image` with antialiased edges and no outline unless one is set.
void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
}

// Fills the rounded rectangle from (left, top) to (right, bottom).
void FillRoundRect(QPainter& painter, qreal left, qreal top, qreal right, qreal bottom, qreal radius,
                   const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
}

// Strokes the outline of a rounded rectangle, `width` pixels wide, inside its edge: the pen runs
// along the rectangle shrunk by half the width, so the outer edge of the stroke is the rectangle's.
void StrokeRoundRect(QPainter& painter, qreal left, qreal top, qreal right, qreal bottom, qreal radius, qreal width,
                     const QColor& colour) {
  const qreal half = width / 2;
  painter.setPen(QPen(colour, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(QPointF(left + half, top + half), QPointF(right - half, bottom - half)), radius - half,
                          radius - half);
  painter.setPen(Qt::NoPen);
}

// A soft shadow in black around the rounded rectangle from (left, top) to (right, bottom): `alpha`
// at its edge, falling off with the square of the distance to nothing at `spread` pixels out. The
// distance to a rounded rectangle is the distance to its core (the rectangle shrunk by the radius)
// less the radius, so the shadow is a radial gradient around each corner of the core and a linear one
// along each side, each painted in its own part of the area around the rectangle.
void Shadow(QPainter& painter, qreal left, qreal top, qreal right, qreal bottom, qreal radius, qreal spread,
            qreal alpha) {
  const qreal reach = radius + spread;  // from the core to the shadow's end
  QGradientStops stops;
  if (radius > 0) stops.append({0.0, QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha))});
  constexpr int kSteps = 32;  // the curve of the fall-off, as this many straight pieces
  for (int i = 0; i <= kSteps; ++i) {
    const qreal s = static_cast<qreal>(i) / kSteps;  // 0 at the edge, 1 at `spread`
    stops.append(
        {(radius + s * spread) / reach, QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha * (1 - s) * (1 - s)))});
  }

  const QRectF rect(QPointF(left, top), QPointF(right, bottom));
  const QRectF core = rect.adjusted(radius, radius, -radius, -radius);
  // The area around the rectangle, out to the shadow's end (the even-odd rule leaves the inside out).
  QPainterPath around;
  around.addRect(core.adjusted(-reach, -reach, reach, reach));
  around.addRoundedRect(rect, radius, radius);

  auto paint = [&](const QRectF& part, const QBrush& brush) {
    painter.save();
    painter.setClipRect(part);
    painter.fillPath(around, brush);
    painter.restore();
  };
  auto corner = [&](QPointF centre, qreal dx, qreal dy) {
    QRadialGradient gradient(centre, reach);
    gradient.setStops(stops);
    paint(QRectF(centre, centre + QPointF(dx * reach, dy * reach)).normalized(), gradient);
  };
  auto side = [&](const QRectF& part, QPointF from, QPointF to) {
    QLinearGradient gradient(from, to);
    gradient.setStops(stops);
    paint(part, gradient);
  };
  corner(core.topLeft(), -1, -1);
  corner(core.topRight(), 1, -1);
  corner(core.bottomLeft(), -1, 1);
  corner(core.bottomRight(), 1, 1);
  side(QRectF(core.left(), core.top() - reach, core.width(), reach), QPointF(0, core.top()),
       QPointF(0, core.top() - reach));
  side(QRectF(core.left(), core.bottom(), core.width(), reach), QPointF(0, core.bottom()),
       QPointF(0, core.bottom() + reach));
  side(QRectF(core.left() - reach, core.top(), reach, core.height()), QPointF(core.left(), 0),
       QPointF(core.left() - reach, 0));
  side(QRectF(core.right(), core.top(), reach, core.height()), QPointF(core.right(), 0),
       QPointF(core.right() + reach, 0));
}

// Fills the polygon given by its corners.
void FillPolygon(QPainter& painter, const QPolygonF& points, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(points);
}

// Saves `image` as `folder`/`name` in PNG, through a temporary file renamed over the old one.
bool WritePng(const std::filesystem::path& folder, const char* name, const QImage& image) {
  QSaveFile file(QString::fromStdString((folder / name).string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// ---- the images ----

// The palette of the skin: dark surfaces, one warm accent.
const QColor kSurface(0x23, 0x26, 0x2B);
const QColor kSurfaceDeep(0x1C, 0x1E, 0x22);
const QColor kEdge(0x3A, 0x3F, 0x47);
const QColor kAccent(0xE8, 0xA3, 0x3D);
const QColor kSteel(0xC9, 0xCE, 0xD6);

// The popup menu's frame and shadow: an 8-pixel soft shadow on every side around a dark panel
// whose first 32 pixels form a darker gutter. Drawn with unstretched borders 40,8,8,8.
QImage MenuBackground() {
  QImage image = Blank(64, 40);
  QPainter painter(&image);
  Prepare(painter);
  Shadow(painter, 8, 8, 56, 32, 3, 8, 0.55);
  FillRoundRect(painter, 8, 8, 56, 32, 3, kSurface);
  FillRoundRect(painter, 8, 8, 40, 32, 3, kSurfaceDeep);
  FillRoundRect(painter, 37, 8, 40, 32, 0, kSurfaceDeep);
  StrokeRoundRect(painter, 8, 8, 56, 32, 3, 1, kEdge);
  return image;
}

// The program's mark: a halberd (axe blade, spear point and hook on a shaft) in a rounded tile.
QImage Logo() {
  QImage image = Blank(40, 40);
  QPainter painter(&image);
  Prepare(painter);
  FillRoundRect(painter, 0, 0, 40, 40, 8, QColor(0x2E, 0x32, 0x38));
  StrokeRoundRect(painter, 0, 0, 40, 40, 8, 1, kEdge);
  painter.setPen(QPen(kSteel, 2.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(13, 35), QPointF(25, 7));                                        // shaft
  FillPolygon(painter, {{24.5, 2.5}, {27.5, 9.5}, {23.2, 9.0}}, kAccent);                   // point
  FillPolygon(painter, {{23.0, 11.0}, {33.5, 12.5}, {33.0, 22.5}, {20.0, 17.5}}, kAccent);  // blade
  FillPolygon(painter, {{22.0, 12.0}, {14.5, 9.0}, {16.5, 13.5}, {21.0, 15.0}}, kAccent);   // hook
  return image;
}

// The progress popup's busy bar: diagonal stripes in the accent colour, tiled across the bar.
QImage ProgressStripes() {
  QImage image = Blank(24, 8);
  QPainter painter(&image);
  Prepare(painter);
  FillRoundRect(painter, 0, 0, 24, 8, 0, QColor(0x33, 0x37, 0x3E));
  for (int offset = -24; offset < 48; offset += 12) {
    FillPolygon(painter, {{offset + 0.0, 8}, {offset + 6.0, 8}, {offset + 14.0, 0}, {offset + 8.0, 0}}, kAccent);
  }
  return image;
}

// The mark of a chosen colour swatch (an option whose background is its colour): a white ring
// inside a dark one around a clear middle, so it shows on light and dark colours alike.
QImage SwatchMark() {
  QImage image = Blank(28, 24);
  QPainter painter(&image);
  Prepare(painter);
  StrokeRoundRect(painter, 0, 0, 28, 24, 4, 2, QColor(0x10, 0x12, 0x16));
  StrokeRoundRect(painter, 2, 2, 26, 22, 3, 2, QColor(0xFF, 0xFF, 0xFF));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
    return 2;
  }
  // The menu's frame is named by its bare file name, so it sits at the top of the skin folder; the
  // layouts name the others under Images/.
  const std::filesystem::path skin = argv[1];
  const std::filesystem::path images = skin / "Images";
  std::error_code error;
  std::filesystem::create_directories(images, error);
  bool ok = WritePng(skin, "menu_bk.png", MenuBackground());
  ok = WritePng(images, "logo.png", Logo()) && ok;
  ok = WritePng(images, "progress_stripes.png", ProgressStripes()) && ok;
  ok = WritePng(images, "swatch_on.png", SwatchMark()) && ok;
  if (!ok) {
    std::fprintf(stderr, "could not write the skin images into %s\n", skin.c_str());
    return 1;
  }
  return 0;
}
