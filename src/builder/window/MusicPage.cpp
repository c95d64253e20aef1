/*
 * Builds the music step of the wizard: a check list of tunes, two move arrows, add, remove and
 * clear buttons, play and stop buttons, a hint label and the wizard row. Each handler changes the
 * shared ProjectModel through model_ and then calls ShowMusic, which redraws the whole list from
 * the model, so the model holds order, checks and selection. The list's current row is pushed into
 * the model, and remove, move and play then act on that selection. Files dropped on the list come
 * in through VyrOLEDrop2 and go to the model, and the host reports any paths it refused.
 */
#include "builder/window/MusicPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/window/MediaPageParts.h"
#include "builder/window/PageHost.h"
#include "builder/window/WizardRow.h"
#include "drop/WidgetDropTarget.h"
#include "media/MediaKinds.h"
#include "music/AudioOutput.h"
#include "music/MusicPlayback.h"
#include "widgets/CheckListBox.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

// The page keeps references to host and to its model, which must outlive it.
TMusicPage::TMusicPage(QWidget* parent, TPageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  auto* heading = new QLabel(
      QStringLiteral("Add background music here (%1):").arg(MediaCaptionNames(MediaClass::Music).c_str()),
      this);
  MusicList = Named(new widgets::TCheckListBox(this), "MusicList");
  // Single selection keeps the highlighted row equal to the model's one selected entry.
  MusicList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows are reordered only by FlatSpeedButton6 and FlatSpeedButton5 through the model, never by
  // dragging inside the list.
  MusicList->setDragDropMode(QAbstractItemView::NoDragDrop);
  MusicList->setAccessibleName(QStringLiteral("Music"));
  FlatSpeedButton6 = Named(
      new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "FlatSpeedButton6");
  // The ampersand makes Alt+U the mnemonic, as Alt+D is for the down arrow.
  FlatSpeedButton6->setText(QStringLiteral("Move &Up"));
  FlatSpeedButton5 = Named(new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                     QStringLiteral("Move Down"), this),
                           "FlatSpeedButton5");
  FlatSpeedButton5->setText(QStringLiteral("Move &Down"));
  FlatButton4 = Named(new QPushButton(QStringLiteral("&Add"), this), "FlatButton4");
  FlatButton5 = Named(new QPushButton(QStringLiteral("&Remove"), this), "FlatButton5");
  FlatButton6 = Named(new QPushButton(QStringLiteral("C&lear"), this), "FlatButton6");
  FlatSpeedButton7 = Named(new QPushButton(QStringLiteral("Pla&y"), this), "FlatSpeedButton7");
  FlatSpeedButton8 = Named(new QPushButton(QStringLiteral("S&top"), this), "FlatSpeedButton8");
  MusicHint = Named(new QLabel(this), "MusicHint");
  MusicHint->setWordWrap(true);
  // This runs after MusicHint exists and puts in the default hint with no warning role.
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
  // A gap one text line high separates FlatSpeedButton7 and FlatSpeedButton8 from the editing
  // buttons.
  buttons->addSpacing(fontMetrics().height());
  buttons->addWidget(FlatSpeedButton7);
  buttons->addWidget(FlatSpeedButton8);
  buttons->addStretch(1);

  // Column 0 holds the list, column 1 the arrows and column 2 the buttons, and the heading, hint
  // and wizard row span all three.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(MusicList, 1, 0);
  grid->addLayout(arrows, 1, 1);
  grid->addLayout(buttons, 1, 2);
  grid->addWidget(MusicHint, 2, 0, 1, 3);
  grid->addWidget(Row, 3, 0, 1, 3);
  // Only the list's column and row take up extra space when the page grows.
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
  // Connecting comes last, once every control it names has been created.
  ConnectControls();
}

void TMusicPage::ConnectControls() {
  connect(FlatButton4, &QPushButton::clicked, this, &TMusicPage::FlatButton4Click);
  connect(FlatButton5, &QPushButton::clicked, this, &TMusicPage::FlatButton5Click);
  connect(FlatButton6, &QPushButton::clicked, this, &TMusicPage::FlatButton6Click);
  connect(FlatSpeedButton6, &QToolButton::clicked, this, &TMusicPage::FlatSpeedButton6Click);
  connect(FlatSpeedButton5, &QToolButton::clicked, this, &TMusicPage::FlatSpeedButton5Click);
  connect(FlatSpeedButton7, &QPushButton::clicked, this, &TMusicPage::FlatSpeedButton7Click);
  connect(FlatSpeedButton8, &QPushButton::clicked, this, &TMusicPage::FlatSpeedButton8Click);
  // Qt reports row -1 when the list has no current item, and that value is passed to the model
  // unchanged.
  connect(MusicList, &QListWidget::currentRowChanged, this, [this](int row) { model_.SelectMusic(row); });
  // A double click plays the entry, and so does Enter.
  connect(MusicList, &QListWidget::itemActivated, this, &TMusicPage::FlatSpeedButton7Click);
  // WidgetShortcut limits Delete to the list having focus.
  auto* remove = new QShortcut(QKeySequence::Delete, MusicList, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &TMusicPage::FlatButton5Click);
  connect(MusicList, &widgets::TCheckListBox::CheckChanged, this, &TMusicPage::MusicListClickCheck);

  // The list owns its adapter; the component lets go of it first.
  VyrOLEDrop2.SetTargetControl(new TWidgetDropTarget(MusicList));
  // The drop source is ignored; only the paths go on to VyrOLEDrop2DropFiles.
  VyrOLEDrop2.OnDropFiles = [this](TMyDragDrop*, const std::vector<std::string>& names) {
    VyrOLEDrop2DropFiles(names);
  };
  // Loaded is called after both the target control and OnDropFiles are set.
  VyrOLEDrop2.Loaded();
}

void TMusicPage::ShowMusic() {
  ShowMediaList(MusicList, model_.Music());
}

void TMusicPage::FlatButton4Click() {
  AddMusicFiles(
      AskForMediaFiles(this, MediaClass::Music, host_.Folders(), model_.Context().Setting.MusicPath));
}

void TMusicPage::AddMusicFiles(const QStringList& files) {
  // When the model reports no change, the list is not redrawn and nothing is reported.
  if (!model_.AddMusic(PathsOf(files))) return;
  ShowMusic();
  // The refusal report follows the redraw, so the list already shows what was accepted.
  host_.ReportRefused();
}

void TMusicPage::FlatButton5Click() {
  // With no selection nothing happens, and a tune that is playing keeps playing.
  if (!model_.Music().HasSelection()) return;
  // Playback stops before the model changes, whichever entry was playing.
  StopMusic();
  model_.RemoveMusic();
  ShowMusic();
}

// Clear needs no selection and stops playback even on an empty list.
void TMusicPage::FlatButton6Click() {
  StopMusic();
  model_.ClearMusic();
  ShowMusic();
}

void TMusicPage::FlatSpeedButton6Click() {
  // The model returns false when it moved nothing, and then there is no redraw.
  if (model_.MoveMusicUp()) ShowMusic();
}

void TMusicPage::FlatSpeedButton5Click() {
  if (model_.MoveMusicDown()) ShowMusic();
}

void TMusicPage::MusicListClickCheck(int row, bool checked) {
  // Only the model changes, because the check box already shows the new mark.
  model_.SetMusicChecked(row, checked);
}

void TMusicPage::FlatSpeedButton7Click() {
  const builder::MediaList& music = model_.Music();
  if (!music.HasSelection()) return;
  // Any tune is stopped first, so a failed play leaves silence.
  StopMusic();
  const std::string& path = music.At(music.Selected()).Path;
  // A missing file returns quietly, leaving the hint or note as it was.
  if (!FileExists(path)) return;
  // The players stay silent about a missing sound device; the page says it instead.
  std::string why;
  // why receives the reason; for example a reason R gives the note ending "cannot be heard (R)."
  if (!platform::AudioOutputOpens(&why)) {
    ShowPlayNote(QStringLiteral("No sound device can be opened here, so the music cannot be heard (%1).")
                     .arg(QString::fromStdString(why)));
    return;
  }
  // Once playback can start, an earlier device warning gives way to the hint again.
  ShowPlayNote({});
  PlayMusicFile(path);
}

void TMusicPage::FlatSpeedButton8Click() {
  ClearMusicList();
  StopMusic();
}

void TMusicPage::VyrOLEDrop2DropFiles(const std::vector<std::string>& names) {
  // The model's result is not checked, so a drop always redraws and reports.
  model_.DropMusic(names);
  ShowMusic();
  host_.ReportRefused();
}

void TMusicPage::ShowPlayNote(const QString& note) {
  // An empty note brings back the fixed drag-and-drop hint.
  MusicHint->setText(
      note.isEmpty()
          ? QStringLiteral("(Hint: the list box accepts music files dragged from the file manager)")
          : note);
  // A note is a warning, the hint only a hint.
  MusicHint->setProperty("role", note.isEmpty() ? QVariant() : QVariant(QStringLiteral("warning")));
  // Qt does not restyle a widget when a dynamic property changes, so unpolish and polish make
  // style rules on "role" apply again.
  MusicHint->style()->unpolish(MusicHint);
  MusicHint->style()->polish(MusicHint);
}

}  // namespace dorix
