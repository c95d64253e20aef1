/*
 * Builds the music step of the wizard: a check list of tunes with move arrows, add, remove and
 * clear buttons, play and stop buttons, a hint label and the wizard row. Each handler changes the
 * shared ProjectModel through model_ and then calls ShowMusic, which redraws the whole list from
 * the model, so the model is the one source of order, checks and selection. The list's current row
 * is pushed into the model as it changes, and remove, move and play then act on the model's
 * selection. Files dropped on the list go to the model like added files, and the host reports any
 * the model refused.
 */
#include "builder/window/MusicListPage.h"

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

// The page keeps references to host and to its model, so both must outlive the page.
MusicListPage::MusicListPage(QWidget* parent, PageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  auto* heading = new QLabel(
      QStringLiteral("Add background music here (%1):").arg(MediaCaptionNames(MediaClass::Music).c_str()),
      this);
  MusicList = Named(new widgets::CheckListBox(this), "MusicList");
  // Single selection keeps the one highlighted row equal to the model's one selected entry.
  MusicList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows are reordered only by the arrows through the model, never by dragging inside the list.
  MusicList->setDragDropMode(QAbstractItemView::NoDragDrop);
  MusicList->setAccessibleName(QStringLiteral("Music"));
  MusicUpArrow = Named(
      new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "MusicUpArrow");
  // The ampersand makes Alt+U the button's mnemonic, as Alt+D is for the down arrow.
  MusicUpArrow->setText(QStringLiteral("Move &Up"));
  MusicDownArrow = Named(new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                  QStringLiteral("Move Down"), this),
                         "MusicDownArrow");
  MusicDownArrow->setText(QStringLiteral("Move &Down"));
  AddMusicButton = Named(new QPushButton(QStringLiteral("&Add"), this), "AddMusicButton");
  RemoveMusicButton = Named(new QPushButton(QStringLiteral("&Remove"), this), "RemoveMusicButton");
  ClearMusicButton = Named(new QPushButton(QStringLiteral("C&lear"), this), "ClearMusicButton");
  PlayButton = Named(new QPushButton(QStringLiteral("Pla&y"), this), "PlayButton");
  StopButton = Named(new QPushButton(QStringLiteral("S&top"), this), "StopButton");
  MusicHint = Named(new QLabel(this), "MusicHint");
  MusicHint->setWordWrap(true);
  // This must come after MusicHint exists: it puts in the default hint and clears the warning
  // role.
  ShowPlayNote({});
  Row = new WizardRow(2, this);

  auto* arrows = new QVBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(MusicUpArrow);
  arrows->addWidget(MusicDownArrow);
  arrows->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddMusicButton);
  buttons->addWidget(RemoveMusicButton);
  buttons->addWidget(ClearMusicButton);
  // A gap one text line high sets the playback buttons apart from the editing buttons.
  buttons->addSpacing(fontMetrics().height());
  buttons->addWidget(PlayButton);
  buttons->addWidget(StopButton);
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
  // Only the list's column and row grow when the page is resized.
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
  // Connecting comes last, once every control it names exists.
  ConnectControls();
}

void MusicListPage::ConnectControls() {
  connect(AddMusicButton, &QPushButton::clicked, this, &MusicListPage::AddMusicClick);
  connect(RemoveMusicButton, &QPushButton::clicked, this, &MusicListPage::RemoveMusicClick);
  connect(ClearMusicButton, &QPushButton::clicked, this, &MusicListPage::ClearMusicClick);
  connect(MusicUpArrow, &QToolButton::clicked, this, &MusicListPage::MoveMusicUpClick);
  connect(MusicDownArrow, &QToolButton::clicked, this, &MusicListPage::MoveMusicDownClick);
  connect(PlayButton, &QPushButton::clicked, this, &MusicListPage::PlayClick);
  connect(StopButton, &QPushButton::clicked, this, &MusicListPage::StopClick);
  // Qt reports row -1 when the list has no current item, and that value is passed to the model as
  // it is.
  connect(MusicList, &QListWidget::currentRowChanged, this, [this](int row) { model_.SelectMusic(row); });
  // A double click plays the entry, and so does Enter.
  connect(MusicList, &QListWidget::itemActivated, this, &MusicListPage::PlayClick);
  // WidgetShortcut makes Delete act only while the list has focus, so Delete typed elsewhere is
  // not taken.
  auto* remove = new QShortcut(QKeySequence::Delete, MusicList, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &MusicListPage::RemoveMusicClick);
  connect(MusicList, &widgets::CheckListBox::CheckChanged, this, &MusicListPage::MusicListClickCheck);

  // The list owns its adapter; the component lets go of it first.
  MusicDrop.SetTargetControl(new WidgetDropTarget(MusicList));
  // The drop source is ignored; only the dropped paths are passed on.
  MusicDrop.OnDropFiles = [this](DragDropTarget*, const std::vector<std::string>& names) {
    MusicDropped(names);
  };
  // Loaded is called only after the target control and the drop handler are both in place.
  MusicDrop.Loaded();
}

void MusicListPage::ShowMusic() {
  ShowMediaList(MusicList, model_.Music());
}

void MusicListPage::AddMusicClick() {
  AddMusicFiles(
      AskForMediaFiles(this, MediaClass::Music, host_.Folders(), model_.Context().Setting.MusicPath));
}

void MusicListPage::AddMusicFiles(const QStringList& files) {
  // When the model reports that nothing changed, the list is not redrawn and no refusal is
  // reported.
  if (!model_.AddMusic(PathsOf(files))) return;
  ShowMusic();
  // The refusal report comes after the redraw, so the list already shows what was accepted.
  host_.ReportRefused();
}

void MusicListPage::RemoveMusicClick() {
  // With nothing selected the click does nothing, and any tune that is playing goes on.
  if (!model_.Music().HasSelection()) return;
  // Playback stops before the model changes, whatever entry was playing.
  StopMusic();
  model_.RemoveMusic();
  ShowMusic();
}

// Clear needs no selection: it stops playback and empties the list even when the list is already
// empty.
void MusicListPage::ClearMusicClick() {
  StopMusic();
  model_.ClearMusic();
  ShowMusic();
}

void MusicListPage::MoveMusicUpClick() {
  // The model returns false when it did not move anything, and then the list is left as it is.
  if (model_.MoveMusicUp()) ShowMusic();
}

void MusicListPage::MoveMusicDownClick() {
  if (model_.MoveMusicDown()) ShowMusic();
}

void MusicListPage::MusicListClickCheck(int row, bool checked) {
  // Only the model is updated here, because the check box already shows the new mark.
  model_.SetMusicChecked(row, checked);
}

void MusicListPage::PlayClick() {
  const builder::MediaList& music = model_.Music();
  if (!music.HasSelection()) return;
  // Any tune is stopped before the checks that follow, so a Play that fails leaves silence.
  StopMusic();
  const std::string& path = music.At(music.Selected()).Path;
  // A missing file returns quietly and leaves whatever hint or note is showing.
  if (!FileExists(path)) return;
  // The players stay silent about a missing sound device; the page says it instead.
  std::string why;
  // why receives the reason; for example a reason R gives the note ending "cannot be heard (R)."
  if (!music::AudioOutputOpens(&why)) {
    ShowPlayNote(QStringLiteral("No sound device can be opened here, so the music cannot be heard (%1).")
                     .arg(QString::fromStdString(why)));
    return;
  }
  // On this path an earlier device warning gives way to the hint again before playback starts.
  ShowPlayNote({});
  PlayMusicFile(path);
}

void MusicListPage::StopClick() {
  ClearMusicList();
  StopMusic();
}

void MusicListPage::MusicDropped(const std::vector<std::string>& names) {
  // Unlike AddMusicFiles, the model's result is not checked, so a drop always redraws and reports.
  model_.DropMusic(names);
  ShowMusic();
  host_.ReportRefused();
}

void MusicListPage::ShowPlayNote(const QString& note) {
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
