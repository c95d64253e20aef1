/*
 * Builds the music step: a heading, a single-selection check list of music files with drag and
 * drop turned off, up and down arrows beside it, a column of Add, Remove, Clear, Play and Stop
 * buttons, a hint line and the wizard row, all on one grid. No signal is connected here.
 * ShowPlayNote is the page's one behaviour: it swaps the hint for a note and restyles the label so
 * that a style sheet can mark the note as a warning.
 */
#include "builder/MusicPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/WizardRow.h"
#include "media/MediaKinds.h"
#include "widgets/CheckListBox.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

TMusicPage::TMusicPage(QWidget* parent) : QWidget(parent) {
  auto* heading = new QLabel(
      QStringLiteral("Add background music here (%1):").arg(MediaCaptionNames(MediaClass::Music).c_str()),
      this);
  MusicList = Named(new widgets::TCheckListBox(this), "MusicList");
  MusicList->setSelectionMode(QAbstractItemView::SingleSelection);
  MusicList->setDragDropMode(QAbstractItemView::NoDragDrop);
  FlatSpeedButton6 = Named(
      new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "FlatSpeedButton6");
  FlatSpeedButton5 = Named(new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                     QStringLiteral("Move Down"), this),
                           "FlatSpeedButton5");
  FlatButton4 = Named(new QPushButton(QStringLiteral("Add"), this), "FlatButton4");
  FlatButton5 = Named(new QPushButton(QStringLiteral("Remove"), this), "FlatButton5");
  FlatButton6 = Named(new QPushButton(QStringLiteral("Clear"), this), "FlatButton6");
  FlatSpeedButton7 = Named(new QPushButton(QStringLiteral("Play"), this), "FlatSpeedButton7");
  FlatSpeedButton8 = Named(new QPushButton(QStringLiteral("Stop"), this), "FlatSpeedButton8");
  MusicHint = Named(new QLabel(this), "MusicHint");
  MusicHint->setWordWrap(true);
  // Fills the hint at once, so the label is never blank before the first note arrives.
  ShowPlayNote({});
  Row = new TWizardRow(2, this);

  auto* arrows = new QVBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(FlatSpeedButton6);
  arrows->addWidget(FlatSpeedButton5);
  arrows->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FlatButton4);
  buttons->addWidget(FlatButton5);
  buttons->addWidget(FlatButton6);
  // A gap one text line high separates the list-editing buttons from the playback ones.
  buttons->addSpacing(fontMetrics().height());
  buttons->addWidget(FlatSpeedButton7);
  buttons->addWidget(FlatSpeedButton8);
  buttons->addStretch(1);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(MusicList, 1, 0);
  grid->addLayout(arrows, 1, 1);
  grid->addLayout(buttons, 1, 2);
  grid->addWidget(MusicHint, 2, 0, 1, 3);
  grid->addWidget(Row, 3, 0, 1, 3);
  // Only the list's column and row take extra space, so the buttons keep their size while the list
  // grows.
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
}

void TMusicPage::ShowPlayNote(const QString& note) {
  MusicHint->setText(
      note.isEmpty()
          ? QStringLiteral("(Hint: the list box accepts music files dragged from the file manager)")
          : note);
  // A note is a warning, the hint only a hint.
  MusicHint->setProperty("role", note.isEmpty() ? QVariant() : QVariant(QStringLiteral("warning")));
  // Changing a dynamic property does not restyle a widget by itself; unpolishing and polishing
  // again makes the style sheet match the new role, or its absence, right away.
  MusicHint->style()->unpolish(MusicHint);
  MusicHint->style()->polish(MusicHint);
}

}  // namespace dorix
