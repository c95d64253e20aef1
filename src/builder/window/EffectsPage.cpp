/*
 * Builds the effects step's controls and lays them out on a grid: the heading across the top, the
 * check tree on the left, the expand and collapse buttons in a narrow middle column, the selection
 * buttons, preview panel and speed bar on the right, and the wizard row across the bottom. The
 * constructor only creates and places widgets; it connects no signals.
 */
#include "builder/window/EffectsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "builder/window/WizardRow.h"
#include "widgets/CheckTree.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

TEffectsPage::TEffectsPage(QWidget* parent) : QWidget(parent) {
  auto* heading = new QLabel(QStringLiteral("Select transition effects:"), this);
  StyleList = Named(new widgets::TCheckTree(this), "StyleList");
  StyleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StyleList->setRootIsDecorated(true);
  StyleList->setAutoScroll(true);
  FlatSpeedButton11 = Named(new widgets::TSpeedButton(this), "FlatSpeedButton11");
  FlatSpeedButton11->setText(QStringLiteral("+"));
  FlatSpeedButton11->setToolTip(QStringLiteral("Expand All"));
  FlatSpeedButton12 = Named(new widgets::TSpeedButton(this), "FlatSpeedButton12");
  FlatSpeedButton12->setText(QStringLiteral("-"));
  FlatSpeedButton12->setToolTip(QStringLiteral("Collapse All"));
  FlatButton9 = Named(new QPushButton(QStringLiteral("Select All"), this), "FlatButton9");
  FlatButton10 = Named(new QPushButton(QStringLiteral("Disable All"), this), "FlatButton10");
  fsPanel2 = Named(new widgets::TFlatPanel({}, this), "fsPanel2");
  fsPanel2->setMinimumSize(160, 120);
  SpeedScrollBar = Named(new QScrollBar(Qt::Horizontal, this), "SpeedScrollBar");
  // Five speed positions, 0 to 4; a page step of 1 makes a click in the trough move one position.
  SpeedScrollBar->setRange(0, 4);
  SpeedScrollBar->setPageStep(1);
  Row = new TWizardRow(3, this);

  auto* expand = new QVBoxLayout;
  expand->addWidget(FlatSpeedButton11);
  expand->addWidget(FlatSpeedButton12);
  // The stretch keeps the two buttons together at the top of their column.
  expand->addStretch(1);
  auto* selection = new QHBoxLayout;
  selection->addWidget(FlatButton9);
  selection->addWidget(FlatButton10);
  auto* speed = new QHBoxLayout;
  speed->addWidget(new QLabel(QStringLiteral("Speed:"), this));
  speed->addWidget(SpeedScrollBar, 1);
  auto* side = new QVBoxLayout;
  side->addLayout(selection);
  side->addWidget(fsPanel2, 1);
  side->addLayout(speed);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(StyleList, 1, 0);
  grid->addLayout(expand, 1, 1);
  grid->addLayout(side, 1, 2);
  grid->addWidget(Row, 2, 0, 1, 3);
  // Columns 0 and 2 share the spare width equally while the button column keeps its natural width;
  // row 1 takes the spare height.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);
}

}  // namespace dorix
