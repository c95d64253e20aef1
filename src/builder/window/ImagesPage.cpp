#include "builder/window/ImagesPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/window/WizardRow.h"
#include "media/MediaKinds.h"
#include "widgets/CheckListBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

namespace {

// The thumbnail's client area.
constexpr QSize kThumbnail(123, 94);

}  // namespace

TImagesPage::TImagesPage(QWidget* parent) : QWidget(parent) {
  auto* heading = new QLabel(
      QStringLiteral("Add images here (%1), Up to 1000:").arg(MediaCaptionNames(MediaClass::Picture).c_str()),
      this);
  ImageList = Named(new widgets::TCheckListBox(this), "ImageList");
  ImageList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Reordering goes through the arrows, which keep the change marks right.
  ImageList->setDragDropMode(QAbstractItemView::NoDragDrop);
  ImageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FlatSpeedButton1 = Named(
      new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "FlatSpeedButton1");
  FlatSpeedButton2 = Named(new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                     QStringLiteral("Move Down"), this),
                           "FlatSpeedButton2");

  fsPanel = Named(new widgets::TFlatPanel({}, this), "fsPanel");
  fsPanel->setFrameShape(QFrame::NoFrame);
  fsPanel->setFixedSize(kThumbnail);
  Image1 = Named(new QLabel(fsPanel), "Image1");
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setGeometry(QRect(QPoint(0, 0), kThumbnail));
  FlatSpeedButton4 = Named(new widgets::TSpeedButton(this), "FlatSpeedButton4");
  FlatSpeedButton4->setText(QStringLiteral("Preview"));
  FlatSpeedButton4->setToolTip(QStringLiteral("Preview the show here"));
  CountLabel = Named(new QLabel(QStringLiteral("Images Count: 0"), this), "CountLabel");

  FlatButton1 = Named(new QPushButton(QStringLiteral("Add"), this), "FlatButton1");
  FlatButton2 = Named(new QPushButton(QStringLiteral("Remove"), this), "FlatButton2");
  FlatButton3 = Named(new QPushButton(QStringLiteral("Clear"), this), "FlatButton3");
  Row = new TWizardRow(1, this);

  auto* arrows = new QVBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(FlatSpeedButton1);
  arrows->addWidget(FlatSpeedButton2);
  arrows->addStretch(1);
  auto* side = new QVBoxLayout;
  side->addWidget(fsPanel, 0, Qt::AlignHCenter);
  side->addWidget(FlatSpeedButton4, 0, Qt::AlignHCenter);
  side->addWidget(CountLabel, 0, Qt::AlignHCenter);
  side->addStretch(1);
  side->addWidget(FlatButton1);
  side->addWidget(FlatButton2);
  side->addWidget(FlatButton3);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(ImageList, 1, 0);
  grid->addLayout(arrows, 1, 1);
  grid->addLayout(side, 1, 2);
  grid->addWidget(Row, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
}

}  // namespace dorix
