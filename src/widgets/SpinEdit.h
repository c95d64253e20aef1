#pragma once

#include <QSpinBox>

namespace dorix::widgets {

// An integer spin edit that, like an edit field, may hold any text: whatever it holds
// stands for a whole number in its range, and text that is no number stands for the
// minimum (SpinValue).
class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  TSpinEdit(int min, int max, QWidget* parent = nullptr);

  // The value of the text shown now, typed but not yet committed text included.
  int Value() const;
  void SetValue(int value);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
};

}  // namespace dorix::widgets
