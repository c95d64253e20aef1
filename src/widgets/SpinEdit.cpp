#include "widgets/SpinEdit.h"

#include <QLineEdit>
#include <charconv>

#include "widgets/SpinValue.h"

namespace dorix::widgets {

namespace {

bool IsWholeNumberInRange(const QString& text, int min, int max) {
  const std::string s = text.trimmed().toStdString();
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && error == std::errc() && end == s.data() + s.size() && value >= min && value <= max;
}

}  // namespace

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

QValidator::State TSpinEdit::validate(QString& input, int&) const {
  // Anything may stand in the field while it is edited; it is read as a number only.
  return IsWholeNumberInRange(input, minimum(), maximum()) ? QValidator::Acceptable
                                                           : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const {
  input = QString::number(valueFromText(input));
}

int TSpinEdit::valueFromText(const QString& text) const {
  return SpinValue(text.toStdString(), minimum(), maximum());
}

}  // namespace dorix::widgets
