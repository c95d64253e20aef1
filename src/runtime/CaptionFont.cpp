/*
 * Maps the caption fields of a SaverSetting onto a Qt font and colour. A size of zero or less
 * falls back to 9 points, and the colour is read as BGR.
 */
#include "runtime/CaptionFont.h"

#include "base/QtColor.h"

namespace dorix {

QFont CaptionFontOf(const SaverSetting& s) {
  QFont font(QString::fromStdString(s.FontName));
  font.setPointSize(s.FontSize > 0 ? s.FontSize : 9);
  font.setBold(s.FontBold);
  font.setItalic(s.FontItalic);
  font.setUnderline(s.FontUnderline);
  font.setStrikeOut(s.FontStrikeout);
  return font;
}

QColor CaptionColorOf(const SaverSetting& s) {
  return ColorFromBGR(s.FontColor);
}

}  // namespace dorix
