/*
 * A frame whose style sheet paints its background (through WA_StyledBackground and "role"). It
 * draws an optional caption centred on top, elided at the right when narrow. SetCaption updates
 * the geometry because the size hint depends on the caption's width.
 */
#include "widgets/FlatPanel.h"

#include <QPainter>
#include <QStyleOption>

namespace dorix::widgets {

FlatPanel::FlatPanel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {
  setProperty("role", "panel");
  setAttribute(Qt::WA_StyledBackground);
}

void FlatPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

QSize FlatPanel::sizeHint() const {
  const QFontMetrics fm(font());
  const int pad = fm.height();
  // Example: an 80 px caption with a 16 px font height asks for 112 by 32, or more if the frame
  // needs it.
  return QSize(fm.horizontalAdvance(caption_) + 2 * pad, fm.height() + pad).expandedTo(QFrame::sizeHint());
}

QSize FlatPanel::minimumSizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.height(), fm.height() + fm.height() / 2);
}

void FlatPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(caption_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace dorix::widgets
