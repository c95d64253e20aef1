#pragma once

#include <QWidget>

class QPushButton;

namespace dorix {

namespace widgets {
class SpeedButton;
}

// The row under each of the first four pages: a small arrow to the next step (its hint
// "Next (n/5)"), then "Preview", "OK" and "Cancel".
class WizardRow : public QWidget {
  Q_OBJECT

 public:
  // step: 1..4, the page's place in the wizard.
  WizardRow(int step, QWidget* parent);

  widgets::SpeedButton* NextArrow;
  QPushButton* PreviewButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;
};

}  // namespace dorix
