// The builder's two lists: pictures with their thumbnail and live preview, and music
// with its play and stop buttons. The model decides; these handlers show its answer.
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <exception>

#include "builder/ConfigForm.h"
#include "builder/ImagesPage.h"
#include "builder/MusicPage.h"
#include "builder/UserMessages.h"
#include "effects/Dorixscreen.h"
#include "media/MediaKinds.h"
#include "media/MusicPlayback.h"
#include "media/Picture.h"
#include "platform/audio/AudioOutput.h"
#include "runtime/RunDorixscreen.h"
#include "widgets/CheckListBox.h"
#include "widgets/FlatPanel.h"

namespace dorix {

namespace {

using builder::MediaList;
using builder::Thumbnail;

// The open dialog's filters, as the media-kinds table has them.
QStringList DialogFilters(MediaClass mediaClass) {
  QStringList filters;
  for (const std::string& f : MediaDialogFilters(mediaClass)) filters << QString::fromStdString(f);
  return filters;
}

// Each QString becomes UTF-8 through toStdString, in the order the dialog returned them.
std::vector<std::string> Paths(const QStringList& files) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(files.size()));
  for (const QString& f : files) paths.push_back(f.toStdString());
  return paths;
}

// The list box shows the list as the model holds it: entries, marks and selection.
void ShowList(widgets::TCheckListBox* box, const MediaList& list) {
  // The blocker keeps the rebuild from emitting row or check signals that connected handlers would
  // take for user actions.
  const QSignalBlocker block(box);
  // Repainting is paused while the rows are added and resumed once at the end.
  box->setUpdatesEnabled(false);
  box->clear();
  for (const builder::MediaEntry& e : list.Entries()) box->AddItem(QString::fromStdString(e.Path), e.Checked);
  // The selection is set only after the rows exist, so the index has a row to point at.
  box->setCurrentRow(list.Selected());
  box->setUpdatesEnabled(true);
}

// Beside the file list of the picture dialog: the picture under the cursor.
void AddPicturePreview(QFileDialog* dialog) {
  // Only a non-native dialog has this grid layout. Without it the dialog simply has no preview.
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid) return;
  auto* preview = new QLabel(dialog);
  preview->setObjectName(QStringLiteral("PicturePreview"));
  // The size follows the font: with a 16-pixel line height the label is 160 by 120, a 4:3 box.
  const int side = dialog->fontMetrics().height() * 10;
  preview->setFixedSize(side, side * 3 / 4);
  preview->setAlignment(Qt::AlignCenter);
  // The preview goes into a new column right of the existing ones, from row 1 down over all rows
  // but the first.
  grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
  QObject::connect(dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    QImage image;
    try {
      // The picture is decoded in device pixels and the pixmap marked with the same ratio, so at
      // ratio 2 a 160 by 120 label loads 320 by 240 and still shows at its logical size.
      const qreal ratio = preview->devicePixelRatioF();
      LoadPictureToBitmap(image, path.toStdString(), qRound(preview->width() * ratio),
                          qRound(preview->height() * ratio), 0xFFFFFF);
      QPixmap pixmap = QPixmap::fromImage(image);
      pixmap.setDevicePixelRatio(ratio);
      preview->setPixmap(pixmap);
    } catch (const std::exception&) {
      // A file that fails to load blanks the label rather than leaving the previous file's
      // picture.
      preview->clear();
    }
  });
}

}  // namespace

QStringList TDorixConfigForm::AskForFiles(MediaKind kind, const std::string& folder) {
  QFileDialog dialog(this, QStringLiteral("Open"));
  dialog.setObjectName(QStringLiteral("OpenFilesDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(DialogFilters(kind == MediaKind::Pictures ? MediaClass::Picture : MediaClass::Music));
  // The preview needs the dialog's own widget layout, so DontUseNativeDialog must already be set.
  if (kind == MediaKind::Pictures) AddPicturePreview(&dialog);
  // The project's last folder of the kind; one that is gone is simply not used.
  return folders_.Run(dialog, kind == MediaKind::Pictures ? FolderKind::Pictures : FolderKind::Music,
                      QString::fromStdString(folder));
}

void TDorixConfigForm::UpdateCountLabel() {
  ImagesPage->CountLabel->setText(QString::fromStdString(Model_.CountLabel()));
}

// The count label is refreshed too, since the list's contents may have changed.
void TDorixConfigForm::ShowImages() {
  ShowList(ImagesPage->ImageList, Model_.Images());
  UpdateCountLabel();
}

void TDorixConfigForm::ShowMusic() {
  ShowList(MusicPage->MusicList, Model_.Music());
}

// Empty clears the label and Show loads the selected picture; any other answer changes nothing.
void TDorixConfigForm::ShowThumbnail(Thumbnail what) {
  QLabel* image = ImagesPage->Image1;
  if (what == Thumbnail::Empty) {
    image->clear();
    return;
  }
  // With no selection, Show does nothing, so At is only reached with a selected index.
  if (what != Thumbnail::Show || !Model_.Images().HasSelection()) return;
  const std::string& path = Model_.Images().At(Model_.Images().Selected()).Path;
  const qreal ratio = image->devicePixelRatioF();
  QImage picture;
  try {
    // The fill colour here is the settings' background colour, where the dialog preview passes
    // white (0xFFFFFF).
    LoadPictureToBitmap(picture, path, qRound(image->width() * ratio), qRound(image->height() * ratio),
                        context_.Setting.BackgroundColor);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    // A successful load forgets an earlier failure, so the file is reported again if it breaks
    // later.
    unreadablePictures_.erase(path);
  } catch (const std::exception&) {
    // Said once for each file: clicking through the list must not bring it back each time.
    if (unreadablePictures_.insert(path).second)
      ShowError(QString::fromStdString(builder::UnreadablePictureMessage(path)));
  }
  // The still thumbnail takes over from the live preview: its transition stops and its surface
  // hides, the reverse of PreviewB2Click.
  image->show();
  if (ThumbPreview_) {
    ThumbPreview_->StopSurfaceTransition();
    ThumbPreview_->Surface()->hide();
  }
}

void TDorixConfigForm::FlatButton1Click() {
  AddPictureFiles(AskForFiles(MediaKind::Pictures, context_.Setting.PicturePath));
}

void TDorixConfigForm::AddPictureFiles(const QStringList& files) {
  const Thumbnail t = Model_.AddPictures(Paths(files));
  // A cancelled dialog adds nothing and skips the list redraw, but the model's thumbnail answer
  // and refusals are still passed on.
  if (!files.isEmpty()) ShowImages();
  ShowThumbnail(t);
  ReportRefused();
  UpdateCountLabel();
}

void TDorixConfigForm::FlatButton2Click() {
  if (!Model_.Images().HasSelection()) return;
  const Thumbnail t = Model_.RemovePicture();
  ShowImages();
  // Image1 is cleared before ShowThumbnail, so the removed picture does not stay on screen when
  // the answer is neither Show nor Empty.
  ImagesPage->Image1->clear();
  ShowThumbnail(t);
}

void TDorixConfigForm::FlatButton3Click() {
  ShowThumbnail(Model_.ClearPictures());
  ShowImages();
}

void TDorixConfigForm::FlatSpeedButton2Click() {
  // The list is rebuilt only when the model reports that the move happened.
  if (Model_.MovePictureUp()) ShowImages();
}

void TDorixConfigForm::FlatSpeedButton1Click() {
  if (Model_.MovePictureDown()) ShowImages();
}

void TDorixConfigForm::ImageListClick(int row) {
  ShowThumbnail(Model_.SelectPicture(row));
}

// Only the model changes: the box already shows the mark the user set.
void TDorixConfigForm::ImageListClickCheck(int row, bool checked) {
  Model_.SetPictureChecked(row, checked);
}

void TDorixConfigForm::PreviewB2Click() {
  // Settings are stored first, with WriteLists::No, so the preview reads the window's current
  // options.
  StoreToSettings(builder::WriteLists::No);
  if (!ThumbPreview_) {
    // The first click creates the preview on fsPanel in compact mode. Later clicks reapply the
    // settings and restart the transition on the same surface.
    ThumbPreview_ = std::make_unique<TRunDorixscreen>(context_, ImagesPage->fsPanel, nullptr, nullptr,
                                                      nullptr, ShowMode::Compact());
  } else {
    ThumbPreview_->ApplySettings();
    ThumbPreview_->StartTransitionOnSurface();
  }
  ImagesPage->Image1->hide();
  ThumbPreview_->Surface()->show();
}

void TDorixConfigForm::FlatButton4Click() {
  AddMusicFiles(AskForFiles(MediaKind::Music, context_.Setting.MusicPath));
}

void TDorixConfigForm::AddMusicFiles(const QStringList& files) {
  // When AddMusic returns false, neither the list nor the refusals are touched.
  if (!Model_.AddMusic(Paths(files))) return;
  ShowMusic();
  ReportRefused();
}

void TDorixConfigForm::FlatButton5Click() {
  if (!Model_.Music().HasSelection()) return;
  // StopMusic runs before the model drops the entry.
  StopMusic();
  Model_.RemoveMusic();
  ShowMusic();
}

void TDorixConfigForm::FlatButton6Click() {
  StopMusic();
  Model_.ClearMusic();
  ShowMusic();
}

void TDorixConfigForm::FlatSpeedButton6Click() {
  if (Model_.MoveMusicUp()) ShowMusic();
}

void TDorixConfigForm::FlatSpeedButton5Click() {
  if (Model_.MoveMusicDown()) ShowMusic();
}

void TDorixConfigForm::MusicListClickCheck(int row, bool checked) {
  Model_.SetMusicChecked(row, checked);
}

void TDorixConfigForm::FlatSpeedButton7Click() {
  const MediaList& music = Model_.Music();
  if (!music.HasSelection()) return;
  StopMusic();
  const std::string& path = music.At(music.Selected()).Path;
  // A file gone from disk is skipped silently, after any playing music has already been stopped.
  if (!FileExists(path)) return;
  // The players stay silent about a missing sound device; the page says it instead.
  std::string why;
  // The device is checked on each play click, and its reason text goes into the note.
  if (!platform::AudioOutputOpens(&why)) {
    MusicPage->ShowPlayNote(
        QStringLiteral("No sound device can be opened here, so the music cannot be heard (%1).")
            .arg(QString::fromStdString(why)));
    return;
  }
  // The empty note clears a warning left by an earlier failed attempt.
  MusicPage->ShowPlayNote({});
  PlayMusicFile(path);
}

void TDorixConfigForm::FlatSpeedButton8Click() {
  ClearMusicList();
  StopMusic();
}

}  // namespace dorix
