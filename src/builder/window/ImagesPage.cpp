/*
 * Builds the pictures step and keeps it in line with the project model. Most handlers call a model
 * operation, then redraw the list with ShowImages and the thumbnail with the Thumbnail answer the
 * model returns. Thumbnails that fail to load are kept in a set of paths: MarkPicture updates the
 * set and MarkRow restyles each matching row, so marks survive the list being rebuilt. The preview
 * button hides the thumbnail label and plays the show on a player placed on the same panel; a
 * thumbnail loaded afterwards stops and hides that player. Files dropped on the list go through
 * the drop component to the model's drop operation.
 */
#include "builder/window/ImagesPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

#include "base/FileName.h"
#include "base/QtColor.h"
#include "builder/project/UserMessages.h"
#include "builder/window/MediaPageParts.h"
#include "builder/window/PageHost.h"
#include "builder/window/WizardRow.h"
#include "drop/WidgetDropTarget.h"
#include "media/MediaKinds.h"
#include "media/Picture.h"
#include "runtime/ScreenSlidePlayer.h"
#include "show/Dorixscreen.h"
#include "widgets/CheckListBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using builder::Thumbnail;
using widgets::Named;

namespace {

// The thumbnail's client area.
constexpr QSize kThumbnail(123, 94);

}  // namespace

TImagesPage::TImagesPage(QWidget* parent, TPageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  auto* heading = new QLabel(
      QStringLiteral("Add images here (%1), Up to 1000:").arg(MediaCaptionNames(MediaClass::Picture).c_str()),
      this);
  ImageList = Named(new widgets::TCheckListBox(this), "ImageList");
  // One selected row at a time, matching the model's single selected picture that ShowThumbnail
  // and the remove operation use.
  ImageList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Reordering goes through the arrows, which keep the change marks right.
  ImageList->setDragDropMode(QAbstractItemView::NoDragDrop);
  ImageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ImageList->setAccessibleName(QStringLiteral("Pictures"));
  FlatSpeedButton1 = Named(
      new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "FlatSpeedButton1");
  FlatSpeedButton1->setText(QStringLiteral("Move &Up"));
  FlatSpeedButton2 = Named(new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                     QStringLiteral("Move Down"), this),
                           "FlatSpeedButton2");
  FlatSpeedButton2->setText(QStringLiteral("Move &Down"));

  fsPanel = Named(new widgets::TFlatPanel({}, this), "fsPanel");
  fsPanel->setFrameShape(QFrame::NoFrame);
  fsPanel->setFixedSize(kThumbnail);
  fsPanel->setAccessibleName(QStringLiteral("Thumbnail"));
  Image1 = Named(new QLabel(fsPanel), "Image1");
  Image1->setAccessibleName(QStringLiteral("Thumbnail"));
  Image1->setAlignment(Qt::AlignCenter);
  // The label fills the fixed panel exactly, so the device-pixel size used to load thumbnails
  // follows from these 123 by 94 units.
  Image1->setGeometry(QRect(QPoint(0, 0), kThumbnail));
  FlatSpeedButton4 = Named(new widgets::TSpeedButton(this), "FlatSpeedButton4");
  FlatSpeedButton4->setText(QStringLiteral("Previe&w"));
  FlatSpeedButton4->setToolTip(QStringLiteral("Preview the show here"));
  CountLabel = Named(new QLabel(QStringLiteral("Images Count: 0"), this), "CountLabel");

  FlatButton1 = Named(new QPushButton(QStringLiteral("&Add"), this), "FlatButton1");
  FlatButton2 = Named(new QPushButton(QStringLiteral("&Remove"), this), "FlatButton2");
  FlatButton3 = Named(new QPushButton(QStringLiteral("C&lear"), this), "FlatButton3");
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
  ConnectControls();
}

TImagesPage::~TImagesPage() = default;

void TImagesPage::ConnectControls() {
  connect(FlatButton1, &QPushButton::clicked, this, &TImagesPage::FlatButton1Click);
  connect(FlatButton2, &QPushButton::clicked, this, &TImagesPage::FlatButton2Click);
  connect(FlatButton3, &QPushButton::clicked, this, &TImagesPage::FlatButton3Click);
  // Crossed on purpose: the upper arrow (FlatSpeedButton1) runs the handler named after
  // the lower one, which moves the picture up, and the lower arrow the other.
  connect(FlatSpeedButton1, &QToolButton::clicked, this, &TImagesPage::FlatSpeedButton2Click);
  connect(FlatSpeedButton2, &QToolButton::clicked, this, &TImagesPage::FlatSpeedButton1Click);
  connect(FlatSpeedButton4, &QToolButton::clicked, this, &TImagesPage::PreviewB2Click);
  // Moving the current row, by mouse or arrow keys, selects that picture in the model and shows
  // its thumbnail.
  connect(ImageList, &QListWidget::currentRowChanged, this, &TImagesPage::ImageListClick);
  connect(ImageList, &widgets::TCheckListBox::CheckChanged, this, &TImagesPage::ImageListClickCheck);
  // Delete on the list removes the selected picture, as "Remove" does.
  auto* remove = new QShortcut(QKeySequence::Delete, ImageList, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &TImagesPage::FlatButton2Click);

  // The list owns its adapter; the component lets go of it first.
  VyrOLEDrop1.SetTargetControl(new TWidgetDropTarget(ImageList));
  VyrOLEDrop1.OnDropFiles = [this](TMyDragDrop*, const std::vector<std::string>& names) {
    VyrOLEDrop1DropFiles(names);
  };
  VyrOLEDrop1.Loaded();
}

void TImagesPage::UpdateCountLabel() {
  CountLabel->setText(QString::fromStdString(model_.CountLabel()));
}

void TImagesPage::ShowImages() {
  // The rebuilt rows carry no marks of their own, so each row is marked again from the set of
  // failed pictures.
  ShowMediaList(ImageList, model_.Images());
  for (int row = 0; row < ImageList->count(); ++row) MarkRow(row);
  UpdateCountLabel();
}

void TImagesPage::MarkRow(int row) {
  QListWidgetItem* item = ImageList->item(row);
  if (!item) return;
  // Signals are blocked while the row is restyled so the list's handlers do not run for these
  // changes.
  const QSignalBlocker block(ImageList);
  // The row is matched to the set by its text, which holds the picture's path.
  const QString path = item->text();
  if (unreadablePictures_.count(path.toStdString()) == 0) {
    item->setIcon({});
    item->setToolTip(path);
    item->setData(Qt::AccessibleTextRole, QVariant());
    return;
  }
  item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  item->setToolTip(path + QStringLiteral("\n") + QString::fromLatin1(kCannotBeShown));
  item->setData(Qt::AccessibleTextRole,
                path + QStringLiteral(" (") + QString::fromLatin1(kCannotBeShown) + ")");
}

void TImagesPage::MarkPicture(const std::string& path, bool unshown) {
  // Only a real change goes on: inserting an already marked path or erasing an unmarked one leaves
  // the rows as they are.
  const bool changed =
      unshown ? unreadablePictures_.insert(path).second : unreadablePictures_.erase(path) > 0;
  if (!changed) return;
  // Every row whose text equals the path is restyled, not just the selected one.
  for (int row = 0; row < ImageList->count(); ++row)
    if (ImageList->item(row)->text().toStdString() == path) MarkRow(row);
}

QPixmap TImagesPage::CannotBeShownPicture() const {
  const qreal ratio = Image1->devicePixelRatioF();
  // Drawn at device pixels with the ratio set, so it stays sharp on high-density screens.
  QPixmap pixmap(Image1->size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(ColorFromBGR(model_.Context().Setting.BackgroundColor));
  QPainter painter(&pixmap);
  const QRect area(QPoint(0, 0), Image1->size());
  // The icon is a third of the height. For the 123 by 94 label, side is 31 and the icon sits at x
  // = 61 - 15 = 46, y = 10, with the text starting just below its bottom at y = 42.
  const int side = area.height() / 3;
  const QRect icon(area.center().x() - side / 2, area.top() + side / 3, side, side);
  style()->standardIcon(QStyle::SP_MessageBoxWarning).paint(&painter, icon);
  // Light on a dark background and dark on a light one.
  const QColor back = ColorFromBGR(model_.Context().Setting.BackgroundColor);
  // Lightness below 128 of 255 counts as dark.
  painter.setPen(back.lightness() < 128 ? Qt::white : Qt::black);
  painter.drawText(area.adjusted(4, icon.bottom() + 2, -4, -2),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(kCannotBeShown));
  return pixmap;
}

void TImagesPage::ShowBackground(const QString& colour) {
  fsPanel->setStyleSheet(QStringLiteral("#fsPanel { background-color: %1; }").arg(colour));
}

void TImagesPage::ShowThumbnail(Thumbnail what) {
  QLabel* image = Image1;
  if (what == Thumbnail::Empty) {
    image->clear();
    return;
  }
  const builder::MediaList& images = model_.Images();
  // Only Show loads a picture; any other answer, or no selection, leaves the thumbnail as it is.
  if (what != Thumbnail::Show || !images.HasSelection()) return;
  const std::string path = images.At(images.Selected()).Path;
  const qreal ratio = image->devicePixelRatioF();
  QImage picture;
  try {
    // Loaded at the label's size in device pixels and filled with the show's background colour; a
    // failure arrives as an exception.
    LoadPictureToBitmap(picture, path, qRound(image->width() * ratio), qRound(image->height() * ratio),
                        model_.Context().Setting.BackgroundColor);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    image->setAccessibleDescription(QString::fromStdString(FileNamePart(path)));
    // A picture that loads now loses any mark left from an earlier failure.
    MarkPicture(path, false);
  } catch (const std::exception&) {
    // The thumbnail says so rather than keep another picture, and the row is marked. The
    // file is named once: going through the list (with the arrow keys, too) must not
    // bring the box back at every visit.
    image->setPixmap(CannotBeShownPicture());
    image->setAccessibleDescription(QString::fromLatin1(kCannotBeShown) + QStringLiteral(": ") +
                                    QString::fromStdString(FileNamePart(path)));
    // Read before MarkPicture adds the path; otherwise the error would never be shown.
    const bool told = unreadablePictures_.count(path) > 0;
    MarkPicture(path, true);
    if (!told) host_.ShowError(QString::fromStdString(builder::UnreadablePictureMessage(path)));
  }
  image->show();
  // A preview that is playing stops and gives the panel back to the thumbnail.
  if (ThumbPreview_) {
    ThumbPreview_->StopSurfaceTransition();
    ThumbPreview_->Surface()->hide();
  }
}

void TImagesPage::FlatButton1Click() {
  AddPictureFiles(
      AskForMediaFiles(this, MediaClass::Picture, host_.Folders(), model_.Context().Setting.PicturePath));
}

void TImagesPage::AddPictureFiles(const QStringList& files) {
  const Thumbnail t = model_.AddPictures(PathsOf(files));
  // An empty list, as from a cancelled dialog, leaves the rows untouched; the model's answer still
  // goes to the thumbnail.
  if (!files.isEmpty()) ShowImages();
  ShowThumbnail(t);
  // The host's ReportRefused runs after each add, whether or not files were chosen.
  host_.ReportRefused();
  UpdateCountLabel();
}

void TImagesPage::FlatButton2Click() {
  if (!model_.Images().HasSelection()) return;
  const Thumbnail t = model_.RemovePicture();
  ShowImages();
  // Cleared first so that an answer other than Show does not leave the removed picture in view.
  Image1->clear();
  ShowThumbnail(t);
}

void TImagesPage::FlatButton3Click() {
  // The thumbnail follows the model's answer before the emptied list is redrawn.
  ShowThumbnail(model_.ClearPictures());
  ShowImages();
}

void TImagesPage::FlatSpeedButton2Click() {
  // The list is redrawn only when the model reports that the picture moved.
  if (model_.MovePictureUp()) ShowImages();
}

void TImagesPage::FlatSpeedButton1Click() {
  if (model_.MovePictureDown()) ShowImages();
}

void TImagesPage::ImageListClick(int row) {
  ShowThumbnail(model_.SelectPicture(row));
}

void TImagesPage::ImageListClickCheck(int row, bool checked) {
  model_.SetPictureChecked(row, checked);
}

void TImagesPage::PreviewB2Click() {
  // The window's state goes into the settings first, without writing the lists, so the preview
  // plays what is on screen now.
  host_.StoreToSettings(builder::WriteLists::No);
  if (!ThumbPreview_) {
    // The first click creates the player on the thumbnail panel; later clicks apply the stored
    // settings to it and start its transition again.
    ThumbPreview_ = std::make_unique<ScreenSlidePlayer>(model_.Context(), fsPanel, nullptr, nullptr, nullptr,
                                                        ShowMode::Compact());
  } else {
    ThumbPreview_->ApplySettings();
    ThumbPreview_->StartTransitionOnSurface();
  }
  // The label is hidden so the player's surface has the panel to itself.
  Image1->hide();
  ThumbPreview_->Surface()->show();
}

void TImagesPage::VyrOLEDrop1DropFiles(const std::vector<std::string>& names) {
  const Thumbnail thumbnail = model_.DropPictures(names);
  // Unlike AddPictureFiles, the list is redrawn even when nothing was dropped.
  ShowImages();
  // A picture that cannot be shown is reported there; the drop stands.
  ShowThumbnail(thumbnail);
  host_.ReportRefused();
  UpdateCountLabel();
}

}  // namespace dorix
