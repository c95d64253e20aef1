#include "widgets/SpinEdit.h"

#include <QLineEdit>

#include "widgets/SpinValue.h"

namespace dorix::widgets {

TSpinEdit::TSpinEdit(int min, int max, QWidget* parent) : QSpinBox(parent) {
  setRange(min, max);
  setAccelerated(true);
}

int TSpinEdit::Value() const {
  return SpinValue(lineEdit()->text().toStdString(), minimum(), maximum());
}

void TSpinEdit::SetValue(int value) {
  setValue(value);
}

QValidator::State TSpinEdit::validate(QString&, int&) const {
  // Every text stands for a number (SpinValue), so the field takes whatever is typed.
  return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const {
  return SpinValue(text.toStdString(), minimum(), maximum());
}

}  // namespace dorix::widgets
