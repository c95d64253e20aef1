#pragma once

#include <QSpinBox>

namespace dorix::widgets {

// An integer spin edit that, like an edit field, may hold any text: whatever it holds
// stands for a whole number in its range, and text that is no number stands for the
// minimum (SpinValue). Typed text that stood for another value than it says is
// corrected when the field is left, and the user is told so beside the field.
class SpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  SpinEdit(int min, int max, QWidget* parent = nullptr);

  // The value of the text shown now, typed but not yet committed text included.
  int Value() const;
  void SetValue(int value);

 signals:
  // The field was left after typing: note says why and as which value the text was
  // taken (SpinCorrection), or is empty when it stood for itself.
  void TypingSettled(const QString& note);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void stepBy(int steps) override;

 private:
  void TellCorrection();

  QString typed_;  // what the user typed since the field last settled
};

}  // namespace dorix::widgets
