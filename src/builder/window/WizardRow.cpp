/*
 * Lays out one row of navigation buttons for a wizard page. The step number is appended to every
 * object name, so the rows of different pages stay apart (NextArrow4, OKButton4 and so on), and it
 * is written into the arrow's "Next (n/5)" string.
 */
#include "builder/window/WizardRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

#include "widgets/SpeedButton.h"

namespace dorix {

WizardRow::WizardRow(int step, QWidget* parent) : QWidget(parent) {
  const QString n = QString::number(step);
  // For step 3, the string passed here reads "Next (3/5)".
  NextArrow = new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowRight),
                                       QStringLiteral("Next (%1/5)").arg(n), this);
  NextArrow->setObjectName(QStringLiteral("NextArrow") + n);
  // The arrow shows its icon only; its text names it to the keyboard (Alt+N) and to
  // screen readers.
  NextArrow->setText(QStringLiteral("&Next step"));
  PreviewButton = new QPushButton(QStringLiteral("Pre&view"), this);
  PreviewButton->setObjectName(QStringLiteral("PreviewButton") + n);
  PreviewButton->setToolTip(QStringLiteral("Preview in full screen"));
  OKButton = new QPushButton(QStringLiteral("O&K"), this);
  OKButton->setObjectName(QStringLiteral("OKButton") + n);
  OKButton->setToolTip(QStringLiteral("Save and Exit"));
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton") + n);
  CancelButton->setToolTip(QStringLiteral("Undo and Exit"));

  auto* row = new QHBoxLayout(this);
  // Zero margins, so the row lines up with the margins of the page that holds it.
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(NextArrow);
  // The stretch pushes Preview, OK and Cancel to the right edge, away from the arrow.
  row->addStretch(1);
  row->addWidget(PreviewButton);
  row->addWidget(OKButton);
  row->addWidget(CancelButton);
}

}  // namespace dorix
