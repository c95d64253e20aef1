/*
 * Draws a caption's text once, at device scale, into a tightly packed premultiplied ARGB pixel
 * buffer with a margin around it, together with the sizes the compositor needs to place it.
 */
#include "show/CaptionDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace dorix {

CaptionStamp DrawCaptionStamp(const std::string& text, const QFont& font, const QColor& color, double scale) {
  CaptionStamp stamp;
  if (text.empty()) return stamp;
  const QString qtext = QString::fromStdString(text);
  const QFontMetrics metrics(font);
  // A zero or negative scale falls back to 1.
  stamp.scale = scale > 0 ? scale : 1.0;
  stamp.textWidth = metrics.horizontalAdvance(qtext);
  stamp.textHeight = metrics.height();
  // Room for what reaches past the advance (italics, overhangs).
  stamp.padX = std::max(4, stamp.textHeight / 2);
  stamp.padY = 2;
  const int units = stamp.textWidth + 2 * stamp.padX, unitsHigh = stamp.textHeight + 2 * stamp.padY;
  // Sizes are in window units, scaled to device pixels: text 100 wide and 20 high gets padX 10, so
  // 120 units, or 180 pixels at scale 1.5.
  stamp.width = static_cast<int>(std::lround(units * stamp.scale));
  stamp.height = static_cast<int>(std::lround(unitsHigh * stamp.scale));
  QImage image(stamp.width, stamp.height, QImage::Format_ARGB32_Premultiplied);
  // The painter then works in window units while the image holds device pixels.
  image.setDevicePixelRatio(stamp.scale);
  image.fill(Qt::transparent);
  {
    // Scoped so the painter has finished before the rows are read.
    QPainter p(&image);
    p.setFont(font);
    p.setPen(color);
    p.drawText(stamp.padX, stamp.padY + metrics.ascent(), qtext);
  }
  stamp.pixels.resize(static_cast<size_t>(stamp.width) * stamp.height);
  // Each row is copied at 4 bytes a pixel.
  for (int y = 0; y < stamp.height; ++y)
    std::memcpy(stamp.pixels.data() + static_cast<size_t>(y) * stamp.width, image.constScanLine(y),
                static_cast<size_t>(stamp.width) * 4);
  return stamp;
}

}  // namespace dorix
