#pragma once
// The kit's Painter on a QPainter (widgets and offscreen images alike).

#include <QFont>
#include <QPainter>
#include <map>
#include <tuple>
#include <vector>

#include "uikit/painter.h"

namespace uikit::qt {

class QtPainter : public Painter {
 public:
  explicit QtPainter(QPainter& painter) : m_painter(painter) {}
  void FillRect(const UiRect& rect, DWORD color) override;
  void FillGradient(const UiRect& rect, DWORD from, DWORD to, bool vertical) override;
  void DrawBorder(const UiRect& rect, int size, DWORD color, int round) override;
  void DrawImage(const ImageData& image, const UiRect& dest, const UiRect& source, const UiRect& corners, BYTE alpha,
                 bool hole, bool xtiled, bool ytiled) override;
  void DrawText(const UiRect& rect, std::u16string_view text, const TFontInfo& font, DWORD color, UINT style) override;
  int MeasureText(std::u16string_view text, const TFontInfo& font) override;
  void PushClip(const UiRect& rect) override;
  void PopClip() override;

  // The Qt font of a kit font (cached for the process).
  static const QFont& FontOf(const TFontInfo& font);
  // The QImage of a kit image (made once and kept with the image).
  static const QImage& ImageOf(const ImageData& image);

 private:
  QPainter& m_painter;
  std::vector<UiRect> m_clips;
};

QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);

}  // namespace uikit::qt
