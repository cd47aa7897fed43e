/*
 * Draws the kit's fills, borders, images and text through a QPainter that the caller owns, turning
 * kit rectangles, ARGB colours and DT_ flags into their Qt counterparts. Converted fonts are
 * shared by all painters, while a converted image stays with its ImageData, so repeated paints
 * skip the conversion. Clips form a stack in the painter object, and each PushClip needs its
 * PopClip. DrawText leaves its font and pen set on the QPainter; DrawBorder and translucent
 * DrawImage calls restore what they change.
 */
#include "uikit/qt/qtpainter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <memory>

namespace uikit::qt {

// The length is passed along, so the view needs no terminating null.
QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

namespace {

// Passes sizes rather than edges, because QRect's right() and bottom() lie one less than left +
// width and top + height.
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.GetWidth(), r.GetHeight()); }

}  // namespace

// The returned reference stays valid: map nodes do not move and no entry is erased. The map has no
// lock, so calls must not overlap between threads.
const QFont& QtPainter::FontOf(const TFontInfo& font) {
  static std::map<std::tuple<std::u16string, int, bool, bool, bool>, QFont> cache;
  auto key = std::make_tuple(font.sFontName, font.iSize, font.bBold, font.bUnderline, font.bItalic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont f(font.sFontName.empty() ? QStringLiteral("DejaVu Sans") : ToQString(font.sFontName));
  // Qt accepts only pixel sizes above zero, so zero and negative sizes become 12.
  f.setPixelSize(font.iSize > 0 ? font.iSize : 12);
  f.setBold(font.bBold);
  f.setUnderline(font.bUnderline);
  f.setItalic(font.bItalic);
  return cache.emplace(key, f).first->second;
}

const QImage& QtPainter::ImageOf(const ImageData& image) {
  if (!image.backendCache) {
    // This QImage only borrows the kit's pixels, with rows packed at four bytes per pixel. The
    // conversion below makes a copy with its own memory, so later changes to the pixels do not
    // show while backendCache is set.
    QImage raw(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
               static_cast<qsizetype>(image.width) * 4, QImage::Format_ARGB32);
    image.backendCache = std::make_shared<QImage>(raw.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  return *static_cast<const QImage*>(image.backendCache.get());
}

void QtPainter::FillRect(const UiRect& rect, DWORD color) {
  // A zero top byte means fully transparent, so there is nothing to draw.
  if ((color >> 24) == 0 || rect.IsEmpty()) return;
  m_painter.fillRect(ToQRect(rect), QColor::fromRgba(color));
}

void QtPainter::FillGradient(const UiRect& rect, DWORD from, DWORD to, bool vertical) {
  if (rect.IsEmpty()) return;
  // Start and end differ on one axis only, which makes the colour run straight down or straight
  // across.
  QLinearGradient g(rect.left, rect.top, vertical ? rect.left : rect.right, vertical ? rect.bottom : rect.top);
  g.setColorAt(0, QColor::fromRgba(from));
  g.setColorAt(1, QColor::fromRgba(to));
  m_painter.fillRect(ToQRect(rect), g);
}

void QtPainter::DrawBorder(const UiRect& rect, int size, DWORD color, int round) {
  if ((color >> 24) == 0 || rect.IsEmpty() || size <= 0) return;
  m_painter.save();
  QPen pen(QColor::fromRgba(color));
  pen.setWidth(size);
  pen.setJoinStyle(Qt::MiterJoin);
  m_painter.setPen(pen);
  m_painter.setBrush(Qt::NoBrush);
  // Qt centres the pen on the outline, so the outline is inset by half the pen width. With a rect
  // from 0 to 10 and size 2 it runs from 1 to 9, and the stroke covers 0 to 2 and 8 to 10.
  QRectF r(rect.left + size / 2.0, rect.top + size / 2.0, rect.GetWidth() - size, rect.GetHeight() - size);
  if (round > 0) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.drawRoundedRect(r, round, round);
  } else {
    m_painter.drawRect(r);
  }
  m_painter.restore();
}

void QtPainter::DrawImage(const ImageData& image, const UiRect& dest, const UiRect& source, const UiRect& corners,
                          BYTE alpha, bool hole, bool xtiled, bool ytiled) {
  if (alpha == 0 || dest.IsEmpty() || source.IsEmpty()) return;
  const QImage& img = ImageOf(image);
  if (alpha != 255) {
    m_painter.save();
    m_painter.setOpacity(alpha / 255.0);
  }
  auto draw = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb, bool middle) {
    // Drops cells without area, such as the centre column of a 15 pixel wide target with two 10
    // pixel corners, which would run from 10 to 5.
    if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
    QRect d(dl, dt, dr - dl, db - dt);
    QRect s(sl, st, sr - sl, sb - st);
    if (middle && (xtiled || ytiled)) {
      QImage part = img.copy(s);
      // An axis that is not tiled is stretched to the full target first, so the pixmap repeats
      // along the other axis only.
      if (!xtiled) part = part.scaled(d.width(), part.height());
      if (!ytiled) part = part.scaled(part.width(), d.height());
      m_painter.drawTiledPixmap(d, QPixmap::fromImage(part));
      return;
    }
    m_painter.drawImage(d, img, s);
  };
  int cl = corners.left;
  int ct = corners.top;
  int cr = corners.right;
  int cb = corners.bottom;
  // Without corners the whole image counts as the middle: it may be tiled, and hole has no effect.
  if (cl == 0 && ct == 0 && cr == 0 && cb == 0) {
    draw(dest.left, dest.top, dest.right, dest.bottom, source.left, source.top, source.right, source.bottom, true);
  } else {
    // The corner insets are the same in target and source, so corners keep their size while the
    // rest stretches. With a source 30 wide, a target 100 wide and insets of 10, source 10 to 20
    // fills target 10 to 90.
    int dxs[4] = {dest.left, dest.left + cl, dest.right - cr, dest.right};
    int dys[4] = {dest.top, dest.top + ct, dest.bottom - cb, dest.bottom};
    int sxs[4] = {source.left, source.left + cl, source.right - cr, source.right};
    int sys[4] = {source.top, source.top + ct, source.bottom - cb, source.bottom};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        bool middle = row == 1 && col == 1;
        if (middle && hole) continue;
        draw(dxs[col], dys[row], dxs[col + 1], dys[row + 1], sxs[col], sys[row], sxs[col + 1], sys[row + 1], middle);
      }
    }
  }
  if (alpha != 255) m_painter.restore();
}

void QtPainter::DrawText(const UiRect& rect, std::u16string_view text, const TFontInfo& font, DWORD color, UINT style) {
  if ((color >> 24) == 0 || text.empty() || rect.IsEmpty()) return;
  const QFont& f = FontOf(font);
  int flags = 0;
  if (style & DT_CENTER) {
    flags |= Qt::AlignHCenter;
  } else if (style & DT_RIGHT) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  if (style & DT_VCENTER) {
    flags |= Qt::AlignVCenter;
  } else if (style & DT_BOTTOM) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  // Text wraps only when DT_WORDBREAK is set without DT_SINGLELINE; with neither flag it stays on
  // one line.
  bool single = (style & DT_SINGLELINE) != 0 || (style & DT_WORDBREAK) == 0;
  flags |= single ? Qt::TextSingleLine : Qt::TextWordWrap;
  QString s = ToQString(text);
  if ((style & DT_END_ELLIPSIS) && single) {
    s = QFontMetrics(f).elidedText(s, Qt::ElideRight, rect.GetWidth());
  }
  m_painter.setFont(f);
  m_painter.setPen(QColor::fromRgba(color));
  m_painter.drawText(ToQRect(rect), flags, s);
}

// Uses the same cached font as DrawText, so measured widths match what is drawn.
int QtPainter::MeasureText(std::u16string_view text, const TFontInfo& font) {
  return QFontMetrics(FontOf(font)).horizontalAdvance(ToQString(text));
}

void QtPainter::PushClip(const UiRect& rect) {
  // Intersecting with the enclosing clip keeps a nested clip from reaching outside it; the result
  // can then simply replace the QPainter's clip.
  UiRect clip = m_clips.empty() ? rect : m_clips.back().Intersect(rect);
  m_clips.push_back(clip);
  m_painter.setClipRect(ToQRect(clip), Qt::ReplaceClip);
}

void QtPainter::PopClip() {
  if (m_clips.empty()) return;
  m_clips.pop_back();
  if (m_clips.empty()) {
    m_painter.setClipping(false);
  } else {
    m_painter.setClipRect(ToQRect(m_clips.back()), Qt::ReplaceClip);
  }
}

}  // namespace uikit::qt
