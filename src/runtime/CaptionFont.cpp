#include "runtime/CaptionFont.h"

namespace dorix {

QFont CaptionFontOf(const TSaverSetting& s) {
  QFont font(QString::fromStdString(s.FontName));
  font.setPointSize(s.FontSize > 0 ? s.FontSize : 9);
  font.setBold(s.FontBold);
  font.setItalic(s.FontItalic);
  font.setUnderline(s.FontUnderline);
  font.setStrikeOut(s.FontStrikeout);
  return font;
}

QColor CaptionColorOf(const TSaverSetting& s) {
  return QColor(s.FontColor & 0xff, (s.FontColor >> 8) & 0xff, (s.FontColor >> 16) & 0xff);
}

}  // namespace dorix
