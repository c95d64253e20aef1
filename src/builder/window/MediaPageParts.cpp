/*
 * Holds what the picture and music pages share: an open dialog for several files of a media class,
 * a refill of a check list box from a model list, and the dialog's answer as standard strings.
 * AskForMediaFiles builds the dialog and leaves running it, with its starting folder, to
 * DialogFolders::Run. For pictures it first adds a live preview pane.
 */
#include "builder/window/MediaPageParts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <exception>

#include "builder/window/DialogFolders.h"
#include "media/Picture.h"
#include "widgets/CheckListBox.h"

namespace dorix {

namespace {

// The open dialog's filters, as the media-kinds table has them.
QStringList DialogFilters(MediaClass mediaClass) {
  QStringList filters;
  for (const std::string& f : MediaDialogFilters(mediaClass)) filters << QString::fromStdString(f);
  return filters;
}

// Beside the file list of the picture dialog: the picture under the cursor.
void AddPicturePreview(QFileDialog* dialog) {
  // The preview needs the dialog's own grid layout; without one the dialog runs with no preview.
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid) return;
  auto* preview = new QLabel(dialog);
  preview->setObjectName(QStringLiteral("PicturePreview"));
  // Ten text lines across with a 4:3 shape: a font 16 pixels high gives 160 by 120.
  const int side = dialog->fontMetrics().height() * 10;
  preview->setFixedSize(side, side * 3 / 4);
  preview->setAlignment(Qt::AlignCenter);
  // Placed in a new column to the right, spanning from row 1 to the last row.
  grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
  QObject::connect(dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    QImage image;
    try {
      const qreal ratio = preview->devicePixelRatioF();
      LoadPictureToBitmap(image, path.toStdString(), qRound(preview->width() * ratio),
                          qRound(preview->height() * ratio), 0xFFFFFF);
      QPixmap pixmap = QPixmap::fromImage(image);
      pixmap.setDevicePixelRatio(ratio);
      preview->setPixmap(pixmap);
    } catch (const std::exception&) {
      // A file that cannot be loaded empties the preview rather than keeping the last picture.
      preview->clear();
    }
  });
}

}  // namespace

QStringList AskForMediaFiles(QWidget* parent, MediaClass mediaClass, DialogFolders& folders,
                             const std::string& folder) {
  const bool pictures = mediaClass == MediaClass::Picture;
  QFileDialog dialog(parent, QStringLiteral("Open"));
  dialog.setObjectName(QStringLiteral("OpenFilesDialog"));
  // Qt's own dialog is needed, since the preview goes into its layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(DialogFilters(mediaClass));
  if (pictures) AddPicturePreview(&dialog);
  return folders.Run(dialog, pictures ? FolderKind::Pictures : FolderKind::Music,
                     QString::fromStdString(folder));
}

void ShowMediaList(widgets::CheckListBox* box, const builder::MediaList& list) {
  // Signals are blocked so clearing and refilling the box, and setting its row, do not call the
  // page handlers back into the model.
  const QSignalBlocker block(box);
  // Painting is held off until every row is in, avoiding a repaint per item.
  box->setUpdatesEnabled(false);
  box->clear();
  for (const builder::MediaEntry& e : list.Entries()) box->AddItem(QString::fromStdString(e.Path), e.Checked);
  box->setCurrentRow(list.Selected());
  box->setUpdatesEnabled(true);
}

std::vector<std::string> PathsOf(const QStringList& files) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(files.size()));
  for (const QString& f : files) paths.push_back(f.toStdString());
  return paths;
}

}  // namespace dorix
