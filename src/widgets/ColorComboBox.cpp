/*
 * A combo box of colour swatches: the standard colours, then at most one entry for a value outside
 * them, then "Custom..." which opens a colour dialog. pickIndex_ follows the "Custom..." row,
 * customIndex_ the extra entry, and lastIndex_ the last real colour chosen. While "Custom..." is
 * showing, Value() reads the colour that was chosen before it. SetValue reuses a matching entry or
 * inserts the extra one just before "Custom...", with signals blocked, and emits ValueChanged
 * once, only if the value differs.
 */
#include "widgets/ColorComboBox.h"

#include <QAbstractItemView>

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include "base/QtColor.h"
#include "widgets/ColorNames.h"

namespace dorix::widgets {

namespace {

QIcon Swatch(uint32_t value, QSize size, qreal dpr) {
  QPixmap pixmap(size * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The box is inset by one pixel so its one-pixel outline is not clipped at the pixmap's edge.
  const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
  p.setPen(QPen(QColor(0x60, 0x6a, 0x74), 1));
  if (IsPlainColor(value)) {
    p.setBrush(ColorFromBGR(value));
  } else {
    p.setBrush(Qt::NoBrush);
    // A value that is not a plain colour gets an empty box crossed by a diagonal.
    p.drawLine(box.bottomLeft(), box.topRight());
  }
  p.drawRoundedRect(box, 2, 2);
  return QIcon(pixmap);
}

}  // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(fontMetrics().height(), fontMetrics().height() * 3 / 4));
  for (const NamedColor& c : StandardColors()) AddColorItem(count(), c.value);
  addItem(tr("Custom..."));
  pickIndex_ = count() - 1;
  // The open list is read out by screen readers as a list of its own.
  view()->setAccessibleName(tr("Colors"));
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index == pickIndex_) PickCustom();
  });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Landing on "Custom..." does not change the value, and -1 comes from an emptied box.
    if (index == pickIndex_ || index < 0) return;
    lastIndex_ = index;
    emit ValueChanged(Value());
  });
}

int ColorComboBox::AddColorItem(int index, uint32_t value) {
  insertItem(index, Swatch(value, iconSize(), devicePixelRatioF()), QString::fromStdString(ColorLabel(value)),
             QVariant::fromValue(value));
  return index;
}

int ColorComboBox::IndexOf(uint32_t value) const {
  for (int i = 0; i < count(); ++i)
    if (i != pickIndex_ && itemData(i).value<uint32_t>() == value) return i;
  return -1;
}

uint32_t ColorComboBox::Value() const {
  const int i = currentIndex() == pickIndex_ ? lastIndex_ : currentIndex();
  return i >= 0 ? itemData(i).value<uint32_t>() : 0;
}

void ColorComboBox::SetValue(uint32_t value) {
  const uint32_t before = Value();
  {
    // The entries move while the list changes; only the final value is news.
    const QSignalBlocker block(this);
    int index = IndexOf(value);
    if (index < 0) {
      // One entry holds the value outside the list; a new one replaces it.
      if (customIndex_ >= 0) {
        // Removing the old extra entry moves "Custom..." up one row, so the new entry goes into
        // the same place.
        removeItem(customIndex_);
        --pickIndex_;
      }
      customIndex_ = AddColorItem(pickIndex_, value);
      ++pickIndex_;
      index = customIndex_;
    }
    setCurrentIndex(index);
    lastIndex_ = index;
  }
  if (value != before) emit ValueChanged(value);
}

void ColorComboBox::PickCustom() {
  // The dialog starts at the current colour, or at black when that value is not plain.
  const uint32_t old = itemData(lastIndex_).value<uint32_t>();
  const QColor picked =
      QColorDialog::getColor(IsPlainColor(old) ? ColorFromBGR(old) : QColor(Qt::black), this);
  // A cancelled dialog moves the selection off "Custom..." back to the previous colour.
  if (picked.isValid())
    SetValue(BGRFromColor(picked));
  else
    setCurrentIndex(lastIndex_);
}

}  // namespace dorix::widgets
