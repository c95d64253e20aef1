#include "widgets/SpinEdit.h"

#include <QLineEdit>
#include <QToolTip>
#include <utility>

#include "widgets/SpinValue.h"

namespace dorix::widgets {

SpinEdit::SpinEdit(int min, int max, QWidget* parent) : QSpinBox(parent) {
  setRange(min, max);
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
  connect(this, &QAbstractSpinBox::editingFinished, this, &SpinEdit::TellCorrection);
}

void SpinEdit::TellCorrection() {
  const QString typed = std::exchange(typed_, QString());
  if (typed.isNull()) return;
  const QString note = QString::fromStdString(SpinCorrection(typed.toStdString(), minimum(), maximum()));
  if (!note.isEmpty()) QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
  emit TypingSettled(note);
}

int SpinEdit::Value() const {
  return SpinValue(lineEdit()->text().toStdString(), minimum(), maximum());
}

void SpinEdit::SetValue(int value) {
  setValue(value);
}

QValidator::State SpinEdit::validate(QString&, int&) const {
  // Every text stands for a number (SpinValue), so the field takes whatever is typed.
  return QValidator::Acceptable;
}

void SpinEdit::stepBy(int steps) {
  // A step settles the text on a value of the range; nothing typed is left to correct.
  typed_ = QString();
  QSpinBox::stepBy(steps);
}

int SpinEdit::valueFromText(const QString& text) const {
  return SpinValue(text.toStdString(), minimum(), maximum());
}

}  // namespace dorix::widgets
